// Drawing a snapshot as SVG, on small tables of cells: the VGA colours of the attributes,
// box lines that become shapes meeting across cells, text held to its columns, the
// cursor only when shown, and the markup characters escaped.
#include "screen_svg/svg_screen.h"

#include <stdlib.h>

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen_svg/cell_shapes.h"

namespace {

const uint8_t kGreyOnBlack = 0x07;

ScreenSnapshot BlankScreen(uint8_t attribute = kGreyOnBlack) {
    ScreenSnapshot snapshot;
    // Cells lie row by row, so a cell's index is row * kScreenColumns + column, as Put computes
    // it.
    snapshot.cells.assign(kScreenRows * kScreenColumns, ScreenCell{' ', attribute});
    return snapshot;
}

// Each code point fills one cell. Nothing stops at the row's end, so the text must fit: four
// characters at row 24, column 76 take indices 1996 to 1999, the last of the screen.
void Put(ScreenSnapshot* snapshot, int row, int column, const std::u32string& text, uint8_t attribute) {
    for (size_t i = 0; i < text.size(); i++)
        snapshot->cells[row * kScreenColumns + column + i] = ScreenCell{text[i], attribute};
}

struct Rect {
    double x, y, width, height;
    std::string fill;
    bool translucent;
};

// Finds rectangles by their exact spelling, attribute order included. One written differently goes
// unseen, so a change in how the drawing writes them needs the same change here.
std::vector<Rect> Rects(const std::string& svg) {
    static const std::regex rect(
        "<rect x=\"([-0-9.]+)\" y=\"([-0-9.]+)\" width=\"([0-9.]+)\" height=\"([0-9.]+)\" "
        "fill=\"(#[0-9A-F]{6})\""
        "( fill-opacity=\"[0-9.]+\")?/>");
    std::vector<Rect> rects;
    for (std::sregex_iterator i(svg.begin(), svg.end(), rect), end; i != end; ++i)
        rects.push_back(Rect{atof((*i)[1].str().c_str()), atof((*i)[2].str().c_str()),
                             atof((*i)[3].str().c_str()), atof((*i)[4].str().c_str()), (*i)[5].str(),
                             (*i)[6].matched});
    return rects;
}

// The colour the rectangles paint at a point of the image: the last one drawn over it.
std::string PaintAt(const std::string& svg, double x, double y) {
    std::string fill = "none";
    // SVG paints in document order, so a later hit replaces an earlier one. The ranges are half
    // open, which gives a point on a shared border to the right or lower rectangle. Opacity is not
    // mixed in, and letters are not seen: a cell with text reports its background.
    for (const Rect& r : Rects(svg))
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) fill = r.fill;
    return fill;
}

// The middle of a cell, or a point given in the cell's own units.
double X(int column, double within = kCellWidth / 2) { return column * kCellWidth + within; }
// With cells 10 wide and 20 high, the middle of column 5 in row 3 is the point (55, 70).
double Y(int row, double within = kCellHeight / 2) { return row * kCellHeight + within; }

struct TextRun {
    double x, y, length;
    std::string fill, text;
    // Exact comparison is meant: the expected positions are whole numbers, and a run moved by a
    // fraction of a unit should fail.
    bool operator==(const TextRun& o) const {
        return x == o.x && y == o.y && length == o.length && fill == o.fill && text == o.text;
    }
};

// GoogleTest uses this operator to print a run readably when a comparison fails.
std::ostream& operator<<(std::ostream& out, const TextRun& r) {
    return out << "{" << r.x << " " << r.y << " " << r.length << " " << r.fill << " '" << r.text << "'}";
}

std::vector<TextRun> TextRuns(const std::string& svg) {
    // The text is returned as it stands in the markup, with its entities still escaped, so
    // expected strings must be written in that form.
    static const std::regex text(
        "<text x=\"([0-9.]+)\" y=\"([0-9.]+)\" textLength=\"([0-9.]+)\" lengthAdjust=\"spacingAndGlyphs\" "
        "fill=\"(#[0-9A-F]{6})\">([^<]*)</text>");
    std::vector<TextRun> runs;
    for (std::sregex_iterator i(svg.begin(), svg.end(), text), end; i != end; ++i)
        runs.push_back(TextRun{atof((*i)[1].str().c_str()), atof((*i)[2].str().c_str()),
                               atof((*i)[3].str().c_str()), (*i)[4].str(), (*i)[5].str()});
    return runs;
}

// The low four bits of the attribute select the foreground and bits 4 to 6 the background. Bit 7
// does not brighten the background: 0x9E gives the same pair as 0x1E.
struct ColourCase {
    uint8_t attribute;
    const char* foreground;
    const char* background;
};

