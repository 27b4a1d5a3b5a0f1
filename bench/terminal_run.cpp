// The real program in an 80x25 pseudo-terminal of our own, run as a user runs it through a
// new installation (the keys of the end-to-end test's new installation, each group typed
// once the program waits): every byte it sends the terminal is counted, and while it waits
// at its first prompt, how often it wakes in 5 s (its voluntary context switches).
// Usage: terminal_run RELEASE WORKFOLDER [STREAMFILE]; prints "terminal_bytes N" and
// "wakeups_5s N", and keeps the bytes sent in STREAMFILE when given (to look at them).
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const int kLookMs = 50;  // one look at the program: output drained, its state read
// Asleep with nothing sent for this many looks, longer than a lone Esc's gap: it waits.
const int kQuietLooks = 6;
const int kWaitLimitMs = 60000;  // a program that never waits or ends has gone wrong
const int kIdleSeconds = 5;
const int kDeletes = 56;  // clears the proposed folder in the folder field

long long sentBytes;
FILE* stream;  // a copy of the bytes sent, or null

// Output drained for up to ms: the bytes read, -1 once the terminal has no program left.
int Drain(int master, int ms) {
    pollfd fd = {master, POLLIN, 0};
    if (poll(&fd, 1, ms) <= 0) return 0;
    char buffer[4096];
    ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) return -1;
    sentBytes += got;
    if (stream != nullptr) fwrite(buffer, 1, got, stream);
    return static_cast<int>(got);
}

// The state letter of /proc/PID/stat, after the parenthesised command name.
char ProcessState(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

long long VoluntarySwitches(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(file, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return atoll(line.c_str() + line.find(':') + 1);
    return -1;
}

// Until the program asleep has sent nothing for kQuietLooks looks; false if it ended or
// never got there.
bool AwaitProgramWaiting(int master, pid_t pid) {
    auto deadline = Clock::now() + std::chrono::milliseconds(kWaitLimitMs);
    for (int quiet = 0; quiet < kQuietLooks;) {
        int got = Drain(master, kLookMs);
        if (got < 0 || Clock::now() > deadline) return false;
        quiet = got == 0 && ProcessState(pid) == 'S' ? quiet + 1 : 0;
    }
    return true;
}

void Type(int master, const std::string& keys) {
    if (write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) perror("write");
}

long long WakeupsWhileWaiting(int master, pid_t pid) {
    long long before = VoluntarySwitches(pid);
    auto end = Clock::now() + std::chrono::seconds(kIdleSeconds);
    while (Clock::now() < end) Drain(master, kLookMs);
    return VoluntarySwitches(pid) - before;
}

std::string InstallFolderKeys() {
    std::string keys;
    for (int i = 0; i < kDeletes; i++) keys += "\x1b[3~";
    return keys + "C:\\QV\x1b[21~";
}

pid_t StartProgram(const fs::path& drive, int* master) {
    winsize size = {};
    size.ws_col = 80;
    size.ws_row = 25;
    pid_t pid = forkpty(master, nullptr, nullptr, &size);
    if (pid != 0) return pid;
    if (chdir((drive / "INSTALL").c_str()) != 0) _exit(126);
    setenv("DOS_DRIVES", ("C=" + drive.string()).c_str(), 1);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("NO_COLOR");
    execl("./ZU-154.EXE", "ZU-154.EXE", static_cast<char*>(nullptr));
    _exit(127);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        fprintf(stderr, "usage: terminal_run RELEASE WORKFOLDER [STREAMFILE]\n");
        return 2;
    }
    if (argc == 4) stream = fopen(argv[3], "wb");
    if (stream != nullptr) setvbuf(stream, nullptr, _IONBF, 0);
    fs::path drive = fs::path(argv[2]) / "terminal-run";
    fs::remove_all(drive);
    fs::create_directories(drive / "INSTALL");
    fs::copy_file(argv[1], drive / "INSTALL/ZU-154.EXE");
    fs::permissions(drive / "INSTALL/ZU-154.EXE", fs::perms::owner_all);

    int master = -1;
    pid_t pid = StartProgram(drive, &master);
    if (pid < 0) {
        perror("forkpty");
        return 1;
    }
    const std::string groups[] = {"\r", "AGREE\r", "\x1b", InstallFolderKeys()};
    long long wakeups = -1;
    bool followed = true;
    for (const std::string& keys : groups) {
        if (!AwaitProgramWaiting(master, pid)) {
            followed = false;
            break;
        }
        if (wakeups < 0) wakeups = WakeupsWhileWaiting(master, pid);
        Type(master, keys);
    }
    int got = 0;
    while (followed && (got = Drain(master, kWaitLimitMs)) > 0) {}
    if (got == 0) followed = false;  // silent for a minute and still there
    if (!followed) kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    bool installed = fs::exists(drive / "QV/QV.EXE");
    fs::remove_all(drive);
    if (!followed || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !installed) {
        fprintf(stderr, "terminal_run: the installation did not run through (status %d)\n", status);
        return 1;
    }
    printf("terminal_bytes %lld\nwakeups_5s %lld\n", sentBytes, wakeups);
    return 0;
}
