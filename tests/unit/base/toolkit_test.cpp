// The screen toolkit stand-in on the PC machine (windows, frames, fast writes, attribute
// mapping, cursor moves, line deletion, key stuffing, text output) and the key services
// built on it (key codes, discarding type-ahead, waiting for a key, cursor shapes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/pc_machine.h"
#include "platform/pc.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/screen_services.h"
#include "support/machine_screen.h"
#include "support/param_names.h"
#include "support/texts.h"

namespace {

using zu::T;

// Rows and columns from 1, as the toolkit counts.
class ToolkitTest : public ::testing::Test {
protected:
    void Start(bool mono) { zu::StartScreen(mono); }
    void SetUp() override { Start(false); }

    static uint16_t Offset(int row, int column) {
        return static_cast<uint16_t>((row - 1) * kBytesPerRow + (column - 1) * 2);
    }
    static uint8_t CharAt(int row, int column) {
        return PcPeekVideo(PcMachineActiveSegment(), Offset(row, column));
    }
    static uint8_t AttributeAt(int row, int column) {
        return PcPeekVideo(PcMachineActiveSegment(), Offset(row, column) + 1);
    }
    static std::string RowText(int row, int column = 1, int count = 80) {
        std::string s;
        for (int c = column; c < column + count; c++) s += static_cast<char>(CharAt(row, c));
        return s;
    }
    // Every cell gets a character that tells its row, in attribute 07h.
    static void FillScreen() {
        for (int r = 1; r <= 25; r++)
            for (int c = 1; c <= 80; c++) {
                PcPokeVideo(PcMachineActiveSegment(), Offset(r, c), static_cast<uint8_t>('a' + r - 1));
                PcPokeVideo(PcMachineActiveSegment(), Offset(r, c) + 1, 0x07);
            }
    }
    static std::pair<int, int> Cursor() {
        uint8_t row, column;
        PcGetCursorPosition(&row, &column);
        return {row + 1, column + 1};
    }
};

TEST_F(ToolkitTest, InitTakesTheAttributeUnderTheCursorWithoutBlink) {
    // The machine is started without the fixture's Start, so that the cell and cursor can be
    // prepared before InitToolkit looks at them.
    PcMachineInit(false);
    SetWindow(10, 10, 20, 20);  // a window left from before is forgotten
    PcPokeVideo(kColourVideoSegment, Offset(4, 6) + 1, 0x9E);
    // Counted from 0 here: this is row 4, column 6, the cell that was just given 9Eh. Dropping the
    // blink bit 80h leaves 1Eh.
    PcSetCursorPosition(3, 5);
    InitToolkit();
    EXPECT_EQ(TextAttribute, 0x1E);
    EXPECT_EQ(Cursor(), std::make_pair(4, 6));
    // Shows that the window is the whole screen again: with the old one still set, the cursor
    // would go to row 10, column 10.
    ClearWindow();
    EXPECT_EQ(Cursor(), std::make_pair(1, 1));
    // Samples one cell a row along a diagonal, from column 2 in row 1 to column 26 in row 25; the
    // last corner is checked apart.
    for (int r = 1; r <= 25; r++) EXPECT_EQ(AttributeAt(r, r % 80 + 1), 0x1E) << "row " << r;
    EXPECT_EQ(AttributeAt(25, 80), 0x1E);
}

TEST_F(ToolkitTest, DisplayKindFollowsTheEquipmentWord) {
    EXPECT_EQ(DisplayKind(), AdapterVga);
    Start(true);
    EXPECT_EQ(DisplayKind(), AdapterMonochrome);
}

// Bits 5-4 of the equipment word: only 11b is the monochrome adapter at B000h; 00b (EGA
// or VGA), 01b and 10b are colour at B800h. The other bits (drives, ports, maths
// coprocessor) must not count.
struct EquipmentCase {
    uint16_t word;
    bool mono;
};
TEST_F(ToolkitTest, OnlyVideoModeBitsElevenAreMonochrome) {
    // The second line repeats the four patterns of bits 5-4 with other bits set: in 44CFh they are
    // 00b, in 44FFh 11b.
    const EquipmentCase cases[] = {
        {0x0000, false}, {0x0010, false}, {0x0020, false}, {0x0030, true},
        {0x44CF, false}, {0x44DF, false}, {0x44EF, false}, {0x44FF, true},
    };
    for (const EquipmentCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "equipment word " << std::hex << c.word);
        // The equipment word must be in place before InitToolkit and DetectDisplay run, because
        // the results below are expected to follow it.
        PcMachineInitEquipment(c.word);
        InitToolkit();
        DetectDisplay();
        uint16_t segment = c.mono ? 0xB000 : 0xB800;
        EXPECT_EQ(PcEquipmentWord(), c.word);
        EXPECT_EQ(PcMachineActiveSegment(), segment);
        EXPECT_EQ(MonoDisplay, c.mono);
        EXPECT_EQ(VideoSegment, segment);
        EXPECT_EQ(DisplayKind() == AdapterMonochrome, c.mono);
        EXPECT_EQ(MapAttribute(0x1E), c.mono ? 0x70 : 0x1E) << "monochrome maps colours";
        // Writes through the program's segment and reads the adapter's own memory, so a wrong
        // VideoSegment fails even if both flags agree. Offset 2 is the character of the second
        // cell.
        PcPokeVideo(VideoSegment, 2, 'V');
        EXPECT_EQ(PcMachineActiveVideo()[2], 'V') << "the program writes where the adapter shows";
    }
}

