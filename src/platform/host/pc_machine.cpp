// The PC every host backend shares: both text video segments, the BIOS cursor, the
// 16-keystroke BIOS buffer with the typed keys waiting outside it, the equipment word,
// the border colour and the speaker; DOS console input on top of the keyboard buffer.
#include "platform/host/pc_machine.h"

#include <stdlib.h>

#include "platform/dos.h"
#include "platform/host/backend_hooks.h"
#include "platform/host/dos_listings.h"
#include "platform/pc.h"

namespace {

const uint16_t kEquipmentColour80 = 0x0020;  // bits 5-4 = 10b
const uint8_t kBlank = 0x20;
const uint8_t kNormalAttribute = 0x07;
const uint8_t kColourCellLastLine = 7;
const uint8_t kMonoCellLastLine = 13;
const uint8_t kCursorOffBits = 0x60;
const int kBufferSize = 16;
const uint8_t kOpenBus = 0xFF;  // what a read of a byte no adapter decodes gives

bool mono;
uint16_t equipment;
uint8_t video[kVideoBytes];  // at the segment of the adapter the equipment word names
uint8_t cursorRow, cursorColumn;
uint8_t cursorStart, cursorEnd;
uint8_t borderColour;
int beeps;
bool screenDrawn;

// The BIOS buffer as a ring.
uint16_t buffer[kBufferSize];
int bufferHead, bufferCount;

// Typed keystrokes not yet in the buffer: a growing array read from pendingHead.
uint16_t* pending;
int pendingHead, pendingCount, pendingCapacity;

// True when the last keyboard call was a PcKeystrokeWaiting that found nothing and no
// video write or cursor change came after it: a second one means the program polls.
bool lastCallEmptyCheck;

// DOS 07h hands out an extended key in two calls; the scan code waits here.
bool scanCodeDue;
uint8_t dueScanCode;

// Only the installed adapter decodes its segment; the other one has no memory behind it.
uint8_t* SegmentMemory(uint16_t segment) { return segment == PcMachineActiveSegment() ? video : nullptr; }

void NoteScreenActivity() {
    lastCallEmptyCheck = false;
    BackendScreenChanged();
}

void MovePendingIn() {
    while (pendingCount > 0 && bufferCount < kBufferSize) {
        PcStoreKeystroke(pending[pendingHead]);
        pendingHead++;
        pendingCount--;
    }
    if (pendingCount == 0) pendingHead = 0;
}

uint16_t TakeFromBuffer() {
    uint16_t keystroke = buffer[bufferHead];
    bufferHead = (bufferHead + 1) % kBufferSize;
    bufferCount--;
    return keystroke;
}

void AwaitInput() {
    screenDrawn = true;
    BackendAwaitInput();
    MovePendingIn();
}

void FillBlank() {
    for (int i = 0; i < kVideoBytes; i += kBytesPerCell) {
        video[i] = kBlank;
        video[i + 1] = kNormalAttribute;
    }
}

}  // namespace

// ---- Video ------------------------------------------------------------------------

uint8_t PcPeekVideo(uint16_t segment, uint16_t offset) {
    uint8_t* memory = SegmentMemory(segment);
    if (memory == nullptr || offset >= kVideoBytes) return kOpenBus;
    return memory[offset];
}

void PcPokeVideo(uint16_t segment, uint16_t offset, uint8_t value) {
    uint8_t* memory = SegmentMemory(segment);
    if (memory == nullptr || offset >= kVideoBytes) return;
    lastCallEmptyCheck = false;
    if (memory[offset] == value) return;
    memory[offset] = value;
    BackendScreenChanged();
}

void PcSetCursorPosition(uint8_t row, uint8_t column) {
    cursorRow = row;
    cursorColumn = column;
    NoteScreenActivity();
}

void PcGetCursorPosition(uint8_t* row, uint8_t* column) {
    *row = cursorRow;
    *column = cursorColumn;
}

void PcSetCursorShape(uint8_t startLine, uint8_t endLine) {
    cursorStart = startLine;
    cursorEnd = endLine;
    screenDrawn = true;
    NoteScreenActivity();
}

