#include "platform/toolkit/screen_toolkit.h"

#include "platform/pc.h"

uint8_t TextAttribute = 0x07;

namespace {
const uint8_t kScreenColumns = 80;
const uint8_t kScreenRows = 25;
const uint8_t kBlinkBit = 0x80;
const uint8_t kBackgroundBits = 0x70;
const uint8_t kForegroundBits = 0x0F;
const uint8_t kBrightBit = 0x08;
const uint8_t kMaxPushedKeystrokes = 16;

const uint8_t kBackspace = 8;
const uint8_t kLineFeed = 10;
const uint8_t kCarriageReturn = 13;
const uint8_t kBlank = ' ';

// Frame characters: double line across, single line down.
const uint8_t kFrameTopLeft = 213;
const uint8_t kFrameTopRight = 184;
const uint8_t kFrameBottomLeft = 212;
const uint8_t kFrameBottomRight = 190;
const uint8_t kFrameAcross = 205;
const uint8_t kFrameDown = 179;

// Monochrome attributes: normal, bright and inverse.
const uint8_t kMonoNormal = 0x07;
const uint8_t kMonoBright = 0x0F;
const uint8_t kMonoInverse = 0x70;

// The window, 1-based and inclusive. The cursor lives in the BIOS, which the toolkit
// reads and sets on every move, so both never disagree.
uint8_t windowLeft = 1, windowTop = 1, windowRight = kScreenColumns, windowBottom = kScreenRows;
uint16_t videoSegment = kColourVideoSegment;
DisplayAdapter adapter = AdapterVga;

// ---- Cells, 1-based -------------------------------------------------------------------

// Unsigned arithmetic: a row far down must not overflow a 16-bit int.
uint16_t CellOffset(int row, int column) {
    return static_cast<uint16_t>(static_cast<uint16_t>(row - 1) * kBytesPerRow +
                                 static_cast<uint16_t>(column - 1) * kBytesPerCell);
}

void PokeCell(uint16_t offset, uint8_t character, uint8_t attribute) {
    PcPokeVideo(videoSegment, offset, character);
    PcPokeVideo(videoSegment, offset + 1, attribute);
}

void PutCell(int row, int column, uint8_t character, uint8_t attribute) {
    PokeCell(CellOffset(row, column), character, attribute);
}

// The cells of a row are written from the row's first offset on, a cell a step: a row
// costs no offset worked out again for each cell.
void BlankWindowRow(int row) {
    uint16_t offset = CellOffset(row, windowLeft);
    for (int column = windowLeft; column <= windowRight; column++, offset += kBytesPerCell)
        PokeCell(offset, kBlank, TextAttribute);
}

// Rows first to last - 1 of the window take the row below; the last row is blanked.
void ScrollWindowRowsUp(int first, int last) {
    for (int row = first; row < last; row++) {
        uint16_t to = CellOffset(row, windowLeft);
        for (int column = windowLeft; column <= windowRight; column++, to += kBytesPerCell) {
            PcPokeVideo(videoSegment, to, PcPeekVideo(videoSegment, to + kBytesPerRow));
            PcPokeVideo(videoSegment, to + 1, PcPeekVideo(videoSegment, to + kBytesPerRow + 1));
        }
    }
    BlankWindowRow(last);
}

void GetCursor(int* row, int* column) {
    uint8_t r, c;
    PcGetCursorPosition(&r, &c);
    *row = r + 1;
    *column = c + 1;
}

void SetCursor(int row, int column) {
    PcSetCursorPosition(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
}
}  // namespace

// ---- Set-up and queries ---------------------------------------------------------------

void InitToolkit() {
    bool mono = (PcEquipmentWord() & kVideoModeBits) == kMonochromeMode;
    adapter = mono ? AdapterMonochrome : AdapterVga;
    videoSegment = mono ? kMonoVideoSegment : kColourVideoSegment;
    windowLeft = 1;
    windowTop = 1;
    windowRight = kScreenColumns;
    windowBottom = kScreenRows;
    int row, column;
    GetCursor(&row, &column);
    // This needs the segment chosen above, since the attribute is read from video memory. An
    // attribute of 87h under the cursor gives 07h.
    TextAttribute = PcPeekVideo(videoSegment, CellOffset(row, column) + 1) & ~kBlinkBit;
}

DisplayAdapter DisplayKind() { return adapter; }

bool KeyWaiting() { return PcKeystrokeWaiting(); }

// ---- Windows, frames and fast writes --------------------------------------------------

void ClearWindow() {
    for (int row = windowTop; row <= windowBottom; row++) BlankWindowRow(row);
    SetCursor(windowTop, windowLeft);
}

void SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
    if (left < 1 || top < 1 || left > right || top > bottom || right > kScreenColumns || bottom > kScreenRows)
        return;
    windowLeft = left;
    windowTop = top;
    windowRight = right;
    windowBottom = bottom;
    SetCursor(windowTop, windowLeft);
}

