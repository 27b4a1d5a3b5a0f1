// The PC over the BIOS: video memory through GS, the cursor, border and bell through
// INT 10h, the equipment word through INT 11h, the keyboard buffer through INT 16h.
#include "platform/pc.h"

#include "platform/dos16/far_memory.h"

namespace {

const uint8_t kBell = 7;

// Some BIOSes lose BP in their video service; it is kept around the call.
void CallVideo(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    __asm__ volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
                     : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
                     :
                     : "si", "di", "memory");
}

}  // namespace

uint8_t PcPeekVideo(uint16_t segment, uint16_t offset) { return FarPeek(segment, offset); }
void PcPokeVideo(uint16_t segment, uint16_t offset, uint8_t value) { FarPoke(segment, offset, value); }

void PcSetCursorPosition(uint8_t row, uint8_t column) {
    CallVideo(0x0200, 0, 0, static_cast<uint16_t>(row << 8 | column));
}

void PcGetCursorPosition(uint8_t* row, uint8_t* column) {
    uint16_t ax = 0x0300, bx = 0, cx, dx;
    __asm__ volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
                     : "+a"(ax), "+b"(bx), "=c"(cx), "=d"(dx)
                     :
                     : "si", "di", "memory");
    *row = static_cast<uint8_t>(dx >> 8);
    *column = static_cast<uint8_t>(dx);
}

void PcSetCursorShape(uint8_t startLine, uint8_t endLine) {
    CallVideo(0x0100, 0, static_cast<uint16_t>(startLine << 8 | endLine), 0);
}

void PcSetBorderColour(uint8_t colour) { CallVideo(0x0B00, colour, 0, 0); }

void PcBeep() { CallVideo(0x0E00 | kBell, 0, 0, 0); }

uint16_t PcEquipmentWord() {
    uint16_t ax;
    __asm__ volatile("int $0x11" : "=a"(ax));
    return ax;
}

bool PcKeystrokeWaiting() {
    uint16_t ax = 0x0100;
    bool empty;
    __asm__ volatile("int $0x16" : "+a"(ax), "=@ccz"(empty) : : "memory");
    return !empty;
}

uint16_t PcReadKeystroke() {
    uint16_t ax = 0x0000;
    __asm__ volatile("int $0x16" : "+a"(ax) : : "memory");
    return ax;
}

bool PcStoreKeystroke(uint16_t keystroke) {
    uint16_t ax = 0x0500;
    __asm__ volatile("int $0x16" : "+a"(ax) : "c"(keystroke) : "memory");
    return static_cast<uint8_t>(ax) == 0;
}
