// What every benchmark sets up: a temporary drive C:, the DOS world and the PC over it
// as the installer's start-up leaves them, and the sample release made by the release tool.
#pragma once
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "platform/host/host_world.h"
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
