// Code page 437, the PC character set, against Unicode: how a backend shows a video
// cell and which code a typed character has.
#pragma once
#include <stdint.h>

// The UTF-8 text of a code: the IBM glyphs for 1-31 and 127, a blank for 0, U+00A0 for 255.
const char* Cp437Glyph(uint8_t code);
// The code of a Unicode character, -1 when code page 437 lacks it. Below 128 a character
// is its own code; the glyphs shown for control codes do not type those codes.
int Utf8ToCp437(uint32_t codepoint);
// For a terminal whose character set is not UTF-8: the code's nearest ASCII character
// (a blank for 0 and 255, '+' '-' '|' '=' for the box lines, the base letter of an
// accented one).
char Cp437Ascii(uint8_t code);
// The VT100 line-drawing character (as terminfo's acsc names them: 'q' a horizontal line,
// 'l' an upper left corner, 'a' a shaded block, '0' a full block) that draws a box line or
// block of codes 176 to 219, 0 for any other code. Double lines take the single line of
// their shape.
char Cp437LineDrawing(uint8_t code);
