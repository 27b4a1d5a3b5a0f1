// The host files of a DOS runner's run.
#include "tools/harness/host_files.h"

#include <ctype.h>
#include <stdio.h>
#include <sys/statvfs.h>

namespace {

// Reads, writes and copies host files whole in memory, and translates host paths into DOS ones. A
// missing file reads as empty in ReadWholeFile but ends the harness in CopyWholeFile, and
// DosPathOf relies on the drive folders being absolute, as ParseHarnessOptions leaves them.
std::string ReadAll(FILE* file) {
    std::string text;
    char chunk[4096];
    size_t count;
    while ((count = fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, count);
    return text;
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return "";
    std::string text = ReadAll(file);
    fclose(file);
    return text;
}

void WriteWholeFile(const std::string& path, const void* data, size_t size) {
    FILE* file = fopen(path.c_str(), "wb");
    // fclose is checked too because buffered bytes may reach the disk only then, so a full disk
    // can show up this late.
    if (file == nullptr || fwrite(data, 1, size, file) != size || fclose(file) != 0)
        SetupError("cannot write " + path);
}

void CopyWholeFile(const std::string& from, const std::string& to) {
    FILE* in = fopen(from.c_str(), "rb");
    if (in == nullptr) SetupError("cannot read " + from);
    std::string bytes = ReadAll(in);
    fclose(in);
    WriteWholeFile(to, bytes.data(), bytes.size());
}

std::string DosPathBelow(char letter, const std::string& relative) {
    std::string path = std::string(1, letter) + ":\\";
    for (char c : relative)
        path += c == '/' ? '\\' : static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return path;
}

std::string DosPathOf(const HarnessOptions& options, const std::string& file) {
    for (const auto& drive : options.drives) {
        const std::string& root = drive.second;
        // Comparing with the slash included keeps "/srv/cd/a" off a drive at "/srv/c". There,
        // "/srv/c/inst/a.com" on C gives C:\INST\A.COM. The first matching drive wins.
        if (file.compare(0, root.size() + 1, root + "/") == 0)
            return DosPathBelow(drive.first, file.substr(root.size() + 1));
    }
    return "";
}

bool OnReadOnlyFileSystem(const std::string& folder) {
    struct statvfs vfs;
    // A folder that cannot be queried counts as writable.
    return statvfs(folder.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}
