// The release tool's stamp on any file: one it refuses or fails on stays byte for byte as
// it was, with nothing left beside it; one it stamps verifies, and keeps every byte before
// the comment length of its end record.
//
// Input: the first byte chooses how the rest becomes the file: odd, the rest as it is;
// even, the rest followed by an end-of-central-directory record whose comment length and
// comment come from the rest's last bytes, so that most inputs are archives stamp takes.
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <dirent.h>

#include <string>

#include "fuzz_support.h"
#include "zip_record.h"

namespace {

// An end-of-central-directory record with a comment of up to 255 bytes from body's tail.
std::string WithEndRecord(const std::string& body) {
    size_t comment = body.empty() ? 0 : static_cast<uint8_t>(body.back()) % 80;
    if (comment > body.size()) comment = body.size();
    std::string file = body.substr(0, body.size() - comment);
    file += std::string("PK\x05\x06", 4) + std::string(16, '\0');
    file += static_cast<char>(comment);
    file += '\0';
    file += body.substr(body.size() - comment);
    return file;
}

// Runs a command with its standard output and error thrown away; its exit status.
int Quietly(int (*command)(const char*), const char* path) {
    fflush(stdout);
    fflush(stderr);
    int savedOut = dup(1), savedErr = dup(2);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    close(null);
    int status = command(path);
    fflush(stdout);
    fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    return status;
}

int EntriesIn(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    int count = 0;
    while (dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') count++;
    closedir(dir);
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    StartFuzzMachine();
    std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string before = (data[0] & 1) ? body : WithEndRecord(body);
    std::string path = FuzzDriveFolder() + "/ZU-154.ZIP";
    WriteHostFile(path, before);

    int status = Quietly(StampCommand, path.c_str());
    std::string after = ReadHostFile(path);
    if (EntriesIn(FuzzDriveFolder()) != 1) abort();  // no temporary file left beside it
    if (status != 0) {
        if (status != 1 || after != before) abort();
        return 0;
    }
    // The record (70 bytes) and its length (2) end the file; what came before them is the
    // archive's own.
    if (after.size() < 72 || after.size() - 72 > before.size()) abort();
    if (after.compare(0, after.size() - 72, before, 0, after.size() - 72) != 0) abort();
    if (Quietly(VerifyCommand, path.c_str()) != 0) abort();
    return 0;
}
