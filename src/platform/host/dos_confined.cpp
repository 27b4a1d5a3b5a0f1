#include "platform/host/dos_confined.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/host/dos_drive_table.h"
#include "platform/host/dos_errors.h"
#include "platform/host/dos_faults.h"
#include "platform/host/dos_strings.h"

namespace {
bool rootsOpened = false;
bool stepwise = false;  // openat2 is missing (or a test said so)

const int kNameMax = 256;
const char kFdFolder[] = "/proc/self/fd/";
}  // namespace

void DosWorldResolveWithoutOpenat2(bool on) { stepwise = on; }

void DosConfinedOpenRoots() {
    for (int d = 0; d < kDriveCount; d++) {
        if (rootsOpened && dosDrives[d].rootFd >= 0) close(dosDrives[d].rootFd);
        dosDrives[d].rootFd = -1;
        char root[kHostPathMax];
        if (!DosDriveMapped(d) || !DosJoinHostPath(d, "", root)) continue;
        dosDrives[d].rootFd = openat(AT_FDCWD, root, O_PATH | O_DIRECTORY | O_CLOEXEC);
        dosDrives[d].rootIsHostRoot = root[0] == '/' && root[1] == 0;
    }
    rootsOpened = true;
    stepwise = false;
}

uint16_t DosStatOfDescriptor(int fd, struct stat* st) {
    return fstatat(fd, "", st, AT_EMPTY_PATH) == 0 ? 0 : DosLastError();
}

namespace {
// A link that would leave the drive, as every caller sees it.
int Refused() {
    errno = EACCES;
    return -1;
}

// The component at *p (up to the next '/') into name, *p moved past it; false when it
// is too long or would climb (relative paths here never hold "..").
bool NextComponent(const char** p, char* name) {
    int n = 0;
    while (**p != 0 && **p != '/') {
        if (n == kNameMax - 1) return false;
        name[n++] = *(*p)++;
    }
    name[n] = 0;
    while (**p == '/') (*p)++;
    return !(n == 2 && name[0] == '.' && name[1] == '.');
}

// For kernels without openat2: from the root one component at a time, each directory on
// the way and the last name opened without following a link, and any link refused.
int OpenStepwise(int root, const char* relative, int flags, int mode) {
    if (relative[0] == 0) return openat(root, ".", flags | O_CLOEXEC, mode);
    int at = root;
    const char* p = relative;
    char name[kNameMax];
    for (;;) {
        if (!NextComponent(&p, name)) {
            if (at != root) close(at);
            return Refused();
        }
        bool last = *p == 0;
        int next = last ? openat(at, name, flags | O_NOFOLLOW | O_CLOEXEC, mode)
                        : openat(at, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        // O_NOFOLLOW fails on a link (ELOOP, or ENOTDIR with O_DIRECTORY), except that
        // O_PATH opens the link itself.
        int error = errno;
        struct stat st;
        bool link = next >= 0 ? DosStatOfDescriptor(next, &st) == 0 && S_ISLNK(st.st_mode)
                              : fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        if (at != root) close(at);
        if (link) {
            if (next >= 0) close(next);
            return Refused();
        }
        if (next < 0) {
            errno = error;
            return -1;
        }
        if (last) return next;
        at = next;
    }
}

int OpenBeneath(int root, const char* relative, int flags, int mode) {
    struct open_how how = {};
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    how.mode = (flags & O_CREAT) != 0 ? static_cast<uint64_t>(mode) : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    int fd =
        static_cast<int>(syscall(SYS_openat2, root, relative[0] != 0 ? relative : ".", &how, sizeof how));
    if (fd >= 0) return fd;
    if (errno == ENOSYS) {
        stepwise = true;
        return OpenStepwise(root, relative, flags, mode);
    }
    // EXDEV: the resolution left the root (or met an absolute link); ELOOP: a magic link.
    return errno == EXDEV || errno == ELOOP ? Refused() : -1;
}

// The answer of an open that gave fd, errno telling why when it is -1.
int Opened(int fd) {
    if (fd >= 0) return fd;
    return -(errno == EEXIST ? kDosFileExists : errno == ETXTBSY ? kDosSharingViolation : DosLastError());
}
}  // namespace

int DosConfinedOpen(int drive, const char* relative, int flags, int mode) {
    if (drive < 0 || drive >= kDriveCount || !dosDrives[drive].mapped || dosDrives[drive].rootFd < 0)
        return -kDosFileNotFound;
    int root = dosDrives[drive].rootFd;
    if (dosDrives[drive].rootIsHostRoot)
        return Opened(openat(root, relative[0] != 0 ? relative : ".", flags | O_CLOEXEC, mode));
    return Opened(stepwise ? OpenStepwise(root, relative, flags, mode)
                           : OpenBeneath(root, relative, flags, mode));
}

int DosConfinedOpenPath(int drive, const char* relative, struct stat* st) {
    int fd = DosConfinedOpen(drive, relative, O_PATH, 0);
    if (fd < 0) return fd;
    uint16_t error = DosStatOfDescriptor(fd, st);
    if (error == 0) return fd;
    close(fd);
    return -error;
}

uint16_t DosConfinedStat(int drive, const char* relative, struct stat* st) {
    int fd = DosConfinedOpenPath(drive, relative, st);
    if (fd < 0) return DosOpenError(fd) == kDosAccessDenied ? kDosAccessDenied : kDosFileNotFound;
    close(fd);
    return 0;
}

int DosConfinedOpenParent(int drive, const char* relative, const char** name) {
    const char* slash = LastSlash(relative);
    size_t cut = slash != nullptr ? static_cast<size_t>(slash - relative) : 0;
    char parent[kHostPathMax];
    for (size_t i = 0; i < cut; i++) parent[i] = relative[i];
    parent[cut] = 0;
    *name = slash != nullptr ? slash + 1 : relative;
    return DosConfinedOpen(drive, parent, O_PATH | O_DIRECTORY, 0);
}

DosFdPath DosFdPathOf(int fd) {
    DosFdPath path;
    CopyString(path.text, kFdFolder);
    char digits[12];
    int n = 0;
    unsigned value = static_cast<unsigned>(fd);
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    int at = static_cast<int>(sizeof kFdFolder) - 1;
    while (n > 0) path.text[at++] = digits[--n];
    path.text[at] = 0;
    return path;
}
