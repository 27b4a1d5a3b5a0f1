// The attract screen and the banner panel on the PC machine: the filler words and their
// colours, the prompt, the banner's texts, places and attributes on both adapters, the
// toolkit state left for later screens, and the wait that type-ahead does not end.
#include "screens/attract_banner.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/dos_world.h"
#include "platform/host/pc_machine.h"
#include "platform/pc.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/cell_writer.h"
#include "screen/screen_services.h"
#include "support/installer_test.h"
#include "support/machine_screen.h"
#include "support/scenario.h"
#include "support/texts.h"

namespace {

using zu::S;
using zu::T;

const std::string kWord = "*INSTALLATION*";
const std::string kPrompt = "Press any key to begin installation procedure";

// A fresh machine (colour, or monochrome when the parameter says so) over a temporary
// drive, the toolkit initialised and the display detected, as start-up leaves them.
class ScreenTest : public zu::InstallerTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { StartRun(Mono()); }
    bool Mono() const { return GetParam(); }
    // Raw characters of count cells from (row, column), rows and columns from 0.
    std::string Cells(int row, int column, int count) const {
        std::string s;
        for (int c = column; c < column + count; c++)
            s += static_cast<char>(PcPeekVideo(PcMachineActiveSegment(), row * kBytesPerRow + c * 2));
        return s;
    }
    uint8_t AttributeAt(int row, int column) const {
        return PcPeekVideo(PcMachineActiveSegment(), row * kBytesPerRow + column * 2 + 1);
    }
    bool AllAttributes(int row, int column, int count, uint8_t attribute) const {
        for (int c = column; c < column + count; c++)
            if (AttributeAt(row, c) != attribute) return false;
        return true;
    }
};

// ---- The filler and the prompt ------------------------------------------------------------

using AttractFillerTest = ScreenTest;

TEST_P(AttractFillerTest, WordsFillTheScreenInOrderWithoutScrolling) {
    DrawAttractFiller();
    std::string rows;
    for (int row = 0; row < 24; row++) rows += Cells(row, 0, 80);
    std::string expected;
    while (expected.size() < rows.size()) expected += kWord;
    expected.resize(rows.size());
    EXPECT_EQ(expected, rows);  // a scroll would start row 0 in the middle of a word
    uint8_t row, column;
    PcGetCursorPosition(&row, &column);
    // The 139th word ends in column 25 of row 24; one word more or less moves the cursor.
    EXPECT_EQ(24, row);
    EXPECT_EQ(26, column);
    EXPECT_FALSE(PcMachineCursorShown());
}

TEST_P(AttractFillerTest, PromptCoversTheLastRowInTheInverseStyle) {
    DrawAttractFiller();
    EXPECT_EQ(std::string(18, ' ') + kPrompt + std::string(17, ' '), Cells(24, 0, 80));
    EXPECT_TRUE(AllAttributes(24, 0, 80, StyleToAttribute(StyleInverse)));
}

INSTANTIATE_TEST_SUITE_P(Adapters, AttractFillerTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "mono" : "colour"; });

TEST(AttractColours, EachWordHasOneVisibleColourOnTheClearedBackground) {
    zu::TempDir drive;
    DosWorldInit(("C=" + drive.path()).c_str());
    zu::StartScreen(false);
    uint8_t background = TextAttribute & 0x70;
    DrawAttractFiller();
    std::set<int> colours;
    const int visibleCells = 24 * 80;
    for (int start = 0; start < visibleCells; start += 14) {
        uint8_t attribute = PcPeekVideo(kColourVideoSegment, start * 2 + 1);
        for (int cell = start; cell < start + 14 && cell < visibleCells; cell++)
            ASSERT_EQ(attribute, PcPeekVideo(kColourVideoSegment, cell * 2 + 1)) << "word at cell " << start;
        int colour = attribute & 0x0F;
        EXPECT_NE(0, colour) << "black word at cell " << start;
        EXPECT_NE(8, colour) << "dark grey word at cell " << start;
        EXPECT_EQ(background, attribute & 0xF0) << "background or blink changed at cell " << start;
        colours.insert(colour);
    }
    EXPECT_GE(colours.size(), 12u) << "the colours hardly change";
}

TEST(RandomColours, AllSixteenComeEquallyOften) {
    int counts[16] = {};
    const int draws = 16 * 4000;
    for (int i = 0; i < draws; i++) {
        uint8_t colour = RandomColour();
        ASSERT_LT(colour, 16);
        counts[colour]++;
    }
    for (int colour = 0; colour < 16; colour++) {
        EXPECT_GT(counts[colour], 3600) << "colour " << colour;
        EXPECT_LT(counts[colour], 4400) << "colour " << colour;
    }
}

// ---- The banner ---------------------------------------------------------------------------

