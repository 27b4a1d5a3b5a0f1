// The terminal backend of the real program: the PC's screen shown on the terminal, the
// terminal's keys typed into the PC's keyboard, and the terminal handed back at every end.
// Until the program draws a screen nothing is drawn; its text is printed as lines at the end.
#include <stdlib.h>

#include "platform/host/backend_hooks.h"
#include "platform/host/pc_cp437.h"
#include "platform/host/pc_keydecoder.h"
#include "platform/host/pc_machine.h"
#include "platform/host/pc_render.h"
#include "platform/host/terminal_backend.h"
#include "platform/host/terminal_charset.h"
#include "platform/host/terminal_tty.h"
#include "platform/pc.h"

namespace {

const int kScreenIntervalMs = 20;  // the screen follows the program's work at most this often
const int kReadChunk = 256;
const uint8_t kEnter = 13;
const uint8_t kDelete = 127;
const uint16_t kEsc = 27;  // keystrokes as the decoder gives them: the character, scan code 0
const uint16_t kCtrlC = 3;
const uint8_t kExitLeftAtRequest = 0;
const uint8_t kExitInterrupted = 130;  // 128 + SIGINT
const uint8_t kExitInputEnded = 3;
const uint8_t kExitUnusableTerminal = 2;
const char kInputEndedLine[] = "input ended while a key was awaited\n";
const char kNoCursorAddressingLine[] = "TERM is dumb or not set: the terminal cannot place the cursor\n";
const char kBell[] = "\a";

bool monochrome;
KeyDecoder decoder;
RenderShadow shadow;
RenderOutput output;
int terminalColumns = kRenderColumns, terminalRows = kRenderRows;
bool requestShown;  // the request to enlarge the terminal stands in place of the screen
bool sizeChecked;   // the first screen has been drawn, and a small terminal asked to grow
bool screenDirty;
bool inputEnded;
bool finished;
int64_t lastShownMs;
int beepsRung;

bool ScreenIsLive() { return TtyOutputIsTerminal() && PcMachineScreenDrawn(); }
bool TerminalFits() { return terminalColumns >= kRenderColumns && terminalRows >= kRenderRows; }

// The request to enlarge the terminal is left as a cancellation ends a run: Esc (exit 0)
// or Ctrl-C (exit 130, as an interrupted tool ends), the screen cleared and the terminal
// restored. A terminal that ignores the request to grow would hold the user otherwise.
[[noreturn]] void LeaveAtTheResizeRequest(uint8_t exitCode) {
    finished = true;
    TtyRestoreClearing();
    exit(exitCode);
}

// While the terminal is too small to show the screen, a key would act unseen: it is
// dropped, but for the two that leave the request.
void TypeKeystroke(uint16_t keystroke) {
    if (TtyOutputIsTerminal() && !TerminalFits()) {
        if (requestShown && keystroke == kEsc) LeaveAtTheResizeRequest(kExitLeftAtRequest);
        if (requestShown && keystroke == kCtrlC) LeaveAtTheResizeRequest(kExitInterrupted);
        return;
    }
    PcMachineType(keystroke);
}

int AtLeast(int value, int least) { return value > least ? value : least; }

void ReadWindowSize() {
    if (!TtyWindowSize(&terminalColumns, &terminalRows)) {
        terminalColumns = kRenderColumns;
        terminalRows = kRenderRows;
    }
}

ScreenImage CurrentImage(bool cursorShown) {
    ScreenImage image;
    image.cells = PcMachineActiveVideo();
    PcGetCursorPosition(&image.cursorRow, &image.cursorColumn);
    image.cursorShown = cursorShown;
    return image;
}

// A resized terminal may have kept, moved or dropped what it showed, and one the program
// continued on after a stop shows the shell's lines: draw it all anew, at its size now.
void NoteScreenLost() {
    if (!TtyTakeScreenLost()) return;
    ReadWindowSize();
    requestShown = false;
    RenderInvalidate(&shadow);
    screenDirty = true;
}

// The first screen finds the terminal too small: it is asked to grow to 80x25, keeping a
// larger width or height (later the user's size is the user's choice).
void AskForScreenSizeOnce() {
    if (sizeChecked) return;
    sizeChecked = true;
    if (!TerminalFits())
        RenderAskWindowSize(AtLeast(terminalColumns, kRenderColumns), AtLeast(terminalRows, kRenderRows),
                            &output);
}

void DrawImage(const ScreenImage& image) {
    TtyNoteScreenTaken();
    NoteScreenLost();
    AskForScreenSizeOnce();
    if (!TerminalFits()) {
        if (!requestShown) RenderResizeRequest(&shadow, terminalColumns, terminalRows, &output);
        requestShown = true;
    } else {
        RenderUpdate(&shadow, image, &output);
    }
    RenderFlush(&output);
}

void ShowScreen() {
    screenDirty = false;
    if (!ScreenIsLive()) return;
    lastShownMs = TtyNowMs();
    DrawImage(CurrentImage(PcMachineCursorShown()));
}

// The PC's speaker is the terminal's bell: one for each beep since the last time.
void RingBell() {
    if (!TtyOutputIsTerminal()) return;
    for (; beepsRung < PcMachineBeepCount(); beepsRung++) RenderPutString(&output, kBell);
    RenderFlush(&output);
}

// The interval starts when the program begins to draw, so the blank screen it starts on is
// not sent just before its first screen.
void ShowScreenWhenDue() {
    if (!screenDirty || !ScreenIsLive()) return;
    if (lastShownMs == 0) lastShownMs = TtyNowMs();
    if (TtyNowMs() - lastShownMs >= kScreenIntervalMs) ShowScreen();
}

// Input from a terminal is taken as it comes. Input that is not a terminal (a file, a
// pipe) is taken one key at a time as the program waits, so a script of keys is not
// thrown away as type-ahead by the next screen.
void ReadInput() {
    if (inputEnded) return;
    uint8_t bytes[kReadChunk];
    int limit = TtyInputIsTerminal() ? kReadChunk : 1;
    do {
        int got = TtyReadAvailable(bytes, limit);
        if (got < 0) {
            inputEnded = true;
            KeyDecoderQuietGap(&decoder);
            return;
        }
        if (got == 0) return;
        KeyDecoderFeed(&decoder, bytes, got);
    } while (!TtyInputIsTerminal() && PcMachinePendingCount() == 0);
}

void WriteString(const char* s) { RenderPutString(&output, s); }

// Keystrokes the program left in the keyboard buffer: written at the cursor as text, where
// DOS would echo them at its prompt, Enter as a line end. They are never typed into the
// user's shell, which could not run them (and pushing input into a terminal is refused by
// newer kernels); the shell's prompt follows on a line of its own.
void LeaveKeystrokes() {
    bool lineOpen = false;
    for (int i = 0; i < PcMachineBufferCount(); i++) {
        uint8_t character = PcMachineBufferAt(i) & 0xFF;
        if (character == kEnter) {
            WriteString("\n");
            lineOpen = false;
        } else if (character >= ' ' && character != kDelete) {
            WriteString(RenderGlyphText(shadow.charset, character));
            lineOpen = true;
        }
    }
    if (lineOpen) WriteString("\n");
    RenderFlush(&output);
}

int LineModeRowCount() {
    uint8_t row, column;
    PcGetCursorPosition(&row, &column);
    return row + (column > 0 ? 1 : 0);
}

void Finish() {
    if (finished) return;
    finished = true;
    RingBell();
    if (ScreenIsLive()) {
        NoteScreenLost();
        if (TerminalFits()) {
            // The last screen stays, with the cursor shown where the program left it, hidden
            // or not (the renderer leaves a hidden one where the drawing ended): the shell goes on there.
            DrawImage(CurrentImage(true));
        } else {
            // It does not fit: its rows down to the cursor, cut to the terminal's width so
            // that nothing wraps, on a cleared screen; the shell goes on below them.
            RenderClearScreen(&shadow, &output);
            RenderTextLines(shadow.charset, PcMachineActiveVideo(), LineModeRowCount(), terminalColumns,
                            &output);
        }
    } else {
        int rows = PcMachineScreenDrawn() ? kRenderRows : LineModeRowCount();
        RenderTextLines(shadow.charset, PcMachineActiveVideo(), rows, kRenderColumns, &output);
    }
    RenderFlush(&output);
    TtyRestore();
    LeaveKeystrokes();
}

// Input ended while the program waited for a key: the screen it waited on goes, and the
// reason stands on a clean screen.
[[noreturn]] void EndForEndedInput() {
    if (ScreenIsLive()) {
        finished = true;
        TtyRestoreClearing();
    } else {
        Finish();
    }
    TtyWriteError(kInputEndedLine);
    exit(kExitInputEnded);
}

}  // namespace

