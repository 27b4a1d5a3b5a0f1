// Boxes, the boxed question, the two-colour key legend and the title block, drawn on
// the PC machine and read back cell by cell. Rows and columns from 0.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/pc_machine.h"
#include "platform/pc.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/cell_writer.h"
#include "screen/frames.h"
#include "screen/screen_services.h"
#include "support/machine_screen.h"
#include "support/texts.h"

namespace {

using zu::T;

// Draws boxes, the key legend and the title block on the simulated PC screen, then reads video
// memory back to check characters and colours. SetUp first fills all cells with a marker, so a
// test can prove both what was drawn and that the cells around it were left alone. The tests run
// once for a colour and once for a monochrome display, and expected attributes mostly go through
// StyleToAttribute so that one expectation serves both.
const std::string kTopLeft = "\xda", kTopRight = "\xbf", kBottomLeft = "\xc0", kBottomRight = "\xd9";
const char kAcross = '\xc4';
const std::string kDown = "\xb3";
// The marker is a character and an attribute that the expected drawings do not use.
const char kMarker = '%';
const uint8_t kMarkerAttribute = 0x5D;

// The parameter selects the display: true for monochrome, false for colour.
class FramesTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        zu::StartScreen(GetParam());
        for (int r = 0; r < 25; r++)
            for (int c = 0; c < 80; c++) {
                // The character lies at the even offset and its attribute in the byte after it.
                PcPokeVideo(VideoSegment, Offset(r, c), kMarker);
                PcPokeVideo(VideoSegment, Offset(r, c) + 1, kMarkerAttribute);
            }
    }
    static uint16_t Offset(int row, int column) {
        return static_cast<uint16_t>(row * kBytesPerRow + column * 2);
    }
    static uint8_t AttributeAt(int row, int column) {
        return PcPeekVideo(VideoSegment, Offset(row, column) + 1);
    }
    static std::string RowText(int row, int column = 0, int count = 80) {
        std::string s;
        for (int c = column; c < column + count; c++)
            s += static_cast<char>(PcPeekVideo(VideoSegment, Offset(row, c)));
        return s;
    }
    // Both bytes of a cell must still hold the marker; a cell that was only recoloured counts as
    // touched.
    static bool RowUntouched(int row, int column = 0, int count = 80) {
        for (int c = column; c < column + count; c++)
            if (RowText(row, c, 1)[0] != kMarker || AttributeAt(row, c) != kMarkerAttribute) return false;
        return true;
    }
    static void ExpectAttributes(int row, int column, int count, uint8_t attribute) {
        for (int c = column; c < column + count; c++)
            EXPECT_EQ(AttributeAt(row, c), attribute) << row << "," << c;
    }
};

TEST_P(FramesTest, ScreenFrameCoversRowsTwoToTwentyThreeExactly) {
    // The arguments are the top row, the left column and the inner rows and columns. The border
    // adds one on each side: 20 inner rows from row 2 end at row 23, and 78 inner columns fill all
    // 80.
    DrawBox(2, 0, 20, 78);
    EXPECT_TRUE(RowUntouched(0));
    EXPECT_TRUE(RowUntouched(1));
    EXPECT_TRUE(RowUntouched(24));
    EXPECT_EQ(RowText(2), kTopLeft + std::string(78, kAcross) + kTopRight);
    for (int r = 3; r <= 22; r++) EXPECT_EQ(RowText(r), kDown + std::string(78, ' ') + kDown) << "row " << r;
    EXPECT_EQ(RowText(23), kBottomLeft + std::string(78, kAcross) + kBottomRight);
    for (int r = 2; r <= 23; r++) ExpectAttributes(r, 0, 80, StyleToAttribute(StyleText));
}

TEST_P(FramesTest, BoxWithoutInnerRowsIsTwoLines) {
    // With no inner rows the bottom line directly follows the top one, on rows 5 and 6, and two
    // inner columns make it four cells wide.
    DrawBox(5, 3, 0, 2);
    EXPECT_EQ(RowText(5, 3, 4), kTopLeft + std::string(2, kAcross) + kTopRight);
    EXPECT_EQ(RowText(6, 3, 4), kBottomLeft + std::string(2, kAcross) + kBottomRight);
    EXPECT_TRUE(RowUntouched(4));
    EXPECT_TRUE(RowUntouched(7));
    EXPECT_TRUE(RowUntouched(5, 0, 3));
    EXPECT_TRUE(RowUntouched(5, 7, 73));
}

TEST_P(FramesTest, InputBoxCoversItsRowsAndColumns) {
    // Three inner rows give rows 15 to 19, and 58 inner columns give columns 10 to 69.
    DrawBox(15, 10, 3, 58);
    for (int r = 15; r <= 19; r++) {
        EXPECT_TRUE(RowUntouched(r, 0, 10)) << "row " << r;
        EXPECT_TRUE(RowUntouched(r, 70, 10)) << "row " << r;
    }
    EXPECT_EQ(RowText(17, 10, 60), kDown + std::string(58, ' ') + kDown);
    EXPECT_EQ(RowText(19, 10, 60), kBottomLeft + std::string(58, kAcross) + kBottomRight);
    EXPECT_TRUE(RowUntouched(14));
    EXPECT_TRUE(RowUntouched(20));
}

