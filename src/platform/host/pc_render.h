// Shows the PC's 80x25 text screen on a terminal: code page 437 as UTF-8, attributes as
// SGR (DOS colours, or plain, bold, underline and reverse in monochrome), only the cells
// that changed since the last update; an update that could tear as one synchronised update.
#pragma once
#include <stdint.h>

#include "platform/pc.h"

const int kRenderRows = 25;
const int kRenderColumns = 80;

// What the adapter shows: 4,000 bytes of character and attribute, and the cursor.
struct ScreenImage {
    const uint8_t* cells;
    uint8_t cursorRow;
    uint8_t cursorColumn;
    bool cursorShown;
};

// Bytes for the terminal, gathered and handed to the sink when full and on RenderFlush.
typedef void (*TerminalSink)(const char* bytes, int count);
const int kRenderBufferSize = 4096;
struct RenderOutput {
    TerminalSink sink;
    int size;
    char data[kRenderBufferSize];
};

void RenderOutputInit(RenderOutput* out, TerminalSink sink);
void RenderPut(RenderOutput* out, const char* bytes, int count);
void RenderPutString(RenderOutput* out, const char* s);
void RenderPutNumber(RenderOutput* out, int n);
void RenderFlush(RenderOutput* out);

// What the terminal draws beyond ASCII. UTF-8 where the locale's character set is; else
// the line-drawing set terminfo names (acsc, entered and left with smacs and rmacs, as
// curses draws it) for the box lines and blocks it has, and the nearest ASCII character
// for every other glyph.
const int kRenderModeLength = 16;
struct RenderCharset {
    bool utf8;
    char enterLineDrawing[kRenderModeLength];  // smacs; empty when the terminal has none
    char exitLineDrawing[kRenderModeLength];   // rmacs
    char lineDrawing[128];  // for each VT100 line-drawing character, the terminal's; 0 if none
};

// What the terminal shows of ours, as far as the renderer knows.
const int kRenderUnknown = -1;
struct RenderShadow {
    bool valid;  // false: the next update clears the terminal and draws every cell
    bool monochrome;
    int attribute;    // the attribute the terminal's SGR state draws, or kRenderUnknown
    int row, column;  // the terminal's cursor, or kRenderUnknown
    int cursorShown;  // 1 shown, 0 hidden, or kRenderUnknown
    uint8_t cells[kVideoBytes];
    RenderCharset charset;
    bool lineDrawingOn;  // the terminal is in its line-drawing set
};

// A shadow for UTF-8 glyphs; RenderSetCharset changes that.
void RenderShadowInit(RenderShadow* shadow, bool monochrome);
void RenderSetCharset(RenderShadow* shadow, const RenderCharset& charset);
// The text of a code in the charset: its UTF-8 glyph, or its nearest ASCII character.
const char* RenderGlyphText(const RenderCharset& charset, uint8_t code);
// The terminal's content is no longer ours (resize, outside program): redraw it all.
void RenderInvalidate(RenderShadow* shadow);
// The terminal's cursor position and SGR state are no longer known (something else wrote).
void RenderForgetCursor(RenderShadow* shadow);
// Changes on one row only, or of fewer cells than this, cannot tear visibly: they go out
// without the synchronised-update brackets, so a progress bar's step costs its glyph.
const int kRenderUntornCells = 32;
// Sends what differs between the shadow and the image, then the cursor: a shown cursor
// goes to its place, a hidden one stays where the drawing left it. Nothing at all when
// the terminal already shows the image.
void RenderUpdate(RenderShadow* shadow, const ScreenImage& image, RenderOutput* out);
// The SGR sequence that draws a DOS attribute, from the default state.
void RenderAttribute(uint8_t attribute, bool monochrome, RenderOutput* out);
// In place of the screen, on a terminal smaller than 80x25: a short request to enlarge it,
// which says that Esc leaves (on a second line where one would not hold it).
void RenderResizeRequest(RenderShadow* shadow, int columns, int rows, RenderOutput* out);
// Asks the terminal to take this size (the xterm window operation; a terminal without
// it ignores it).
void RenderAskWindowSize(int columns, int rows, RenderOutput* out);
// Clears the terminal in the default colours, its cursor at the top left; the next update
// draws every cell.
void RenderClearScreen(RenderShadow* shadow, RenderOutput* out);
// The first rowCount rows as lines of text cut to the first columns cells, trailing blanks
// trimmed, each ended by "\n"; the glyphs as RenderGlyphText gives them.
void RenderTextLines(const RenderCharset& charset, const uint8_t* cells, int rowCount, int columns,
                     RenderOutput* out);
// True when a terminal should get the monochrome adapter: NO_COLOR set and not empty,
// or a terminal type of fewer than 8 colours (none, dumb, VT1xx/2xx/..., "-m", "-mono").
bool RenderWantsMonochrome(const char* noColor, const char* term);
// False for a terminal type that cannot place the cursor: none, empty or "dumb".
bool RenderCanAddressCursor(const char* term);