struct WindowCase {
    uint8_t left, top, right, bottom;
    bool valid;
};
TEST_F(ToolkitTest, SetWindowTakesOnlyAValidRegionAndClearWindowFillsIt) {
    const WindowCase cases[] = {
        {10, 5, 20, 8, true},  {5, 5, 5, 5, true},     {1, 1, 80, 25, true},  {20, 5, 10, 8, false},
        {10, 8, 20, 5, false}, {0, 1, 80, 25, false},  {1, 0, 80, 25, false}, {1, 1, 81, 25, false},
        {1, 1, 80, 26, false}, {81, 1, 81, 25, false},
    };
    const WindowCase before = {30, 10, 40, 12, true};
    for (const WindowCase& c : cases) {
        FillScreen();
        SetWindow(before.left, before.top, before.right, before.bottom);
        SetWindow(c.left, c.top, c.right, c.bottom);
        const WindowCase& expected = c.valid ? c : before;
        EXPECT_EQ(Cursor(), std::make_pair(static_cast<int>(expected.top), static_cast<int>(expected.left)));
        TextAttribute = 0x1F;
        MoveCursorAbs(80, 25);
        ClearWindow();
        EXPECT_EQ(Cursor(), std::make_pair(static_cast<int>(expected.top), static_cast<int>(expected.left)))
            << "after ClearWindow";
        for (int r = 1; r <= 25; r++)
            for (int col = 1; col <= 80; col++) {
                bool inside = r >= expected.top && r <= expected.bottom && col >= expected.left &&
                              col <= expected.right;
                ASSERT_EQ(CharAt(r, col), inside ? ' ' : 'a' + r - 1)
                    << static_cast<int>(c.left) << "," << static_cast<int>(c.top) << ","
                    << static_cast<int>(c.right) << "," << static_cast<int>(c.bottom) << " at " << r << ","
                    << col;
                ASSERT_EQ(AttributeAt(r, col), inside ? 0x1F : 0x07);
            }
    }
}

