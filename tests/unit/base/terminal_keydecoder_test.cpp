// The terminal key decoder: byte sequences as terminals send them, in pieces and with
// time passing between them on the decoder's clock, against the PC keystrokes they must give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/pc_keydecoder.h"
#include "support/param_names.h"

namespace {

// Scripted byte pieces go through a fresh decoder for each table case, and the keystrokes it
// reports are compared with the expected list. Decode turns the pieces into feeds, pauses or the
// end of input, while Collect and FakeClock connect the decoder to the shared variables typed and
// nowMs. Both variables outlive a case, so each run has to reset them before it feeds anything.
// The last test drives the decoder without Decode, because it checks the remaining wait between
// the steps.
std::vector<uint16_t> typed;
void Collect(uint16_t keystroke) { typed.push_back(keystroke); }

// Time stands still unless a test adds to this, so the timing cases need no sleeping and give the
// same result on a slow machine.
int64_t nowMs;
int64_t FakeClock() { return nowMs; }

// Besides input pieces: time passing with nothing typed ("<40ms>"), after which the
// decoder is asked to end what the quiet has ended, as the backend asks while it waits;
// the whole quiet gap; and the end of the input.
std::string After(int ms) { return "<" + std::to_string(ms) + "ms>"; }
// A pause piece like any other, so it reaches the decoder through the clock and
// KeyDecoderEndQuietSequence. kInputEnd takes the other way, KeyDecoderQuietGap, with the clock
// unmoved.
const std::string kGap = After(kKeySequenceGapMs);
const char* const kInputEnd = "<end>";

// The milliseconds of a pause piece; -1 for any other piece.
int PauseMs(const std::string& piece) {
    // The size test comes first because size() - 3 would wrap round on a shorter piece. "<end>"
    // also starts with '<' but ends in "nd>", so it is no pause.
    bool pause = piece.size() > 3 && piece[0] == '<' && piece.compare(piece.size() - 3, 3, "ms>") == 0;
    // stoi stops at the first character that is no digit: "<40ms>" loses its '<', and "40ms>"
    // gives 40.
    return pause ? std::stoi(piece.substr(1)) : -1;
}

uint16_t Ch(uint8_t c) { return c; }
// A key without a character has its scan code in the high byte and zero in the low one, so Up is
// 72 << 8 = 0x4800. Ch leaves the high byte zero, which keeps the two kinds apart.
uint16_t Ext(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }

const uint16_t kUp = Ext(72), kDown = Ext(80), kRight = Ext(77), kLeft = Ext(75);
const uint16_t kHome = Ext(71), kEnd = Ext(79), kPgUp = Ext(73), kPgDn = Ext(81);
const uint16_t kIns = Ext(82), kDel = Ext(83);
// Holds for F1 to F10 only, whose scan codes run without a break: F(1) is Ext(59) and F(10) is
// Ext(68). F11 and F12 do not continue the row.
uint16_t F(int n) { return Ext(static_cast<uint8_t>(58 + n)); }
const uint16_t kEscKey = Ch(27), kEnter = Ch(13), kBack = Ch(8);
const uint16_t kAlt = kAltKeystroke;

struct DecodeCase {
    const char* name;
    std::vector<std::string> pieces;  // fed one call each, or pauses and the end
    std::vector<uint16_t> expected;
    // Cases that leave this out get false, the behaviour for a terminal, since aggregate
    // initialisation zeroes the missing last member.
    bool lineFeedIsEnter;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DecodeCase.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// Nothing is ended on the case's behalf after the last piece: bytes still held then give no
// keystroke, which is how a lone "\x1b" can expect an empty list.
std::vector<uint16_t> Decode(const DecodeCase& c) {
    typed.clear();
    nowMs = 1000;
    KeyDecoder decoder;
    KeyDecoderInit(&decoder, Collect, c.lineFeedIsEnter, FakeClock);
    for (const std::string& piece : c.pieces) {
        if (PauseMs(piece) >= 0) {
            // The clock moves before the decoder is asked, or it would judge the quiet by the old
            // time. Pauses add up: After(60) and After(40) ask at 1060 and at 1100, and the Esc
            // fed at 1000 ends only at the second.
            nowMs += PauseMs(piece);
            KeyDecoderEndQuietSequence(&decoder);
        } else if (piece == kInputEnd) {
            KeyDecoderQuietGap(&decoder);
        } else {
            // The length comes from the string and not from a terminating NUL, so a NUL inside a
            // piece is fed as well.
            KeyDecoderFeed(&decoder, reinterpret_cast<const uint8_t*>(piece.data()),
                           static_cast<int>(piece.size()));
        }
    }
    return typed;
}

class KeyDecoderTest : public ::testing::TestWithParam<DecodeCase> {};
// Whole lists are compared, so a surplus keystroke or a wrong order fails just as a missing one
// does.
TEST_P(KeyDecoderTest, GivesTheKeystrokesOfTheBytes) { EXPECT_EQ(Decode(GetParam()), GetParam().expected); }

// The numbers before '~' are not contiguous: 15 is F5 but 17 is F6, and 21 is F10. A modifier is
// read and discarded, so "\x1b[21;3~" is still F10 and "\x1b[1;2P" is F1.
INSTANTIATE_TEST_SUITE_P(
    TerminalForms, KeyDecoderTest,
    ::testing::Values(
        DecodeCase{"xterm arrows", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {kUp, kDown, kRight, kLeft}},
        DecodeCase{"application cursor arrows", {"\x1bOA\x1bOB\x1bOC\x1bOD"}, {kUp, kDown, kRight, kLeft}},
        DecodeCase{"home and end in every form",
                   {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~"},
                   {kHome, kEnd, kHome, kEnd, kHome, kEnd, kHome, kEnd}},
        DecodeCase{"F1-F4 xterm and tmux", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, {F(1), F(2), F(3), F(4)}},
        DecodeCase{"F1-F4 VT220", {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~"}, {F(1), F(2), F(3), F(4)}},
        DecodeCase{
            "F1-F5 Linux console", {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"}, {F(1), F(2), F(3), F(4), F(5)}},
        DecodeCase{"F5 to F10",
                   {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"},
                   {F(5), F(6), F(7), F(8), F(9), F(10)}},
        DecodeCase{"editing keys", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, {kIns, kDel, kPgUp, kPgDn}},
        DecodeCase{"modified keys as the plain key",
                   {"\x1b[1;5A\x1b[1;2H\x1b[1;2P\x1b[21;3~\x1b[3;5~\x1bO5S"},
                   {kUp, kHome, F(1), F(10), kDel, F(4)}}),
    zu::PrintedName());

// The end of a feed ends no sequence; only time, the end of input or a further byte does. The
// fixed pauses hold for a gap above 90 ms and up to 100 ms: 90 must still join the bytes, while 60
// + 40 must end the Esc. Change kKeySequenceGapMs beyond that range and these cases have to change
// too. Once the gap has passed, late bytes are plain text, so "[A" types two characters.
INSTANTIATE_TEST_SUITE_P(
    SplitAndTimed, KeyDecoderTest,
    ::testing::Values(
        DecodeCase{"sequence split after Esc", {"\x1b", "[A"}, {kUp}},
        DecodeCase{"sequence split in its number", {"\x1b[2", "1~"}, {F(10)}},
        DecodeCase{"sequence split byte by byte", {"\x1b", "[", "1", ";", "5", "C"}, {kRight}},
        DecodeCase{"lone Esc after the gap", {"\x1b", kGap}, {kEscKey}},
        DecodeCase{"no Esc before the gap", {"\x1b"}, {}},
        DecodeCase{"Esc, gap, then typed characters", {"\x1b", kGap, "[A"}, {kEscKey, Ch('['), Ch('A')}},
        DecodeCase{"Esc then a sequence", {"\x1b\x1b[A"}, {kEscKey, kUp}},
        DecodeCase{"two Escs", {"\x1b\x1b", kGap}, {kEscKey, kEscKey}},
        DecodeCase{"incomplete sequence at the gap is dropped", {"\x1b[1;", kGap, "x"}, {Ch('x')}},
        DecodeCase{"gap with nothing held", {kGap, "a", kGap}, {Ch('a')}},
        DecodeCase{"sequence split by 40 ms", {"\x1b", After(40), "[A"}, {kUp}},
        DecodeCase{"sequence split by 90 ms", {"\x1b[", After(90), "B"}, {kDown}},
        DecodeCase{"each byte 90 ms after the last",
                   {"\x1b", After(90), "[", After(90), "2", After(90), "1~"},
                   {F(10)}},
        DecodeCase{"no Esc just short of the gap", {"\x1b", After(kKeySequenceGapMs - 1)}, {}},
        DecodeCase{"the gap counts from the last byte", {"\x1b", After(60), After(40)}, {kEscKey}},
        DecodeCase{"sequence cut off by the gap", {"\x1b[2", kGap, "1~"}, {Ch('1'), Ch('~')}},
        DecodeCase{"lone Esc when the input ends", {"\x1b", kInputEnd}, {kEscKey}}),
    zu::PrintedName());

// Alt and a key arrive as Esc and the key: an ignored key, never the Esc key.
INSTANTIATE_TEST_SUITE_P(
    AltKeys, KeyDecoderTest,
    ::testing::Values(
        DecodeCase{"Alt+letter in one read", {"\x1bx"}, {kAlt}},
        DecodeCase{"Alt+letter split within the gap", {"\x1b", After(40), "x"}, {kAlt}},
        DecodeCase{"Alt+letter split by 90 ms", {"\x1b", After(90), "X"}, {kAlt}},
        DecodeCase{"Alt with capitals, digits, blank and punctuation",
                   {"\x1bQ\x1b"
                    "1\x1b \x1b.\x1b~"},
                   {kAlt, kAlt, kAlt, kAlt, kAlt}},
        DecodeCase{"Alt keys among typed text", {"a\x1bxb"}, {Ch('a'), kAlt, Ch('b')}},
        DecodeCase{"Alt+Backspace", {"\x1b\x7f"}, {kAlt}},
        DecodeCase{"Alt+UTF-8 letter",
                   {"\x1b\xc3\xa9"
                    "a"},
                   {kAlt, Ch('a')}},
        DecodeCase{"Alt+UTF-8 letter split", {"\x1b", After(40), "\xc3", "\xa9"}, {kAlt}},
        DecodeCase{
            "Alt+[ and Alt+O told from a sequence by the gap", {"\x1b[", kGap, "\x1bO", kGap}, {kAlt, kAlt}},
        DecodeCase{"Alt+O when the input ends", {"\x1bO", kInputEnd}, {kAlt}},
        DecodeCase{"Esc then a letter after the gap", {"\x1b", kGap, "x"}, {kEscKey, Ch('x')}},
        DecodeCase{"Esc then a control key", {"\x1b\r"}, {kEscKey, kEnter}},
        DecodeCase{
            "Alt keys from input that is not a terminal", {"\x1bx\x1b\n"}, {kAlt, kEscKey, kEnter}, true}),
    zu::PrintedName());

// Most cases end in an ordinary letter, which shows that the unknown sequence was swallowed up to
// its final byte and no further. If it ended too early, its remaining bytes would be typed; if too
// late, the letter would be lost. A control byte or an Esc in the middle abandons the sequence but
// still counts itself.
INSTANTIATE_TEST_SUITE_P(
    Unknown, KeyDecoderTest,
    ::testing::Values(
        DecodeCase{"unknown tilde number", {"\x1b[99~x"}, {Ch('x')}},
        DecodeCase{"tilde numbers between and beside the keys",
                   {"\x1b[0~\x1b[9~\x1b[10~\x1b[16~\x1b[22~\x1b[~x"},
                   {Ch('x')}},
        DecodeCase{"letters beside the keys", {"\x1b[E\x1b[G\x1bOT\x1b[O\x1bOIx"}, {Ch('x')}},
        DecodeCase{"terminal report", {"\x1b[?1;2cx"}, {Ch('x')}},
        DecodeCase{"private parameters are no key", {"\x1b[<0;3;4Mx"}, {Ch('x')}},
        DecodeCase{"bracketed paste keeps the text", {"\x1b[200~ab\x1b[201~"}, {Ch('a'), Ch('b')}},
        DecodeCase{"unknown SS3 key", {"\x1bOZy"}, {Ch('y')}},
        DecodeCase{"sequence longer than the buffer", {"\x1b[" + std::string(40, '1') + "A", "z"}, {Ch('z')}},
        DecodeCase{"unknown Linux console key", {"\x1b[[Zq"}, {Ch('q')}},
        DecodeCase{"control byte ends a broken sequence", {"\x1b[1\x03"}, {Ch(3)}},
        DecodeCase{"Esc inside a sequence starts a new one", {"\x1b[1\x1b[B"}, {kDown}}),
    zu::PrintedName());

// Some literals are split because a hex escape takes in every hex digit after it: "\xac" followed
// directly by "a" would be read as one escape. The overlong case spells 0xE9, the letter é, in
// three bytes (3 * 64 + 41 = 233); a decoder that accepted it would type code 130 before the 'd'.
INSTANTIATE_TEST_SUITE_P(
    Characters, KeyDecoderTest,
    ::testing::Values(
        DecodeCase{"printable text", {"ab 9~"}, {Ch('a'), Ch('b'), Ch(' '), Ch('9'), Ch('~')}},
        DecodeCase{"Backspace as DEL and as BS", {"\x7f\x08"}, {kBack, kBack}},
        DecodeCase{"Enter and control keys", {"\r\x03\x0e\x19\t"}, {kEnter, Ch(3), Ch(14), Ch(25), Ch(9)}},
        DecodeCase{"LF from a terminal is Ctrl-J", {"\n"}, {Ch(10)}},
        DecodeCase{"NUL is dropped", {std::string("a\0b", 3)}, {Ch('a'), Ch('b')}},
        DecodeCase{
            "UTF-8 letters as code page 437", {"\xc3\xa9\xc3\x84\xc3\x9f"}, {Ch(130), Ch(142), Ch(225)}},
        DecodeCase{"UTF-8 box and block characters", {"\xe2\x95\x90\xe2\x96\x91"}, {Ch(205), Ch(176)}},
        DecodeCase{"UTF-8 split across reads", {"\xe2", "\x95", "\x90"}, {Ch(205)}},
        DecodeCase{"characters code page 437 lacks are dropped",
                   {"\xe2\x82\xac"
                    "a"
                    "\xf0\x9f\x98\x80"
                    "b"},
                   {Ch('a'), Ch('b')}},
        DecodeCase{"broken UTF-8 keeps the next character",
                   {"\xc3"
                    "A"},
                   {Ch('A')}},
        DecodeCase{"stray and invalid bytes are dropped",
                   {"\xa9\xff\xc0\xa9"
                    "c"},
                   {Ch('c')}},
        DecodeCase{"overlong form is dropped",
                   {"\xe0\x83\xa9"
                    "d"},
                   {Ch('d')}},
        DecodeCase{"incomplete UTF-8 at the gap", {"\xe2\x95", kGap, "e"}, {Ch('e')}},
        DecodeCase{"incomplete UTF-8 split within the gap", {"\xe2", After(90), "\x95\x90"}, {Ch(205)}}),
    zu::PrintedName());

// The closing true makes LF an Enter. An LF right after a CR adds nothing, even when it comes in
// the next feed, so the decoder has to remember the CR between calls. In "\n\n\r\r" no LF follows
// a CR, so all four count.
INSTANTIATE_TEST_SUITE_P(
    InputNotATerminal, KeyDecoderTest,
    ::testing::Values(DecodeCase{"LF is Enter", {"a\nb"}, {Ch('a'), kEnter, Ch('b')}, true},
                      DecodeCase{"CR LF is one Enter", {"a\r\nb"}, {Ch('a'), kEnter, Ch('b')}, true},
                      DecodeCase{"CR LF split across reads", {"\r", "\n"}, {kEnter}, true},
                      DecodeCase{
                          "empty lines each an Enter", {"\n\n\r\r"}, {kEnter, kEnter, kEnter, kEnter}, true},
                      DecodeCase{"keys as in a terminal", {"\x1b[21~\x1bOP"}, {F(10), F(1)}, true}),
    zu::PrintedName());

// What the backend times its wait by: how long a held sequence may still wait for its next
// byte, counted from the last byte; -1 when nothing is held.
TEST(KeyDecoderGapTest, TellsHowLongAHeldSequenceMayWaitForMoreBytes) {
    // The table cases leave their keystrokes here, and the final comparison covers everything
    // collected in this test.
    typed.clear();
    nowMs = 1000;
    KeyDecoder decoder;
    KeyDecoderInit(&decoder, Collect, false, FakeClock);
    EXPECT_EQ(-1, KeyDecoderGapLeftMs(&decoder));
    KeyDecoderFeed(&decoder, reinterpret_cast<const uint8_t*>("\x1b["), 2);
    EXPECT_EQ(kKeySequenceGapMs, KeyDecoderGapLeftMs(&decoder));
    nowMs += 30;
    EXPECT_EQ(kKeySequenceGapMs - 30, KeyDecoderGapLeftMs(&decoder));
    // Completes Esc [ A, so Up is typed and nothing is held any more, although the gap had not run
    // out.
    KeyDecoderFeed(&decoder, reinterpret_cast<const uint8_t*>("A"), 1);
    EXPECT_EQ(-1, KeyDecoderGapLeftMs(&decoder));
    // The first byte of a two-byte UTF-8 character is held and timed like an unfinished escape
    // sequence.
    KeyDecoderFeed(&decoder, reinterpret_cast<const uint8_t*>("\xc3"), 1);
    nowMs += kKeySequenceGapMs + 50;
    EXPECT_EQ(0, KeyDecoderGapLeftMs(&decoder)) << "overdue is due now, not negative";
    KeyDecoderQuietGap(&decoder);
    EXPECT_EQ(-1, KeyDecoderGapLeftMs(&decoder));
    // Up is the only keystroke: the lone 0xC3 was dropped at the gap and not typed as a character.
    EXPECT_EQ(typed, std::vector<uint16_t>{kUp});
}

}  // namespace
