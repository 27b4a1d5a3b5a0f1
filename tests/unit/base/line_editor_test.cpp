// The line editor on the PC machine: each case writes a field, types its keys (always
// ending with an exit key) and checks the field's cells, the cursor, the result text,
// the exit key and the bells. Rows and columns from 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/pc_machine.h"
#include "platform/pc.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/cell_writer.h"
#include "screen/line_editor.h"
#include "screen/screen_services.h"
#include "support/machine_screen.h"
#include "support/param_names.h"
#include "support/texts.h"

namespace {

using zu::S;
using zu::T;

// A key as the keyboard delivers it: extended keys have character 0 and their scan code.
uint16_t Keystroke(KeyCode code) { return code >= 128 ? static_cast<uint16_t>((code - 128) << 8) : code; }

// A key sequence: typed text, with extended and control keys spliced in.
struct Keys {
    // Kept in typing order. Codes from 128 up stand for extended keys until Keystroke turns them
    // into scan codes.
    std::vector<KeyCode> codes;
    // Returns the same object, so that calls can be chained: K()("xy")(KeyEnter) holds x, y and
    // Enter.
    Keys& operator()(const std::string& typed) {
        for (char c : typed) codes.push_back(static_cast<KeyCode>(c));
        return *this;
    }
    // Adds one key a number of times, as in (KeyRight, 2).
    Keys& operator()(KeyCode code, int times = 1) {
        for (int i = 0; i < times; i++) codes.push_back(code);
        return *this;
    }
};
Keys K() { return Keys(); }

// The field takes columns 62 to 66.
const uint8_t kFieldRow = 21, kFieldColumn = 62;  // the terms screen's five-cell field
// Differs from the styles the editor is given, so a change of colour outside the field is noticed.
const uint8_t kOutsideAttribute = 0x5D;
const KeyCode kTab = 9;  // a key the editor has no use for

// Holds what one edit needs: the place of the field, and the result and exit key that EditField
// fills in. A test calls Show, then Type, then Edit. The keys have to be queued before Edit,
// because the editor keeps reading until it gets an exit key and the machine ends the program when
// none are left.
class LineEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        zu::StartScreen(false);
        // Only the attributes of the field's row are marked, and only for the row set at this
        // point; a test that moves the field later works on unmarked cells.
        for (int c = 0; c < 80; c++) PcPokeVideo(VideoSegment, Offset(row, c) + 1, kOutsideAttribute);
    }
    // The field's initial value, written as the callers do.
    void Show(const std::string& value) { WriteStyled(T(value), row, column, StyleEmphasis); }
    void Type(const Keys& keys) {
        for (KeyCode code : keys.codes) PcMachineType(Keystroke(code));
    }
    void Edit(int width) {
        // Remembered so that FieldCells reads back as many cells as were edited.
        width_ = width;
        EditField(result, static_cast<uint8_t>(width), row, column, StyleEmphasis, exitKey);
    }
    static uint16_t Offset(int r, int c) { return static_cast<uint16_t>(r * kBytesPerRow + c * 2); }
    std::string Cells(int from, int count) const {
        std::string s;
        for (int c = from; c < from + count; c++) s += static_cast<char>(ReadCellChar(row, c));
        return s;
    }
    std::string FieldCells() const { return Cells(column, width_); }
    uint8_t AttributeAt(int c) const { return PcPeekVideo(VideoSegment, Offset(row, c) + 1); }
    // The editing position the cursor shows.
    int CursorPosition() const {
        // Checks the row and returns the distance from the start of the field. It can equal the
        // width: after the last cell is typed, the cursor stands one past the field.
        uint8_t r, c;
        PcGetCursorPosition(&r, &c);
        EXPECT_EQ(r, row);
        return c - column;
    }

    uint8_t row = kFieldRow, column = kFieldColumn;
    int width_ = 0;
    // A value no test expects, so a result that was not filled in is noticed.
    Text result = T("stale");
    KeyCode exitKey = 0;
};