TEST_F(ToolkitTest, FrameRegionDrawsTheOutlineAndLeavesTheInterior) {
    FillScreen();
    FrameRegion(10, 5, 30, 9, 0x1B, 0x1E, T(""));
    // 21 columns from 10 to 30: two corners and 19 line characters between them.
    EXPECT_EQ(RowText(5, 10, 21), "\xd5" + std::string(19, '\xcd') + "\xb8");
    EXPECT_EQ(RowText(9, 10, 21), "\xd4" + std::string(19, '\xcd') + "\xbe");
    for (int r = 6; r <= 8; r++) {
        EXPECT_EQ(CharAt(r, 10), 179);
        EXPECT_EQ(CharAt(r, 30), 179);
        // The interior keeps its letters and attribute 07h; the frame writes only its outline.
        EXPECT_EQ(RowText(r, 11, 19), std::string(19, 'a' + r - 1));
        EXPECT_EQ(AttributeAt(r, 11), 0x07);
        EXPECT_EQ(AttributeAt(r, 30), 0x1B);
    }
    // The neighbours just outside the frame, left, right, above and below, must still hold the
    // letters of their rows.
    EXPECT_EQ(CharAt(5, 9), 'e');
    EXPECT_EQ(CharAt(5, 31), 'e');
    EXPECT_EQ(CharAt(4, 10), 'd');
    EXPECT_EQ(CharAt(10, 10), 'j');
    EXPECT_EQ(AttributeAt(9, 20), 0x1B);
}

struct HeaderCase {
    uint8_t left, right;
    std::string header;
    int column;         // where the header starts
    std::string shown;  // what of it is written
};
TEST_F(ToolkitTest, FrameRegionCentresTheHeaderAndCutsIt) {
    const HeaderCase cases[] = {
        {10, 30, "ABC", 19, "ABC"},  // (21 - 3) div 2 = 9 right of left
        {10, 29, "ABC", 18, "ABC"},  // (20 - 3) div 2 = 8
        {1, 80, " SETUP ", 37, " SETUP "}, {10, 15, "ABCDEFG", 11, "ABCD"},  // cut to right - left - 1
        {10, 15, "ABCD", 11, "ABCD"},      {1, 80, std::string(90, 'H'), 2, std::string(78, 'H')},
    };
    for (const HeaderCase& c : cases) {
        FillScreen();
        FrameRegion(c.left, 3, c.right, 6, 0x0B, 0x4E, T(c.header));
        std::string expected = "\xd5" + std::string(c.right - c.left - 1, '\xcd') + "\xb8";
        expected.replace(c.column - c.left, c.shown.size(), c.shown);
        EXPECT_EQ(RowText(3, c.left, c.right - c.left + 1), expected) << c.header;
        EXPECT_EQ(AttributeAt(3, c.column), 0x4E);
        EXPECT_EQ(AttributeAt(3, c.column + static_cast<int>(c.shown.size()) - 1), 0x4E);
        EXPECT_EQ(AttributeAt(3, c.column + static_cast<int>(c.shown.size())), 0x0B);
    }
}

TEST_F(ToolkitTest, PutTextRunsOnWithoutClippingAndLeavesTheCursor) {
    MoveCursorAbs(5, 5);
    // Columns 79 and 80 take A and B; C and D follow in memory and so land at the start of row 2.
    // The cell after D stays blank with 07h.
    PutText(T("ABCD"), 1, 79, 0x1E);
    EXPECT_EQ(RowText(1, 79, 2), "AB");
    EXPECT_EQ(RowText(2, 1, 3), "CD ");
    EXPECT_EQ(AttributeAt(2, 2), 0x1E);
    EXPECT_EQ(AttributeAt(2, 3), 0x07);
    EXPECT_EQ(Cursor(), std::make_pair(5, 5));
}

