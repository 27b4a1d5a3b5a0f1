#include "fuzz_support.h"

#include <ftw.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/host/backend_hooks.h"
#include "platform/host/dos_world.h"
#include "platform/host/pc_machine.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/screen_services.h"

namespace {

jmp_buf returnPoint;
bool running = false;
uint8_t endCode = 0;

// The installer code skipped by the jump holds no resources of the host (no heap, no
// destructors), so leaving its frames this way loses nothing.
[[noreturn]] void ReturnToTarget(FuzzOutcome outcome) {
    if (!running) abort();
    longjmp(returnPoint, outcome);
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void RemoveTree(const std::string& folder) { nftw(folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

void RemoveDriveAtExit() { RemoveTree(FuzzDriveFolder()); }

}  // namespace

// ---- The backend ------------------------------------------------------------------------

void BackendAwaitInput() { ReturnToTarget(kFuzzWaited); }
void BackendPollInput() {}
void (*FuzzScreenObserver)() = nullptr;

void BackendScreenChanged() {
    if (FuzzScreenObserver != nullptr) FuzzScreenObserver();
}
void BackendExecBegin() {}
void BackendExecEnd() {}
void BackendShutdown(uint8_t code) {
    endCode = code;
    ReturnToTarget(kFuzzEnded);
}

FuzzRun RunInstallerCode(void (*body)()) {
    running = true;
    int outcome = setjmp(returnPoint);
    if (outcome == 0) {
        body();
        outcome = kFuzzReturned;
    }
    running = false;
    return {static_cast<FuzzOutcome>(outcome), endCode};
}

// ---- The machine and drive C: -------------------------------------------------------------

const std::string& FuzzDriveFolder() {
    // Never destroyed, so that it is still there when the removal at exit runs.
    static const std::string& folder = *[] {
        // In memory where the machine has it: each input creates and deletes files.
        auto* pattern = new std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm/zu154-fuzz-XXXXXX"
                                                                      : "/tmp/zu154-fuzz-XXXXXX");
        if (mkdtemp(&(*pattern)[0]) == nullptr) abort();
        atexit(RemoveDriveAtExit);
        return pattern;
    }();
    return folder;
}

void StartFuzzMachine() {
    const std::string& folder = FuzzDriveFolder();
    RemoveTree(folder);
    mkdir(folder.c_str(), 0700);
    DosWorldInit(("C=" + folder).c_str());
    if (!DosWorldSetCurrent("C:\\")) abort();
    StartFuzzScreen();
}

void StartFuzzScreen() {
    PcMachineInit(false);
    InitToolkit();
    DetectDisplay();
}

std::string ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteHostFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
