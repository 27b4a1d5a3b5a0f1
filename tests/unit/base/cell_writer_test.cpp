// The styled cell writer on the PC machine: style mapping per display, linear cell
// addressing, read-back and recolouring; and the display detection it depends on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/pc_machine.h"
#include "platform/pc.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/cell_writer.h"
#include "screen/screen_services.h"
#include "support/machine_screen.h"
#include "support/texts.h"

namespace {

using zu::T;

// Takes in the characters and the attributes alike, so comparing two snapshots with == shows a
// cell that was only recoloured as well as one that was rewritten.
std::vector<uint8_t> Memory(uint16_t segment) {
    std::vector<uint8_t> bytes(kVideoBytes);
    for (uint16_t i = 0; i < kVideoBytes; i++) bytes[i] = PcPeekVideo(segment, i);
    return bytes;
}

// A machine with the display given, the toolkit and the display detection done.
class CellWriterTest : public ::testing::TestWithParam<bool> {
protected:
    // The parameter is true for the monochrome display and false for the colour one. The tests
    // count on the screen this leaves: blank cells with attribute 7.
    void SetUp() override { zu::StartScreen(GetParam()); }
    bool Mono() const { return GetParam(); }
    uint16_t Segment() const { return PcMachineActiveSegment(); }
    std::string RowText(int row, int column = 0, int count = 80) const {
        std::string s;
        // A cell is two bytes, the character first and its attribute right after it, hence the
        // step of 2 here and the extra 1 in AttributeAt.
        for (int c = column; c < column + count; c++)
            s += static_cast<char>(PcPeekVideo(Segment(), row * kBytesPerRow + c * 2));
        return s;
    }
    uint8_t AttributeAt(int row, int column) const {
        return PcPeekVideo(Segment(), row * kBytesPerRow + column * 2 + 1);
    }
};

TEST_P(CellWriterTest, DetectsTheDisplayFromTheEquipmentWord) {
    EXPECT_EQ(MonoDisplay, Mono());
    EXPECT_EQ(VideoSegment, Mono() ? kMonoVideoSegment : kColourVideoSegment);
}

// A style byte with the attribute expected for it on each display.
struct StyleCase {
    uint8_t style;
    uint8_t colour;
    uint8_t mono;
};
// The named styles go through a mapping: StyleEmphasis gives 14 on colour but 15 on monochrome.
// The remaining bytes in the table, such as 0x1F or 211, must come back unchanged on both.
TEST_P(CellWriterTest, MapsStylesForTheDisplay) {
    const StyleCase cases[] = {
        {StyleText, 3, 7},  {StyleEmphasis, 14, 15}, {StyleInverse, 112, 112},
        {StylePlain, 7, 7}, {0x1F, 0x1F, 0x1F},      {0, 0, 0},
        {130, 130, 130},    {133, 133, 133},         {211, 211, 211},
        {213, 213, 213},
    };
    for (const StyleCase& c : cases)
        EXPECT_EQ(StyleToAttribute(c.style), Mono() ? c.mono : c.colour)
            << "style " << static_cast<int>(c.style);
}

TEST_P(CellWriterTest, WritesIntoTheSegmentTheDisplayShows) {
    // Taken before the write, from the segment that is not displayed, so a write that went there,
    // or to both segments, fails the comparison at the end.
    std::vector<uint8_t> other = Memory(Mono() ? kColourVideoSegment : kMonoVideoSegment);
    WriteStyled(T("Q'Varlin"), 0, 72, StyleText);
    EXPECT_EQ(RowText(0, 72, 8), "Q'Varlin");
    for (int c = 72; c < 80; c++) EXPECT_EQ(AttributeAt(0, c), StyleToAttribute(StyleText));
    EXPECT_EQ(Memory(Mono() ? kColourVideoSegment : kMonoVideoSegment), other);
}

TEST_P(CellWriterTest, EmptyTextWritesNothing) {
    std::vector<uint8_t> before = Memory(Segment());
    // An empty text and a count of 0 are the two ways to ask for no cells.
    WriteStyled(T(""), 10, 10, StyleInverse);
    RestyleCells(0, 10, 10, StyleInverse);
    EXPECT_EQ(Memory(Segment()), before);
}

// The rows above and below must stay blank, and the first cell of row 6 keeps attribute 7, so
// neither the text nor the style runs one cell too far.
TEST_P(CellWriterTest, FullRowTextFillsItsRowAndNoMore) {
    WriteStyled(T(std::string(80, '#')), 5, 0, StyleEmphasis);
    EXPECT_EQ(RowText(5), std::string(80, '#'));
    EXPECT_EQ(AttributeAt(5, 79), StyleToAttribute(StyleEmphasis));
    EXPECT_EQ(RowText(4), std::string(80, ' '));
    EXPECT_EQ(RowText(6), std::string(80, ' '));
    EXPECT_EQ(AttributeAt(6, 0), 7);
}

TEST_P(CellWriterTest, TextPastTheRightEdgeContinuesOnTheNextRow) {
    // Columns 77 to 79 take ABC; D and E go on at columns 0 and 1 of row 4, and the blank expected
    // at column 2 shows that the text stops there.
    WriteStyled(T("ABCDE"), 3, 77, StylePlain);
    EXPECT_EQ(RowText(3, 77, 3), "ABC");
    EXPECT_EQ(RowText(4, 0, 3), "DE ");
}

TEST_P(CellWriterTest, RestyleRecoloursTheProgressBarOnly) {
    WriteStyled(T(std::string(57, '\xb0')), 15, 12, StyleEmphasis);
    // 57 cells from column 12 end at column 68, so columns 11 and 69 are the neighbours that must
    // keep attribute 7.
    RestyleCells(57, 15, 12, StyleInverse);
    EXPECT_EQ(RowText(15, 12, 57), std::string(57, '\xb0'));
    for (int c = 12; c <= 68; c++) EXPECT_EQ(AttributeAt(15, c), 112) << "column " << c;
    EXPECT_EQ(AttributeAt(15, 11), 7);
    EXPECT_EQ(AttributeAt(15, 69), 7);
}

TEST_P(CellWriterTest, ReadsBackTheCharacterWhateverTheStyle) {
    const uint8_t styles[] = {StyleText, StyleEmphasis, StyleInverse, StylePlain, 0};
    // A new character on each pass, so one left over from the pass before cannot satisfy the
    // read-back.
    uint8_t character = 'a';
    for (uint8_t style : styles) {
        WriteCharStyled(character, 17, 67, style);
        EXPECT_EQ(ReadCellChar(17, 67), character);
        EXPECT_EQ(AttributeAt(17, 67), StyleToAttribute(style));
        EXPECT_EQ(AttributeAt(17, 66), 7);
        EXPECT_EQ(AttributeAt(17, 68), 7);
        character++;
    }
    // The last cell of the screen, with a character above 127 that must read back without a sign
    // change.
    WriteCharStyled(0xDB, 24, 79, StyleInverse);
    EXPECT_EQ(ReadCellChar(24, 79), 0xDB);
}

// The line editor computes its cell positions; a column past 255 is not cut to a byte.
TEST_P(CellWriterTest, ReadsCellsAtSixteenBitPositions) {
    // 3 * 80 + 70 = 310, and 310 - 256 = 54, so the two cells hold different letters to tell the
    // two readings apart.
    WriteCharStyled('L', 3, 70, StylePlain);  // cell 310 counted from row 0, column 0
    WriteCharStyled('x', 0, 54, StylePlain);  // where 310 cut to a byte would read
    EXPECT_EQ(ReadCellChar(0, 310), 'L');
    EXPECT_EQ(ReadCellChar(3, 70), 'L');
}

TEST_P(CellWriterTest, WritesLeaveTheCursorWhereItIs) {
    // The first write starts on the cursor's own cell, and the restyled columns 30 to 39 cover it.
    PcSetCursorPosition(7, 33);
    WriteStyled(T("ABC"), 7, 33, StyleText);
    WriteCharStyled('D', 8, 0, StyleEmphasis);
    RestyleCells(10, 7, 30, StyleInverse);
    uint8_t row, column;
    PcGetCursorPosition(&row, &column);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(column, 33);
}

// Each test above runs twice, once per display, and the display's name ends the test's name.
INSTANTIATE_TEST_SUITE_P(Displays, CellWriterTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Monochrome" : "Colour");
                         });

}  // namespace