TEST(SvgScreenTest, AttributesTakeTheVgaColours) {
    const ColourCase cases[] = {
        {0x07, "#AAAAAA", "#000000"}, {0x1E, "#FFFF55", "#0000AA"}, {0x70, "#000000", "#AAAAAA"},
        {0x06, "#AA5500", "#000000"}, {0x4C, "#FF5555", "#AA0000"}, {0x3B, "#55FFFF", "#00AAAA"},
        {0x2D, "#FF55FF", "#00AA00"}, {0x58, "#555555", "#AA00AA"}, {0x61, "#0000AA", "#AA5500"},
        {0x0F, "#FFFFFF", "#000000"}, {0x9E, "#FFFF55", "#0000AA"},  // blink: the plain colours
        {0xF9, "#5555FF", "#AAAAAA"},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "attribute " << std::hex << static_cast<int>(c.attribute));
        ScreenSnapshot snapshot = BlankScreen(0x00);
        // The letter leaves its background visible to PaintAt, and the full block beside it shows
        // the foreground as a rectangle.
        Put(&snapshot, 3, 5, U"X\u2588", c.attribute);
        std::string svg = DrawScreenSvg(snapshot);
        EXPECT_EQ(PaintAt(svg, X(5), Y(3)), c.background);
        EXPECT_EQ(PaintAt(svg, X(6), Y(3)), c.foreground) << "a full block in the foreground";
        // Column 5 starts at x 50, the baseline is 15 below the top of row 3 at 60, and one cell
        // is 10 long. The block must not appear in the run.
        EXPECT_EQ(TextRuns(svg), (std::vector<TextRun>{{50, 75, 10, c.foreground, "X"}}));
    }
}

TEST(SvgScreenTest, BackgroundRunsOfARowAreOneRectangle) {
    ScreenSnapshot snapshot = BlankScreen(0x00);
    // The two stretches differ in foreground but share the blue background, so columns 10 to 14
    // must give one rectangle from x 100, 50 wide.
    Put(&snapshot, 2, 10, U"   ", 0x17);
    Put(&snapshot, 2, 13, U"  ", 0x1E);
    std::string svg = DrawScreenSvg(snapshot);
    int blue = 0;
    for (const Rect& r : Rects(svg)) {
        if (r.fill != "#0000AA") continue;
        blue++;
        EXPECT_EQ(r.x, 100);
        EXPECT_EQ(r.y, 40);
        EXPECT_EQ(r.width, 50);
        EXPECT_EQ(r.height, kCellHeight);
    }
    EXPECT_EQ(blue, 1);
    // Probes a tenth of a unit outside each end, at x 99.9 and 150.1, where the black of the blank
    // screen must show.
    EXPECT_EQ(PaintAt(svg, X(9, 9.9), Y(2)), "#000000");
    EXPECT_EQ(PaintAt(svg, X(15, 0.1), Y(2)), "#000000");
}

// A frame's top edge: the light line runs unbroken from the corner's stem to the other
// corner, at the height where the side lines start, and nothing is drawn above it.
TEST(SvgScreenTest, ABoxLineBecomesShapesThatMeet) {
    ScreenSnapshot snapshot = BlankScreen(0x13);
    // The frame spans columns 2 to 6 and rows 4 to 6, with single sides and a double bottom.
    Put(&snapshot, 4, 2, U"\u250C\u2500\u2500\u2500\u2510", 0x13);
    Put(&snapshot, 5, 2, U"\u2502", 0x13);
    Put(&snapshot, 5, 6, U"\u2502", 0x13);
    Put(&snapshot, 6, 2, U"\u2558\u2550\u2550\u2550\u255B", 0x13);
    std::string svg = DrawScreenSvg(snapshot);
    const char* line = "#00AAAA";
    const char* paper = "#0000AA";
    // Runs from the middle of the left corner, x 25, to that of the right, x 65. Half-unit steps
    // are exact in a double and would land in a gap where two cells failed to meet.
    for (double x = X(2); x <= X(6); x += 0.5) {
        EXPECT_EQ(PaintAt(svg, x, Y(4)), line) << "top edge at x " << x;
        EXPECT_EQ(PaintAt(svg, x, Y(4, 2)), paper) << "above the top edge at x " << x;
        // The double line's strokes are probed at 8 and 12 within the cell; the gap between them
        // lies at the middle, 10.
        EXPECT_EQ(PaintAt(svg, x, Y(6, 8)), line) << "upper stroke of the double bottom at x " << x;
        EXPECT_EQ(PaintAt(svg, x, Y(6, 12)), line) << "lower stroke of the double bottom at x " << x;
    }
    // Goes down to the lower stroke, so the side must pass the upper stroke of the bottom corner
    // and join both.
    for (double y = Y(4); y <= Y(6, 12); y += 0.5) {
        EXPECT_EQ(PaintAt(svg, X(2), y), line) << "left side at y " << y;
        EXPECT_EQ(PaintAt(svg, X(6), y), line) << "right side at y " << y;
    }
    EXPECT_EQ(PaintAt(svg, X(4), Y(6)), paper) << "the gap of the double line";
    // Half a unit outside the corner cells, at x 19.5 and 70.5, to catch a stroke that spills into
    // the neighbour.
    EXPECT_EQ(PaintAt(svg, X(1, 9.5), Y(4)), paper) << "nothing left of the corner";
    EXPECT_EQ(PaintAt(svg, X(7, 0.5), Y(4)), paper) << "nothing right of the corner";
    EXPECT_TRUE(TextRuns(svg).empty()) << "no line is left to a font";
}