TEST(UnmaskText, XorsEveryCharacterAndKeepsTheLength) {
    EXPECT_EQ("ab c", S(UnmaskText(T(std::string("AB\0C", 4)), 0x20)));
    EXPECT_EQ(std::string("\xFF\x00", 2), S(UnmaskText(T(std::string("\x00\xFF", 2)), 0xFF)));
    EXPECT_EQ("", S(UnmaskText(T(""), 0x5A)));
    Text stored = T("Q'Varlin");
    EXPECT_EQ("Q'Varlin", S(UnmaskText(UnmaskText(stored, 0x33), 0x33)));
}

TEST(BannerRows, HaveTheirLengthsAndRowsTwoAndFourAgree) {
    EXPECT_EQ(60, BannerRow(1).length);
    for (int k = 2; k <= 7; k++) EXPECT_EQ(58, BannerRow(k).length) << "row " << k;
    std::string first = S(BannerRow(1));
    EXPECT_EQ(std::string(60, first[0]), first) << "row 1 is one character repeated";
    EXPECT_EQ(S(BannerRow(2)), S(BannerRow(4)));
    std::set<std::string> distinct;
    for (int k : {1, 2, 3, 5, 6, 7}) distinct.insert(S(BannerRow(k)));
    EXPECT_EQ(6u, distinct.size()) << "rows 1, 2, 3, 5, 6 and 7 are stored separately";
    for (int k = 1; k <= 7; k++)
        EXPECT_EQ(std::string::npos, S(BannerRow(k)).find('\0')) << "row " << k << " looks still masked";
}

// The banner drawn over the attract filler, so that untouched cells stay recognisable,
// with a border colour left over from an earlier program.
class BannerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        DrawAttractFiller();
        PcSetBorderColour(kLeftOverBorder);
        ShowBanner();
    }
    static const uint8_t kLeftOverBorder = 4;
    uint8_t First() const { return Mono() ? MapAttribute(112) : 113; }
    uint8_t Second() const { return Mono() ? MapAttribute(112) : 112; }
    uint8_t Panel() const { return MapAttribute(112); }
    // A text at a toolkit position (from 1) in one attribute.
    void ExpectText(const std::string& text, int row, int column, uint8_t attribute) {
        EXPECT_EQ(text, Cells(row - 1, column - 1, static_cast<int>(text.size()))) << "row " << row;
        EXPECT_TRUE(AllAttributes(row - 1, column - 1, static_cast<int>(text.size()), attribute))
            << "row " << row << " column " << column;
    }
    // A text of a given length, no blank at either end, with a blank on both sides.
    void ExpectLineOfLength(int length, int row, int column, uint8_t attribute) {
        std::string cells = Cells(row - 1, column - 1, length);
        EXPECT_NE(' ', cells.front()) << "row " << row;
        EXPECT_NE(' ', cells.back()) << "row " << row;
        EXPECT_TRUE(AllAttributes(row - 1, column - 1, length, attribute)) << "row " << row;
        EXPECT_EQ(' ', Cells(row - 1, column - 2, 1)[0]) << "row " << row;
        EXPECT_EQ(' ', Cells(row - 1, column - 1 + length, 1)[0]) << "row " << row;
    }
};

TEST_P(BannerTest, RowsStandAtColumnElevenInTheFirstAttribute) {
    for (int k = 1; k <= 7; k++) {
        std::string row = S(BannerRow(k));
        if (k == 6) {  // the 21-character line covers its columns 31 to 51
            ExpectText(row.substr(0, 20), 11, 11, First());
            ExpectText(row.substr(41), 11, 52, First());
        } else {
            ExpectText(row, k + 5, 11, First());
        }
    }
}

TEST_P(BannerTest, TextsAndCreditsStandInTheirFields) {
    ExpectLineOfLength(21, 11, 31, Second());
    ExpectText(std::string(6, ' ') + "Harbour Distribution Edition" + std::string(6, ' '), 13, 21, First());
    ExpectText(std::string(9, ' ') + "Single-line 1.54 / 26 August '93" + std::string(9, ' '), 14, 16,
               First());
    ExpectLineOfLength(32, 16, 25, Second());
    ExpectLineOfLength(47, 17, 18, Second());
    ExpectLineOfLength(19, 18, 32, Second());
    std::string lastLine = Cells(17, 31, 19);
    for (char c : lastLine) EXPECT_TRUE(c >= 32 && c < 127) << "last line looks still masked: " << lastLine;
}