struct HighlightCase {
    const char* name;
    std::string text;
    std::string cells;
    // One entry for each cell shown, so the switch characters in the text have none.
    std::vector<uint8_t> attributes;  // of each cell
};
void PrintTo(const HighlightCase& c, std::ostream* os) { *os << c.name; }
class HighlightTest : public ToolkitTest, public ::testing::WithParamInterface<HighlightCase> {};
TEST_P(HighlightTest, SwitchCharactersTakeNoCell) {
    const uint8_t table[4] = {0x03, 0x0E, 0x1F, 0x4F};
    const HighlightCase& c = GetParam();
    PutHighlightedText(T(c.text), 2, 1, table);
    EXPECT_EQ(RowText(2, 1, static_cast<int>(c.cells.size()) + 1), c.cells + " ");
    for (size_t i = 0; i < c.attributes.size(); i++)
        EXPECT_EQ(AttributeAt(2, static_cast<int>(i) + 1), c.attributes[i]) << "cell " << i;
    EXPECT_EQ(AttributeAt(2, static_cast<int>(c.cells.size()) + 1), 0x07);
}
INSTANTIATE_TEST_SUITE_P(Cases, HighlightTest,
                         ::testing::Values(HighlightCase{"plain", "AB", "AB", {0x03, 0x03}},
                                           HighlightCase{"toggle",
                                                         "\x01"
                                                         "AB\x01"
                                                         "C",
                                                         "ABC",
                                                         {0x0E, 0x0E, 0x03}},
                                           HighlightCase{"each switch",
                                                         "\x02"
                                                         "A\x02\x03"
                                                         "B\x03",
                                                         "AB",
                                                         {0x1F, 0x4F}},
                                           HighlightCase{"nested",
                                                         "\x01"
                                                         "A\x02"
                                                         "B\x02"
                                                         "C\x01"
                                                         "D",
                                                         "ABCD",
                                                         {0x0E, 0x1F, 0x0E, 0x03}},
                                           HighlightCase{"legend",
                                                         "\x01"
                                                         "F10\x01"
                                                         "-Go, \x01"
                                                         "ESC\x01",
                                                         "F10-Go, ESC",
                                                         {0x0E, 0x0E, 0x0E, 0x03, 0x03, 0x03, 0x03, 0x03,
                                                          0x0E, 0x0E, 0x0E}},
                                           HighlightCase{"other control characters take a cell",
                                                         "\x04"
                                                         "A\x01",
                                                         "\x04"
                                                         "A",
                                                         {0x03, 0x03}}),
                         zu::PrintedName());

struct MapCase {
    uint8_t attribute;
    uint8_t mono;
};
TEST_F(ToolkitTest, MapAttributeOnMonochromeGivesWhatTheDisplayShows) {
    const MapCase cases[] = {
        {0x70, 0x70}, {0x0F, 0x0F}, {14, 0x0F},   {15, 0x0F},   {0x07, 0x07}, {0x03, 0x07}, {0x01, 0x07},
        {0x09, 0x0F}, {0x00, 0x00}, {0x1E, 0x70}, {0x4F, 0x70}, {0x87, 0x87}, {0xF0, 0xF0},
    };
    Start(true);
    for (const MapCase& c : cases)
        EXPECT_EQ(MapAttribute(c.attribute), c.mono) << "attribute " << static_cast<int>(c.attribute);
    Start(false);
    for (const MapCase& c : cases) EXPECT_EQ(MapAttribute(c.attribute), c.attribute);
}

TEST_F(ToolkitTest, SetTextForegroundKeepsTheBackgroundAndClearsBlink) {
    // 9Ah is blink, background 1 and foreground 0Ah. Only the background survives the call, so
    // foreground 0Eh gives 1Eh and foreground 0 gives 10h.
    TextAttribute = 0x9A;
    SetTextForeground(0x0E);
    EXPECT_EQ(TextAttribute, 0x1E);
    SetTextForeground(0);
    EXPECT_EQ(TextAttribute, 0x10);
}

TEST_F(ToolkitTest, BorderColourComesFromTheBackgroundBitsOnColourOnly) {
    // DAh has 101b in bits 6-4, hence 5; the blink bit above them is left out, or the result would
    // be 13.
    SetBorderColour(0xDA);
    EXPECT_EQ(PcMachineBorderColour(), 5);
    Start(true);
    // The background here is 3, so a border still at 0 shows that the call did nothing on
    // monochrome.
    SetBorderColour(0x30);
    EXPECT_EQ(PcMachineBorderColour(), 0);
}

