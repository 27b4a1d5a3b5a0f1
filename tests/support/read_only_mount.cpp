/*
 * Gives a test a read-only folder or a small disk by mounting inside a forked child. The child
 * enters a private mount namespace, mounts, runs the body and sends one marked text back through a
 * pipe; the parent reads it to the end and then collects the exit status. The Enter functions
 * change the calling process for good, so they belong in a child. The two Refusal functions try
 * each kind of mount once and remember the answer.
 */
#include "support/read_only_mount.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/scenario.h"

namespace zu {

namespace {

// Reads errno, so it must be called before anything else can change it.
std::string Refused(const std::string& step) { return step + ": " + strerror(errno); }

// The text goes out in a single write, as the kernel wants for an id map; a short write counts as
// failure.
bool WriteProcFile(const char* path, const std::string& text) {
    int fd = open(path, O_WRONLY);
    if (fd < 0) return false;
    bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

// A user namespace in which this process keeps its own user and group, with the
// capabilities to mount in the mount namespace made with it.
std::string EnterUserNamespace() {
    // The ids are read before unshare, because in a new user namespace without maps they would
    // read as the overflow id.
    std::string uid = std::to_string(geteuid()), gid = std::to_string(getegid());
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return Refused("unshare(CLONE_NEWUSER | CLONE_NEWNS)");
    // An unprivileged process may write gid_map only after setgroups is denied, so the order
    // matters. A map line is inside id, outside id and count: user 1000 writes "1000 1000 1".
    if (!WriteProcFile("/proc/self/setgroups", "deny") ||
        !WriteProcFile("/proc/self/uid_map", uid + " " + uid + " 1") ||
        !WriteProcFile("/proc/self/gid_map", gid + " " + gid + " 1"))
        return Refused("the user namespace's id maps");
    return "";
}

// The flags of the folder's mount that a remount must keep (a user namespace may not
// drop them).
unsigned long KeptMountFlags(const std::string& folder) {
    struct statvfs vfs;
    if (statvfs(folder.c_str(), &vfs) != 0) return 0;
    const struct {
        unsigned long statFlag, mountFlag;
    } kept[] = {{ST_NOSUID, MS_NOSUID},   {ST_NODEV, MS_NODEV},           {ST_NOEXEC, MS_NOEXEC},
                {ST_NOATIME, MS_NOATIME}, {ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME}};
    // statvfs reports ST_ flags while mount takes MS_ flags, so each one set is translated through
    // the table.
    unsigned long flags = 0;
    for (const auto& k : kept)
        if (vfs.f_flag & k.statFlag) flags |= k.mountFlag;
    return flags;
}

// A mount namespace of this process's own, its mounts private.
std::string EnterMountNamespace() {
    if (geteuid() == 0) {
        if (unshare(CLONE_NEWNS) != 0) return Refused("unshare(CLONE_NEWNS)");
    } else {
        std::string refusal = EnterUserNamespace();
        if (!refusal.empty()) return refusal;
    }
    // Where / is a shared mount, the new namespace would still pass its mounts on to the parent's;
    // making the whole tree private stops that.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return Refused("making / a private mount");
    return "";
}

}  // namespace

std::string EnterSmallFileSystem(const std::string& folder, uint64_t bytes) {
    std::string refusal = EnterMountNamespace();
    if (!refusal.empty()) return refusal;
    // What the folder holds stays reachable through a descriptor taken before the mount.
    int held = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (held < 0) return Refused("opening " + folder);
    std::string options = "size=" + std::to_string(bytes);
    // From here on the path leads to the empty tmpfs, which hides the folder's former content.
    if (mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        return Refused("mounting a tmpfs of " + std::to_string(bytes) + " bytes on " + folder);
    // The shell and cp inherit the descriptor, as it was opened without O_CLOEXEC, so
    // /proc/self/fd finds the old folder in cp too. The copy takes its room from the given size.
    std::string copy =
        "cp -R --preserve=mode,timestamps /proc/self/fd/" + std::to_string(held) + "/. '" + folder + "'";
    bool copied = RunShell(copy) == 0;
    close(held);
    return copied ? "" : "copying what " + folder + " held onto its small file system failed";
}

std::string EnterReadOnlyMounts(const std::vector<std::string>& folders) {
    std::string refusal = EnterMountNamespace();
    if (!refusal.empty()) return refusal;
    for (const std::string& folder : folders) {
        // The bind mount makes the folder a mount point of its own, so the remount below turns
        // just this folder read-only and not the file system it lies on. It takes two calls
        // because a plain bind ignores MS_RDONLY.
        if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return Refused("bind-mounting " + folder);
        unsigned long flags = MS_REMOUNT | MS_BIND | MS_RDONLY | KeptMountFlags(folder);
        if (mount(nullptr, folder.c_str(), nullptr, flags, nullptr) != 0)
            return Refused("remounting " + folder + " read-only");
    }
    return "";
}

// What the child writes first: whether its mounts were made.
const char kMounted = '+';
const char kRefused = '-';

namespace {
// Runs body in a child process that enter() has set up; see RunWithReadOnlyMounts.
bool RunInChild(const std::function<std::string()>& enter, const std::function<std::string()>& body,
                std::string* text) {
    int report[2];
    if (pipe(report) != 0) {
        *text = Refused("pipe");
        return false;
    }
    pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        std::string refusal = enter();
        // The mark keeps an empty body text apart from a child that wrote nothing: a body
        // returning "" sends "+", a refusal sends "-" and its reason.
        std::string found = refusal.empty() ? kMounted + body() : kRefused + refusal;
        bool written = write(report[1], found.data(), found.size()) == static_cast<ssize_t>(found.size());
        // _exit skips the static destructors and exit handlers inherited from the parent, which
        // could delete temporary folders the parent still uses.
        _exit(written ? 0 : 1);
    }
    // While the parent held its own write end open, read would never report the end of the text.
    close(report[1]);
    std::string found;
    char buffer[4096];
    // Reading comes before waitpid: a child whose text is larger than the pipe's buffer would
    // otherwise block in write while the parent waits for it. After a failed fork the loop is
    // skipped.
    for (ssize_t n; child > 0 && (n = read(report[0], buffer, sizeof buffer)) > 0;)
        found.append(buffer, static_cast<size_t>(n));
    close(report[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        found.empty()) {
        *text = child < 0 ? Refused("fork") : "the child process ended abnormally";
        return false;
    }
    *text = found.substr(1);
    return found[0] == kMounted;
}
}  // namespace

bool RunWithReadOnlyMounts(const std::vector<std::string>& folders, const std::function<std::string()>& body,
                           std::string* text) {
    return RunInChild([&folders] { return EnterReadOnlyMounts(folders); }, body, text);
}

bool RunWithSmallFileSystem(const std::string& folder, uint64_t bytes,
                            const std::function<std::string()>& body, std::string* text) {
    return RunInChild([&] { return EnterSmallFileSystem(folder, bytes); }, body, text);
}

const std::string& SmallFileSystemRefusal() {
    static const std::string refusal = [] {
        TempDir folder;
        WriteFile(folder / "HELD", "held");
        std::string text;
        bool mounted = RunWithSmallFileSystem(
            folder.path(), 65536,
            [&folder] {
                // 100000 bytes cannot fit in the 65536 asked for, so write returns a short count
                // or -1, and both are below the size.
                std::string big(100000, 'x');
                if (ReadFile(folder / "HELD") != "held")
                    return std::string("what the folder held was not copied");
                int fd = open((folder / "BIG").c_str(), O_WRONLY | O_CREAT, 0644);
                bool full = fd >= 0 && write(fd, big.data(), big.size()) < static_cast<ssize_t>(big.size());
                if (fd >= 0) close(fd);
                return full ? std::string() : std::string("a write past its size did not fail");
            },
            &text);
        if (mounted && text.empty()) return text;
        return "this machine permits no small file system for the test (" + text + ")";
    }();
    return refusal;
}

const std::string& ReadOnlyMountRefusal() {
    static const std::string refusal = [] {
        TempDir folder;
        std::string probe = folder / "PROBE";
        std::string text;
        bool mounted = RunWithReadOnlyMounts(
            {folder.path()},
            [&probe] {
                if (open(probe.c_str(), O_WRONLY | O_CREAT, 0644) >= 0)
                    return std::string("a file could be made there");
                // Another error, such as a permission one, would not show that the mount is
                // read-only, so EROFS alone counts.
                return errno == EROFS ? std::string() : Refused("a write there did not fail with EROFS");
            },
            &text);
        if (mounted && text.empty()) return text;
        return "this machine permits no read-only mount for the test (" + text + ")";
    }();
    return refusal;
}

}  // namespace zu