// One editing session in the five-cell field and what it must leave behind.
struct EditCase {
    const char* name;
    std::string initial;  // five cells
    Keys keys;            // the last one ends editing
    // Expected both on the screen and in the result, trailing blanks included.
    std::string cells;
    // From 0 to 5, where 5 is the place after the last cell.
    int position;
    int bells;
};
// Lets the test framework print the name of a case in its messages rather than the bytes of the
// structure.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditKeysTest : public LineEditorTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditKeysTest, KeysChangeTheCellsAndTheCursor) {
    const EditCase& c = GetParam();
    // A shorter value would leave cells of the field unset by the case.
    ASSERT_EQ(c.initial.size(), 5u);
    Show(c.initial);
    Type(c.keys);
    Edit(5);
    EXPECT_EQ(FieldCells(), c.cells);
    EXPECT_EQ(S(result), c.cells);
    EXPECT_EQ(CursorPosition(), c.position);
    EXPECT_EQ(PcMachineBeepCount(), c.bells);
    EXPECT_EQ(exitKey, c.keys.codes.back());
    // Nothing may be left over: every key up to and including the exit key has been read.
    EXPECT_EQ(PcMachineBufferCount() + PcMachinePendingCount(), 0);
}

// Overwriting past the end rings the bell, inserting does not. For
// "LeftAfterAFullFieldIsTheLastCell", abcde fills the field, f and g each ring, Left goes to cell
// 4, and z replaces e, leaving position 5. For "InsertOnAFullFieldDoesNothing", x goes into cell 3
// and y into cell 4, where the cursor stays; z is then dropped silently. Inserting needs a blank
// or an underscore in the last cell, which is pushed out, so x is refused in ABCDE.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditKeysTest,
    ::testing::Values(
        EditCase{"OverwriteTyping", "AB   ", K()("xy")(KeyEnter), "xy   ", 2, 0},
        EditCase{"OverwriteUpToTheEnd", "     ", K()("abcde")(KeyEnter), "abcde", 5, 0},
        EditCase{"FullFieldRingsTheBell", "     ", K()("abcdef")(KeyEnter), "abcde", 5, 1},
        EditCase{"LeftAfterAFullFieldIsTheLastCell", "     ", K()("abcdefg")(KeyLeft)("z")(KeyEnter), "abcdz",
                 5, 2},
        EditCase{"InsertShiftsRight", "AB   ", K()(KeyIns)("x")(KeyEnter), "xAB  ", 1, 0},
        EditCase{"InsertPushesOutAnUnderscore", "AB___", K()(KeyIns)("xy")(KeyEnter), "xyAB_", 2, 0},
        EditCase{"InsertStaysOnTheLastCell", "ABC  ", K()(KeyEnd)(KeyIns)("xy")(KeyEnter), "ABCxy", 4, 0},
        EditCase{"InsertOnAFullFieldDoesNothing", "ABC  ", K()(KeyEnd)(KeyIns)("xyz")(KeyEnter), "ABCxy", 4,
                 0},
        EditCase{"InsertWithCharacterInLastCell", "ABCDE", K()(KeyIns)("x")(KeyRight)("y")(KeyEnter), "AyCDE",
                 2, 0},
        EditCase{"InsPressedTwiceStaysOn", "A    ", K()(KeyIns)(KeyIns)("x")(KeyEnter), "xA   ", 1, 0},
        EditCase{"HomeEndAndIgnoredKeysKeepInsertMode", "AB   ",
                 K()(KeyIns)(KeyEnd)(kTab)("x")(KeyHome)("y")(KeyEnter), "yABx ", 1, 0},
        EditCase{"DelClosesTheGap", "ABCDE", K()(KeyRight)(KeyDel)(KeyEnter), "ACDE ", 1, 0},
        EditCase{"DelOnTheLastCellBlanksIt", "ABCDE", K()(KeyEnd)(KeyDel)(KeyEnter), "ABCD ", 4, 0},
        EditCase{"DelPastTheFieldDoesNothing", "     ", K()("abcde")(KeyDel)(KeyEnter), "abcde", 5, 0},
        EditCase{"DelTurnsInsertOff", "AB   ", K()(KeyIns)(KeyDel)("x")(KeyEnter), "x    ", 1, 0},
        EditCase{"BackspaceAtTheStartDoesNothing", "ABCDE", K()(KeyBackspace)(KeyEnter), "ABCDE", 0, 0},
        EditCase{"BackspaceBlanksTheCellLeft", "ABCDE", K()(KeyRight, 2)(KeyBackspace)(KeyEnter), "A CDE", 1,
                 0},
        EditCase{"BackspaceKeepsInsertMode", "AB   ", K()(KeyIns)("x")(KeyBackspace)("y")(KeyEnter), "y AB ",
                 1, 0},
        EditCase{"BackspaceOnLastCharacterBlanksIt", "ABCDE", K()(KeyEnd)(KeyBackspace)(KeyEnter), "ABCD ", 4,
                 0},
        EditCase{"BackspaceOnLastUnderscoreBlanksIt", "ABCD_", K()(KeyRight, 4)(KeyBackspace)(KeyEnter),
                 "ABCD ", 4, 0},
        EditCase{"BackspaceOnBlankLastCellMovesLeft", "ABCD ", K()(KeyEnd)(KeyBackspace)(KeyEnter), "ABC  ",
                 3, 0},
        EditCase{"BackspacePastTheField", "     ", K()("abcde")(KeyBackspace)(KeyEnter), "abcd ", 4, 0},
        EditCase{"LeftAtTheStartTurnsInsertOff", "AB   ", K()(KeyIns)(KeyLeft)("x")(KeyEnter), "xB   ", 1, 0},
        EditCase{"RightStopsOnTheLastCell", "ABCDE", K()(KeyRight, 7)("z")(KeyEnter), "ABCDz", 5, 0},
        EditCase{"RightTurnsInsertOff", "AB   ", K()(KeyIns)(KeyRight)("x")(KeyEnter), "Ax   ", 2, 0},
        EditCase{"EndOverBlanksAndUnderscores", "_ _ _", K()(KeyRight, 3)(KeyEnd)(KeyEnter), "_ _ _", 0, 0},
        EditCase{"EndAfterTheText", "AB_  ", K()(KeyEnd)(KeyEnter), "AB_  ", 2, 0},
        EditCase{"EndOverInnerBlank", "A B  ", K()(KeyEnd)(KeyEnter), "A B  ", 3, 0},
        EditCase{"EndOnAFullField", "ABCDE", K()(KeyEnd)(KeyEnter), "ABCDE", 4, 0},
        EditCase{"HomeThenOverwrite", "     ", K()("abc")(KeyHome)("x")(KeyEnter), "xbc  ", 1, 0},
        EditCase{"TabAndUnknownKeysIgnored", "AB   ", K()(kTab)(158)(1)(127)(KeyRight)(186)(128)(KeyEnter),
                 "AB   ", 1, 0},
        EditCase{"ExtendedCodesAboveTheTableIgnored", "AB   ", K()(212)(215)(255)("x")(KeyEnter), "xB   ", 1,
                 0}),
    zu::PrintedName());