TEST_F(ToolkitTest, KeyWaitingConsumesNothing) {
    EXPECT_FALSE(KeyWaiting());
    PcMachineType('x');
    EXPECT_TRUE(KeyWaiting());
    // Asked twice because a check that took the key would answer false the second time.
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(PcMachineBufferCount(), 1);
}

TEST_F(ToolkitTest, MoveCursorIsRelativeToTheWindowAndIgnoredOutsideIt) {
    SetWindow(10, 5, 20, 8);  // 11 columns, 4 rows
    // Column 3, row 2 of a window that starts at column 10, row 5 is column 12, row 6 of the
    // screen.
    MoveCursor(3, 2);
    EXPECT_EQ(Cursor(), std::make_pair(6, 12));
    MoveCursor(11, 4);
    EXPECT_EQ(Cursor(), std::make_pair(8, 20));
    // These pairs are column, row. They go one past the right and lower edges, below 1, and to a
    // corner that exists only on the full screen; each must leave the cursor where the last valid
    // move put it.
    const std::pair<int, int> outside[] = {{12, 1}, {1, 5}, {0, 1}, {1, 0}, {80, 25}};
    for (auto [column, row] : outside) {
        MoveCursor(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
        EXPECT_EQ(Cursor(), std::make_pair(8, 20)) << column << "," << row;
    }
    // MoveCursorAbs takes no notice of the window: both corners of the screen lie outside it.
    MoveCursorAbs(80, 25);
    EXPECT_EQ(Cursor(), std::make_pair(25, 80));
    MoveCursorAbs(1, 1);
    EXPECT_EQ(Cursor(), std::make_pair(1, 1));
}

TEST_F(ToolkitTest, DeleteCursorLineMovesTheWindowLinesBelowUp) {
    FillScreen();
    SetWindow(11, 3, 20, 6);
    // The line deleted is window row 2. Inside columns 11 to 20, screen rows 5 and 6 move up to 4
    // and 5, and row 6 is blanked with TextAttribute. Row 3 lies above the cursor and row 7 below
    // the window, so both stay.
    MoveCursor(4, 2);  // row 4, column 14
    TextAttribute = 0x1F;
    DeleteCursorLine();
    EXPECT_EQ(Cursor(), std::make_pair(4, 14));
    EXPECT_EQ(RowText(3), std::string(80, 'c'));
    EXPECT_EQ(RowText(4), std::string(10, 'd') + std::string(10, 'e') + std::string(60, 'd'));
    EXPECT_EQ(RowText(5), std::string(10, 'e') + std::string(10, 'f') + std::string(60, 'e'));
    EXPECT_EQ(RowText(6), std::string(10, 'f') + std::string(10, ' ') + std::string(60, 'f'));
    EXPECT_EQ(RowText(7), std::string(80, 'g'));
    EXPECT_EQ(AttributeAt(6, 11), 0x1F);
    EXPECT_EQ(AttributeAt(6, 20), 0x1F);
    EXPECT_EQ(AttributeAt(6, 21), 0x07);
    // The moved cells bring their own attribute along; only the new blank line gets 1Fh.
    EXPECT_EQ(AttributeAt(5, 11), 0x07);
}

TEST_F(ToolkitTest, PushKeystrokesPlacesAtMostSixteen) {
    // 20 characters, of which the first 16 are kept; the blank and 123 at the end are lost.
    PushKeystrokes(T("QV START COMMAND 123"));
    ASSERT_EQ(PcMachineBufferCount(), 16);
    std::string pushed;
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(PcMachineBufferAt(i) >> 8, 0) << "scan code of keystroke " << i;
        pushed += static_cast<char>(PcMachineBufferAt(i) & 0xFF);
    }
    EXPECT_EQ(pushed, "QV START COMMAND");
}

