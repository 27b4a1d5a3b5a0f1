// The shapes of box-drawing and block characters: neighbours meet edge to edge with the
// same strokes, an edge without an arm stays bare, and the strokes inside a cell join
// into the pieces the character has, no more and no fewer.
#include "screen_svg/cell_shapes.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Interval = std::pair<double, double>;

// A failing bare-edge case prints the edge as a number: 0 top, 1 right, 2 bottom, 3 left.
enum Edge { kTopEdge, kRightEdge, kBottomEdge, kLeftEdge };

// The stretches of one edge of the cell that the character's shapes cover, joined.
std::vector<Interval> EdgeCover(uint32_t character, Edge edge) {
    std::vector<Interval> cover;
    // Opacity plays no part here, so shades of different darkness, such as 0x2593 beside 0x2592,
    // are compared by extent alone.
    for (const CellRect& r : CellShapes(character)) {
        // The comparisons are exact: a rectangle that stops short of the border by a rounding
        // error does not count as touching it. Shapes must therefore end on 0, kCellWidth or
        // kCellHeight themselves.
        bool touches = (edge == kTopEdge && r.y == 0) ||
                       (edge == kBottomEdge && r.y + r.height == kCellHeight) ||
                       (edge == kLeftEdge && r.x == 0) || (edge == kRightEdge && r.x + r.width == kCellWidth);
        if (!touches) continue;
        // An interval runs along the edge, in x for top and bottom and in y for the sides. Two
        // facing edges thus give intervals in the same units, which can be compared directly.
        if (edge == kTopEdge || edge == kBottomEdge)
            cover.push_back({r.x, r.x + r.width});
        else
            cover.push_back({r.y, r.y + r.height});
    }
    // Sorted by their start, the intervals can be joined in one pass that looks back at the last
    // result only.
    std::sort(cover.begin(), cover.end());
    std::vector<Interval> joined;
    for (const Interval& i : cover) {
        // Stretches that merely abut are joined too: {0, 4} and {4, 10} become {0, 10}. The
        // maximum keeps the longer end when the next interval lies inside the last. The result
        // does not depend on how the character is cut into rectangles.
        if (!joined.empty() && i.first <= joined.back().second)
            joined.back().second = std::max(joined.back().second, i.second);
        else
            joined.push_back(i);
    }
    return joined;
}

// Names the character in failure messages. The argument must be below 0x80 or from 0x800 to
// 0xFFFF, as the code knows the one-byte and three-byte forms; 0x2500 gives E2 94 80.
std::string Utf8(uint32_t c) {
    std::string s;
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
    return s;
}

// The flag picks the edges that face each other: bottom against top when stacked, otherwise right
// against left.
struct Neighbours {
    uint32_t first;   // the left or upper cell
    uint32_t second;  // the right or lower cell
    bool stacked;
};