// A key that must end editing. F2 to F9 are given by number, 188 to 195.
struct ExitCase {
    const char* name;
    KeyCode key;
};
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }
class ExitKeyTest : public LineEditorTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitKeyTest, EndsEditingAndHandsBackTheField) {
    Show("AB   ");
    // The x shows that typing before the exit key is kept. The y after it must change nothing,
    // which proves that the editor stops at once.
    Type(K()("x")(GetParam().key)("y")(KeyEnter));
    Edit(5);
    EXPECT_EQ(exitKey, GetParam().key);
    EXPECT_EQ(S(result), "xB   ");
    EXPECT_EQ(PcMachineBufferCount(), 2);  // the keys after it are left for the caller
    for (int c = kFieldColumn; c < kFieldColumn + 5; c++)
        EXPECT_EQ(AttributeAt(c), StyleToAttribute(StyleEmphasis));
    // The editor shows the cursor while it waits and has to hide it again on leaving.
    EXPECT_FALSE(PcMachineCursorShown());
}

INSTANTIATE_TEST_SUITE_P(Keys, ExitKeyTest,
                         ::testing::Values(ExitCase{"Enter", KeyEnter}, ExitCase{"Esc", KeyEsc},
                                           ExitCase{"CtrlN", KeyCtrlN}, ExitCase{"CtrlY", KeyCtrlY},
                                           ExitCase{"F1", KeyF1}, ExitCase{"F2", 188}, ExitCase{"F3", 189},
                                           ExitCase{"F4", 190}, ExitCase{"F5", 191}, ExitCase{"F6", 192},
                                           ExitCase{"F7", 193}, ExitCase{"F8", 194}, ExitCase{"F9", 195},
                                           ExitCase{"F10", KeyF10}, ExitCase{"Up", KeyUp},
                                           ExitCase{"PgUp", KeyPgUp}, ExitCase{"Down", KeyDown},
                                           ExitCase{"PgDn", KeyPgDn}),
                         zu::PrintedName());

