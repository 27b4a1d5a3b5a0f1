/*
 * Drives a bash shell inside a private tmux server by running tmux commands, and turns what the
 * terminal shows into a Screen to compare with a snapshot. After the constructor has seen the
 * first prompt, TypeLine starts a program, SendKeys feeds it through TmuxKeysOf, and WaitForScreen
 * compares what Capture and ParseCapture read back. The waits poll tmux, /proc, stty or a prompt
 * log until a deadline. That log links shell and test: bash adds a line at each prompt, and
 * WaitForShell waits for one more than TypeLine counted.
 */
#include "support/tmux_terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace zu {

namespace {
// Inside single quotes the shell takes everything literally except the single quote itself, so
// that one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

bool HasVariable(const std::vector<std::string>& environment, const std::string& name) {
    // The "=" belongs to the prefix, so LANGUAGE=de does not pass for LANG.
    for (const auto& entry : environment)
        if (entry.rfind(name + "=", 0) == 0) return true;
    return false;
}
}  // namespace

TmuxTerminal::TmuxTerminal(const std::string& folder, const std::vector<std::string>& environment, int width,
                           int height) {
    // The server's socket lives in the terminal's own folder, so nothing of it outlasts the test.
    socket_ = shellState_ / "tmux";
    // One fixed name is enough, because each terminal has its own server behind its own socket.
    session_ = "run";
    // The shell is started with env -i, which passes on nothing of the test's own environment, so
    // whatever bash needs must be in this list.
    std::vector<std::string> env = environment;
    if (!HasVariable(env, "PATH")) env.push_back(std::string("PATH=") + getenv("PATH"));
    if (!HasVariable(env, "HOME")) env.push_back("HOME=" + folder);
    if (!HasVariable(env, "TERM")) env.push_back("TERM=tmux-256color");
    // A UTF-8 locale, as a terminal session has, unless the test names one.
    if (!HasVariable(env, "LANG") && !HasVariable(env, "LC_ALL") && !HasVariable(env, "LC_CTYPE"))
        env.push_back("LANG=C.UTF-8");
    // PS1 and PROMPT_COMMAND are added last and without a check: env applies its assignments in
    // order, so these win over values the test gave, and the prompt count keeps working.
    env.push_back("PS1=$ ");
    promptLog_ = shellState_ / "prompts";
    // Bash runs this before it shows a prompt, and the empty echo adds one line end to the log,
    // which PromptCount counts. The path is quoted here for bash, again with the whole entry for
    // the pane's shell, and once more with the command for the shell that starts tmux.
    env.push_back("PROMPT_COMMAND=echo >> " + ShellQuote(promptLog_));
    // With exec, env and then bash take over the process tmux started, so pane_pid is bash itself.
    // ProgramPid relies on that: a shell left in between would make bash look like the running
    // program.
    std::string command = "cd " + ShellQuote(folder) + " && exec env -i";
    for (const auto& entry : env) command += " " + ShellQuote(entry);
    command += " bash --norc --noprofile";
    // The configuration is read from /dev/null so that the settings of the user's own tmux cannot
    // change sizes or keys.
    Tmux("-f /dev/null new-session -d -x " + std::to_string(width) + " -y " + std::to_string(height) +
         " -s " + session_ + " " + ShellQuote(command));
    // A status line would take a row that belongs to the program's screen.
    Tmux("set-option -t " + session_ + " status off");
    Tmux("set-option -t " + session_ + " escape-time 0");
    // Keys typed before the first prompt could reach a shell that is not ready, and TypeLine needs
    // a settled prompt count to start from.
    if (!WaitForPromptCount(1, kE2eTimeoutMs))
        ADD_FAILURE() << "the shell in tmux gave no prompt:\n" << Text();
}

// This body runs before the members are destroyed, so the socket in shellState_ is still there to
// reach the server through.
TmuxTerminal::~TmuxTerminal() { Tmux("kill-server"); }

