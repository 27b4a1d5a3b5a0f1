// The terminal device under the terminal backend: raw and normal mode of the input, the
// output, the window size, the clock, and the restore that runs whatever ends the program
// (its exit or a signal).
#pragma once
#include <stdint.h>

// Notes which ends are terminals and saves the input's mode; changes nothing.
void TtyOpen();
// Puts the input in raw mode (no echo, no line editing, no signal keys) and installs the
// restore at exit and on fatal signals.
void TtyTakeOver();
bool TtyInputIsTerminal();
bool TtyOutputIsTerminal();

// Raw mode for the program, also taken back after an outside program; nothing when the
// input is not a terminal.
void TtyRawMode();
// The mode the terminal had before, colours reset, cursor shown (for the shell or an
// outside program); safe to call more than once.
void TtyRestore();
// What leaves the terminal's line-drawing set (rmacs), sent by every restore; null: none.
void TtySetLineDrawingExit(const char* exit);
// The program's screen is on the terminal from now on: an abnormal end clears it.
void TtyNoteScreenTaken();
// After an abnormal end: restored as TtyRestore does, and the program's screen cleared,
// so the last line (the reason, the shell's prompt) stands on a clean screen.
void TtyRestoreClearing();

// While an outside program runs, Ctrl-C and Ctrl-\ are its business, not ours.
void TtySetChildRunning(bool running);

// Whole writes to standard output and standard error.
void TtyWrite(const char* bytes, int count);
void TtyWriteError(const char* s);

// At most count bytes of input that are there now; 0 when none, -1 when the input ended.
int TtyReadAvailable(uint8_t* bytes, int count);
// Waits up to timeoutMs (without end when negative) for input, a resize or another signal;
// true when input is there or the input ended.
bool TtyWaitForInput(int timeoutMs);

// The output terminal's size; false when it does not say.
bool TtyWindowSize(int* columns, int* rows);
// True once after the window size changed or the program continued after a stop: what
// the terminal shows is not the program's screen any more.
bool TtyTakeScreenLost();

// Milliseconds of a monotonic clock.
int64_t TtyNowMs();

// Called once at exit when the program ends without BackendShutdown.
void TtyAtExit(void (*finish)());
