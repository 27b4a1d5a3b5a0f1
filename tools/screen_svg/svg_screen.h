// Draws a snapshot of the text screen as an SVG 1.1 image, as a VGA shows it: each cell's
// background as rectangles, box-drawing and block characters as shapes, the text in a
// monospace font held to the cell grid, and the cursor when the snapshot shows it.
#pragma once
#include <stdint.h>

#include <string>

#include "screen_svg/screen_snapshot.h"

// The sixteen colours of the VGA text modes as "#RRGGBB", by colour number.
const char* VgaColour(int colour);
// An attribute's colours: the low nibble is the foreground, bits 4-6 the background;
// bit 7 (blink) draws as the plain foreground.
int ForegroundColour(uint8_t attribute);
int BackgroundColour(uint8_t attribute);

// The whole image.
std::string DrawScreenSvg(const ScreenSnapshot& snapshot);