TEST_P(FramesTest, TextBoxAroundTheLongestQuestionIsFiftySevenCellsWide) {
    const std::string question(53, 'Q');
    // The width follows the text: 53 characters, a blank on each side and the two borders make 57
    // cells, columns 10 to 66.
    DrawTextBox(T(question), 16, 10);
    EXPECT_EQ(RowText(16, 10, 57), kTopLeft + std::string(55, kAcross) + kTopRight);
    EXPECT_EQ(RowText(17, 10, 57), kDown + " " + question + " " + kDown);
    EXPECT_EQ(RowText(18, 10, 57), kBottomLeft + std::string(55, kAcross) + kBottomRight);
    for (int r = 16; r <= 18; r++) {
        EXPECT_TRUE(RowUntouched(r, 0, 10));
        EXPECT_TRUE(RowUntouched(r, 67, 13));
    }
    EXPECT_TRUE(RowUntouched(15));
    EXPECT_TRUE(RowUntouched(19));
    // The emphasis covers the question alone, from column 12; the blanks beside it keep the style
    // of the frame.
    ExpectAttributes(17, 12, 53, StyleToAttribute(StyleEmphasis));
    ExpectAttributes(17, 10, 2, StyleToAttribute(StyleText));
    ExpectAttributes(17, 65, 2, StyleToAttribute(StyleText));
    ExpectAttributes(16, 10, 57, StyleToAttribute(StyleText));
}

TEST_P(FramesTest, LegendShowsKeyNamesInYellowAndEndsAtColumnSixtySeven) {
    // The byte \x01 switches between the two colours and takes no cell. The literals are split
    // after it because a hexadecimal escape swallows the hexadecimal digits that follow: the E of
    // ESC would become part of the number.
    ShowKeyLegend(
        "\x01"
        "INSTALLATION: F10\x01"
        "-Continue, \x01"
        "ESC\x01"
        "-Cancel");
    EXPECT_EQ(RowText(0, 0, 68), "INSTALLATION: F10-Continue, ESC-Cancel" + std::string(30, ' '));
    // The colour runs are 17, 11, 3 and 7 cells long, which ends the text at column 38; 30 blanks
    // then fill the legend up to column 67.
    ExpectAttributes(0, 0, 17, 14);  // the same on colour and monochrome
    ExpectAttributes(0, 17, 11, 3);
    ExpectAttributes(0, 28, 3, 14);
    ExpectAttributes(0, 31, 7, 3);
    ExpectAttributes(0, 38, 30, 7);
    EXPECT_TRUE(RowUntouched(0, 68, 12));
    EXPECT_TRUE(RowUntouched(1));
}

TEST_P(FramesTest, ShorterLegendLeavesNoTraceOfTheLongerOne) {
    const std::string longer =
        "\x01"
        "F10\x01"
        "-Continue with the installation, "
        "\x01"
        "ESC\x01"
        "-Cancel it no";
    const std::string shorter =
        "\x01"
        "F10\x01"
        "-Go, \x01"
        "ESC\x01"
        "-Quit now!";
    // The four \x01 marks are taken off to get the visible length. The longer legend reaches
    // column 51, so columns 21 to 51 would keep its text if the shorter one were not padded.
    ASSERT_EQ(longer.size() - 4, 52u);
    ASSERT_EQ(shorter.size() - 4, 21u);
    ShowKeyLegend(longer.c_str());
    ShowKeyLegend(shorter.c_str());
    EXPECT_EQ(RowText(0, 0, 21), "F10-Go, ESC-Quit now!");
    EXPECT_EQ(RowText(0, 21, 47), std::string(47, ' '));
    ExpectAttributes(0, 21, 47, 7);
    EXPECT_TRUE(RowUntouched(0, 68, 12));
}

TEST_P(FramesTest, TitleBlockClearsAndSetsTheHeadingIntoTheFrame) {
    TextAttribute = 0x1E;  // the clear uses it; the title lines do not
    // Shown first, so that the check below proves the title block hides it.
    ShowCursor();
    DrawTitleBlock("SOFTWARE INSTALLATION");
    EXPECT_FALSE(PcMachineCursorShown());
    // Both heading lines end at the right edge: 72 + 8 and 68 + 12 cells.
    EXPECT_EQ(RowText(0), std::string(72, ' ') + "Q'Varlin");
    EXPECT_EQ(RowText(1), std::string(68, ' ') + "1.54/Install");
    ExpectAttributes(0, 72, 8, StylePlain);
    ExpectAttributes(1, 68, 12, StylePlain);
    // The heading replaces the first cells of the top border: its 21 characters and 57 line
    // characters fill the 78 between the corners.
    EXPECT_EQ(RowText(2), kTopLeft + "SOFTWARE INSTALLATION" + std::string(57, kAcross) + kTopRight);
    ExpectAttributes(2, 0, 80, StyleToAttribute(StyleText));
    EXPECT_EQ(RowText(12), kDown + std::string(78, ' ') + kDown);
    EXPECT_EQ(RowText(23), kBottomLeft + std::string(78, kAcross) + kBottomRight);
    EXPECT_EQ(RowText(24), std::string(80, ' '));
    // 0x1E remains wherever the screen was cleared and nothing was drawn afterwards, as on this
    // last row.
    ExpectAttributes(24, 0, 80, 0x1E);
    ExpectAttributes(0, 0, 72, 0x1E);
    ExpectAttributes(1, 0, 68, 0x1E);
}

INSTANTIATE_TEST_SUITE_P(Displays, FramesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Monochrome" : "Colour");
                         });

}  // namespace