TEST_P(BannerTest, PanelAndFrameCoverTheirRegionOnly) {
    // Panel: columns 5 to 75, rows 4 to 20; frame from column 6 to 74.
    EXPECT_EQ("\xD5" + std::string(67, '\xCD') + "\xB8", Cells(3, 5, 69));
    EXPECT_EQ("\xD4" + std::string(67, '\xCD') + "\xBE", Cells(19, 5, 69));
    EXPECT_TRUE(AllAttributes(3, 4, 71, Panel()));
    EXPECT_TRUE(AllAttributes(19, 4, 71, Panel()));
    for (int row = 5; row <= 19; row++) {
        EXPECT_EQ(" \xB3", Cells(row - 1, 4, 2)) << "row " << row;
        EXPECT_EQ("\xB3 ", Cells(row - 1, 73, 2)) << "row " << row;
        EXPECT_TRUE(AllAttributes(row - 1, 4, 2, Panel()));
        EXPECT_TRUE(AllAttributes(row - 1, 73, 2, Panel()));
    }
    EXPECT_EQ(std::string(67, ' '), Cells(14, 6, 67)) << "row 15 is left empty inside the frame";
    EXPECT_TRUE(AllAttributes(14, 6, 67, Panel()));
    // Outside the panel the filler is untouched.
    EXPECT_EQ(kWord.substr(0, 14), Cells(0, 0, 14));
    std::string filler;
    while (filler.size() < 2000) filler += kWord;
    EXPECT_EQ(filler.substr(2 * 80, 80), Cells(2, 0, 80));
    EXPECT_EQ(filler.substr(20 * 80, 80), Cells(20, 0, 80));
    EXPECT_EQ(filler.substr(10 * 80, 4), Cells(10, 0, 4));
    EXPECT_EQ(filler.substr(10 * 80 + 75, 5), Cells(10, 75, 5));
}

TEST_P(BannerTest, LeavesTheWholeScreenWindowAndBrightWhiteForLaterScreens) {
    EXPECT_EQ(MapAttribute(15), TextAttribute);
    // A monochrome adapter has no border to colour.
    EXPECT_EQ(Mono() ? kLeftOverBorder : 0, PcMachineBorderColour());
    ClearWindow();
    for (int row = 0; row < 25; row++) {
        EXPECT_EQ(std::string(80, ' '), Cells(row, 0, 80)) << "row " << row;
        EXPECT_TRUE(AllAttributes(row, 0, 80, MapAttribute(15))) << "row " << row;
    }
    uint8_t row, column;
    PcGetCursorPosition(&row, &column);
    EXPECT_EQ(0, row);
    EXPECT_EQ(0, column);
}

// The adapter decides, not the monitor: a VGA driving a monochrome monitor (the display
// found as monochrome, the adapter a VGA) keeps the colour attributes.
TEST(BannerAttributes, VgaWithAMonochromeMonitorTakesTheColourAttributes) {
    zu::TempDir drive;
    DosWorldInit(("C=" + drive.path()).c_str());
    zu::StartScreen(false);
    ASSERT_EQ(AdapterVga, DisplayKind());
    MonoDisplay = true;
    ShowBanner();
    MonoDisplay = false;
    EXPECT_EQ(113, PcPeekVideo(kColourVideoSegment, (6 - 1) * kBytesPerRow + (11 - 1) * 2 + 1))
        << "banner row 1";
    EXPECT_EQ(112, PcPeekVideo(kColourVideoSegment, (16 - 1) * kBytesPerRow + (25 - 1) * 2 + 1))
        << "maker's credit";
}

// The program keeps the masked texts only masked: none of them stands in its file as
// plain text. The plain texts are taken from the drawn banner, so that this test's own
// file holds none of them either.
TEST_P(BannerTest, MaskedTextsDoNotStandPlainInTheProgram) {
    std::string program = zu::ReadFile("/proc/self/exe");
    ASSERT_FALSE(program.empty());
    const struct {
        const char* what;
        std::string plain;
    } masked[] = {
        {"banner row 3", S(BannerRow(3))},
        {"banner row 5", S(BannerRow(5))},
        {"line over row 11", Cells(10, 30, 21)},
        {"last line", Cells(17, 31, 19)},
    };
    for (const auto& text : masked) EXPECT_EQ(std::string::npos, program.find(text.plain)) << text.what;
}

INSTANTIATE_TEST_SUITE_P(Adapters, BannerTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "mono" : "colour"; });

// ---- The wait ------------------------------------------------------------------------------

// The headless backend ends the program with status 3 when it waits for a key and none
// is left, so a key typed before the screen must leave the screen still waiting.
TEST(AttractWaitDeathTest, KeysTypedBeforeTheScreenDoNotEndIt) {
    zu::TempDir drive;
    EXPECT_EXIT(
        {
            DosWorldInit(("C=" + drive.path()).c_str());
            zu::StartScreen(false);
            PcMachineType(13);
            PcMachineType(0x3B00);  // F1, an extended key
            ShowAttractScreen();
            exit(0);
        },
        ::testing::ExitedWithCode(3), "waits for a key");
}

}  // namespace
