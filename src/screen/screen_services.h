// The PC and toolkit services under every screen: display detection, cursor shapes,
// key codes and key reading, discarding type-ahead and waiting for any key.
#pragma once
#include <stdint.h>

// One byte per key: the character code, or 128 + the scan code of an extended key.
typedef uint8_t KeyCode;

const KeyCode KeyBackspace = 8;
const KeyCode KeyEnter = 13;
const KeyCode KeyCtrlN = 14;
const KeyCode KeyCtrlY = 25;
const KeyCode KeyEsc = 27;
const KeyCode KeyF1 = 187;
const KeyCode KeyF10 = 196;
const KeyCode KeyHome = 199;
const KeyCode KeyUp = 200;
const KeyCode KeyPgUp = 201;
const KeyCode KeyLeft = 203;
const KeyCode KeyRight = 205;
const KeyCode KeyEnd = 207;
const KeyCode KeyDown = 208;
const KeyCode KeyPgDn = 209;
const KeyCode KeyIns = 210;
const KeyCode KeyDel = 211;

// Found once by DetectDisplay.
extern bool MonoDisplay;
extern uint16_t VideoSegment;

// Reads the equipment word: bits 5-4 both set means 80x25 monochrome.
void DetectDisplay();
void ShowCursor();
void HideCursor();
// True from HideCursor until the next ShowCursor; false before either, when the cursor
// is as DOS left it.
bool CursorIsHidden();
// One key through DOS console input; an extended key is read whole.
KeyCode ReadKeyCode();
// Reads and drops keys for as long as one waits.
void DiscardTypeAhead();
// Polls until a key waits, then discards every waiting key.
void WaitForAnyKey();
