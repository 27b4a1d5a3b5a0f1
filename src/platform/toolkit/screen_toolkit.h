// Our stand-in for the text-screen toolkit: the current window, the text attribute,
// text output with wrapping and scrolling, frames, fast writes, cursor moves, line
// deletion, the key-waiting test, attribute mapping, border colour and key stuffing.
// Rows and columns count from 1; positions are absolute unless said otherwise.
#pragma once
#include <stdint.h>
#include "platform/runtime/text.h"

// The kinds of display adapter the toolkit tells apart; this stand-in finds a monochrome
// adapter or a VGA.
enum DisplayAdapter : uint8_t {
    AdapterMonochrome,  // monochrome display adapter or Hercules card
    AdapterCga,
    AdapterMcga,
    AdapterEga,
    AdapterVga,
    AdapterPgc,
};

// The attribute the text output and ClearWindow use; callers may assign it.
extern uint8_t TextAttribute;

// Window = whole screen; TextAttribute = the attribute under the cursor, blink cleared.
void InitToolkit();
// The adapter found by InitToolkit.
DisplayAdapter DisplayKind();

// Window filled with blanks in TextAttribute, cursor at its top-left.
void ClearWindow();
// Window set and cursor at its top-left; ignored unless it is a valid region of the screen.
void SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
// Double-line-across, single-line-down outline; interior untouched; a header, cut to the
// inside width, centred on the top line.
void FrameRegion(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t frameAttribute,
                 uint8_t headerAttribute, Text header);
// Every byte as a character in consecutive cells, no clipping, cursor not moved.
void PutText(const Text& text, uint8_t row, uint8_t column, uint8_t attribute);
// As PutText starting with attributes[0]; characters 1, 2 and 3 take no cell and switch
// to attributes[1..3]; the same character again returns to the attribute in use before it.
void PutHighlightedText(const Text& text, uint8_t row, uint8_t column, const uint8_t attributes[4]);
// Colour modes: unchanged. Monochrome: an attribute the display shows (70h stays 70h;
// 0Fh, 14 and 15 give 0Fh).
uint8_t MapAttribute(uint8_t attribute);
// Low four bits of TextAttribute set to colour, background kept, blink cleared.
void SetTextForeground(uint8_t colour);
// Border colour from bits 4-6 of the attribute on colour adapters; nothing on monochrome.
void SetBorderColour(uint8_t attribute);
// True while a keystroke waits in the keyboard buffer; consumes nothing.
bool KeyWaiting();
// Cursor moved relative to the window; ignored when outside it.
void MoveCursor(uint8_t column, uint8_t row);
// Cursor moved to an absolute screen position.
void MoveCursorAbs(uint8_t column, uint8_t row);
// The window line at the cursor removed, lines below move up, bottom line blank in
// TextAttribute; the cursor stays.
void DeleteCursorLine();
// At most the first 16 characters into the keyboard buffer as keystrokes with scan code 0;
// one that finds the buffer full is dropped.
void PushKeystrokes(const Text& text);

// Text output at the cursor in TextAttribute: carriage return, line feed and backspace
// move the cursor, kBell (character 7) sounds the bell, text wraps and scrolls inside the window.
const uint8_t kBell = 7;
void WriteChar(uint8_t c);
void WriteText(const Text& text);
// A line end: carriage return and line feed.
void WriteLineEnd();
// The text, then a line end.
void WriteLine(const Text& text);