TEST(CellShapesTest, NeighboursMeetWithTheSameStrokes) {
    const Neighbours pairs[] = {
        // side by side
        {0x2500, 0x2500, false},
        {0x250C, 0x2500, false},
        {0x2500, 0x2510, false},
        {0x251C, 0x2500, false},
        {0x2500, 0x2524, false},
        {0x253C, 0x253C, false},
        {0x2501, 0x2501, false},
        {0x2550, 0x2550, false},
        {0x2554, 0x2550, false},
        {0x2550, 0x2557, false},
        {0x2552, 0x2550, false},
        {0x2550, 0x2555, false},
        {0x2558, 0x2550, false},
        {0x2550, 0x255B, false},
        {0x2564, 0x2550, false},
        {0x2550, 0x2567, false},
        {0x2560, 0x2550, false},
        {0x2550, 0x256C, false},
        {0x2553, 0x2500, false},
        {0x255F, 0x2500, false},
        {0x2584, 0x2584, false},
        {0x2580, 0x2580, false},
        {0x2588, 0x258C, false},
        {0x2593, 0x2592, false},
        {0x2590, 0x2588, false},
        // one above the other
        {0x2502, 0x2502, true},
        {0x250C, 0x2502, true},
        {0x2502, 0x2514, true},
        {0x252C, 0x2502, true},
        {0x2502, 0x2534, true},
        {0x2503, 0x2503, true},
        {0x2551, 0x2551, true},
        {0x2554, 0x2551, true},
        {0x2551, 0x255A, true},
        {0x2552, 0x2502, true},
        {0x2502, 0x2558, true},
        {0x2564, 0x2502, true},
        {0x2553, 0x2551, true},
        {0x2551, 0x2559, true},
        {0x2566, 0x2551, true},
        {0x2551, 0x2569, true},
        {0x2560, 0x2551, true},
        {0x2590, 0x2590, true},
        {0x2588, 0x2580, true},
        {0x2584, 0x2588, true},
    };
    for (const Neighbours& p : pairs) {
        SCOPED_TRACE(Utf8(p.first) + (p.stacked ? "/" : "") + Utf8(p.second));
        std::vector<Interval> first = EdgeCover(p.first, p.stacked ? kBottomEdge : kRightEdge);
        // Two bare edges would compare as equal, so a pair that draws nothing at the border has to
        // fail here.
        EXPECT_FALSE(first.empty());
        // Exact equality of the joined stretches: a line of another thickness, or one shifted
        // sideways, fails just as a missing one does.
        EXPECT_EQ(first, EdgeCover(p.second, p.stacked ? kTopEdge : kLeftEdge));
    }
}

// Edges left out of the list are not checked, so a case says nothing about the arms the character
// does have.
struct BareEdgeCase {
    uint32_t character;
    std::vector<Edge> bare;
};

TEST(CellShapesTest, AnEdgeWithoutAnArmStaysBare) {
    const BareEdgeCase cases[] = {
        {0x2500, {kTopEdge, kBottomEdge}},
        {0x2502, {kLeftEdge, kRightEdge}},
        {0x250C, {kTopEdge, kLeftEdge}},
        {0x2518, {kBottomEdge, kRightEdge}},
        {0x2557, {kTopEdge, kRightEdge}},
        {0x2558, {kBottomEdge, kLeftEdge}},
        {0x2566, {kTopEdge}},
        {0x2576, {kTopEdge, kBottomEdge, kLeftEdge}},
        {0x2584, {kTopEdge}},
        {0x25A0, {kTopEdge, kRightEdge, kBottomEdge, kLeftEdge}},
    };
    for (const BareEdgeCase& c : cases)
        for (Edge edge : c.bare)
            EXPECT_TRUE(EdgeCover(c.character, edge).empty()) << Utf8(c.character) << " edge " << edge;
}

// Two rectangles are one piece when they overlap or share a stretch of edge.
bool Touch(const CellRect& a, const CellRect& b) {
    // A negative overlap is a gap, zero means the borders meet, and a positive one is shared
    // length. One direction must be positive, so rectangles meeting at a corner point stay apart:
    // the two quadrants of 0x259A give 0 and 0 and count as two pieces.
    double overlapX = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    double overlapY = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return (overlapX > 0 && overlapY >= 0) || (overlapX >= 0 && overlapY > 0);
}

// Every rectangle starts with its own index as label, and touching rectangles take the lower label
// until nothing changes. The labels left over, one for each connected group, are then counted; an
// empty list gives 0.
int Pieces(const std::vector<CellRect>& shapes) {
    std::vector<int> piece(shapes.size());
    for (size_t i = 0; i < shapes.size(); i++) piece[i] = static_cast<int>(i);
    // One pass may not be enough. If 0 and 1 both touch 2 but not each other, the first pass
    // relabels 2 as 0 and the second brings 1 down to 0. Labels only get smaller, so the loop
    // ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < shapes.size(); i++)
            for (size_t j = 0; j < shapes.size(); j++)
                if (Touch(shapes[i], shapes[j]) && piece[j] < piece[i]) {
                    piece[i] = piece[j];
                    changed = true;
                }
    }
    // std::unique drops adjacent duplicates only, so equal labels must be brought together first.
    std::sort(piece.begin(), piece.end());
    return static_cast<int>(std::unique(piece.begin(), piece.end()) - piece.begin());
}

