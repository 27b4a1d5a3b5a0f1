// The release tool's list and verify on arbitrary files: each ends with its exit code 0 or
// 1 and a report of whole lines, never aborting, within the memory limit the run sets.
//
// Input: the file.
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "fuzz_support.h"
#include "release_list.h"
#include "zip_record.h"

namespace {

// Runs a command with its standard output going to a file; returns what it wrote.
std::string Report(int (*command)(const char*), const char* path, int* status) {
    std::string capture = FuzzDriveFolder() + "/report.txt";
    fflush(stdout);
    int saved = dup(1);
    int fd = open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    close(fd);
    *status = command(path);
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    return ReadHostFile(capture);
}

void Check(int (*command)(const char*), const char* path) {
    int status = -1;
    std::string report = Report(command, path, &status);
    if (status != 0 && status != 1) abort();
    if (report.empty() || report.back() != '\n') abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartFuzzMachine();
    std::string file = FuzzDriveFolder() + "/ZU-154.EXE";
    WriteHostFile(file, std::string(reinterpret_cast<const char*>(data), size));
    Check(ListCommand, file.c_str());
    Check(VerifyCommand, file.c_str());
    return 0;
}
