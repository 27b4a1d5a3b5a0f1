// The backend hooks of the scripted console. The program's waits drive the script: each
// wait for a key with nothing typed runs the script on to its next `wait`.
#include "platform/sim/sim_console.h"

#include <stdio.h>
#include <stdlib.h>

#include "platform/host/backend_hooks.h"
#include "platform/host/pc_machine.h"
#include "tools/harness/key_script.h"
#include "tools/harness/snapshot.h"

namespace {

// Exit status when the program waits for a key and the script has none left.
const int kExitScriptEnded = 3;

// The reader is started on this string's own characters, so the script is stored here before
// KeyScriptStart and not changed while it plays.
std::string scriptText;
std::string snapshotDir;
KeyScriptReader reader;
bool scriptEnded;

void WriteSnapshot(const std::string& name) {
    WriteTextFile(snapshotDir + "/" + name + ".screen", SnapshotText());
}

void WriteFinalFiles() {
    WriteSnapshot("final");
    WriteTextFile(snapshotDir + "/keyboard", KeyboardText());
}

}  // namespace

// Goes through the script twice: the first pass only looks for bad tokens, so an error is reported
// before any key is typed or snapshot written. The reader is then restarted to play the steps from
// the top.
bool SimConsoleStart(const std::string& script, const std::string& outDir, std::string* error) {
    scriptText = script;
    snapshotDir = outDir;
    KeyScriptStart(&reader, scriptText.data(), scriptText.size());
    for (;;) {
        KeyScriptStep step = KeyScriptNext(&reader);
        if (step.kind == kStepEnd) break;
        if (step.kind == kStepError) {
            *error = "key script line " + std::to_string(step.line) + ": bad token '" + step.text +
                     "': " + step.problem;
            return false;
        }
    }
    KeyScriptStart(&reader, scriptText.data(), scriptText.size());
    scriptEnded = false;
    return true;
}

// False has two meanings, a `wait` reached with no key before it or the end of the script;
// scriptEnded tells them apart.
bool SimRunToNextWait() {
    bool typed = false;
    while (!scriptEnded) {
        KeyScriptStep step = KeyScriptNext(&reader);
        if (step.kind == kStepKey) {
            PcMachineType(step.keystroke);
            typed = true;
        } else if (step.kind == kStepSnap) {
            WriteSnapshot(step.text);
        } else if (step.kind == kStepWait) {
            break;
        } else {
            scriptEnded = true;  // the script was checked whole at the start
        }
    }
    return typed;
}

void BackendAwaitInput() {
    // Keys typed just before the script's end still reach the program, because the result is then
    // true. Only the next wait, with nothing typed and scriptEnded set, ends the run.
    if (SimRunToNextWait() || !scriptEnded) return;
    fflush(stdout);
    WriteFinalFiles();
    exit(kExitScriptEnded);
}

// A poll leaves the script where it is; only a real wait moves it on.
void BackendPollInput() {}
void BackendScreenChanged() {}

void BackendExecBegin() { fflush(stdout); }
void BackendExecEnd() { fflush(stdout); }

void BackendShutdown(uint8_t) {
    WriteFinalFiles();
    if (!PcMachineScreenDrawn()) fputs(PlainLinesText().c_str(), stdout);
    fflush(stdout);
}
