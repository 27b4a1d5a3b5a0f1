// The renderer keeps a shadow copy of what the terminal shows and sends only the cells
// that differ from video memory, with as few cursor moves and SGR changes as it can.
#include "platform/host/pc_render.h"

#include "platform/host/pc_cp437.h"
#include "platform/pc.h"

namespace {

const int kCellCount = kRenderRows * kRenderColumns;

const char kBeginUpdate[] = "\x1b[?2026h";
const char kEndUpdate[] = "\x1b[?2026l";
const char kClearScreen[] = "\x1b[0m\x1b[H\x1b[2J";
const char kHideCursor[] = "\x1b[?25l";
const char kShowCursor[] = "\x1b[?25h";
// The request to enlarge the terminal, and the way out while it stands.
const char kResizeRequestStart[] = "Please enlarge the terminal to 80x25 (now ";
const char kResizeRequestEnd[] = "or press Esc to leave.";
// Its length on one line with the largest size it can name (five digits each way).
const int kResizeRequestLongest = sizeof kResizeRequestStart - 1 + 11 + 2 + sizeof kResizeRequestEnd - 1;

// Attribute byte fields.
const uint8_t kForegroundBits = 0x07;
const uint8_t kBrightBit = 0x08;
const uint8_t kBackgroundShift = 4;
const uint8_t kMonoUnderlineForeground = 1;

// SGR numbers.
const int kSgrForeground = 30;
const int kSgrBrightForeground = 90;
const int kSgrBackground = 40;
const int kSgrPlain = 0;
const int kSgrBold = 1;
const int kSgrUnderline = 4;
const int kSgrReverse = 7;
const int kSgrConcealed = 8;

// DOS numbers colours blue-green-red from bit 0, ANSI red-green-blue: swap bits 0 and 2.
int AnsiColour(uint8_t dosColour) {
    return (dosColour & 2) | ((dosColour & 1) << 2) | ((dosColour & 4) >> 2);
}

int ForegroundSgr(uint8_t attribute) {
    int base = (attribute & kBrightBit) ? kSgrBrightForeground : kSgrForeground;
    return base + AnsiColour(attribute & kForegroundBits);
}

int BackgroundSgr(uint8_t attribute) {
    return kSgrBackground + AnsiColour((attribute >> kBackgroundShift) & kForegroundBits);
}

// Monochrome as the toolkit maps attributes for it: any background is reverse video,
// foreground 1 on black is underline, a bright foreground bold, black on black nothing.
int MonoSgr(uint8_t attribute) {
    uint8_t foreground = attribute & (kForegroundBits | kBrightBit);
    if ((attribute >> kBackgroundShift) & kForegroundBits) return kSgrReverse;
    if (foreground == 0) return kSgrConcealed;
    if (foreground == kMonoUnderlineForeground) return kSgrUnderline;
    return (foreground & kBrightBit) ? kSgrBold : kSgrPlain;
}

// Only the colour that changed; from an unknown state a reset and both.
void PutColourChange(int from, uint8_t to, RenderOutput* out) {
    bool reset = from == kRenderUnknown;
    bool foreground = reset || ForegroundSgr(from) != ForegroundSgr(to);
    bool background = reset || BackgroundSgr(from) != BackgroundSgr(to);
    if (!foreground && !background) return;
    RenderPutString(out, reset ? "\x1b[0;" : "\x1b[");
    if (foreground) RenderPutNumber(out, ForegroundSgr(to));
    if (foreground && background) RenderPutString(out, ";");
    if (background) RenderPutNumber(out, BackgroundSgr(to));
    RenderPutString(out, "m");
}

// One mode at a time: plain is a reset, a mode from plain is added, another replaces it.
void PutMonoChange(int from, uint8_t to, RenderOutput* out) {
    int mode = MonoSgr(to);
    if (from != kRenderUnknown && MonoSgr(from) == mode) return;
    bool fromPlain = from != kRenderUnknown && MonoSgr(from) == kSgrPlain;
    RenderPutString(out, mode == kSgrPlain || fromPlain ? "\x1b[" : "\x1b[0;");
    RenderPutNumber(out, mode);
    RenderPutString(out, "m");
}

void PutAttributeChange(int from, uint8_t to, bool monochrome, RenderOutput* out) {
    if (monochrome)
        PutMonoChange(from, to, out);
    else
        PutColourChange(from, to, out);
}

// CSI n and its final byte, the count left out when it is 1.
void PutRelative(int count, const char* final, RenderOutput* out) {
    RenderPutString(out, "\x1b[");
    if (count != 1) RenderPutNumber(out, count);
    RenderPutString(out, final);
}

void PutAbsoluteMove(int row, int column, RenderOutput* out) {
    RenderPutString(out, "\x1b[");
    if (row != 0 || column != 0) RenderPutNumber(out, row + 1);
    if (column != 0) {
        RenderPutString(out, ";");
        RenderPutNumber(out, column + 1);
    }
    RenderPutString(out, "H");
}

// From a known row: CR, a move up or down, then forward or back (BS for one). Past the
// last column only CR is the same on every terminal, so the way goes through column 0.
void PutRelativeMove(const RenderShadow* shadow, int row, int column, RenderOutput* out) {
    int from = shadow->column;
    if (from == kRenderColumns || (column == 0 && from != 0) || (column < from && column * 2 < from)) {
        RenderPutString(out, "\r");
        from = 0;
    }
    if (row > shadow->row) PutRelative(row - shadow->row, "B", out);
    if (row < shadow->row) PutRelative(shadow->row - row, "A", out);
    if (column > from) PutRelative(column - from, "C", out);
    if (column == from - 1)
        RenderPutString(out, "\b");
    else if (column < from)
        PutRelative(from - column, "D", out);
}

// The shortest move there, into move (a scratch buffer): nothing, a relative or an
// absolute one.
void ShortestMove(const RenderShadow* shadow, int row, int column, RenderOutput* move) {
    RenderOutputInit(move, nullptr);
    if (shadow->row == row && shadow->column == column) return;
    PutAbsoluteMove(row, column, move);
    if (shadow->row == kRenderUnknown) return;
    RenderOutput relative;
    RenderOutputInit(&relative, nullptr);
    PutRelativeMove(shadow, row, column, &relative);
    if (relative.size >= move->size) return;
    move->size = 0;
    RenderPut(move, relative.data, relative.size);
}

void MoveTo(RenderShadow* shadow, int row, int column, RenderOutput* out) {
    RenderOutput move;
    ShortestMove(shadow, row, column, &move);
    RenderPut(out, move.data, move.size);
    shadow->row = row;
    shadow->column = column;
}

int TextLength(const char* s) {
    int length = 0;
    while (s[length]) length++;
    return length;
}

// The unchanged cells between the cursor and a changed cell on its row, when they are in
// the colours the terminal draws and their glyphs are shorter than the move over them.
bool WriteThroughIsShorter(const RenderShadow* shadow, int cell, const uint8_t* cells) {
    int row = cell / kRenderColumns;
    if (shadow->row != row || shadow->column >= cell % kRenderColumns) return false;
    int length = 0;
    for (int gap = row * kRenderColumns + shadow->column; gap < cell; gap++) {
        if (cells[gap * kBytesPerCell + 1] != shadow->attribute) return false;
        length += TextLength(RenderGlyphText(shadow->charset, cells[gap * kBytesPerCell]));
    }
    RenderOutput move;
    ShortestMove(shadow, row, cell % kRenderColumns, &move);
    return length < move.size;
}

// The terminal leaves its line-drawing set: what follows is ASCII again.
void LeaveLineDrawing(RenderShadow* shadow, RenderOutput* out) {
    if (!shadow->lineDrawingOn) return;
    RenderPutString(out, shadow->charset.exitLineDrawing);
    shadow->lineDrawingOn = false;
}

// The character the terminal's line-drawing set draws a code with; 0 when it has none.
char LineDrawingOf(const RenderCharset& charset, uint8_t code) {
    if (charset.utf8 || charset.enterLineDrawing[0] == 0) return 0;
    char vt100 = Cp437LineDrawing(code);
    return vt100 != 0 ? charset.lineDrawing[static_cast<uint8_t>(vt100)] : 0;
}

void PutGlyph(RenderShadow* shadow, uint8_t code, RenderOutput* out) {
    char drawn = LineDrawingOf(shadow->charset, code);
    if (drawn == 0) {
        LeaveLineDrawing(shadow, out);
        RenderPutString(out, RenderGlyphText(shadow->charset, code));
        return;
    }
    if (!shadow->lineDrawingOn) RenderPutString(out, shadow->charset.enterLineDrawing);
    shadow->lineDrawingOn = true;
    RenderPut(out, &drawn, 1);
}

bool CellDiffers(const RenderShadow* shadow, int cell, const uint8_t* cells) {
    return shadow->cells[cell * kBytesPerCell] != cells[cell * kBytesPerCell] ||
           shadow->cells[cell * kBytesPerCell + 1] != cells[cell * kBytesPerCell + 1];
}

// An update that could tear goes out as one synchronised update: a redraw, or changes
// on more than one row that come to kRenderUntornCells cells or more.
bool NeedsSynchronising(const RenderShadow* shadow, const uint8_t* cells) {
    if (!shadow->valid) return true;
    int changed = 0, first = -1;
    for (int cell = 0; cell < kCellCount; cell++) {
        if (!CellDiffers(shadow, cell, cells)) continue;
        if (first < 0) first = cell / kRenderColumns;
        if (++changed >= kRenderUntornCells && cell / kRenderColumns != first) return true;
    }
    return false;
}

void ClearTerminal(RenderShadow* shadow, RenderOutput* out) {
    RenderPutString(out, kClearScreen);
    shadow->attribute = kRenderUnknown;
    shadow->row = shadow->column = 0;
}

void HideCursor(RenderShadow* shadow, RenderOutput* out) {
    if (shadow->cursorShown == 0) return;
    RenderPutString(out, kHideCursor);
    shadow->cursorShown = 0;
}

void DrawCell(RenderShadow* shadow, int cell, const uint8_t* cells, RenderOutput* out) {
    uint8_t code = cells[cell * kBytesPerCell];
    uint8_t attribute = cells[cell * kBytesPerCell + 1];
    MoveTo(shadow, cell / kRenderColumns, cell % kRenderColumns, out);
    PutAttributeChange(shadow->attribute, attribute, shadow->monochrome, out);
    shadow->attribute = attribute;
    PutGlyph(shadow, code, out);
    // Past the last column (kRenderColumns) the terminal's cursor waits to wrap.
    shadow->column++;
    shadow->cells[cell * kBytesPerCell] = code;
    shadow->cells[cell * kBytesPerCell + 1] = attribute;
}

// A shown cursor stands where the PC's does. A hidden one is left where the drawing
// ended, which saves a move on every update while the program works, and is put in its
// place when it is shown again.
void UpdateCursor(RenderShadow* shadow, const ScreenImage& image, RenderOutput* out) {
    if (!image.cursorShown) {
        HideCursor(shadow, out);
        return;
    }
    MoveTo(shadow, image.cursorRow, image.cursorColumn, out);
    if (shadow->cursorShown != 1) RenderPutString(out, kShowCursor);
    shadow->cursorShown = 1;
}

bool EndsWith(const char* s, const char* suffix) {
    int sl = TextLength(s), xl = TextLength(suffix);
    if (xl > sl) return false;
    for (int i = 0; i < xl; i++)
        if (s[sl - xl + i] != suffix[i]) return false;
    return true;
}

bool SameString(const char* a, const char* b) {
    while (*a && *a == *b) a++, b++;
    return *a == *b;
}

}  // namespace