struct PiecesCase {
    uint32_t character;
    int pieces;
};

// A gap inside a corner or a stroke running across a double line's gap shows as a
// different number of pieces.
TEST(CellShapesTest, StrokesJoinIntoThePiecesOfTheCharacter) {
    // The counts follow from the strokes: 0x2550 is two parallel lines, 0x2560 a long stroke with
    // two corners beside it, and 0x256C four separate corners. In 0x256A the single upright
    // crosses both lines and ties them into one piece.
    const PiecesCase cases[] = {
        {0x2500, 1}, {0x250C, 1}, {0x253C, 1}, {0x254B, 1}, {0x2550, 2}, {0x2551, 2},
        {0x2554, 2}, {0x255D, 2}, {0x2552, 1}, {0x2553, 1}, {0x2555, 1}, {0x255B, 1},
        {0x255E, 1}, {0x255F, 2}, {0x2560, 3}, {0x2564, 2}, {0x2565, 1}, {0x2566, 3},
        {0x256A, 1}, {0x256B, 1}, {0x256C, 4}, {0x2599, 1}, {0x259A, 2},
    };
    for (const PiecesCase& c : cases)
        EXPECT_EQ(Pieces(CellShapes(c.character)), c.pieces) << Utf8(c.character);
}

TEST(CellShapesTest, BlocksFillTheirPartOfTheCellAndShadesDarkenInSteps) {
    // The share of the cell covered, weighted by opacity. Overlapping rectangles would be counted
    // twice, so a listed block reaches its figure only if its parts do not overlap.
    auto area = [](uint32_t c) {
        double sum = 0;
        for (const CellRect& r : CellShapes(c)) sum += r.width * r.height * r.opacity;
        return sum / (kCellWidth * kCellHeight);
    };
    struct Case {
        uint32_t character;
        double covered;
    };
    const Case cases[] = {{0x2588, 1},     {0x2580, 0.5},   {0x2584, 0.5},   {0x258C, 0.5},   {0x2590, 0.5},
                          {0x2581, 0.125}, {0x2587, 0.875}, {0x2589, 0.875}, {0x258F, 0.125}, {0x2591, 0.25},
                          {0x2592, 0.5},   {0x2593, 0.75},  {0x2596, 0.25},  {0x259B, 0.75}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(area(c.character), c.covered) << Utf8(c.character);
    // Both halves cover 0.5, so the area cannot tell them apart; the position of their rectangles
    // does.
    for (const CellRect& r : CellShapes(0x2584)) EXPECT_EQ(r.y + r.height, kCellHeight) << "the lower half";
    for (const CellRect& r : CellShapes(0x2580)) EXPECT_EQ(r.y, 0) << "the upper half";
}

TEST(CellShapesTest, TextAndUnlistedSymbolsAreLeftToTheFont) {
    // 0x2504 and 0x2571 belong to the box-drawing range yet have no shapes, so lying in that range
    // is not enough to be drawn as rectangles.
    for (uint32_t c : {static_cast<uint32_t>('A'), static_cast<uint32_t>(' '), static_cast<uint32_t>(0x2219),
                       static_cast<uint32_t>(0x2504), static_cast<uint32_t>(0x2571),
                       static_cast<uint32_t>(0x263A), static_cast<uint32_t>(0x25B2)}) {
        EXPECT_FALSE(HasCellShapes(c)) << Utf8(c);
        EXPECT_TRUE(CellShapes(c).empty()) << Utf8(c);
    }
    // The whole block-elements range must have shapes; a character missing from the table would
    // fail here by name.
    for (uint32_t c = 0x2580; c <= 0x259F; c++)
        EXPECT_TRUE(HasCellShapes(c) && !CellShapes(c).empty()) << Utf8(c);
}

}  // namespace