void FrameRegion(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t frameAttribute,
                 uint8_t headerAttribute, Text header) {
    // The edge loops leave out the corners, which are put separately below.
    for (int column = left + 1; column < right; column++) {
        PutCell(top, column, kFrameAcross, frameAttribute);
        PutCell(bottom, column, kFrameAcross, frameAttribute);
    }
    for (int row = top + 1; row < bottom; row++) {
        PutCell(row, left, kFrameDown, frameAttribute);
        PutCell(row, right, kFrameDown, frameAttribute);
    }
    PutCell(top, left, kFrameTopLeft, frameAttribute);
    PutCell(top, right, kFrameTopRight, frameAttribute);
    PutCell(bottom, left, kFrameBottomLeft, frameAttribute);
    PutCell(bottom, right, kFrameBottomRight, frameAttribute);
    // The cells between the corners: a frame from column 10 to 20 has room for 9. A frame with no
    // inside gets no header.
    int room = right - left - 1;
    if (header.length == 0 || room <= 0) return;
    if (header.length > room) header.length = static_cast<uint8_t>(room);
    // A header of 4 in a frame from column 10 to 20 starts at 10 + (11 - 4) / 2 = 13, with two
    // line cells before it and three after; an odd spare cell goes to the right. A header that
    // fills the room starts just after the corner.
    int column = left + (right - left + 1 - header.length) / 2;
    PutText(header, top, static_cast<uint8_t>(column), headerAttribute);
}

void PutText(const Text& text, uint8_t row, uint8_t column, uint8_t attribute) {
    uint16_t offset = CellOffset(row, column);
    for (int i = 0; i < text.length; i++) {
        PokeCell(offset, text.chars[i], attribute);
        offset += kBytesPerCell;
    }
}

// Each switch character toggles: its first occurrence switches to its entry and saves
// the attribute in use; its next occurrence restores that saved attribute.
void PutHighlightedText(const Text& text, uint8_t row, uint8_t column, const uint8_t attributes[4]) {
    const int kSwitches = 4;  // index 0 unused: switch characters are 1, 2 and 3
    bool active[kSwitches] = {false, false, false, false};
    uint8_t saved[kSwitches] = {0, 0, 0, 0};
    uint8_t attribute = attributes[0];
    uint16_t offset = CellOffset(row, column);
    for (int i = 0; i < text.length; i++) {
        uint8_t c = text.chars[i];
        // Each switch has its own saved attribute, so different switches can be nested and should
        // close in reverse order. In the sequence 1, 2, 2, 1 the second 2 returns to attributes[1]
        // and the last 1 to attributes[0]; in 1, 2, 1, 2 the last one would bring back
        // attributes[1].
        if (c >= 1 && c < kSwitches) {
            if (active[c]) {
                attribute = saved[c];
            } else {
                saved[c] = attribute;
                attribute = attributes[c];
            }
            active[c] = !active[c];
            // A switch takes no cell, so the offset stays where it is.
            continue;
        }
        PokeCell(offset, c, attribute);
        offset += kBytesPerCell;
    }
}