std::string TmuxTerminal::Tmux(const std::string& arguments) const {
    std::string output;
    // The arguments go through a shell, so callers quote what they insert. The exit status is
    // dropped and error messages are mixed into the result; callers that expect a number get 0
    // from atoi when a message comes instead.
    RunShell("tmux -S " + ShellQuote(socket_) + " " + arguments + " 2>&1", &output);
    return output;
}

void TmuxTerminal::TypeLine(const std::string& line) {
    // Counted before the keys go out: a quick command could prompt again before a later count, and
    // WaitForShell would then wait for a prompt too many. The previous command must have ended by
    // now, or its prompt would be taken for this one's.
    promptsBeforeLine_ = PromptCount();
    // With -l the text is typed as it stands; without it a line such as "Up" would press the arrow
    // key. Enter is a key name, so it needs a call of its own without -l.
    Tmux("send-keys -t " + session_ + " -l " + ShellQuote(line));
    Tmux("send-keys -t " + session_ + " Enter");
}

void TmuxTerminal::SendKeys(const std::string& scriptTokens) {
    // The first member of a pair tells literal text (true) from a tmux key name (false). One tmux
    // call follows another, so the keys arrive in the order of the script.
    for (const auto& key : TmuxKeysOf(scriptTokens)) {
        if (key.first)
            Tmux("send-keys -t " + session_ + " -l " + ShellQuote(key.second));
        else
            SendTmuxKey(key.second);
    }
}

void TmuxTerminal::SendTmuxKey(const std::string& name) { Tmux("send-keys -t " + session_ + " " + name); }

void TmuxTerminal::Resize(int width, int height) {
    Tmux("resize-window -t " + session_ + " -x " + std::to_string(width) + " -y " + std::to_string(height));
}

void TmuxTerminal::RecordOutput(const std::string& file) {
    // The file name is quoted for the shell that runs cat, and the whole cat command again for the
    // shell that runs tmux. Because of -o, a second call while recording ends the recording
    // instead of starting another.
    Tmux("pipe-pane -o -t " + session_ + " " + ShellQuote("cat >> " + ShellQuote(file)));
}

int TmuxTerminal::ProgramPid() const {
    std::string shellPid = Tmux("display -p -t " + session_ + " '#{pane_pid}'");
    int shell = atoi(shellPid.c_str()), program = shell;
    // Walks down from the shell, one child at a time, until pgrep lists none. Where a process has
    // several children, atoi reads the first line of the list and the walk follows that child.
    // Still being at the shell at the end means that no program runs, hence 0.
    for (;;) {
        std::string children;
        RunShell("pgrep -P " + std::to_string(program), &children);
        if (atoi(children.c_str()) == 0) return program == shell ? 0 : program;
        program = atoi(children.c_str());
    }
}

long long TmuxTerminal::ProgramBytesRead() const {
    std::string io = ReadFile("/proc/" + std::to_string(ProgramPid()) + "/io");
    size_t at = io.find("rchar:");
    // Skips the six characters of "rchar:"; atoll passes over the blank before the number. The
    // result is -1 when the counter cannot be found, which WaitForProgramToRead does not take for
    // progress from a count of 0 or more.
    return at == std::string::npos ? -1 : atoll(io.c_str() + at + 6);
}

