// The PC machine shared by the host backends: video segments, cursor visibility, the
// keyboard buffer with its overflow, DOS console input, the waiting rule, code page 437.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos.h"
#include "platform/host/pc_cp437.h"
#include "platform/host/pc_machine.h"
#include "platform/pc.h"
#include "support/param_names.h"

namespace {

// Drives the PC machine through its program-side calls and checks the state it keeps. That state
// is shared by the whole process, so the PcMachineTest fixture resets it with PcMachineInit before
// each test, and tests that need the other adapter call it again. Keys enter by PcMachineType or
// PcStoreKeystroke and leave in order by PcReadKeystroke or DosConsoleInput. Tests that expect a
// wait run it in a child process, because waiting ends the process. The code page tests need no
// machine and compare glyphs as code points.
const uint16_t kF10 = 68 << 8;
// A keystroke holds the scan code in its high byte and the character in its low byte. Extended
// keys have character 0, so this one is 0x4800.
const uint16_t kUp = 72 << 8;

// The headless backend ends the process with 3 when the program waits for a key.
const int kAwaited = 3;

class PcMachineTest : public ::testing::Test {
protected:
    void SetUp() override { PcMachineInit(false); }
};

TEST_F(PcMachineTest, TypedKeysBeyondTheBufferWaitOutsideAndArriveInOrder) {
    // 40 keys split into 16 in the buffer and 24 pending outside it.
    const int kTyped = 40;
    for (int i = 0; i < kTyped; i++) PcMachineType(static_cast<uint16_t>('A' + i % 26));
    ASSERT_TRUE(PcKeystrokeWaiting());
    EXPECT_EQ(PcMachineBufferCount(), 16);
    EXPECT_EQ(PcMachinePendingCount(), kTyped - 16);
    // PcStoreKeystroke reports a full buffer to its caller, while PcMachineType lets the surplus
    // wait outside.
    EXPECT_FALSE(PcStoreKeystroke('x')) << "the buffer is full";
    // Key 16, a 'Q', is the first that had to wait outside, so this loop crosses from the buffer
    // into the pending keys.
    for (int i = 0; i < kTyped; i++) {
        ASSERT_TRUE(PcKeystrokeWaiting()) << "key " << i;
        EXPECT_EQ(PcReadKeystroke(), 'A' + i % 26) << "key " << i;
    }
    EXPECT_EQ(PcMachineBufferCount(), 0);
    EXPECT_EQ(PcMachinePendingCount(), 0);
}

TEST_F(PcMachineTest, KeysTypedWhileOthersAreReadKeepTheirOrderWhenTheWaitingKeysMoveUp) {
    uint16_t typed = 0, read = 0;
    // Each round leaves one more key unread: after 400 rounds 1200 are typed and 800 read. The
    // backlog passes 16 in round 16, so from then on reading and overflow work together.
    for (int round = 0; round < 400; round++) {
        // Keys are numbered from 1 upwards, so a lost, doubled or swapped key shows as a wrong
        // number.
        for (int i = 0; i < 3; i++) PcMachineType(++typed);
        for (int i = 0; i < 2; i++) ASSERT_EQ(++read, PcReadKeystroke()) << "round " << round;
    }
    while (read < typed) ASSERT_EQ(++read, PcReadKeystroke());
    EXPECT_EQ(PcMachinePendingCount(), 0);
}

TEST_F(PcMachineTest, StoredKeystrokesFillTheBufferToSixteenThenAreRefused) {
    for (int i = 0; i < 16; i++) EXPECT_TRUE(PcStoreKeystroke(static_cast<uint16_t>('a' + i)));
    EXPECT_FALSE(PcStoreKeystroke('z'));
    ASSERT_EQ(PcMachineBufferCount(), 16);
    EXPECT_EQ(PcMachineBufferAt(0), 'a');
    EXPECT_EQ(PcMachineBufferAt(15), 'a' + 15);
    // Reading one makes room for one more, which goes to the end.
    EXPECT_EQ(PcReadKeystroke(), 'a');
    EXPECT_TRUE(PcStoreKeystroke('z'));
    // Index 0 means the oldest unread key, not a fixed slot: after one read it is 'b'.
    EXPECT_EQ(PcMachineBufferAt(0), 'b');
    EXPECT_EQ(PcMachineBufferAt(15), 'z');
}

TEST_F(PcMachineTest, WaitingLeavesTheKeystrokeInTheBuffer) {
    PcMachineType('q');
    // Two checks in a row do not wait here, since only empty checks count towards the waiting
    // rule.
    EXPECT_TRUE(PcKeystrokeWaiting());
    EXPECT_TRUE(PcKeystrokeWaiting());
    EXPECT_EQ(PcMachineBufferCount(), 1);
    EXPECT_EQ(PcReadKeystroke(), 'q');
}

TEST_F(PcMachineTest, ConsoleInputGivesAnExtendedKeyAsZeroThenItsScanCode) {
    PcMachineType('A');
    PcMachineType(kF10);
    PcMachineType(kUp);
    PcMachineType(0x1C0D);  // Enter with its scan code: only the character counts
    EXPECT_EQ(DosConsoleInput(), 'A');
    // F10 is 0x4400: the zero low byte is handed out first, and the next call gives the high byte,
    // 68.
    EXPECT_EQ(DosConsoleInput(), 0);
    EXPECT_EQ(DosConsoleInput(), 68);
    EXPECT_EQ(DosConsoleInput(), 0);
    EXPECT_EQ(DosConsoleInput(), 72);
    // 0x1C0D has the low byte 13, which is not zero, so no scan code follows it.
    EXPECT_EQ(DosConsoleInput(), 13);
}

TEST_F(PcMachineTest, ConsoleInputTakesTheScanCodeWithoutAnotherKeystroke) {
    PcMachineType(kF10);
    EXPECT_EQ(DosConsoleInput(), 0);
    // The keystroke has already left the buffer, so the 68 below must come from a byte kept
    // between calls.
    EXPECT_EQ(PcMachineBufferCount(), 0);
    EXPECT_EQ(DosConsoleInput(), 68) << "the second byte must not wait for a key";
}

TEST_F(PcMachineTest, StartsAsBlankCellsInAttributeSevenWithAShownCursor) {
    // A cell is two bytes, the character at the even offset and its attribute after it. The first
    // and the last cell are checked.
    EXPECT_EQ(PcPeekVideo(kColourVideoSegment, 0), 0x20);
    EXPECT_EQ(PcPeekVideo(kColourVideoSegment, 1), 0x07);
    EXPECT_EQ(PcPeekVideo(kColourVideoSegment, kVideoBytes - 2), 0x20);
    EXPECT_EQ(PcPeekVideo(kColourVideoSegment, kVideoBytes - 1), 0x07);
    // Starting from 9 shows that the call really writes both values.
    uint8_t row = 9, column = 9;
    PcGetCursorPosition(&row, &column);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
    EXPECT_TRUE(PcMachineCursorShown());
    // Reading video bytes and the cursor position does not count as drawing.
    EXPECT_FALSE(PcMachineScreenDrawn());
}

TEST_F(PcMachineTest, AdapterKindSetsEquipmentWordAndActiveSegment) {
    // Bits 5-4 of the BIOS equipment word give the initial video mode: 0x20 is 80-column colour,
    // 0x30 monochrome.
    EXPECT_EQ(PcEquipmentWord() & 0x30, 0x20);
    EXPECT_EQ(PcMachineActiveSegment(), kColourVideoSegment);
    PcMachineInit(true);
    EXPECT_EQ(PcEquipmentWord() & 0x30, 0x30);
    EXPECT_EQ(PcMachineActiveSegment(), kMonoVideoSegment);
    EXPECT_TRUE(PcMachineCursorShown()) << "the monochrome start shape is a cursor";
}

// A PC has one adapter: the segment of the other kind has no memory behind it.
TEST_F(PcMachineTest, OnlyTheInstalledAdaptersSegmentHoldsBytes) {
    for (bool monochrome : {false, true}) {
        PcMachineInit(monochrome);
        uint16_t installed = monochrome ? kMonoVideoSegment : kColourVideoSegment;
        uint16_t absent = monochrome ? kColourVideoSegment : kMonoVideoSegment;
        // The two writes use different offsets, so a write that strayed into the installed memory
        // would show as 'A' at offset 0.
        PcPokeVideo(absent, 0, 'A');
        PcPokeVideo(installed, 2, 'I');
        EXPECT_EQ(PcPeekVideo(absent, 0), 0xFF) << (monochrome ? "mono" : "colour");
        EXPECT_EQ(PcPeekVideo(absent, 1), 0xFF) << (monochrome ? "mono" : "colour");
        EXPECT_EQ(PcPeekVideo(installed, 0), 0x20) << "the absent segment's write lands nowhere";
        EXPECT_EQ(PcPeekVideo(installed, 2), 'I');
        EXPECT_EQ(PcMachineActiveVideo()[0], 0x20);
        EXPECT_EQ(PcMachineActiveVideo()[2], 'I');
    }
}

TEST_F(PcMachineTest, BytesNoAdapterDecodesGoNowhereAndReadAsOnes) {
    PcPokeVideo(kColourVideoSegment, kVideoBytes, 'X');
    PcPokeVideo(0xA000, 0, 'X');
    EXPECT_EQ(PcPeekVideo(kColourVideoSegment, kVideoBytes), 0xFF);
    EXPECT_EQ(PcPeekVideo(kColourVideoSegment, 0xFFFF), 0xFF);
    EXPECT_EQ(PcPeekVideo(0xA000, 0), 0xFF);
    // The write one past the end has not changed the last real byte.
    EXPECT_EQ(PcPeekVideo(kColourVideoSegment, kVideoBytes - 1), 0x07);
}

// The start byte carries the first scan line in its low bits and, in bits 6-5, a setting that can
// hide the cursor.
struct CursorCase {
    bool mono;
    uint8_t start, end;
    bool shown;
};
// The casts matter: a uint8_t would be streamed as a character, not as a number such as the 6 in
// colour_6_7.
void PrintTo(const CursorCase& c, std::ostream* os) {
    *os << (c.mono ? "mono_" : "colour_") << static_cast<int>(c.start) << "_" << static_cast<int>(c.end);
}

class CursorShapeTest : public ::testing::TestWithParam<CursorCase> {};

TEST_P(CursorShapeTest, ShapeDecidesWhetherTheCursorShows) {
    const CursorCase& c = GetParam();
    // This suite does not use the PcMachineTest fixture, so it starts the machine itself. That
    // must come before the shape is set, because the adapter decides the cell height and starting
    // brings its own cursor shape.
    PcMachineInit(c.mono);
    PcSetCursorShape(c.start, c.end);
    EXPECT_EQ(PcMachineCursorShown(), c.shown)
        << (c.mono ? "mono " : "colour ") << static_cast<int>(c.start) << "/" << static_cast<int>(c.end);
    // Setting a shape counts as drawing even when it hides the cursor.
    EXPECT_TRUE(PcMachineScreenDrawn());
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CursorShapeTest,
    ::testing::Values(CursorCase{false, 6, 7, true},      // normal colour underline
                      CursorCase{false, 0, 7, true},      // block
                      CursorCase{false, 7, 7, true},      // the cell's last line
                      CursorCase{false, 9, 0, false},     // start after end
                      CursorCase{false, 8, 9, false},     // start past the colour cell
                      CursorCase{false, 0x20, 7, false},  // bits 6-5 = 01: no cursor
                      CursorCase{false, 0x46, 7, false},  // bit 6
                      CursorCase{true, 11, 12, true},     // normal monochrome underline
                      CursorCase{true, 11, 13, true},
                      CursorCase{true, 8, 13, true},    // inside the monochrome cell, past the colour one
                      CursorCase{true, 20, 20, false},  // start past the monochrome cell
                      CursorCase{true, 14, 15, false}, CursorCase{true, 0x2B, 12, false}),
    zu::PrintedName());

TEST_F(PcMachineTest, BeepsAreCounted) {
    PcBeep();
    PcBeep();
    EXPECT_EQ(PcMachineBeepCount(), 2);
    PcMachineInit(false);
    EXPECT_EQ(PcMachineBeepCount(), 0);
}

// The waiting rule: one empty check is a look, two in a row are a polling loop.
class WaitingRuleTest : public PcMachineTest {};

TEST_F(WaitingRuleTest, OneEmptyCheckAnswersWithoutWaiting) {
    EXPECT_FALSE(PcKeystrokeWaiting());
    EXPECT_FALSE(PcMachineScreenDrawn());
}

TEST_F(WaitingRuleTest, TwoEmptyChecksInARowWait) {
    // The block runs in a child process. Its exit(0) is reached only if neither check waits, and
    // then the code 0 fails against kAwaited.
    EXPECT_EXIT(
        {
            PcKeystrokeWaiting();
            PcKeystrokeWaiting();
            exit(0);
        },
        ::testing::ExitedWithCode(kAwaited), "");
}

TEST_F(WaitingRuleTest, VideoOrCursorActivityBetweenChecksIsWorkNotWaiting) {
    EXPECT_FALSE(PcKeystrokeWaiting());
    // Each of the three calls must restart the count by itself. If one did not, the check after it
    // would be the second empty one in a row and end the test process.
    PcPokeVideo(kColourVideoSegment, 0, 'x');
    EXPECT_FALSE(PcKeystrokeWaiting());
    PcSetCursorPosition(1, 1);
    EXPECT_FALSE(PcKeystrokeWaiting());
    PcSetCursorShape(6, 7);
    EXPECT_FALSE(PcKeystrokeWaiting());
}

TEST_F(WaitingRuleTest, AReadBetweenChecksStartsAfresh) {
    PcMachineType('k');
    EXPECT_TRUE(PcKeystrokeWaiting());
    EXPECT_EQ(PcReadKeystroke(), 'k');
    EXPECT_FALSE(PcKeystrokeWaiting());
    PcMachineType('m');
    // Without the key typed just before, this would be the second empty check in a row.
    EXPECT_TRUE(PcKeystrokeWaiting()) << "a typed key is found without waiting";
}

TEST_F(WaitingRuleTest, ReadingAnEmptyBufferWaits) {
    // A read has no free first look: a single call on an empty buffer already waits.
    EXPECT_EXIT(
        {
            PcReadKeystroke();
            exit(0);
        },
        ::testing::ExitedWithCode(kAwaited), "");
}

// Code page 437.
std::u32string DecodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char lead = s[i];
        // The lead byte alone gives the length, so the text must be well-formed UTF-8.
        int n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask strips the length bits from the lead byte, and each following byte adds six
        // bits. For E2 94 82, n is 3 and the mask 0x0F: 2, then 0x94, then 0x2502.
        char32_t c = n == 1 ? lead : lead & (0x7F >> n);
        for (int k = 1; k < n; k++) c = c << 6 | (s[i + k] & 0x3F);
        out += c;
        i += n;
    }
    return out;
}