TEST_F(LineEditorTest, DirectoryFieldGivesAllFiftySixCellsWhateverTheExitKey) {
    // Set before Show, since Show, Edit and the cell readers all take the place of the field from
    // these members.
    row = 17;
    column = 12;
    const KeyCode exits[] = {KeyEsc, KeyF10, KeyEnter};
    // Esc hands back the field just as Enter does; it is for the caller to treat it as a cancel.
    for (KeyCode key : exits) {
        // The field is written anew for each key, so that no round depends on the one before.
        Show("C:\\" + std::string(53, ' '));
        Type(K()(KeyEnd)(key));
        Edit(56);
        EXPECT_EQ(S(result), "C:\\" + std::string(53, ' '));
        EXPECT_EQ(exitKey, key);
    }
}

TEST_F(LineEditorTest, FiftySixTypedCharactersFillTheFieldAndTheNextRingsTheBell) {
    row = 17;
    column = 12;
    const std::string typed = "D:\\A-VERY-LONG-DIRECTORY-NAME\\THAT-FILLS\\THE-WHOLE-FIELD";
    ASSERT_EQ(typed.size(), 56u);
    Show(std::string(56, ' '));
    Type(K()(typed)(KeyEnter));
    Edit(56);
    // Cell 55 is the last one, so 56 is the place after the field. Getting there does not ring the
    // bell; only a further character does.
    EXPECT_EQ(CursorPosition(), 56);
    EXPECT_EQ(PcMachineBeepCount(), 0);
    // The second edit takes up the text still on the screen. End goes to cell 55, X overwrites it
    // and moves on to 56, Del does nothing there, and Left comes back to 55.
    Type(K()(KeyEnd)("X")(KeyDel)(KeyLeft)(KeyEnter));
    Edit(56);
    EXPECT_EQ(CursorPosition(), 55);
    EXPECT_EQ(PcMachineBeepCount(), 0);
    // Right cannot leave the last cell, so Q overwrites it and moves to 56. R then finds no room
    // and rings the only bell of the three edits.
    Type(K()(KeyEnd)(KeyRight)("Q")("R")(KeyEnter));
    Edit(56);
    EXPECT_EQ(PcMachineBeepCount(), 1);
    EXPECT_EQ(CursorPosition(), 56);
    EXPECT_EQ(S(result), typed.substr(0, 55) + "Q");
    EXPECT_EQ(Cells(68, 1), " ");  // nothing written right of the field
}

