// The PC's state on the host: set up by a host program (adapter, typed keys) and read by
// its backends and tests (keyboard buffer, video memory, cursor, beeps).
#pragma once
#include <stdint.h>

// Equipment word: 80x25 monochrome when set, else 80x25 colour. Call it first: it puts the
// PC in its start state (blank cells in attribute 07h, cursor at 0,0 in the normal shape,
// empty keyboard, nothing typed).
void PcMachineInit(bool monochrome);
// As PcMachineInit, with this equipment word: its bits 5-4 choose the adapter as
// DetectDisplay reads them (11b monochrome at B000h, any other value colour at B800h).
void PcMachineInitEquipment(uint16_t equipmentWord);
// Typed keystrokes wait here until the 16-keystroke buffer has room.
void PcMachineType(uint16_t keystroke);
// Keystrokes typed but not yet in the buffer, and in the buffer.
int PcMachinePendingCount();
int PcMachineBufferCount();
uint16_t PcMachineBufferAt(int index);
// The segment the adapter shows, and the cursor as the adapter shows it.
uint16_t PcMachineActiveSegment();
bool PcMachineCursorShown();
// True once the program has drawn a screen (set the cursor shape or waited for a key).
bool PcMachineScreenDrawn();
// How often the speaker has beeped since PcMachineInit.
int PcMachineBeepCount();
// The 4,000 bytes of the segment the adapter shows.
const uint8_t* PcMachineActiveVideo();
// The last cursor shape set (start and end scan lines as INT 10h AH=01h took them).
void PcMachineCursorShape(uint8_t* startLine, uint8_t* endLine);
// The last border colour set.
uint8_t PcMachineBorderColour();