TEST_F(ToolkitTest, PushKeystrokesDropsWhatFindsTheBufferFull) {
    // Ten keys leave room for six, so A to F go in behind them and G and H are dropped without
    // disturbing what was there.
    for (int i = 0; i < 10; i++) PcStoreKeystroke('0' + i);
    PushKeystrokes(T("ABCDEFGH"));
    ASSERT_EQ(PcMachineBufferCount(), 16);
    EXPECT_EQ(PcMachineBufferAt(9) & 0xFF, '9');
    EXPECT_EQ(PcMachineBufferAt(10) & 0xFF, 'A');
    EXPECT_EQ(PcMachineBufferAt(15) & 0xFF, 'F');
}

TEST_F(ToolkitTest, TextOutputWrapsAndScrollsInsideTheWindow) {
    FillScreen();
    SetWindow(11, 3, 15, 4);  // 5 columns, 2 rows
    TextAttribute = 0x1E;
    // ABCDE and FGHIJ fill both rows. K needs a third, so the window scrolls: ABCDE is lost, FGHIJ
    // moves to row 3, and KL starts row 4 with the cursor after it at column 13.
    WriteText(T("ABCDEFGHIJKL"));
    EXPECT_EQ(RowText(3, 11, 5), "FGHIJ");
    EXPECT_EQ(RowText(4, 11, 5), "KL   ");
    EXPECT_EQ(Cursor(), std::make_pair(4, 13));
    EXPECT_EQ(AttributeAt(4, 12), 0x1E);
    // The rest of the line made by scrolling is filled with TextAttribute too.
    EXPECT_EQ(AttributeAt(4, 15), 0x1E);
    EXPECT_EQ(RowText(3, 1, 10) + RowText(3, 16, 65), std::string(75, 'c'));
    EXPECT_EQ(RowText(4, 1, 10) + RowText(4, 16, 65), std::string(75, 'd'));
    EXPECT_EQ(RowText(2), std::string(80, 'b'));
    EXPECT_EQ(RowText(5), std::string(80, 'e'));
}

TEST_F(ToolkitTest, LineEndsGoToTheWindowsLeftEdgeOnTheNextLine) {
    SetWindow(11, 3, 30, 4);
    TextAttribute = 0x07;
    WriteLine(T("ONE"));
    EXPECT_EQ(Cursor(), std::make_pair(4, 11));
    WriteText(T("TWO"));
    WriteLineEnd();  // at the bottom: the window scrolls
    EXPECT_EQ(Cursor(), std::make_pair(4, 11));
    EXPECT_EQ(RowText(3, 11, 3), "TWO");
    EXPECT_EQ(RowText(4, 11, 3), "   ");
    // The carriage return goes to the window's left edge, column 11, without clearing, so X
    // replaces A and B stays.
    WriteText(T("AB\rX"));
    EXPECT_EQ(RowText(4, 11, 3), "XB ");
    // A line feed alone keeps the column: the window scrolls, but the cursor stays at column 12.
    WriteText(T("\n"));
    EXPECT_EQ(Cursor(), std::make_pair(4, 12));
    EXPECT_EQ(RowText(3, 11, 3), "XB ");
}

TEST_F(ToolkitTest, BackspaceMovesLeftInsideTheWindowWithoutErasing) {
    SetWindow(11, 3, 30, 4);
    // The cursor goes from column 13 back to 12, and B stays on the screen.
    WriteText(T("AB\b"));
    EXPECT_EQ(Cursor(), std::make_pair(3, 12));
    EXPECT_EQ(RowText(3, 11, 2), "AB");
    // Three more steps are asked for but only one is left; the cursor stops at the window's left
    // edge and does not go up a row.
    WriteText(T("\b\b\b"));
    EXPECT_EQ(Cursor(), std::make_pair(3, 11));
    WriteChar('C');
    EXPECT_EQ(RowText(3, 11, 2), "CB");
}

