// End-to-end support: a shell in a tmux terminal of its own, driven with the scripted
// console's key notation and read back as a screen of glyphs and DOS attributes.
#pragma once
#include <string>
#include <vector>

#include "support/scenario.h"

namespace zu {

class TmuxTerminal {
public:
    // A bash shell without start-up files in a detached 80x25 (or other) terminal, in folder,
    // with exactly the environment given (PATH, HOME and TERM are added when missing).
    TmuxTerminal(const std::string& folder, const std::vector<std::string>& environment, int width = 80,
                 int height = 25);
    ~TmuxTerminal();
    TmuxTerminal(const TmuxTerminal&) = delete;
    TmuxTerminal& operator=(const TmuxTerminal&) = delete;

    // Types a command line into the shell and presses Enter.
    void TypeLine(const std::string& line);
    // Sends the keys of a script in the scripted console's notation; `wait` and `snap` are
    // not keys and must not be passed here.
    void SendKeys(const std::string& scriptTokens);
    void Resize(int width, int height);
    // Sends a signal to the program running in the shell (the shell's only child).
    void SignalProgram(int signal);

    // The screen as the terminal shows it; colours read back as DOS attributes, or in a
    // monochrome terminal its plain, bold, underline and reverse as 07h, 0Fh, 01h and 70h.
    Screen Capture(bool monochrome) const;
    // The visible text only, rows joined with line ends, trailing blanks removed.
    std::string Text() const;
    // Waits until the screen shows what the snapshot holds (all rows, or rows below `rows`),
    // cursor included when `withCursor`; returns an empty text on success, else a report of
    // the first differences seen at the time-out.
    std::string WaitForScreen(const Screen& expected, bool monochrome, int rows = 25,
                              bool withCursor = true, int timeoutMs = 10000) const;
    // Waits until the visible text contains the needle; false at the time-out.
    bool WaitForText(const std::string& needle, int timeoutMs = 10000) const;
    // Waits until the shell has no program running; false at the time-out.
    bool WaitForShell(int timeoutMs = 10000) const;

private:
    std::string Tmux(const std::string& arguments) const;
    std::string socket_;
    std::string session_;
};

// The tmux key names for the tokens of a key script ("text" gives literal text).
std::vector<std::pair<bool, std::string>> TmuxKeysOf(const std::string& scriptTokens);

// Converts a capture-pane -e -N -p text into a screen of width x 25.
Screen ParseCapture(const std::string& capture, bool monochrome);

// A DOS attribute as a monochrome terminal shows it (07h, 0Fh, 01h or 70h).
uint8_t MonochromeClass(uint8_t attribute);

}  // namespace zu
