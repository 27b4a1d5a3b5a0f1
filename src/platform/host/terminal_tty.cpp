// Lean POSIX: termios, poll, ioctl, sigaction and write. The signal handler only uses
// async-signal-safe calls. Each C library function costs the stub a dynamic symbol, so the
// terminal's modes and its foreground group are asked for with the ioctl requests behind
// tcgetattr, tcsetattr and tcgetpgrp.
#include "platform/host/terminal_tty.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

const int kInput = 0;
const int kOutput = 1;
const int kError = 2;

// Cancels an escape sequence a signal may have cut (CAN), ends a synchronised update,
// resets colours, shows the cursor.
const char kResetScreen[] = "\x18\x1b[?2026l\x1b[0m\x1b[?25h";
// After an abnormal end: the program's screen goes, so what the shell writes next (the
// signal's name, its prompt) starts at the top of a clean screen, not inside a drawn box.
const char kClearScreen[] = "\x1b[H\x1b[2J";

// Every signal whose default action ends the process, besides the real-time ones. SIGXFSZ
// is not here: the DOS world ignores it, so a file-size limit is a failed write.
const uint8_t kEndingSignals[] = {SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                  SIGFPE,    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                                  SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

bool inputIsTerminal;
bool outputIsTerminal;
bool haveSavedMode;
bool takenOver;  // the restore at exit is armed
termios savedMode;
volatile sig_atomic_t rawActive;
volatile sig_atomic_t childRunning;
volatile sig_atomic_t screenLost;  // resized, or continued after a stop
volatile sig_atomic_t screenTaken;
const char* lineDrawingExit;  // rmacs of the terminal, when it is drawn with it
void (*exitFinish)();

void WriteAll(int fd, const char* bytes, int count) {
    while (count > 0) {
        ssize_t written = write(fd, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        count -= static_cast<int>(written);
    }
}

// The kernel's termios is the first part of the C library's (which adds the line speeds
// and room for more control characters): TCGETS fills that part, TCSETS reads it, as
// tcgetattr and tcsetattr(TCSANOW) do.
bool GetMode(int fd, termios* mode) { return ioctl(fd, TCGETS, mode) == 0; }
bool SetMode(const termios* mode) { return ioctl(kInput, TCSETS, mode) == 0; }

void RestoreNow() {
    if (rawActive) {
        SetMode(&savedMode);
        rawActive = 0;
    }
    if (!outputIsTerminal) return;
    // An end in the middle of an update may leave the terminal in its line-drawing set.
    int exitLength = 0;
    while (lineDrawingExit != nullptr && lineDrawingExit[exitLength] != 0) exitLength++;
    if (exitLength > 0) WriteAll(kOutput, lineDrawingExit, exitLength);
    WriteAll(kOutput, kResetScreen, sizeof kResetScreen - 1);
}

void RestoreClearing() {
    RestoreNow();
    if (outputIsTerminal && screenTaken) WriteAll(kOutput, kClearScreen, sizeof kClearScreen - 1);
}

void TakeRawMode() {
    if (!haveSavedMode) return;
    termios raw = savedMode;
    raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag = (raw.c_cflag & ~(CSIZE | PARENB)) | CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (SetMode(&raw)) rawActive = 1;
}

// The handler blocks no other signal: the zeroed sa_mask is the empty set.
void InstallHandler(int signal, void (*handler)(int), int flags) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
}

// Restores the terminal, then ends the process by the signal itself, so that the parent
// sees it (a shell's status 128 + N).
void OnEndingSignal(int signal) {
    if (childRunning && (signal == SIGINT || signal == SIGQUIT)) return;
    RestoreClearing();
    InstallHandler(signal, SIG_DFL, 0);
    // Installed with SA_NODEFER, the signal is not blocked here: it ends the process now.
    raise(signal);
}

void OnResize(int) { screenLost = 1; }

// Job control: the terminal is the shell's while the program is stopped, on a clean
// screen for its "Stopped" line. An outside program that runs keeps the terminal as it has it.
void OnStop(int) {
    int savedErrno = errno;
    if (!childRunning) RestoreClearing();
    InstallHandler(SIGTSTP, SIG_DFL, 0);
    // Installed with SA_NODEFER, the signal is not blocked here: the process stops now.
    raise(SIGTSTP);
    InstallHandler(SIGTSTP, OnStop, SA_NODEFER);
    errno = savedErrno;
}

// Continued in the foreground (after fg, or a SIGCONT without a job-control shell): raw mode
// back, and the screen drawn anew. In the background the terminal stays the shell's until
// the program is brought to the foreground, which continues it again.
void OnContinue(int) {
    int savedErrno = errno;
    int terminal = outputIsTerminal ? kOutput : kInput;
    pid_t foreground = -1;
    if (!childRunning && ioctl(terminal, TIOCGPGRP, &foreground) == 0 && foreground == getpgrp()) {
        TakeRawMode();
        screenLost = 1;
    }
    errno = savedErrno;
}

// Run by exit() from the program's destructor table, as atexit would run it, without the
// C library's registration call; it acts once the terminal is taken over.
__attribute__((destructor)) void OnExit() {
    if (!takenOver) return;
    if (exitFinish != nullptr) exitFinish();
    RestoreNow();
}

// A signal the parent had ignored (nohup, a background job of a shell without job control)
// stays ignored, as the user asked.
void HandleUnlessIgnored(int signal, void (*handler)(int), int flags) {
    struct sigaction current;
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    InstallHandler(signal, handler, flags);
}

}  // namespace

