// Reading the snapshot format: characters as code points, attributes, the cursor, and
// the refusal of a text that is not a whole snapshot.
#include "screen_svg/screen_snapshot.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// A snapshot of blanks in attribute 07 with the cursor hidden at the top left, and
// the lines of it that a test changes.
struct SnapshotLines {
    // Rows are kept without line ends, which Text() adds, so a test can replace or damage a row
    // without disturbing the layout.
    std::string characters[kScreenRows];
    std::string attributes[kScreenRows];
    std::string cursor = "cursor 0 0 hidden";
    SnapshotLines() {
        for (int row = 0; row < kScreenRows; row++) {
            characters[row] = std::string(kScreenColumns, ' ');
            for (int column = 0; column < kScreenColumns; column++) attributes[row] += "07";
        }
    }
    // The order is the format's: character rows, an empty line, attribute rows, an empty line, the
    // cursor line. The text ends without a newline, which the case that drops the last line
    // depends on.
    std::string Text() const {
        std::string text;
        for (const std::string& row : characters) text += row + "\n";
        text += "\n";
        for (const std::string& row : attributes) text += row + "\n";
        return text + "\n" + cursor;
    }
};

TEST(ScreenSnapshotTest, ReadsCharactersAttributesAndTheCursor) {
    SnapshotLines lines;
    // The padding counts characters, not bytes: the nine characters here take 19 bytes in UTF-8,
    // five of them three bytes each.
    lines.characters[2] = "┌─╖▓■ Q'V" + std::string(kScreenColumns - 9, ' ');
    // Six digits cover the first three cells, in mixed case to show that both are read; column 3
    // keeps its 07.
    lines.attributes[2].replace(0, 6, "1Ef09e");
    // A two-byte character in the last cell of the screen: a reader that counted bytes would find
    // this row too long.
    lines.characters[24] = std::string(kScreenColumns - 1, ' ') + "é";
    lines.cursor = "cursor 22 79 shown";
    ScreenSnapshot snapshot;
    std::string error;
    // The added newline shows that a text may end with one; the next test parses a text without
    // it.
    ASSERT_TRUE(ParseSnapshot(lines.Text() + "\n", &snapshot, &error)) << error;
    const uint32_t expected[] = {0x250C, 0x2500, 0x2556, 0x2593, 0x25A0, ' ', 'Q', '\'', 'V', ' '};
    for (int column = 0; column < 10; column++)
        EXPECT_EQ(snapshot.At(2, column).character, expected[column]) << column;
    EXPECT_EQ(snapshot.At(24, 79).character, 0xE9u);
    EXPECT_EQ(snapshot.At(2, 0).attribute, 0x1E);
    EXPECT_EQ(snapshot.At(2, 1).attribute, 0xF0);
    EXPECT_EQ(snapshot.At(2, 2).attribute, 0x9E);
    EXPECT_EQ(snapshot.At(2, 3).attribute, 0x07);
    EXPECT_EQ(snapshot.cursorRow, 22);
    EXPECT_EQ(snapshot.cursorColumn, 79);
    EXPECT_TRUE(snapshot.cursorShown);
}

TEST(ScreenSnapshotTest, AShortRowIsFilledWithBlanksAndAHiddenCursorStaysHidden) {
    SnapshotLines lines;
    // Two characters instead of 80: columns 2 onward must come out as blanks.
    lines.characters[0] = "AB";
    lines.cursor = "cursor 3 4 hidden";
    ScreenSnapshot snapshot;
    std::string error;
    ASSERT_TRUE(ParseSnapshot(lines.Text(), &snapshot, &error)) << error;
    EXPECT_EQ(snapshot.At(0, 1).character, static_cast<uint32_t>('B'));
    EXPECT_EQ(snapshot.At(0, 2).character, static_cast<uint32_t>(' '));
    EXPECT_FALSE(snapshot.cursorShown);
    EXPECT_EQ(snapshot.cursorRow, 3);
}

// The damage is a plain function pointer, so the lambdas in the table must not capture anything.
struct DamageCase {
    const char* what;
    void (*damage)(SnapshotLines*);
    bool dropLastLine;
};

TEST(ScreenSnapshotTest, RefusesWhatIsNotASnapshot) {
    // Each entry breaks one rule. The lone \xC3 opens a two-byte character but is followed by a
    // blank, the popped digit leaves 159, and row 25 is one past the last row, 24.
    const DamageCase cases[] = {
        {"a row too long", [](SnapshotLines* l) { l->characters[5] += "x"; }, false},
        {"broken UTF-8", [](SnapshotLines* l) { l->characters[5][3] = '\xC3'; }, false},
        {"odd hex digits", [](SnapshotLines* l) { l->attributes[1].pop_back(); }, false},
        {"not hex", [](SnapshotLines* l) { l->attributes[1][7] = 'G'; }, false},
        {"cursor off the screen", [](SnapshotLines* l) { l->cursor = "cursor 25 0 shown"; }, false},
        {"cursor state unknown", [](SnapshotLines* l) { l->cursor = "cursor 1 1 blinking"; }, false},
        {"cursor line with more", [](SnapshotLines* l) { l->cursor = "cursor 1 1 shown x"; }, false},
        {"no cursor line", [](SnapshotLines*) {}, true},
    };
    for (const DamageCase& c : cases) {
        // A fresh snapshot for each case, so that a refusal comes from that case's damage alone.
        SnapshotLines lines;
        c.damage(&lines);
        std::string text = lines.Text();
        // Since Text() ends without a newline, cutting from the last one removes exactly the
        // cursor line.
        if (c.dropLastLine) text.erase(text.rfind('\n'));
        ScreenSnapshot snapshot;
        std::string error;
        EXPECT_FALSE(ParseSnapshot(text, &snapshot, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

}  // namespace