// ---- Output buffer ------------------------------------------------------------------

void RenderOutputInit(RenderOutput* out, TerminalSink sink) {
    out->sink = sink;
    out->size = 0;
}

void RenderPut(RenderOutput* out, const char* bytes, int count) {
    for (int i = 0; i < count; i++) {
        if (out->size == kRenderBufferSize) RenderFlush(out);
        out->data[out->size++] = bytes[i];
    }
}

void RenderPutString(RenderOutput* out, const char* s) { RenderPut(out, s, TextLength(s)); }

void RenderPutNumber(RenderOutput* out, int n) {
    char digits[12];
    int count = 0;
    unsigned value = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    do {
        digits[sizeof digits - 1 - count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (n < 0) digits[sizeof digits - 1 - count++] = '-';
    RenderPut(out, digits + sizeof digits - count, count);
}

void RenderFlush(RenderOutput* out) {
    if (out->size > 0) out->sink(out->data, out->size);
    out->size = 0;
}

// ---- Screen -------------------------------------------------------------------------

void RenderShadowInit(RenderShadow* shadow, bool monochrome) {
    shadow->monochrome = monochrome;
    shadow->charset.utf8 = true;
    shadow->lineDrawingOn = false;
    RenderInvalidate(shadow);
}

void RenderSetCharset(RenderShadow* shadow, const RenderCharset& charset) {
    shadow->charset = charset;
    RenderInvalidate(shadow);
}

const char* RenderGlyphText(const RenderCharset& charset, uint8_t code) {
    static char ascii[2];
    if (charset.utf8) return Cp437Glyph(code);
    ascii[0] = Cp437Ascii(code);
    return ascii;
}

void RenderInvalidate(RenderShadow* shadow) {
    shadow->valid = false;
    RenderForgetCursor(shadow);
}

void RenderForgetCursor(RenderShadow* shadow) {
    shadow->attribute = kRenderUnknown;
    shadow->row = shadow->column = kRenderUnknown;
    shadow->cursorShown = kRenderUnknown;
}

void RenderUpdate(RenderShadow* shadow, const ScreenImage& image, RenderOutput* out) {
    bool synchronised = NeedsSynchronising(shadow, image.cells);
    if (synchronised) RenderPutString(out, kBeginUpdate);
    if (!shadow->valid) ClearTerminal(shadow, out);
    for (int cell = 0; cell < kCellCount; cell++) {
        if (shadow->valid && !CellDiffers(shadow, cell, image.cells)) continue;
        // The cursor would flicker across the cells on a terminal without synchronised updates.
        HideCursor(shadow, out);
        if (shadow->valid && WriteThroughIsShorter(shadow, cell, image.cells))
            for (int gap = shadow->row * kRenderColumns + shadow->column; gap < cell; gap++)
                DrawCell(shadow, gap, image.cells, out);
        DrawCell(shadow, cell, image.cells, out);
    }
    shadow->valid = true;
    LeaveLineDrawing(shadow, out);
    UpdateCursor(shadow, image, out);
    if (synchronised) RenderPutString(out, kEndUpdate);
}

void RenderAttribute(uint8_t attribute, bool monochrome, RenderOutput* out) {
    PutAttributeChange(kRenderUnknown, attribute, monochrome, out);
}

void RenderResizeRequest(RenderShadow* shadow, int columns, int rows, RenderOutput* out) {
    RenderPutString(out, kBeginUpdate);
    RenderPutString(out, kClearScreen);
    RenderPutString(out, kHideCursor);
    RenderPutString(out, kResizeRequestStart);
    RenderPutNumber(out, columns);
    RenderPutString(out, "x");
    RenderPutNumber(out, rows);
    RenderPutString(out, ")");
    // One line where it fits, else the way out on the next line.
    if (columns < kResizeRequestLongest)
        RenderPutString(out, "\x1b[2;1H");
    else
        RenderPutString(out, " ");
    RenderPutString(out, kResizeRequestEnd);
    RenderPutString(out, kEndUpdate);
    RenderInvalidate(shadow);
}

void RenderAskWindowSize(int columns, int rows, RenderOutput* out) {
    RenderPutString(out, "\x1b[8;");
    RenderPutNumber(out, rows);
    RenderPutString(out, ";");
    RenderPutNumber(out, columns);
    RenderPutString(out, "t");
}

void RenderClearScreen(RenderShadow* shadow, RenderOutput* out) {
    RenderPutString(out, kClearScreen);
    RenderInvalidate(shadow);
}

void RenderTextLines(const RenderCharset& charset, const uint8_t* cells, int rowCount, int columns,
                     RenderOutput* out) {
    for (int row = 0; row < rowCount && row < kRenderRows; row++) {
        const uint8_t* line = cells + row * kBytesPerRow;
        int length = columns < kRenderColumns ? columns : kRenderColumns;
        while (length > 0 &&
               (line[(length - 1) * kBytesPerCell] == ' ' || line[(length - 1) * kBytesPerCell] == 0))
            length--;
        for (int column = 0; column < length; column++)
            RenderPutString(out, RenderGlyphText(charset, line[column * kBytesPerCell]));
        RenderPutString(out, "\n");
    }
}

bool RenderCanAddressCursor(const char* term) {
    return term != nullptr && term[0] != 0 && !SameString(term, "dumb");
}

bool RenderWantsMonochrome(const char* noColor, const char* term) {
    if (noColor != nullptr && noColor[0] != 0) return true;
    if (!RenderCanAddressCursor(term)) return true;
    if (term[0] == 'v' && term[1] == 't' && term[2] >= '0' && term[2] <= '9') return true;
    return EndsWith(term, "-m") || EndsWith(term, "-mono");
}
