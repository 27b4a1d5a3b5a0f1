#include "screen/screen_services.h"

#include "platform/dos.h"
#include "platform/pc.h"
#include "platform/toolkit/screen_toolkit.h"

bool MonoDisplay = false;
uint16_t VideoSegment = kColourVideoSegment;

namespace {
const uint8_t kExtendedKeyCode = 128;

// Cursor shapes as start and end scan lines: the normal underline, and a shape the
// adapter does not show.
const uint8_t kColourCursorStart = 6, kColourCursorEnd = 7;
const uint8_t kMonoCursorStart = 11, kMonoCursorEnd = 13;
const uint8_t kColourHiddenStart = 9, kColourHiddenEnd = 0;
const uint8_t kMonoHiddenStart = 20, kMonoHiddenEnd = 20;
}  // namespace

void DetectDisplay() {
    MonoDisplay = (PcEquipmentWord() & kVideoModeBits) == kMonochromeMode;
    VideoSegment = MonoDisplay ? kMonoVideoSegment : kColourVideoSegment;
}

namespace {
bool cursorHidden = false;
}  // namespace

void ShowCursor() {
    cursorHidden = false;
    if (MonoDisplay)
        PcSetCursorShape(kMonoCursorStart, kMonoCursorEnd);
    else
        PcSetCursorShape(kColourCursorStart, kColourCursorEnd);
}

void HideCursor() {
    cursorHidden = true;
    if (MonoDisplay)
        PcSetCursorShape(kMonoHiddenStart, kMonoHiddenEnd);
    else
        PcSetCursorShape(kColourHiddenStart, kColourHiddenEnd);
}

bool CursorIsHidden() { return cursorHidden; }

KeyCode ReadKeyCode() {
    uint8_t key = DosConsoleInput();
    if (key != 0) return key;
    // A zero byte announces an extended key and its scan code follows: F1 arrives as 0, 59 and
    // becomes 128 + 59 = 187. A scan code of 128 or more would not fit the byte and comes back as
    // 0.
    uint8_t scan = DosConsoleInput();
    return scan < kExtendedKeyCode ? static_cast<KeyCode>(kExtendedKeyCode + scan) : 0;
}

void DiscardTypeAhead() {
    while (KeyWaiting()) ReadKeyCode();
}

void WaitForAnyKey() {
    while (!KeyWaiting()) {}
    DiscardTypeAhead();
}
