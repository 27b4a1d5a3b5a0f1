// zu154-sim: the installer over the host DOS world with a scripted keyboard and screen.
//   zu154-sim --release FILE [--drive L=DIR]... [--cd 'C:\DIR'] [--keys FILE|-]
//             [--out DIR] [--free L=BYTES]... [--mono] [-- ARG...]
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "driver/installer_main.h"
#include "platform/host/host_world.h"
#include "platform/sim/sim_console.h"

namespace {

const int kExitUsage = 2;

struct Options {
    std::string release;
    std::vector<std::pair<char, std::string>> drives;
    std::string cd;
    std::string keysFile;
    std::string outDir = ".";
    std::vector<std::pair<char, uint32_t>> freeBytes;
    bool mono = false;
    std::vector<char*> args;
};

// A setting the harness cannot run with: the message alone.
[[noreturn]] void SetupError(const std::string& message) {
    fprintf(stderr, "zu154-sim: %s\n", message.c_str());
    exit(kExitUsage);
}

// A malformed command line: the message and how to call the harness.
[[noreturn]] void UsageError(const std::string& message) {
    fprintf(stderr, "zu154-sim: %s\n", message.c_str());
    fputs("usage: zu154-sim --release FILE [--drive L=DIR]... [--cd 'C:\\DIR'] [--keys FILE|-]\n"
          "                 [--out DIR] [--free L=BYTES]... [--mono] [-- ARG...]\n",
          stderr);
    exit(kExitUsage);
}

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) SetupError("cannot read the working directory");
    return buffer;
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    return CurrentDirectory() + "/" + path;
}

// An existing directory as an absolute path with its links resolved; a setup error when
// there is none.
std::string ExistingDirectory(const std::string& path, const char* option) {
    char resolved[PATH_MAX];
    struct stat info;
    if (realpath(path.c_str(), resolved) == nullptr || stat(resolved, &info) != 0 ||
        !S_ISDIR(info.st_mode))
        SetupError(std::string(option) + ": no such directory: " + path);
    return resolved;
}

// "L=VALUE" with a drive letter; the letter upper case.
std::pair<char, std::string> DriveSetting(const char* value, const char* option) {
    if (!isalpha(static_cast<unsigned char>(value[0])) || value[1] != '=' || value[2] == 0)
        UsageError(std::string(option) + " wants L=VALUE, not " + value);
    return {static_cast<char>(toupper(static_cast<unsigned char>(value[0]))), value + 2};
}

uint32_t ByteCount(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    unsigned long long value = strtoull(text.c_str(), &end, 10);
    if (text.empty() || !isdigit(static_cast<unsigned char>(text[0])) || *end != 0 ||
        errno != 0 || value > 0xFFFFFFFFull)
        UsageError("--free wants a byte count up to 4294967295, not " + text);
    return static_cast<uint32_t>(value);
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; i++) {
        std::string option = argv[i];
        if (option == "--") {
            options.args.assign(argv + i + 1, argv + argc);
            break;
        }
        if (option == "--mono") {
            options.mono = true;
            continue;
        }
        if (option != "--release" && option != "--drive" && option != "--cd" &&
            option != "--keys" && option != "--out" && option != "--free")
            UsageError("unknown option " + option);
        if (i + 1 >= argc) UsageError(option + " wants a value");
        const char* value = argv[++i];
        if (option == "--release") {
            options.release = Absolute(value);
        } else if (option == "--drive") {
            std::pair<char, std::string> drive = DriveSetting(value, "--drive");
            drive.second = ExistingDirectory(drive.second, "--drive");
            if (drive.second.find(';') != std::string::npos)
                SetupError("--drive: a directory with ';' cannot be mapped: " + drive.second);
            options.drives.push_back(drive);
        } else if (option == "--cd") {
            options.cd = value;
        } else if (option == "--keys") {
            options.keysFile = value;
        } else if (option == "--out") {
            options.outDir = value;
        } else {
            std::pair<char, std::string> free = DriveSetting(value, "--free");
            options.freeBytes.push_back({free.first, ByteCount(free.second)});
        }
    }
    if (options.release.empty()) UsageError("--release FILE is required");
    options.outDir = ExistingDirectory(options.outDir, "--out");
    return options;
}

std::string ReadScript(const std::string& keysFile) {
    if (keysFile.empty()) return "";
    FILE* file = keysFile == "-" ? stdin : fopen(keysFile.c_str(), "rb");
    if (file == nullptr) SetupError("--keys: cannot read " + keysFile + ": " + strerror(errno));
    std::string script;
    char chunk[4096];
    size_t count;
    while ((count = fread(chunk, 1, sizeof chunk, file)) > 0) script.append(chunk, count);
    if (ferror(file)) SetupError("--keys: cannot read " + keysFile);
    if (file != stdin) fclose(file);
    return script;
}

std::string DriveMap(const Options& options) {
    std::string map;
    for (const auto& drive : options.drives) {
        if (!map.empty()) map += ";";
        map += std::string(1, drive.first) + "=" + drive.second;
    }
    return map.empty() ? "C=/" : map;
}

}  // namespace

int main(int argc, char** argv) {
    Options options = ParseOptions(argc, argv);
    std::string script = ReadScript(options.keysFile);
    std::string error;
    if (!SimConsoleStart(script, options.outDir, &error)) SetupError(error);

    DosWorldInit(DriveMap(options).c_str());
    if (!options.cd.empty() && !DosWorldSetCurrent(options.cd.c_str()))
        SetupError("--cd: no such DOS directory: " + options.cd);
    for (const auto& free : options.freeBytes) DosWorldSetFreeBytes(free.first, free.second);
    DosWorldSetProgramFile(options.release.c_str());
    DosWorldSetCommandLine(static_cast<int>(options.args.size()), options.args.data());
    PcMachineInit(options.mono);

    SimRunToNextWait();  // type-ahead: what the script types before its first wait
    InstallerMain();
}
