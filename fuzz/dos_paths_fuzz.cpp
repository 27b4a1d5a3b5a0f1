// DOS path resolution and the operations that change files, on a drive C: that holds
// symbolic links to a folder outside it (to the folder, to a file in it, to a name not yet
// there): nothing outside the drive's folder ever changes, and every path that resolves
// names a host path inside the drive.
//
// Input: lines of an operation letter and a DOS path (rename: two paths split at '|'):
// c create, w open and write, d delete, r rename, a set attributes (the next byte), m make
// directory, h change directory; any other letter only resolves the path.
#include <dirent.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <map>
#include <string>

#include "fuzz_support.h"
#include "platform/dos.h"
#include "platform/host/dos_paths.h"

namespace {

const std::string& OutsideFolder();

void RemoveOutsideAtExit() {
    const std::string& folder = OutsideFolder();
    remove((folder + "/SUB/INNER.TXT").c_str());
    remove((folder + "/SUB").c_str());
    remove((folder + "/SECRET.TXT").c_str());
    remove(folder.c_str());
}

const std::string& OutsideFolder() {
    // Never destroyed, so that it is still there when the removal at exit runs.
    static const std::string& folder = *[] {
        auto* path = new std::string(FuzzDriveFolder() + "-outside");
        mkdir(path->c_str(), 0700);
        mkdir((*path + "/SUB").c_str(), 0700);
        WriteHostFile(*path + "/SECRET.TXT", "outside\n");
        WriteHostFile(*path + "/SUB/INNER.TXT", "inner\n");
        atexit(RemoveOutsideAtExit);
        return path;
    }();
    return folder;
}

// Everything about the folder a DOS operation could change: names, kinds, modes, sizes,
// contents, the DOS attribute record and times, recursively.
void Describe(const std::string& folder, const std::string& below, std::map<std::string, std::string>& out) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string path = folder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        char attributes[64] = {0};
        lgetxattr(path.c_str(), "user.DOSATTRIB", attributes, sizeof attributes - 1);
        std::string record = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                             std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) +
                             " " + attributes;
        if (S_ISREG(st.st_mode)) record += " " + ReadHostFile(path);
        out[below + name] = record;
        if (S_ISDIR(st.st_mode)) Describe(path, below + name + "/", out);
    }
    closedir(dir);
}

std::map<std::string, std::string> OutsideNow() {
    std::map<std::string, std::string> state;
    Describe(OutsideFolder(), "", state);
    return state;
}

void PrepareDrive() {
    StartFuzzMachine();
    const std::string& c = FuzzDriveFolder();
    const std::string& outside = OutsideFolder();
    mkdir((c + "/DIR").c_str(), 0700);
    WriteHostFile(c + "/DIR/A.TXT", "a\n");
    symlink(outside.c_str(), (c + "/OUT").c_str());
    std::string relative = "../" + outside.substr(outside.rfind('/') + 1);
    symlink(relative.c_str(), (c + "/DIR/UP").c_str());
    symlink((outside + "/SECRET.TXT").c_str(), (c + "/FILE.TXT").c_str());
    symlink((outside + "/NEW.TXT").c_str(), (c + "/NEW.TXT").c_str());
    symlink("A.TXT", (c + "/DIR/SAME.TXT").c_str());  // a link that stays inside
}

// The host path named, or its nearest existing parent, seen with every link followed.
bool InsideDrive(const char* host) {
    static const std::string drive = [] {
        char* real = realpath(FuzzDriveFolder().c_str(), nullptr);
        std::string path = real;
        free(real);
        return path;
    }();
    std::string path = host;
    for (;;) {
        char* real = realpath(path.c_str(), nullptr);
        if (real != nullptr) {
            std::string resolved = real;
            free(real);
            return resolved == drive || resolved.compare(0, drive.size() + 1, drive + "/") == 0;
        }
        size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0) return false;
        path.resize(slash);
    }
}

void CheckResolves(const char* path) {
    static DosPath resolved;
    if (DosResolvePath(path, &resolved) == 0 && !InsideDrive(resolved.host)) abort();
}

void Apply(char operation, const std::string& first, const std::string& second, uint8_t argument) {
    const char* path = first.c_str();
    CheckResolves(path);
    switch (operation) {
        case 'c': {
            DosResult r = DosCreate(path, 0);
            if (!r.failed) DosClose(r.value);
            break;
        }
        case 'w': {
            DosResult r = DosOpen(path, kOpenReadWrite);
            if (!r.failed) {
                DosWrite(r.value, "changed", 7);
                DosClose(r.value);
            }
            break;
        }
        case 'd':
            DosDelete(path);
            break;
        case 'r':
            CheckResolves(second.c_str());
            DosRename(path, second.c_str());
            break;
        case 'a':
            DosSetAttributes(path, argument);
            break;
        case 'm':
            DosMakeDirectory(path);
            break;
        case 'h':
            DosChangeDirectory(path);
            break;
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::map<std::string, std::string> before = OutsideNow();
    PrepareDrive();
    std::string input(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; at < input.size();) {
        size_t end = input.find('\n', at);
        if (end == std::string::npos) end = input.size();
        std::string line = input.substr(at, end - at);
        at = end + 1;
        if (line.empty()) continue;
        char operation = line[0];
        uint8_t argument = line.size() > 1 ? static_cast<uint8_t>(line[1]) : 0;
        size_t pathsAt = operation == 'a' ? 2 : 1;
        std::string paths = line.size() > pathsAt ? line.substr(pathsAt) : "";
        paths = paths.substr(0, paths.find('\0'));
        size_t bar = paths.find('|');
        std::string first = paths.substr(0, bar);
        std::string second = bar == std::string::npos ? "" : paths.substr(bar + 1);
        Apply(operation, first, second, argument);
    }
    if (OutsideNow() != before) abort();
    return 0;
}
