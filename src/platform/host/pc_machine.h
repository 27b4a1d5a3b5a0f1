// What the backends read of the PC beyond host_world.h: the cursor shape, the border
// colour and the active video memory as one block, for drawing a whole screen fast.
#pragma once
#include <stdint.h>

// The 4,000 bytes of the segment the adapter shows.
const uint8_t* PcMachineActiveVideo();
// The last cursor shape set (start and end scan lines as INT 10h AH=01h took them).
void PcMachineCursorShape(uint8_t* startLine, uint8_t* endLine);
// The last border colour set.
uint8_t PcMachineBorderColour();