TEST_F(ToolkitTest, BellSoundsAndTakesNoCell) {
    // Column 3, row 2. With two bells around the A, the cursor ends only one column further.
    MoveCursorAbs(3, 2);
    WriteText(T("\aA\a"));
    EXPECT_EQ(PcMachineBeepCount(), 2);
    EXPECT_EQ(RowText(2, 1, 5), "  A  ");
    EXPECT_EQ(Cursor(), std::make_pair(2, 4));
}

// ---- Key services ---------------------------------------------------------------------

using KeyServicesTest = ToolkitTest;

struct KeyCase {
    uint16_t keystroke;  // scan << 8 | character
    KeyCode code;
};
TEST_F(KeyServicesTest, ReadKeyCodeGivesCharactersAndExtendedKeys) {
    const KeyCase cases[] = {
        {0x1C0D, KeyEnter}, {0x011B, KeyEsc},  {0x1E61, 'a'},    {0x0E08, KeyBackspace}, {0x3B00, KeyF1},
        {0x4400, KeyF10},   {0x4700, KeyHome}, {0x5300, KeyDel}, {0x1E00, 158},  // Alt+A
        {0x8500, 0},    // scan code 133 (F11 on an enhanced keyboard): no key code
        {0x00C4, 196},  // character 196 typed on the numeric keypad reads as F10
        {0x00E1, 0xE1},
    };
    for (const KeyCase& c : cases) PcMachineType(c.keystroke);
    for (const KeyCase& c : cases) EXPECT_EQ(ReadKeyCode(), c.code) << std::hex << c.keystroke;
}

TEST_F(KeyServicesTest, DiscardTypeAheadConsumesExtendedKeysWhole) {
    PcMachineType('a');
    PcMachineType(0x4400);
    PcMachineType(0x4B00);
    DiscardTypeAhead();
    EXPECT_EQ(PcMachineBufferCount(), 0);
    // A part of an extended key left behind would be read here in place of z.
    PcMachineType('z');
    EXPECT_EQ(ReadKeyCode(), 'z');
}

TEST_F(KeyServicesTest, DiscardTypeAheadReadsMoreThanTheBufferHolds) {
    // 40 keys are more than the 16 the buffer takes, so the pending ones must be gone too, not
    // just those in the buffer.
    for (int i = 0; i < 40; i++) PcMachineType('a' + i % 26);
    DiscardTypeAhead();
    EXPECT_EQ(PcMachineBufferCount(), 0);
    EXPECT_EQ(PcMachinePendingCount(), 0);
}

TEST_F(KeyServicesTest, WaitForAnyKeyLeavesNoKeyWaiting) {
    // The wait ends on the extended key, and the y typed after it must be discarded as well;
    // otherwise it would answer the next question.
    PcMachineType(0x4400);
    PcMachineType('y');
    WaitForAnyKey();
    EXPECT_EQ(PcMachineBufferCount(), 0);
    PcMachineType('q');
    EXPECT_EQ(ReadKeyCode(), 'q');
}

TEST_F(KeyServicesTest, WaitForAnyKeyWaitsWhenNoneIsTyped) {
    // The headless machine ends the program when it waits with no keys left.
    EXPECT_EXIT(WaitForAnyKey(), ::testing::ExitedWithCode(3), "waits");
}

struct CursorShapeCase {
    bool mono;
    bool shown;
    uint8_t start, end;
};
TEST_F(KeyServicesTest, CursorShapesShowAndHideOnEachDisplay) {
    const CursorShapeCase cases[] = {
        {false, true, 6, 7}, {false, false, 9, 0}, {true, true, 11, 13}, {true, false, 20, 20}};
    for (const CursorShapeCase& c : cases) {
        Start(c.mono);
        if (c.shown)
            ShowCursor();
        else
            HideCursor();
        uint8_t start, end;
        PcMachineCursorShape(&start, &end);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(PcMachineCursorShown(), c.shown);
    }
}

}  // namespace