TEST(SvgScreenTest, TextKeepsItsColumnsAcrossBlanksColoursAndShapes) {
    ScreenSnapshot snapshot = BlankScreen();
    // Blanks end a run: CD starts anew at column 4, x 40, so the width of a font's space cannot
    // shift it.
    Put(&snapshot, 0, 0, U"AB  CD", 0x07);
    Put(&snapshot, 1, 70, U"Q'V", 0x0E);
    // The colour changes in the middle of a word, which starts a second run at column 73, x 730.
    Put(&snapshot, 1, 73, U"arlin", 0x0F);
    // The upright line is drawn as a shape and splits the text, while 0x2219 has no shapes and
    // stays in one run with the b.
    Put(&snapshot, 24, 76, U"a\u2502b\u2219", 0x07);
    std::vector<TextRun> expected = {
        {0, 15, 20, "#AAAAAA", "AB"},    {40, 15, 20, "#AAAAAA", "CD"},
        {700, 35, 30, "#FFFF55", "Q'V"}, {730, 35, 50, "#FFFFFF", "arlin"},
        {760, 495, 10, "#AAAAAA", "a"},  {780, 495, 20, "#AAAAAA", "b\u2219"},
    };
    EXPECT_EQ(TextRuns(DrawScreenSvg(snapshot)), expected);
}

TEST(SvgScreenTest, MarkupCharactersAreEscaped) {
    ScreenSnapshot snapshot = BlankScreen();
    Put(&snapshot, 7, 0, U"a<b&c>d\"e", 0x07);
    std::string svg = DrawScreenSvg(snapshot);
    // The length is 90 for nine cells, counted before escaping. A double quote needs no escape in
    // element text and stays as it is.
    EXPECT_EQ(TextRuns(svg), (std::vector<TextRun>{{0, 155, 90, "#AAAAAA", "a&lt;b&amp;c&gt;d\"e"}}));
    EXPECT_EQ(svg.find("a<b"), std::string::npos);
    EXPECT_EQ(svg.find("&c"), std::string::npos);
}

struct CursorCase {
    const char* what;
    bool shown;
    int row, column;
    uint8_t attribute;
};

// The cursor is the underline of the normal DOS cursor, in the foreground of its cell.
TEST(SvgScreenTest, TheCursorShowsOnlyWhenShown) {
    const CursorCase cases[] = {{"shown", true, 5, 3, 0x1E},
                                {"shown, other colour", true, 24, 79, 0x0C},
                                {"hidden", false, 5, 3, 0x1E}};
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenSnapshot snapshot = BlankScreen(c.attribute);
        // The hidden case sets a row and column as well, so the flag alone has to keep the bar
        // away.
        snapshot.cursorShown = c.shown;
        snapshot.cursorRow = c.row;
        snapshot.cursorColumn = c.column;
        std::string svg = DrawScreenSvg(snapshot);
        std::string foreground = VgaColour(ForegroundColour(c.attribute));
        std::string background = VgaColour(BackgroundColour(c.attribute));
        // Heights are in sixteenths of the cell: 14 and 14.9 must lie in the bar, 12 above it and
        // 15.5 below. At 14 the probe may sit right on the bar's top edge, which PaintAt counts as
        // inside.
        EXPECT_EQ(PaintAt(svg, X(c.column, 0.1), Y(c.row, kCellHeight * 14 / 16)),
                  c.shown ? foreground : background);
        EXPECT_EQ(PaintAt(svg, X(c.column, 9.9), Y(c.row, kCellHeight * 14.9 / 16)),
                  c.shown ? foreground : background);
        EXPECT_EQ(PaintAt(svg, X(c.column), Y(c.row, kCellHeight * 12 / 16)), background) << "above the bar";
        EXPECT_EQ(PaintAt(svg, X(c.column), Y(c.row, kCellHeight * 15.5 / 16)), background)
            << "below the bar";
        // Column 79 has no right neighbour, so the cell to its left is probed there instead.
        EXPECT_EQ(PaintAt(svg, X(c.column + (c.column < 79 ? 1 : -1)), Y(c.row, kCellHeight * 14 / 16)),
                  background)
            << "only the cursor's cell";
    }
}

TEST(SvgScreenTest, TheImageIsSizedAndPlainSvg) {
    std::string svg = DrawScreenSvg(BlankScreen());
    // rfind with position 0 tests for a prefix. The size follows from the grid: 80 columns of 10
    // and 25 rows of 20.
    EXPECT_EQ(
        svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                  "version=\"1.1\" width=\"800\" height=\"500\" viewBox=\"0 0 800 500\">",
                  0),
        0u);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    // No scripts, style sheets, fonts, links or embedded images: the picture must show the same
    // without loading anything else.
    for (const char* foreign : {"<script", "<style", "@font-face", "href", "<image", "<foreignObject"})
        EXPECT_EQ(svg.find(foreign), std::string::npos) << foreign;
    // Blank cells may add no rectangles, and rows of equal background must not be painted one by
    // one.
    EXPECT_EQ(Rects(svg).size(), 1u) << "a screen of one colour is one rectangle";
}

}  // namespace