// A monochrome adapter shows normal, bright and inverse text (and blink): any background
// becomes inverse, a bright foreground bright, black on black stays, the rest normal.
uint8_t MapAttribute(uint8_t attribute) {
    if (adapter != AdapterMonochrome) return attribute;
    uint8_t blink = attribute & kBlinkBit;
    uint8_t colours = attribute & ~kBlinkBit;
    // Text hidden as black on black has to stay hidden, so this comes before the fallback to
    // normal.
    if (colours == 0) return blink;
    // The background is tested before brightness: 1Eh has both and becomes inverse 70h, while 0Eh
    // becomes bright 0Fh and 03h normal 07h. Blink is carried over, so 9Eh gives F0h.
    if (colours & kBackgroundBits) return blink | kMonoInverse;
    if (colours & kBrightBit) return blink | kMonoBright;
    return blink | kMonoNormal;
}

void SetTextForeground(uint8_t colour) {
    // Neither mask includes bit 7, which is how blink is dropped: 9Eh with colour 4 becomes 14h.
    TextAttribute = static_cast<uint8_t>((TextAttribute & kBackgroundBits) | (colour & kForegroundBits));
}

void SetBorderColour(uint8_t attribute) {
    if (adapter == AdapterMonochrome) return;
    // The background bits are shifted down to a colour number from 0 to 7, so 1Eh gives border
    // colour 1.
    PcSetBorderColour((attribute & kBackgroundBits) >> 4);
}

// ---- Cursor and lines -----------------------------------------------------------------

void MoveCursor(uint8_t column, uint8_t row) {
    // The limits are the window's size, not its edges: a window from column 10 to 20 accepts
    // columns 1 to 11, and column 1 is screen column 10.
    if (column < 1 || row < 1 || column > windowRight - windowLeft + 1 || row > windowBottom - windowTop + 1)
        return;
    SetCursor(windowTop + row - 1, windowLeft + column - 1);
}

// The cursor may land outside the window here; the next line feed from below the window scrolls it
// and brings the cursor back to its bottom row.
void MoveCursorAbs(uint8_t column, uint8_t row) {
    if (column < 1 || row < 1 || column > kScreenColumns || row > kScreenRows) return;
    SetCursor(row, column);
}

void DeleteCursorLine() {
    int row, column;
    GetCursor(&row, &column);
    // Only the row is checked. The whole width of the window scrolls, wherever the cursor's column
    // is.
    if (row < windowTop || row > windowBottom) return;
    ScrollWindowRowsUp(row, windowBottom);
}

void PushKeystrokes(const Text& text) {
    for (int i = 0; i < text.length && i < kMaxPushedKeystrokes; i++) PcStoreKeystroke(text.chars[i]);
}

// ---- Text output ----------------------------------------------------------------------

namespace {
// Down one line; at (or below) the window's bottom the window scrolls instead.
void LineFeed(int* row) {
    if (*row < windowBottom) {
        (*row)++;
    } else {
        ScrollWindowRowsUp(windowTop, windowBottom);
        *row = windowBottom;
    }
}
}  // namespace

void WriteChar(uint8_t c) {
    // The bell is handled before the cursor is read, so it neither moves the cursor nor fills a
    // cell.
    if (c == kBell) {
        PcBeep();
        return;
    }
    int row, column;
    GetCursor(&row, &column);
    if (c == kCarriageReturn) {
        column = windowLeft;
    } else if (c == kLineFeed) {
        LineFeed(&row);
    } else if (c == kBackspace) {
        // Backspace only moves left and erases nothing; it stops at the window's left edge and
        // does not go up to the previous line.
        if (column > windowLeft) column--;
    } else {
        PutCell(row, column, c, TextAttribute);
        // The wrap comes as soon as the last column is filled, so a character in the bottom right
        // cell scrolls the window at once. In an 80-column window, WriteLine with 80 characters
        // leaves an empty row: the wrap has already gone down one line when the line end goes down
        // another.
        if (++column > windowRight) {
            column = windowLeft;
            LineFeed(&row);
        }
    }
    SetCursor(row, column);
}

void WriteText(const Text& text) {
    for (int i = 0; i < text.length; i++) WriteChar(text.chars[i]);
}

void WriteLineEnd() {
    WriteChar(kCarriageReturn);
    WriteChar(kLineFeed);
}

void WriteLine(const Text& text) {
    WriteText(text);
    WriteLineEnd();
}