void TtyOpen() {
    // A descriptor is a terminal when it has terminal modes to read (as isatty asks).
    inputIsTerminal = GetMode(kInput, &savedMode);
    haveSavedMode = inputIsTerminal;
    termios outputMode;
    outputIsTerminal = GetMode(kOutput, &outputMode);
}

void TtyTakeOver() {
    takenOver = true;
    for (int signal : kEndingSignals) HandleUnlessIgnored(signal, OnEndingSignal, SA_NODEFER);
    // Every real-time signal the kernel has: SIGRTMIN and SIGRTMAX would each cost a C
    // library call, and the few at the start that the C library keeps for itself are
    // refused by sigaction, so trying them changes nothing.
    for (int signal = __SIGRTMIN; signal <= __SIGRTMAX; signal++)
        HandleUnlessIgnored(signal, OnEndingSignal, SA_NODEFER);
    HandleUnlessIgnored(SIGTSTP, OnStop, SA_NODEFER);
    InstallHandler(SIGWINCH, OnResize, 0);
    InstallHandler(SIGCONT, OnContinue, 0);
    TtyRawMode();
}

bool TtyInputIsTerminal() { return inputIsTerminal; }
bool TtyOutputIsTerminal() { return outputIsTerminal; }

void TtyRawMode() { TakeRawMode(); }

void TtyRestore() { RestoreNow(); }
void TtyRestoreClearing() { RestoreClearing(); }
void TtyNoteScreenTaken() { screenTaken = 1; }
void TtySetLineDrawingExit(const char* exit) { lineDrawingExit = exit; }

void TtySetChildRunning(bool running) { childRunning = running ? 1 : 0; }

void TtyWrite(const char* bytes, int count) { WriteAll(kOutput, bytes, count); }

void TtyWriteError(const char* s) {
    int length = 0;
    while (s[length]) length++;
    WriteAll(kError, s, length);
}

int TtyReadAvailable(uint8_t* bytes, int count) {
    pollfd input = {kInput, POLLIN, 0};
    timespec now = {};
    if (ppoll(&input, 1, &now, nullptr) <= 0) return 0;
    ssize_t got = read(kInput, bytes, count);
    if (got > 0) return static_cast<int>(got);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    return -1;
}

// Resizes and continues are held off from the look at screenLost until the wait, which
// lets them in: one that comes in between ends the wait instead of going unseen until a key.
bool TtyWaitForInput(int timeoutMs) {
    sigset_t held = {}, before;  // its bits by hand: sigaddset would cost the stub imports
    held.__val[0] = 1ul << (SIGWINCH - 1) | 1ul << (SIGCONT - 1);
    sigprocmask(SIG_BLOCK, &held, &before);
    pollfd input = {kInput, POLLIN, 0};
    timespec timeout = {timeoutMs / 1000, timeoutMs % 1000 * 1000000L};
    bool ready = !screenLost && ppoll(&input, 1, timeoutMs < 0 ? nullptr : &timeout, &before) > 0;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return ready;
}

bool TtyWindowSize(int* columns, int* rows) {
    winsize size = {};
    if (ioctl(kOutput, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
    *columns = size.ws_col;
    *rows = size.ws_row;
    return true;
}

bool TtyTakeScreenLost() {
    if (!screenLost) return false;
    screenLost = 0;
    return true;
}

int64_t TtyNowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void TtyAtExit(void (*finish)()) { exitFinish = finish; }