void TerminalStart() {
    const char* term = getenv("TERM");
    TtyOpen();
    // Escape codes would only show as garbage there: refuse before sending any.
    if (TtyOutputIsTerminal() && !RenderCanAddressCursor(term)) {
        TtyWriteError(kNoCursorAddressingLine);
        exit(kExitUnusableTerminal);
    }
    monochrome = RenderWantsMonochrome(getenv("NO_COLOR"), term);
    PcMachineInit(monochrome);
    TtyTakeOver();
    TtyAtExit(Finish);
    KeyDecoderInit(&decoder, TypeKeystroke, !TtyInputIsTerminal(), TtyNowMs);
    RenderShadowInit(&shadow, monochrome);
    TerminalCharsetFind(term, &shadow.charset);  // the shadow is drawn anew in it: it is new
    TtySetLineDrawingExit(shadow.charset.exitLineDrawing);
    RenderOutputInit(&output, TtyWrite);
    ReadWindowSize();
}

void BackendAwaitInput() {
    NoteScreenLost();
    RingBell();
    ShowScreen();
    if (inputEnded) EndForEndedInput();
    // Nothing is due while the program waits but the gap of a held Esc or sequence: the wait
    // ends for a key, a resize or a signal, else at that gap.
    if (TtyWaitForInput(KeyDecoderGapLeftMs(&decoder))) ReadInput();
    KeyDecoderEndQuietSequence(&decoder);
    if (inputEnded && PcMachinePendingCount() == 0) EndForEndedInput();
}

void BackendPollInput() {
    NoteScreenLost();
    if (TtyInputIsTerminal()) ReadInput();
    KeyDecoderEndQuietSequence(&decoder);
    ShowScreenWhenDue();
}

void BackendScreenChanged() {
    screenDirty = true;
    if (TtyOutputIsTerminal()) ShowScreenWhenDue();
}

void BackendExecBegin() {
    // The outside program writes at the program's cursor, as it would under DOS.
    if (ScreenIsLive()) DrawImage(CurrentImage(true));
    TtyRestore();
    RenderForgetCursor(&shadow);
    TtySetChildRunning(true);
}

void BackendExecEnd() {
    TtySetChildRunning(false);
    TtyRawMode();
    RenderInvalidate(&shadow);
    ShowScreen();
}

void BackendShutdown(uint8_t) { Finish(); }
