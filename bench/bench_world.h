// What every benchmark sets up: a temporary drive C:, the DOS world and the PC over it
// as the installer's start-up leaves them, and the sample release made by the release tool.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/dos_world.h"
#include "platform/host/pc_machine.h"
#include "platform/pc.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/screen_services.h"

namespace bench {

namespace fs = std::filesystem;

// Runs a shell command; a failure ends the benchmark program, since nothing after it
// would measure what it claims to.
inline void Run(const std::string& command) {
    if (system(command.c_str()) != 0) {
        fprintf(stderr, "bench: failed: %s\n", command.c_str());
        exit(1);
    }
}

inline std::string Quoted(const std::string& s) { return "'" + s + "'"; }

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The processor time of this thread, kernel time included: steadier than the wall clock on
// a busy machine for work that never waits.
inline double ThreadSeconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs a program with its output thrown away, without a shell in between (a shell's own
// start would weigh on both sides of a ratio); its exit status, -1 when it did not run.
// The processor time it used, its own and the kernel's on its behalf, goes into
// *processorSeconds when asked for.
inline int RunQuietly(const std::vector<std::string>& words, double* processorSeconds = nullptr) {
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return -1;
    if (processorSeconds != nullptr)
        *processorSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return WEXITSTATUS(status);
}

// The seconds a program takes from its start to its end; -1 when it did not exit with
// the status expected. Its processor time as RunQuietly gives it.
inline double TimedRun(const std::vector<std::string>& words, int expectedStatus = 0,
                       double* processorSeconds = nullptr) {
    Clock::time_point start = Clock::now();
    int status = RunQuietly(words, processorSeconds);
    double seconds = SecondsSince(start);
    return status == expectedStatus ? seconds : -1;
}

// Writes the file system that holds path to the disk, so that the kernel's write-back of
// a freshly made input does not run into the timed part.
inline void FlushToDisk(const std::string& path) { Run("sync -f " + Quoted(path)); }

// The seconds of two timed things, one after the other: the first goes first on even
// turns and second on odd ones, so that neither always runs in the other's wake (its
// caches, its files being written back). Each gives its own seconds, by its own clock.
struct TimedPair {
    double first, second;
};
inline TimedPair TimedInTurn(int turn, const std::function<double()>& first,
                             const std::function<double()>& second) {
    TimedPair times;
    if (turn % 2 == 0) {
        times.first = first();
        times.second = second();
    } else {
        times.second = second();
        times.first = first();
    }
    return times;
}

// One figure's value at every iteration. Its median is what a benchmark reports: one
// iteration that another process on the machine slowed down moves a sum or a mean, not
// the median.
class Samples {
public:
    void Add(double value) { values_.push_back(value); }
    double Median() const {
        if (values_.empty()) return 0;
        std::vector<double> sorted = values_;
        std::sort(sorted.begin(), sorted.end());
        size_t middle = sorted.size() / 2;
        return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }

private:
    std::vector<double> values_;
};

// A temporary folder that is drive C: of the DOS world while the object lives.
class Drive {
public:
    Drive() {
        char pattern[] = "/tmp/zu-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            perror("bench: mkdtemp");
            exit(1);
        }
        path_ = pattern;
        DosWorldInit(("C=" + path_).c_str());
        DosWorldSetCurrent("C:\\");
        PcMachineInit(false);
        InitToolkit();
        DetectDisplay();
    }
    ~Drive() { fs::remove_all(path_); }
    Drive(const Drive&) = delete;
    Drive& operator=(const Drive&) = delete;

    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

// The 20 sample files, written into folder by the release tool.
inline void MakeSample(const std::string& folder) {
    Run(Quoted(ZU_RELEASE_TOOL_PATH) + " sample " + Quoted(folder) + " >/dev/null");
}

// The release file of the sample, packed from the real stub.
inline void PackRelease(const std::string& sample, const std::string& out) {
    Run(Quoted(ZU_RELEASE_TOOL_PATH) + " pack " + Quoted(ZU_STUB_PATH) + " " + Quoted(sample) + " " +
        Quoted(out) + " >/dev/null");
}

}  // namespace bench