TEST(Cp437Test, GlyphsOfTheCodesTheScreensUse) {
    const std::pair<int, char32_t> kGlyphs[] = {
        {0, U' '},        {1, U'\u263A'},   {7, U'\u2022'},   {13, U'\u266A'},  {31, U'\u25BC'},
        {'A', U'A'},      {127, U'\u2302'}, {128, U'\u00C7'}, {179, U'\u2502'}, {184, U'\u2555'},
        {190, U'\u255B'}, {191, U'\u2510'}, {192, U'\u2514'}, {196, U'\u2500'}, {205, U'\u2550'},
        {212, U'\u2558'}, {213, U'\u2552'}, {217, U'\u2518'}, {218, U'\u250C'}, {224, U'\u03B1'},
        {249, U'\u2219'}, {250, U'\u00B7'}, {254, U'\u25A0'}, {255, U'\u00A0'}};
    for (const auto& g : kGlyphs)
        EXPECT_EQ(DecodeUtf8(Cp437Glyph(static_cast<uint8_t>(g.first))), std::u32string(1, g.second))
            << "code " << g.first;
}

TEST(Cp437Test, EveryCodeHasOneGlyphAndUpperCodesTypeBack) {
    std::u32string seen;
    // Code 0 is left out because it shares the blank with code 32 and would count as a repeat.
    for (int code = 1; code < 256; code++) {
        std::u32string glyph = DecodeUtf8(Cp437Glyph(static_cast<uint8_t>(code)));
        ASSERT_EQ(glyph.size(), 1u) << "code " << code;
        EXPECT_EQ(seen.find(glyph[0]), std::u32string::npos) << "code " << code << " repeats a glyph";
        seen += glyph;
        // These codes have a glyph to show, but typing that glyph must give -1 and not a control
        // key.
        bool control = code < 32 || code == 127;
        EXPECT_EQ(Utf8ToCp437(glyph[0]), control ? -1 : code) << "code " << code;
    }
}

TEST(Cp437Test, CharactersOutsideTheCodePageHaveNoCode) {
    EXPECT_EQ(Utf8ToCp437(0x20AC), -1);  // euro sign
    EXPECT_EQ(Utf8ToCp437(0x00C0), -1);  // A grave
    EXPECT_EQ(Utf8ToCp437(0x1F600), -1);
    EXPECT_EQ(Utf8ToCp437(0x263A), -1) << "a control code's glyph does not type the control";
    // The control character itself does convert, unlike the glyph drawn for code 13.
    EXPECT_EQ(Utf8ToCp437(13), 13);
}

}  // namespace