TEST_F(LineEditorTest, FieldIsRestyledOnExitAndOnlyTheFieldChanges) {
    Show("AB   ");
    // Inserting x, y and z moves AB to the last two cells, so the text fills the field right up to
    // its edge, where a slip would touch column 67.
    Type(K()(KeyIns)("xyz")(KeyEnter));
    Edit(5);
    for (int c = 0; c < 80; c++) {
        bool inField = c >= kFieldColumn && c < kFieldColumn + 5;
        EXPECT_EQ(AttributeAt(c), inField ? StyleToAttribute(StyleEmphasis) : kOutsideAttribute)
            << "column " << c;
    }
    // The characters on both sides must still be blank, just as the attributes there must still be
    // the marked ones.
    EXPECT_EQ(Cells(0, kFieldColumn), std::string(kFieldColumn, ' '));
    EXPECT_EQ(Cells(kFieldColumn + 5, 80 - kFieldColumn - 5), std::string(80 - kFieldColumn - 5, ' '));
}

TEST_F(LineEditorTest, RestylesInTheFinalStyleGiven) {
    Show("AB   ");
    Type(K()(KeyEnter));
    // Calls EditField directly, because Edit always passes StyleEmphasis.
    EditField(result, 5, row, column, StylePlain, exitKey);
    for (int c = kFieldColumn; c < kFieldColumn + 5; c++) EXPECT_EQ(AttributeAt(c), StylePlain);
}

// While the editor waits for a key the field is inverse, typed characters are inverse and
// the cursor is shown on the editing position, from the start of editing on. The headless
// machine ends the program when the keys run out; an exit handler looks at the screen at
// that moment.
struct WaitingCase {
    const char* name;
    std::string typed;
    // Where the cursor must stand at the moment the keys run out.
    int position;
    std::string cells;
};
void PrintTo(const WaitingCase& c, std::ostream* os) { *os << c.name; }
// Global because an exit handler takes no arguments and so cannot reach the fixture or the test
// parameter.
WaitingCase waitingExpected;

// Runs as the exit handler while the field is still being edited. It checks the colours, the
// cursor and the characters, and reports through the exit status, the one thing the parent process
// can see.
void ReportScreenWhileEditing() {
    bool inverse = true;
    // Attribute 112 is the inverse one; a single cell in another colour is enough to fail.
    for (int c = kFieldColumn; c < kFieldColumn + 5; c++)
        inverse = inverse && PcPeekVideo(VideoSegment,
                                         static_cast<uint16_t>(kFieldRow * kBytesPerRow + c * 2 + 1)) == 112;
    uint8_t r, c;
    PcGetCursorPosition(&r, &c);
    bool cursorAtPosition = r == kFieldRow && c == kFieldColumn + waitingExpected.position;
    bool cells = true;
    for (int i = 0; i < 5; i++)
        cells = cells && ReadCellChar(kFieldRow, kFieldColumn + i) == waitingExpected.cells[i];
    // _Exit ends the process at once with the chosen status, without running further exit
    // handlers. 42 means that all the conditions held, 43 that at least one did not.
    std::_Exit(inverse && cursorAtPosition && cells && PcMachineCursorShown() ? 42 : 43);
}

class WhileEditingTest : public LineEditorTest, public ::testing::WithParamInterface<WaitingCase> {};

TEST_P(WhileEditingTest, FieldIsInverseWithTheCursorShownOnTheEditingPosition) {
    // Set before the child process starts, so that the handler running in the child finds it.
    waitingExpected = GetParam();
    auto editUntilTheKeysRunOut = [this] {
        Show("AB   ");
        HideCursor();  // as every screen leaves it while drawing
        // No exit key is added on purpose: the editor must still be waiting when the keys run out.
        Type(K()(waitingExpected.typed));
        // Registered before Edit, which does not return here.
        std::atexit(ReportScreenWhileEditing);
        Edit(5);
    };
    // The whole edit runs in a child process, since it ends the program. Status 42 can only come
    // from the handler having found the screen as expected.
    EXPECT_EXIT(editUntilTheKeysRunOut(), ::testing::ExitedWithCode(42), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, WhileEditingTest,
                         ::testing::Values(WaitingCase{"BeforeTheFirstKey", "", 0, "AB   "},
                                           WaitingCase{"AfterATypedCharacter", "x", 1, "xB   "}),
                         [](const ::testing::TestParamInfo<WaitingCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
