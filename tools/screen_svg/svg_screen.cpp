#include "screen_svg/svg_screen.h"

#include <stdio.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "screen_svg/cell_shapes.h"

namespace {

const char* const kVgaColours[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

const uint8_t kForegroundBits = 0x0F;
const uint8_t kBackgroundBits = 0x70;
const int kBackgroundShift = 4;

// The text: a font stack every viewer can meet with some monospace font, its size and
// baseline chosen for the cell.
const char kFontFamily[] = "'DejaVu Sans Mono', 'Liberation Mono', Consolas, Menlo, 'Courier New', monospace";
const double kFontSize = 16;
const double kBaseline = 15;

// The normal DOS cursor: an underline on the two scan lines before the last of a
// sixteen-line character cell.
const double kCursorTop = kCellHeight * 13 / 16;
const double kCursorHeight = kCellHeight * 2 / 16;

const uint32_t kBlank = 0x20;
const uint32_t kNoBreakBlank = 0xA0;
const uint32_t kReplacement = 0xFFFD;

const double kImageWidth = kCellWidth * kScreenColumns;
const double kImageHeight = kCellHeight * kScreenRows;

// A number as SVG takes it: at most two decimals, without trailing zeros.
std::string Number(double value) {
    char text[32];
    snprintf(text, sizeof text, "%.2f", value);
    std::string number = text;
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.') number.pop_back();
    return number == "-0" ? "0" : number;
}

void AppendUtf8(uint32_t c, std::string* out) {
    if (c < 0x80) {
        *out += static_cast<char>(c);
    } else if (c < 0x800) {
        *out += static_cast<char>(0xC0 | (c >> 6));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out += static_cast<char>(0xE0 | (c >> 12));
        *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (c >> 18));
        *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A character as XML text: the markup characters escaped, characters XML cannot carry
// replaced.
void AppendEscaped(uint32_t c, std::string* out) {
    if (c == '&')
        *out += "&amp;";
    else if (c == '<')
        *out += "&lt;";
    else if (c == '>')
        *out += "&gt;";
    else if (c < kBlank || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        AppendUtf8(kReplacement, out);
    else
        AppendUtf8(c, out);
}

bool IsBlank(uint32_t c) { return c == kBlank || c == kNoBreakBlank || c == 0; }

bool IsText(const ScreenCell& cell) { return !IsBlank(cell.character) && !HasCellShapes(cell.character); }

// A filled rectangle of the image, for merging neighbours of one colour before writing.
struct Box {
    int colour;
    double opacity;
    double x, y, width, height;
};

std::string RectElement(const Box& box) {
    std::string rect = "<rect x=\"" + Number(box.x) + "\" y=\"" + Number(box.y) + "\" width=\"" +
                       Number(box.width) + "\" height=\"" + Number(box.height) + "\" fill=\"" +
                       VgaColour(box.colour) + "\"";
    if (box.opacity < 1) rect += " fill-opacity=\"" + Number(box.opacity) + "\"";
    return rect + "/>\n";
}

// Opaque boxes join when they touch or overlap; translucent ones only edge to edge,
// since an overlap would show darker.
bool Joins(double end, double nextStart, double opacity) {
    return opacity < 1 ? nextStart == end : nextStart <= end;
}

// Joins boxes of one colour that continue each other along rows (same top and height)
// or down columns (same left and width).
std::vector<Box> MergeAlong(std::vector<Box> boxes, bool alongRows) {
    auto start = [alongRows](const Box& b) { return alongRows ? b.x : b.y; };
    auto length = [alongRows](const Box& b) { return alongRows ? b.width : b.height; };
    auto line = [alongRows](const Box& b) {
        return std::make_tuple(b.colour, b.opacity, alongRows ? b.y : b.x, alongRows ? b.height : b.width);
    };
    std::sort(boxes.begin(), boxes.end(), [&](const Box& a, const Box& b) {
        return std::make_tuple(line(a), start(a)) < std::make_tuple(line(b), start(b));
    });
    std::vector<Box> merged;
    for (const Box& box : boxes) {
        Box* last = merged.empty() ? nullptr : &merged.back();
        if (last == nullptr || line(*last) != line(box) ||
            !Joins(start(*last) + length(*last), start(box), box.opacity)) {
            merged.push_back(box);
            continue;
        }
        double joined = std::max(length(*last), start(box) + length(box) - start(*last));
        (alongRows ? last->width : last->height) = joined;
    }
    return merged;
}

std::vector<Box> MergeBoxes(const std::vector<Box>& boxes) {
    return MergeAlong(MergeAlong(boxes, true), false);
}

// Each row's runs of one background colour.
std::vector<Box> BackgroundBoxes(const ScreenSnapshot& snapshot) {
    std::vector<Box> boxes;
    for (int row = 0; row < kScreenRows; row++) {
        for (int column = 0; column < kScreenColumns;) {
            int colour = BackgroundColour(snapshot.At(row, column).attribute);
            int end = column + 1;
            while (end < kScreenColumns && BackgroundColour(snapshot.At(row, end).attribute) == colour) end++;
            boxes.push_back(Box{colour, 1, column * kCellWidth, row * kCellHeight,
                                (end - column) * kCellWidth, kCellHeight});
            column = end;
        }
    }
    return boxes;
}

// The shapes of every box-drawing and block character, in its cell's foreground.
std::vector<Box> ShapeBoxes(const ScreenSnapshot& snapshot) {
    std::vector<Box> boxes;
    for (int row = 0; row < kScreenRows; row++)
        for (int column = 0; column < kScreenColumns; column++) {
            const ScreenCell& cell = snapshot.At(row, column);
            for (const CellRect& r : CellShapes(cell.character))
                boxes.push_back(Box{ForegroundColour(cell.attribute), r.opacity, column * kCellWidth + r.x,
                                    row * kCellHeight + r.y, r.width, r.height});
        }
    return boxes;
}

std::string TextRun(const ScreenSnapshot& snapshot, int row, int column, int end) {
    std::string run = "<text x=\"" + Number(column * kCellWidth) + "\" y=\"" +
                      Number(row * kCellHeight + kBaseline) + "\" textLength=\"" +
                      Number((end - column) * kCellWidth) + "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"" +
                      VgaColour(ForegroundColour(snapshot.At(row, column).attribute)) + "\">";
    for (int c = column; c < end; c++) AppendEscaped(snapshot.At(row, c).character, &run);
    return run + "</text>\n";
}

// The text as runs of characters of one colour between blanks and shapes, each placed
// at its first cell and stretched or squeezed to the cells it covers.
std::string TextElements(const ScreenSnapshot& snapshot) {
    std::string text;
    for (int row = 0; row < kScreenRows; row++) {
        for (int column = 0; column < kScreenColumns;) {
            if (!IsText(snapshot.At(row, column))) {
                column++;
                continue;
            }
            int colour = ForegroundColour(snapshot.At(row, column).attribute);
            int end = column + 1;
            while (end < kScreenColumns && IsText(snapshot.At(row, end)) &&
                   ForegroundColour(snapshot.At(row, end).attribute) == colour)
                end++;
            text += TextRun(snapshot, row, column, end);
            column = end;
        }
    }
    return text;
}

std::string CursorElement(const ScreenSnapshot& snapshot) {
    if (!snapshot.cursorShown) return "";
    int colour = ForegroundColour(snapshot.At(snapshot.cursorRow, snapshot.cursorColumn).attribute);
    return RectElement(Box{colour, 1, snapshot.cursorColumn * kCellWidth,
                           snapshot.cursorRow * kCellHeight + kCursorTop, kCellWidth, kCursorHeight});
}

std::string RectElements(const std::vector<Box>& boxes) {
    std::string rects;
    for (const Box& box : MergeBoxes(boxes)) rects += RectElement(box);
    return rects;
}

}  // namespace

const char* VgaColour(int colour) { return kVgaColours[colour & kForegroundBits]; }

int ForegroundColour(uint8_t attribute) { return attribute & kForegroundBits; }

int BackgroundColour(uint8_t attribute) { return (attribute & kBackgroundBits) >> kBackgroundShift; }

std::string DrawScreenSvg(const ScreenSnapshot& snapshot) {
    std::string width = Number(kImageWidth), height = Number(kImageHeight);
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
        width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height + "\">\n";
    // Edges on whole units stay sharp, so neighbouring rectangles show no seam between them.
    svg += "<g shape-rendering=\"crispEdges\">\n" + RectElements(BackgroundBoxes(snapshot)) +
           RectElements(ShapeBoxes(snapshot)) + "</g>\n";
    svg += std::string("<g font-family=\"") + kFontFamily + "\" font-size=\"" + Number(kFontSize) + "\">\n" +
           TextElements(snapshot) + "</g>\n";
    svg += CursorElement(snapshot);
    return svg + "</svg>\n";
}