void PcSetBorderColour(uint8_t colour) { borderColour = colour; }

void PcBeep() { beeps++; }

uint16_t PcEquipmentWord() { return equipment; }

// ---- Keyboard ---------------------------------------------------------------------

bool PcKeystrokeWaiting() {
    BackendPollInput();
    MovePendingIn();
    if (bufferCount == 0 && lastCallEmptyCheck) AwaitInput();
    lastCallEmptyCheck = bufferCount == 0;
    return bufferCount > 0;
}

uint16_t PcReadKeystroke() {
    lastCallEmptyCheck = false;
    DosForgetListings();  // at a key the user may have changed any folder meanwhile
    BackendPollInput();
    MovePendingIn();
    while (bufferCount == 0) AwaitInput();
    return TakeFromBuffer();
}

bool PcStoreKeystroke(uint16_t keystroke) {
    lastCallEmptyCheck = false;
    if (bufferCount == kBufferSize) return false;
    buffer[(bufferHead + bufferCount) % kBufferSize] = keystroke;
    bufferCount++;
    return true;
}

uint8_t DosConsoleInput() {
    if (scanCodeDue) {
        scanCodeDue = false;
        return dueScanCode;
    }
    uint16_t keystroke = PcReadKeystroke();
    uint8_t character = keystroke & 0xFF;
    if (character == 0) {
        scanCodeDue = true;
        dueScanCode = keystroke >> 8;
    }
    return character;
}

// ---- The machine as the backends and tests see it ---------------------------------

void PcMachineInit(bool monochrome) {
    mono = monochrome;
    equipment = mono ? kMonochromeMode : kEquipmentColour80;
    FillBlank();
    cursorRow = cursorColumn = 0;
    cursorStart = mono ? 11 : 6;
    cursorEnd = mono ? 12 : 7;
    borderColour = 0;
    beeps = 0;
    screenDrawn = false;
    bufferHead = bufferCount = 0;
    pendingHead = pendingCount = 0;
    lastCallEmptyCheck = false;
    scanCodeDue = false;
}

void PcMachineInitEquipment(uint16_t equipmentWord) {
    PcMachineInit((equipmentWord & kVideoModeBits) == kMonochromeMode);
    equipment = equipmentWord;
}

void PcMachineType(uint16_t keystroke) {
    if (pendingHead > 0 && pendingHead + pendingCount == pendingCapacity) {
        for (int i = 0; i < pendingCount; i++) pending[i] = pending[pendingHead + i];
        pendingHead = 0;
    }
    if (pendingCount == pendingCapacity) {
        int capacity = pendingCapacity == 0 ? 64 : pendingCapacity * 2;
        uint16_t* grown = static_cast<uint16_t*>(realloc(pending, capacity * sizeof(uint16_t)));
        if (grown == nullptr) __builtin_trap();  // no memory left for typed keys: stop at once
        pending = grown;
        pendingCapacity = capacity;
    }
    pending[pendingHead + pendingCount] = keystroke;
    pendingCount++;
}

int PcMachinePendingCount() { return pendingCount; }
int PcMachineBufferCount() { return bufferCount; }

uint16_t PcMachineBufferAt(int index) { return buffer[(bufferHead + index) % kBufferSize]; }

uint16_t PcMachineActiveSegment() { return mono ? kMonoVideoSegment : kColourVideoSegment; }

bool PcMachineCursorShown() {
    uint8_t lastLine = mono ? kMonoCellLastLine : kColourCellLastLine;
    if (cursorStart & kCursorOffBits) return false;
    if (cursorStart > cursorEnd) return false;
    return cursorStart <= lastLine;
}

bool PcMachineScreenDrawn() { return screenDrawn; }
int PcMachineBeepCount() { return beeps; }

const uint8_t* PcMachineActiveVideo() { return video; }

void PcMachineCursorShape(uint8_t* startLine, uint8_t* endLine) {
    *startLine = cursorStart;
    *endLine = cursorEnd;
}

uint8_t PcMachineBorderColour() { return borderColour; }
