// What the fuzz targets share: a backend in place of the headless one, under which the
// installer's end of the program and its wait for a key return to the target instead of
// ending the process, and a temporary drive C: emptied for each input.
#pragma once
#include <stdint.h>

#include <string>

enum FuzzOutcome {
    kFuzzReturned,  // the code ran to its end
    kFuzzEnded,     // it ended the program (DosExit)
    kFuzzWaited,    // it waited for a key and none was typed
};

struct FuzzRun {
    FuzzOutcome outcome;
    uint8_t exitCode;  // kFuzzEnded: the program's exit code
};

// Called after each change of video memory while installer code runs, when set.
extern void (*FuzzScreenObserver)();

// Runs installer code until it returns, ends the program or waits for a key with none left.
FuzzRun RunInstallerCode(void (*body)());

// A fresh PC with the toolkit and the display found, as start-up leaves them, over the DOS
// world of drive C: (created once, removed at exit), emptied, C:\ current.
void StartFuzzMachine();
// The PC alone made fresh, as in StartFuzzMachine (for code that set up a PC of its own).
void StartFuzzScreen();
// The host folder of drive C:.
const std::string& FuzzDriveFolder();

// A host file's bytes ("" when it cannot be read) and writing one.
std::string ReadHostFile(const std::string& path);
void WriteHostFile(const std::string& path, const std::string& bytes);
