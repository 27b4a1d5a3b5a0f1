// End-to-end support: a shell in a tmux terminal of its own, driven with the scripted
// console's key notation and read back as a screen of glyphs and DOS attributes.
#pragma once
#include <string>
#include <vector>

#include "support/scenario.h"

namespace zu {

// How long a wait for the terminal may take before the test fails: generous, for a loaded
// machine; a passing test waits only as long as the program needs.
const int kE2eTimeoutMs = 30000;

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
    // Sends one key by its tmux name, for keys the notation lacks ("M-x" is Alt+X).
    void SendTmuxKey(const std::string& name);
    void Resize(int width, int height);
    // From now on, every byte the terminal receives is also appended to the file.
    void RecordOutput(const std::string& file);
    // Sends a signal to the program running in the shell (see ProgramPid).
    void SignalProgram(int signal);
    // Waits until the program sleeps, as it does when it waits for a key (or has ended).
    bool WaitForProgramAsleep(int timeoutMs = kE2eTimeoutMs) const;
    // Waits until the program is stopped (by SIGSTOP, say); false at the time-out.
    bool WaitForProgramStopped(int timeoutMs = kE2eTimeoutMs) const;
    // Bytes the program has read so far (all its reads, the terminal's keys among them).
    long long ProgramBytesRead() const;
    // Waits until the program has read more than bytesBefore; false at the time-out.
    bool WaitForProgramToRead(long long bytesBefore, int timeoutMs = kE2eTimeoutMs) const;
    // The modes of the terminal's device as `stty -a` lists them.
    std::string TerminalModes() const;
    // Waits until every one of the modes is set (as `stty -a` names them: "icanon", "-echo");
    // false at the time-out.
    bool WaitForModes(const std::vector<std::string>& modes, int timeoutMs = kE2eTimeoutMs) const;
    // Holds the terminal's output as a flow-control stop does: a program that writes to the
    // terminal waits in that write until the output is let go again. Keys still arrive.
    void HoldOutput(bool held);
    // Bytes typed into the terminal that no program has read yet.
    int UnreadInput() const;

    // The screen as the terminal shows it; colours read back as DOS attributes, or in a
    // monochrome terminal its plain, bold, underline and reverse as 07h, 0Fh, 01h and 70h.
    Screen Capture(bool monochrome) const;
    // The visible text only, rows joined with line ends, trailing blanks removed.
    std::string Text() const;
    // Waits until the screen shows what the snapshot holds (all rows, or rows below `rows`),
    // cursor included when `withCursor`; returns an empty text on success, else a report of
    // the first differences seen at the time-out.
    std::string WaitForScreen(const Screen& expected, bool monochrome, int rows = 25, bool withCursor = true,
                              int timeoutMs = kE2eTimeoutMs) const;
    // Waits until the visible text contains the needle; false at the time-out.
    bool WaitForText(const std::string& needle, int timeoutMs = kE2eTimeoutMs) const;
    // Waits until the command line typed last has ended and the shell prompts again; false
    // at the time-out.
    bool WaitForShell(int timeoutMs = kE2eTimeoutMs) const;

private:
    std::string Tmux(const std::string& arguments) const;
    // The program the shell runs: its child, or where that child runs one of its own (a
    // shell in between), the last of that line; 0 when none runs.
    int ProgramPid() const;
    // The terminal's device, /dev/pts/N.
    std::string TtyPath() const;
    // Prompts the shell has given so far (its PROMPT_COMMAND counts them in a file).
    int PromptCount() const;
    bool WaitForPromptCount(int count, int timeoutMs) const;

    TempDir shellState_;  // the server's socket and the prompt count
    std::string promptLog_;
    int promptsBeforeLine_ = 0;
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
