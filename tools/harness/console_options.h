// The command line the whole-run harnesses take (zu154-sim, zu154-dosbox, zu154-qemu) and the key
// script file they read; a malformed one ends the harness with a message and exit code 2.
#pragma once
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/harness/key_script.h"

// The ERROR of --fail-write that kills the process at the write (the host world's
// kWriteFaultKill).
const int kKillAtWrite = -1;

struct HarnessOptions {
    std::string release;
    std::vector<std::pair<char, std::string>> drives;
    std::string cd;
    std::string keysFile;
    std::string outDir = ".";
    std::vector<std::pair<char, uint32_t>> freeBytes;
    bool mono = false;
    // --fail-write: the nth write from the start goes wrong (0: none); faultErrno
    // kKillAtWrite kills the process there.
    int faultedWrite = 0;
    int faultErrno = 0;
    uint16_t faultWritten = 0;
    bool faultLasting = false;
    // --shell-after (zu154-dosbox only): the command interpreter runs what the program left
    // in the keyboard buffer, and its screen is recorded as after.screen.
    bool shellAfter = false;
    // --floppy B=DIR|none[,readonly] (zu154-qemu only): a diskette in the second floppy drive
    // made from DIR, or the drive without one; readonly: the diskette is write-protected.
    std::string floppyFolder;
    bool floppyGiven = false, floppyNone = false, floppyReadOnly = false;
    std::vector<char*> args;
};

// Parses the harness's options; name is the harness's name in its messages.
HarnessOptions ParseHarnessOptions(int argc, char** argv, const char* name);
// The key script of --keys ("-": standard input); empty when none is given.
std::string ReadKeyScriptFile(const std::string& keysFile);
// The key script of --keys as its steps, read whole before anything starts: a bad token is a
// setting the harness cannot run with (SetupError, naming its line).
std::vector<KeyScriptStep> ReadKeyScriptSteps(const std::string& keysFile);
// The harness's name, as its messages begin.
const char* HarnessName();
// A setting the harness cannot run with: the message alone, exit code 2.
[[noreturn]] void SetupError(const std::string& message);
// The exit codes of a DOS runner (zu154-dosbox, zu154-qemu) of its own: the script ended
// while the program waited for a key (as zu154-sim's), and the emulator did not finish the run.
const int kExitScriptEnded = 3;
const int kExitNoResult = 4;
// A run the DOS runner could not finish (the emulator did not start, stopped answering or
// took too long): the message, exit code kExitNoResult.
[[noreturn]] void RunError(const std::string& message);