// Take bytesBefore from ProgramBytesRead before sending the keys; taken afterwards, it may already
// include them and the wait would run to its time-out.
bool TmuxTerminal::WaitForProgramToRead(long long bytesBefore, int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        if (ProgramBytesRead() > bytesBefore) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

std::string TmuxTerminal::TtyPath() const {
    std::string tty = Tmux("display -p -t " + session_ + " '#{pane_tty}'");
    // When the text is empty or holds nothing but line ends, find_last_not_of gives npos, npos + 1
    // wraps to 0 and the result is empty.
    tty.erase(tty.find_last_not_of('\n') + 1);
    return tty;
}

std::string TmuxTerminal::TerminalModes() const {
    std::string modes;
    RunShell("stty -a -F " + ShellQuote(TtyPath()), &modes);
    return modes;
}

// The device is not this process's controlling terminal, so the kernel lets it act on it.
void TmuxTerminal::HoldOutput(bool held) {
    // O_NOCTTY keeps the device from becoming the controlling terminal of the test process. The
    // hold belongs to the terminal and not to this descriptor, so it outlasts the close below
    // until a call with false lifts it.
    int tty = open(TtyPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (tty < 0 || tcflow(tty, held ? TCOOFF : TCOON) != 0)
        ADD_FAILURE() << "cannot hold the output of the terminal";
    if (tty >= 0) close(tty);
}

int TmuxTerminal::UnreadInput() const {
    int tty = open(TtyPath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    int count = -1;
    // The result is -1 when the device cannot be opened or asked. While the terminal is in
    // canonical mode Linux counts finished lines only, so keys typed without Enter do not show
    // here.
    if (tty >= 0 && ioctl(tty, FIONREAD, &count) != 0) count = -1;
    if (tty >= 0) close(tty);
    return count;
}

void TmuxTerminal::SignalProgram(int signal) {
    int pid = ProgramPid();
    // Without this check a pid of 0, meaning that no program runs, would make kill signal the
    // test's own process group.
    if (pid > 0) kill(pid, signal);
}

namespace {
// The state letter of /proc/PID/stat (after the parenthesised command name); 0 when gone.
char ProcessState(int pid) {
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The command name may itself hold blanks and parentheses, so the last ")" is the one that
    // ends it. In "12 (a) b) S 1" the letter S stands two characters after it.
    size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}
}  // namespace

bool TmuxTerminal::WaitForProgramAsleep(int timeoutMs) const {
    // A program that works is running or in disk sleep, one that waits for a key sleeps in
    // poll; several sleeping looks in a row tell the wait from a pause between two steps.
    const int kAsleepLooks = 3;
    // Looked up once, so the wait stays with this process. With no program running the loop is
    // skipped and the answer is true at once.
    int pid = ProgramPid();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int asleep = 0;
    while (pid > 0 && asleep < kAsleepLooks) {
        char state = ProcessState(pid);
        if (state == 0) return true;
        // A single look in another state starts the count again: S, S, R, S, S, S takes six looks.
        asleep = state == 'S' ? asleep + 1 : 0;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool TmuxTerminal::WaitForProgramStopped(int timeoutMs) const {
    int pid = ProgramPid();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pid > 0 && ProcessState(pid) != 'T') {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // False at once when no program runs. One that ends during the wait never shows T, so that
    // wait lasts until its time-out.
    return pid > 0;
}

Screen TmuxTerminal::Capture(bool monochrome) const {
    // -e keeps the colour codes and -N the trailing blanks; without -N a coloured bar that ends in
    // blanks would lose its colour there, as ParseCapture fills missing cells with 07h.
    Screen screen = ParseCapture(Tmux("capture-pane -p -e -N -t " + session_), monochrome);
    std::string cursor = Tmux("display -p -t " + session_ + " '#{cursor_x} #{cursor_y} #{cursor_flag}'");
    int flag = 0;
    // tmux is asked for x before y, so the column is read first. If the answer cannot be read,
    // flag stays 0 and the cursor counts as hidden.
    sscanf(cursor.c_str(), "%d %d %d", &screen.cursorColumn, &screen.cursorRow, &flag);
    screen.cursorShown = flag != 0;
    return screen;
}

std::string TmuxTerminal::Text() const {
    std::string text = Tmux("capture-pane -p -t " + session_);
    return text;
}

namespace {
// Reports the rows where two screens differ in text or attributes.
std::string Differences(const Screen& expected, const Screen& actual, bool monochrome, bool withCursor) {
    std::ostringstream report;
    for (int row = 0; row < 25; row++) {
        bool textDiffers = expected.Text(row) != actual.Text(row);
        bool attributesDiffer = false;
        for (int column = 0; column < 80; column++) {
            // The top bit of a DOS attribute is dropped because ParseCapture never sets it: 9Fh is
            // compared as 1Fh. In a monochrome terminal the wanted attribute is also reduced to
            // its class, so 1Fh becomes 70h; the captured one already has that form.
            uint8_t want = expected.Attribute(row, column) & 0x7F;
            if (monochrome) want = MonochromeClass(want);
            if (want != actual.Attribute(row, column)) attributesDiffer = true;
        }
        if (textDiffers || attributesDiffer) {
            report << "row " << row << (textDiffers ? " text" : "") << (attributesDiffer ? " colours" : "")
                   << "\n  want: " << expected.Text(row) << "\n  got:  " << actual.Text(row) << "\n";
        }
    }
    // A hidden cursor has no place that shows.
    bool placeDiffers = expected.cursorShown && (expected.cursorRow != actual.cursorRow ||
                                                 expected.cursorColumn != actual.cursorColumn);
    if (withCursor && (placeDiffers || expected.cursorShown != actual.cursorShown)) {
        report << "cursor: want " << expected.cursorRow << "," << expected.cursorColumn
               << (expected.cursorShown ? " shown" : " hidden") << ", got " << actual.cursorRow << ","
               << actual.cursorColumn << (actual.cursorShown ? " shown" : " hidden") << "\n";
    }
    return report.str();
}
}  // namespace

std::string TmuxTerminal::WaitForScreen(const Screen& expected, bool monochrome, int rows, bool withCursor,
                                        int timeoutMs) const {
    // The screen is compared at least once, even with a time-out of 0. After a match
    // WaitForProgramAsleep gets the full time-out anew, so the call may take about twice
    // timeoutMs.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string report;
    do {
        Screen actual = Capture(monochrome);
        // Rows from `rows` on are not compared: they take what the terminal shows.
        Screen want = expected;
        // With rows at 24, cells 1920 to 1999 are copied from the capture, so the last row cannot
        // differ. This starts from a fresh copy of expected in each round, since the capture
        // changes. The cursor is still compared, even in a row left out.
        for (int cell = rows * 80; cell < 2000; cell++) {
            want.glyphs[cell] = actual.glyphs[cell];
            want.attributes[cell] = actual.attributes[cell];
        }
        report = Differences(want, actual, monochrome, withCursor);
        // Keys sent before the program waits would be dropped as type-ahead by the screen.
        if (report.empty())
            return WaitForProgramAsleep(timeoutMs) ? "" : "the screen matched but the program never waited\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return report;
}

bool TmuxTerminal::WaitForText(const std::string& needle, int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        if (Text().find(needle) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

bool TmuxTerminal::WaitForModes(const std::vector<std::string>& modes, int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        // stty separates the modes by blanks and line ends.
        std::string listed = TerminalModes();
        std::replace(listed.begin(), listed.end(), '\n', ' ');
        // Blanks at both ends let the first and last mode match as whole words too. The search
        // below needs a blank on each side, so "echo" is found neither in "-echo" nor in "echoe".
        listed = " " + listed + " ";
        bool all = true;
        for (const auto& mode : modes) all = all && listed.find(" " + mode + " ") != std::string::npos;
        if (all) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

bool TmuxTerminal::WaitForShell(int timeoutMs) const {
    // After TypeLine counted 3 prompts, this waits for the fourth. Only the line typed last is
    // tracked, so call it after each line before typing the next.
    return WaitForPromptCount(promptsBeforeLine_ + 1, timeoutMs);
}

int TmuxTerminal::PromptCount() const {
    std::string log = ReadFile(promptLog_);
    return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
}

bool TmuxTerminal::WaitForPromptCount(int count, int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        if (PromptCount() >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

// ---- Key script tokens to tmux keys ---------------------------------------------------------

namespace {
std::string TmuxNameOfScan(int scan) {
    static const struct {
        int scan;
        const char* name;
    } names[] = {{59, "F1"},   {60, "F2"},   {61, "F3"},    {62, "F4"},   {63, "F5"},
                 {64, "F6"},   {65, "F7"},   {66, "F8"},    {67, "F9"},   {68, "F10"},
                 {71, "Home"}, {72, "Up"},   {73, "PPage"}, {75, "Left"}, {77, "Right"},
                 {79, "End"},  {80, "Down"}, {81, "NPage"}, {82, "IC"},   {83, "DC"}};
    // A scan code outside the table gives an empty name, and TmuxKeysOf then adds no key for it.
    for (const auto& n : names)
        if (n.scan == scan) return n.name;
    return "";
}
}  // namespace

std::vector<std::pair<bool, std::string>> TmuxKeysOf(const std::string& script) {
    static const struct {
        const char* token;
        const char* key;
    } named[] = {
        {"Enter", "Enter"}, {"Esc", "Escape"}, {"Backspace", "BSpace"}, {"Tab", "Tab"},   {"Home", "Home"},
        {"End", "End"},     {"Up", "Up"},      {"Down", "Down"},        {"Left", "Left"}, {"Right", "Right"},
        {"PgUp", "PPage"},  {"PgDn", "NPage"}, {"Ins", "IC"},           {"Del", "DC"},    {"Ctrl-N", "C-n"},
        {"Ctrl-Y", "C-y"}};
    // Neighbouring tokens stay separate pairs in script order: "dir" <Enter> <200> gives literal
    // dir, the key Enter and the key Up.
    std::vector<std::pair<bool, std::string>> keys;
    for (size_t i = 0; i < script.size();) {
        char c = script[i];
        if (isspace(static_cast<unsigned char>(c))) {
            i++;
        } else if (c == '#') {
            while (i < script.size() && script[i] != '\n') i++;
        } else if (c == '"') {
            std::string text;
            for (i++; i < script.size() && script[i] != '"'; i++) {
                if (script[i] == '\\' && i + 1 < script.size()) i++;
                text += script[i];
            }
            i++;
            keys.push_back({true, text});
        } else if (c == '<') {
            size_t end = script.find('>', i);
            std::string name = script.substr(i + 1, end - i - 1);
            i = end + 1;
            std::string key;
            for (const auto& n : named)
                if (name == n.token) key = n.key;
            // Function keys have the same names in the script and in tmux, so F5 passes through
            // unchanged.
            if (key.empty() && name.size() > 1 && name[0] == 'F' &&
                isdigit(static_cast<unsigned char>(name[1])))
                key = name;
            // A number below 128 is a character code and is sent as text: <65> types A. From 128
            // on it is a scan code plus 128: <187> gives 59, which is F1.
            if (key.empty() && isdigit(static_cast<unsigned char>(name[0]))) {
                int code = atoi(name.c_str());
                if (code < 128)
                    keys.push_back({true, std::string(1, static_cast<char>(code))});
                else
                    key = TmuxNameOfScan(code - 128);
            }
            if (!key.empty()) keys.push_back({false, key});
        } else {
            // A bare word is skipped up to the next blank, so the argument of snap is passed over
            // as a word of its own.
            size_t end = i;
            while (end < script.size() && !isspace(static_cast<unsigned char>(script[end]))) end++;
            i = end;  // `wait` and `snap NAME` are the caller's business
        }
    }
    return keys;
}

// ---- Reading a capture back -------------------------------------------------------------

uint8_t MonochromeClass(uint8_t attribute) {
    // The order of the tests decides. Any background but black counts as reverse, so 1Fh gives
    // 70h; on black, 01h is underline, while 09h has the bright bit and gives 0Fh. The rest, black
    // on black included, is plain 07h.
    uint8_t foreground = attribute & 0x0F, background = (attribute >> 4) & 0x07;
    if (background != 0) return 0x70;
    if (foreground == 0x01) return 0x01;
    if (foreground & 0x08) return 0x0F;
    return 0x07;
}

namespace {
uint8_t DosColourOfAnsi(int ansi) {
    // ANSI numbers have red in bit 0 and blue in bit 2, DOS the other way round, with green in bit
    // 1 for both. So ANSI 1 (red) becomes 4, ANSI 4 (blue) becomes 1, and ANSI 3 becomes 6.
    return static_cast<uint8_t>(((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2));
}
}  // namespace

Screen ParseCapture(const std::string& capture, bool monochrome) {
    Screen screen;
    // Cells the capture does not reach keep this blank in 07h, so the screen has its 2,000 cells
    // even after a short or empty capture.
    screen.glyphs.assign(2000, " ");
    screen.attributes.assign(2000, 0x07);
    // These hold across line ends and change only when a code sets them, so a colour begun in one
    // row goes on into the next.
    int foreground = 7, background = 0;
    bool bold = false, underline = false, reverse = false;
    int row = 0, column = 0;
    for (size_t i = 0; i < capture.size() && row < 25;) {
        unsigned char c = static_cast<unsigned char>(capture[i]);
        if (c == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
            size_t end = i + 2;
            while (end < capture.size() && !isalpha(static_cast<unsigned char>(capture[end]))) end++;
            // Only sequences ending in "m" set colours; others are skipped whole, so that their
            // characters do not land in cells.
            if (end < capture.size() && capture[end] == 'm') {
                std::string parameters = capture.substr(i + 2, end - i - 2);
                // An empty list means 0, a reset. For "1;37;44" the cells that follow get 17h in
                // colour, where bold is ignored, and 0Fh in monochrome, where the colours are.
                std::stringstream list(parameters.empty() ? "0" : parameters);
                for (std::string item; std::getline(list, item, ';');) {
                    int p = item.empty() ? 0 : atoi(item.c_str());
                    if (p == 0) {
                        foreground = 7, background = 0;
                        bold = underline = reverse = false;
                    } else if (p == 1) {
                        bold = true;
                    } else if (p == 4) {
                        underline = true;
                    } else if (p == 7) {
                        reverse = true;
                    } else if (p == 22) {
                        bold = false;
                    } else if (p == 24) {
                        underline = false;
                    } else if (p == 27) {
                        reverse = false;
                    } else if (p >= 30 && p <= 37) {
                        foreground = DosColourOfAnsi(p - 30);
                    } else if (p == 39) {
                        foreground = 7;
                    } else if (p >= 40 && p <= 47) {
                        background = DosColourOfAnsi(p - 40);
                    } else if (p == 49) {
                        background = 0;
                    } else if (p >= 90 && p <= 97) {
                        foreground = DosColourOfAnsi(p - 90) | 8;
                    } else if (p >= 100 && p <= 107) {
                        // The bright half of a background is dropped, since bit 3 here would move
                        // into bit 7 of the attribute, which Differences masks out of the wanted
                        // value.
                        background = DosColourOfAnsi(p - 100);
                    }
                }
            }
            i = end + 1;
            continue;
        }
        if (c == '\n') {
            row++, column = 0, i++;
            continue;
        }
        // The first byte of a UTF-8 character tells its length: E2h means three bytes. However
        // many bytes it has, a character fills one cell.
        size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // In a terminal wider than 80 columns the rest of a row is read past but not stored;
        // otherwise it would spill into the cells of the next row.
        if (column < 80) {
            uint8_t attribute;
            // Reverse wins over underline and underline over bold, which yields the same four
            // values as MonochromeClass, so the two can be compared directly.
            if (monochrome)
                attribute = reverse ? 0x70 : underline ? 0x01 : bold ? 0x0F : 0x07;
            else
                attribute = static_cast<uint8_t>((background << 4) | foreground);
            screen.glyphs[row * 80 + column] = capture.substr(i, length);
            screen.attributes[row * 80 + column] = attribute;
        }
        column++;
        i += length;
    }
    return screen;
}

}  // namespace zu
