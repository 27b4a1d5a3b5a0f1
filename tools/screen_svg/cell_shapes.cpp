#include "screen_svg/cell_shapes.h"

#include <algorithm>

namespace {

// Line strokes, in image units: a light line, a heavy one, and the two strokes of a
// double line on each side of the cell's centre line.
const double kLightStroke = 2;
const double kHeavyStroke = 4;
const double kDoubleStroke = 2;
const double kDoubleOffset = 2;

const double kCentreX = kCellWidth / 2;
const double kCentreY = kCellHeight / 2;

// The weight of one arm of a box-drawing character.
enum Weight : char { kNone = '.', kLight = 'l', kHeavy = 'h', kDouble = 'd' };

// The arms in the order of the table's strings; the opposite arm is two steps on.
enum Arm { kUp, kRight, kDown, kLeft };
const int kArmCount = 4;

struct BoxCharacter {
    uint32_t character;
    const char* arms;  // the weights of the up, right, down and left arms
};

// The box-drawing characters made of straight arms from the centre. The dashed lines,
// the diagonals and any character missing here are drawn from the font; the rounded
// corners are drawn square.
const BoxCharacter kBoxCharacters[] = {
    {0x2500, ".l.l"}, {0x2501, ".h.h"}, {0x2502, "l.l."}, {0x2503, "h.h."}, {0x250C, ".ll."},
    {0x250D, ".hl."}, {0x250E, ".lh."}, {0x250F, ".hh."}, {0x2510, "..ll"}, {0x2511, "..lh"},
    {0x2512, "..hl"}, {0x2513, "..hh"}, {0x2514, "ll.."}, {0x2515, "lh.."}, {0x2516, "hl.."},
    {0x2517, "hh.."}, {0x2518, "l..l"}, {0x2519, "l..h"}, {0x251A, "h..l"}, {0x251B, "h..h"},
    {0x251C, "lll."}, {0x251D, "lhl."}, {0x251E, "hll."}, {0x251F, "llh."}, {0x2520, "hlh."},
    {0x2521, "hhl."}, {0x2522, "lhh."}, {0x2523, "hhh."}, {0x2524, "l.ll"}, {0x2525, "l.lh"},
    {0x2526, "h.ll"}, {0x2527, "l.hl"}, {0x2528, "h.hl"}, {0x2529, "h.lh"}, {0x252A, "l.hh"},
    {0x252B, "h.hh"}, {0x252C, ".lll"}, {0x252D, ".llh"}, {0x252E, ".hll"}, {0x252F, ".hlh"},
    {0x2530, ".lhl"}, {0x2531, ".lhh"}, {0x2532, ".hhl"}, {0x2533, ".hhh"}, {0x2534, "ll.l"},
    {0x2535, "ll.h"}, {0x2536, "lh.l"}, {0x2537, "lh.h"}, {0x2538, "hl.l"}, {0x2539, "hl.h"},
    {0x253A, "hh.l"}, {0x253B, "hh.h"}, {0x253C, "llll"}, {0x253D, "lllh"}, {0x253E, "lhll"},
    {0x253F, "lhlh"}, {0x2540, "hlll"}, {0x2541, "llhl"}, {0x2542, "hlhl"}, {0x2543, "hllh"},
    {0x2544, "hhll"}, {0x2545, "llhh"}, {0x2546, "lhhl"}, {0x2547, "hhlh"}, {0x2548, "lhhh"},
    {0x2549, "hlhh"}, {0x254A, "hhhl"}, {0x254B, "hhhh"}, {0x2550, ".d.d"}, {0x2551, "d.d."},
    {0x2552, ".dl."}, {0x2553, ".ld."}, {0x2554, ".dd."}, {0x2555, "..ld"}, {0x2556, "..dl"},
    {0x2557, "..dd"}, {0x2558, "ld.."}, {0x2559, "dl.."}, {0x255A, "dd.."}, {0x255B, "l..d"},
    {0x255C, "d..l"}, {0x255D, "d..d"}, {0x255E, "ldl."}, {0x255F, "dld."}, {0x2560, "ddd."},
    {0x2561, "l.ld"}, {0x2562, "d.dl"}, {0x2563, "d.dd"}, {0x2564, ".dld"}, {0x2565, ".ldl"},
    {0x2566, ".ddd"}, {0x2567, "ld.d"}, {0x2568, "dl.l"}, {0x2569, "dd.d"}, {0x256A, "ldld"},
    {0x256B, "dldl"}, {0x256C, "dddd"}, {0x256D, ".ll."}, {0x256E, "..ll"}, {0x256F, "l..l"},
    {0x2570, "ll.."}, {0x2574, "...l"}, {0x2575, "l..."}, {0x2576, ".l.."}, {0x2577, "..l."},
    {0x2578, "...h"}, {0x2579, "h..."}, {0x257A, ".h.."}, {0x257B, "..h."}, {0x257C, ".h.l"},
    {0x257D, "l.h."}, {0x257E, ".l.h"}, {0x257F, "h.l."},
};

const char* BoxArms(uint32_t character) {
    for (const BoxCharacter& box : kBoxCharacters)
        if (box.character == character) return box.arms;
    return nullptr;
}

bool IsSingleStroke(char weight) { return weight == kLight || weight == kHeavy; }

double StrokeWidth(char weight) { return weight == kHeavy ? kHeavyStroke : kLightStroke; }

// One stroke of an arm: its centre line's offset across the arm from the cell's centre,
// its width, and how far short of the centre it starts (negative: past the centre).
struct Stroke {
    double across;
    double width;
    double start;
};

// How far past the centre a stroke reaches to cover a single line crossing it.
double CoverSingle(char weight) { return IsSingleStroke(weight) ? -StrokeWidth(weight) / 2 : 0; }

// The stroke of a light or heavy arm. It runs through the centre when the opposite arm
// continues it, stops on the near stroke of a double line that crosses the whole cell,
// and turns a corner with a double line that ends here by reaching its far stroke.
Stroke SingleStroke(char weight, char opposite, char sideA, char sideB) {
    Stroke stroke = {0, StrokeWidth(weight), 0};
    bool crossedByDouble = sideA == kDouble || sideB == kDouble;
    if (crossedByDouble && opposite == kNone) {
        stroke.start =
            sideA == kDouble && sideB == kDouble ? kDoubleOffset : -(kDoubleOffset + kDoubleStroke / 2);
        return stroke;
    }
    stroke.start = std::min(CoverSingle(sideA), CoverSingle(sideB));
    if (opposite != kNone) stroke.start = std::min(stroke.start, -stroke.width / 2);
    return stroke;
}

// One of the two strokes of a double arm, on the side of the perpendicular arm `near`
// (the other perpendicular arm being `far`). It meets a double arm on its side at that
// arm's nearer stroke, covers a single line there, runs on into the opposite arm, or
// else turns the outer corner onto the far side's arm.
Stroke DoubleStroke(double across, char opposite, char near, char far) {
    Stroke stroke = {across, kDoubleStroke, 0};
    if (near == kDouble)
        stroke.start = kDoubleOffset - kDoubleStroke / 2;
    else if (IsSingleStroke(near))
        stroke.start = CoverSingle(near);
    else if (opposite != kNone)
        stroke.start = -kDoubleStroke / 2;
    else if (far == kDouble)
        stroke.start = -(kDoubleOffset + kDoubleStroke / 2);
    else
        stroke.start = CoverSingle(far);
    return stroke;
}

// The stroke as a rectangle running from its start out to the cell's edge on the arm's side.
CellRect StrokeRect(int arm, const Stroke& stroke) {
    double left = 0, top = 0, width = 0, height = 0;
    if (arm == kRight || arm == kLeft) {
        top = kCentreY + stroke.across - stroke.width / 2;
        height = stroke.width;
        left = arm == kRight ? kCentreX + stroke.start : 0;
        width = arm == kRight ? kCellWidth - left : kCentreX - stroke.start;
    } else {
        left = kCentreX + stroke.across - stroke.width / 2;
        width = stroke.width;
        top = arm == kDown ? kCentreY + stroke.start : 0;
        height = arm == kDown ? kCellHeight - top : kCentreY - stroke.start;
    }
    return CellRect{left, top, width, height, 1};
}

std::vector<CellRect> BoxShapes(const char* arms) {
    std::vector<CellRect> shapes;
    for (int arm = 0; arm < kArmCount; arm++) {
        char weight = arms[arm];
        if (weight == kNone) continue;
        char opposite = arms[(arm + 2) % kArmCount];
        // The perpendicular arms on the minus and the plus side of the across offset:
        // up and down for a horizontal arm, left and right for a vertical one.
        bool horizontal = arm == kRight || arm == kLeft;
        char minusSide = horizontal ? arms[kUp] : arms[kLeft];
        char plusSide = horizontal ? arms[kDown] : arms[kRight];
        if (weight == kDouble) {
            shapes.push_back(StrokeRect(arm, DoubleStroke(-kDoubleOffset, opposite, minusSide, plusSide)));
            shapes.push_back(StrokeRect(arm, DoubleStroke(kDoubleOffset, opposite, plusSide, minusSide)));
        } else {
            shapes.push_back(StrokeRect(arm, SingleStroke(weight, opposite, minusSide, plusSide)));
        }
    }
    return shapes;
}

// ---- Block elements and squares ------------------------------------------------------

const uint32_t kFirstBlock = 0x2580;
const uint32_t kLastBlock = 0x259F;
const uint32_t kBlackSquare = 0x25A0;
const uint32_t kBlackRectangle = 0x25AC;
const uint32_t kLightShade = 0x2591;
const uint32_t kMediumShade = 0x2592;
const uint32_t kDarkShade = 0x2593;

// A part of the cell in fractions of its width and height.
CellRect Part(double left, double top, double right, double bottom, double opacity = 1) {
    return CellRect{left * kCellWidth, top * kCellHeight, (right - left) * kCellWidth,
                    (bottom - top) * kCellHeight, opacity};
}

// The quadrants of U+2596 to U+259F, as bits: 1 upper left, 2 upper right, 4 lower left, 8 lower right.
const uint8_t kQuadrants[] = {4, 8, 1, 1 | 4 | 8, 1 | 8, 1 | 2 | 4, 1 | 2 | 8, 2, 2 | 4, 2 | 4 | 8};
const uint32_t kFirstQuadrant = 0x2596;

std::vector<CellRect> QuadrantShapes(uint8_t quadrants) {
    std::vector<CellRect> shapes;
    if (quadrants & 1) shapes.push_back(Part(0, 0, 0.5, 0.5));
    if (quadrants & 2) shapes.push_back(Part(0.5, 0, 1, 0.5));
    if (quadrants & 4) shapes.push_back(Part(0, 0.5, 0.5, 1));
    if (quadrants & 8) shapes.push_back(Part(0.5, 0.5, 1, 1));
    return shapes;
}

std::vector<CellRect> BlockShapes(uint32_t character) {
    const double eighth = 1.0 / 8;
    if (character == 0x2580) return {Part(0, 0, 1, 0.5)};
    if (character >= 0x2581 && character <= 0x2588) return {Part(0, 1 - (character - 0x2580) * eighth, 1, 1)};
    if (character >= 0x2589 && character <= 0x258F) return {Part(0, 0, (0x2590 - character) * eighth, 1)};
    if (character == 0x2590) return {Part(0.5, 0, 1, 1)};
    if (character == kLightShade) return {Part(0, 0, 1, 1, 0.25)};
    if (character == kMediumShade) return {Part(0, 0, 1, 1, 0.5)};
    if (character == kDarkShade) return {Part(0, 0, 1, 1, 0.75)};
    if (character == 0x2594) return {Part(0, 0, 1, eighth)};
    if (character == 0x2595) return {Part(1 - eighth, 0, 1, 1)};
    return QuadrantShapes(kQuadrants[character - kFirstQuadrant]);
}

}  // namespace

bool HasCellShapes(uint32_t character) {
    return BoxArms(character) != nullptr || (character >= kFirstBlock && character <= kLastBlock) ||
           character == kBlackSquare || character == kBlackRectangle;
}

std::vector<CellRect> CellShapes(uint32_t character) {
    if (const char* arms = BoxArms(character)) return BoxShapes(arms);
    if (character >= kFirstBlock && character <= kLastBlock) return BlockShapes(character);
    // The small square and the bar of the PC font, centred on the middle of the text.
    if (character == kBlackSquare) return {Part(0.2, 0.3, 0.8, 0.7)};
    if (character == kBlackRectangle) return {Part(0.1, 0.5, 0.9, 0.75)};
    return {};
}
