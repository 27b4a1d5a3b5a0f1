// One scenario run twice: through the scripted console, and as a user runs the release
// file in a real terminal; at every `snap` of the key script the terminal must show what
// the scripted console's video memory held.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "support/scenario.h"
#include "support/tmux_terminal.h"

namespace zu {

// A drive with the release as C:\INSTALL\ZU-154.EXE and a fake QV command on the PATH of
// the terminal's shell, so that the start command typed for the user has something to run.
struct E2eDrive {
    E2eDrive();
    TempDir drive;
    TempDir bin;
    std::string Host(const std::string& below) const { return drive / below; }
    std::string Install() const { return drive / "INSTALL"; }
};

// The key groups of a script and the snapshot each group is typed at: every `snap NAME`
// ends a group; keys after the last snap form a group with an empty name.
std::vector<std::pair<std::string, std::string>> SplitAtSnaps(const std::string& script);

// Types the key groups of a script into the terminal, waiting at each `snap` until the
// terminal shows the scripted console's snapshot of that name; keys after the last snap
// are typed too. One report per snap: empty when the terminal matched.
std::vector<std::string> PlayToSnaps(TmuxTerminal& terminal, const SimRun& sim, const std::string& keys,
                                     bool mono);

struct E2eResult {
    SimRun sim;                      // the scripted console's run
    std::vector<std::string> stops;  // one report per snap: empty when the terminal matched
    Screen terminalFinal;            // the terminal once the program has ended
    std::string terminalText;
};

struct E2eOptions {
    std::string keys;                      // must `wait snap NAME` before each group of keys
    std::vector<std::string> environment;  // for both runs (COMSPEC, NO_COLOR ...)
    std::vector<std::string> args;         // the installer's command line
    bool mono = false;                     // NO_COLOR in the terminal, --mono in the console
    // Text the terminal shows once what runs after the program (keystrokes it left for the
    // shell) has run; the final capture waits for it.
    std::string finalText;
    // Prepares a drive before its run (both runs get the same preparation).
    void (*prepare)(E2eDrive& drive) = nullptr;
};

// Runs the scripted console on one drive and the terminal on another, both prepared alike;
// `terminalDrive` is the drive the terminal run used, for checks of its files.
E2eResult RunInBoth(const E2eOptions& options, E2eDrive& simDrive, E2eDrive& terminalDrive, TempDir& out);

}  // namespace zu
