// The PC hardware the program touches: text video memory, the BIOS cursor, the BIOS
// keyboard buffer, the equipment word, the border colour and the speaker.
// One function per BIOS service or memory access; each backend supplies them.
#pragma once
#include <stdint.h>

// Text video memory: 4,000 bytes (80 x 25 cells of character and attribute) at one of
// the two adapter segments. Bytes of the segment the adapter does not decode go nowhere.
const uint16_t kColourVideoSegment = 0xB800;
const uint16_t kMonoVideoSegment = 0xB000;
const uint16_t kVideoBytes = 4000;
// A cell is the character byte, then the attribute byte; a row is 80 cells.
const uint16_t kBytesPerCell = 2;
const uint16_t kBytesPerRow = 160;

uint8_t PcPeekVideo(uint16_t segment, uint16_t offset);
void PcPokeVideo(uint16_t segment, uint16_t offset, uint8_t value);

// INT 10h AH=02h / 03h: cursor position on page 0, rows and columns from 0.
void PcSetCursorPosition(uint8_t row, uint8_t column);
void PcGetCursorPosition(uint8_t* row, uint8_t* column);
// INT 10h AH=01h: cursor shape as start and end scan lines (CH, CL).
void PcSetCursorShape(uint8_t startLine, uint8_t endLine);
// INT 10h AH=0Bh BH=00h: border (overscan) colour.
void PcSetBorderColour(uint8_t colour);
// The speaker: one short beep, as the BIOS teletype does for character 7.
void PcBeep();

// INT 11h: the equipment word. Bits 5-4 give the initial video mode: 11b is 80x25
// monochrome (text at B000h); 00b (EGA or VGA), 01b (40x25 colour) and 10b (80x25 colour)
// put text at B800h.
const uint16_t kVideoModeBits = 0x30;
const uint16_t kMonochromeMode = 0x30;
uint16_t PcEquipmentWord();

// BIOS keyboard buffer of 16 keystrokes; a keystroke is scan code << 8 | character.
// INT 16h AH=01h: true when a keystroke waits, which is then left in the buffer.
// A program that polls this in a loop is waiting: the backend may sleep briefly.
bool PcKeystrokeWaiting();
// INT 16h AH=00h: takes the next keystroke, waiting for one when the buffer is empty.
uint16_t PcReadKeystroke();
// INT 16h AH=05h: appends a keystroke; false when the buffer is full.
bool PcStoreKeystroke(uint16_t keystroke);
