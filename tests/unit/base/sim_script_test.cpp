// The scripted console's key script: tokens to keystrokes, waits and snapshots, the
// bad tokens it refuses, and the notation of a keyboard buffer written back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/param_names.h"
#include "tools/harness/key_script.h"

namespace {

// A script read whole, as one line of steps: K<hex keystroke> W S<name> or E<line>:<token>.
std::string Steps(const std::string& script) {
    KeyScriptReader reader;
    KeyScriptStart(&reader, script.data(), script.size());
    std::string out;
    for (int guard = 0; guard < 1000; guard++) {
        KeyScriptStep step = KeyScriptNext(&reader);
        char item[128];
        switch (step.kind) {
            case kStepKey:
                snprintf(item, sizeof item, "K%04X ", step.keystroke);
                break;
            case kStepWait:
                snprintf(item, sizeof item, "W ");
                break;
            case kStepSnap:
                snprintf(item, sizeof item, "S%s ", step.text);
                break;
            case kStepError:
                return out + "E" + std::to_string(step.line) + ":" + step.text;
            case kStepEnd:
                return out;
        }
        out += item;
    }
    return out + "(no end)";
}

struct ScriptCase {
    const char* script;
    const char* steps;
};
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.script; }

class KeyScriptTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(KeyScriptTest, ReadsIntoSteps) {
    EXPECT_EQ(Steps(GetParam().script), GetParam().steps) << "script: " << GetParam().script;
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, KeyScriptTest,
    ::testing::Values(
        ScriptCase{"", ""}, ScriptCase{"  \n\t\r\n # only a comment\n", ""},
        ScriptCase{"\"QV\" <Enter>", "K0051 K0056 K000D "}, ScriptCase{"\"a b\"", "K0061 K0020 K0062 "},
        ScriptCase{"\"\"", ""},
        ScriptCase{"\"say \\\"hi\\\" \\\\\"", "K0073 K0061 K0079 K0020 K0022 K0068 K0069 K0022 K0020 K005C "},
        ScriptCase{"\"#not a comment\"",
                   "K0023 K006E K006F K0074 K0020 K0061 K0020 K0063 K006F K006D K006D K0065 K006E K0074 "},
        ScriptCase{"<Esc> <Backspace> <Tab> <Ctrl-N> <Ctrl-Y>", "K001B K0008 K0009 K000E K0019 "},
        ScriptCase{"<F1> <F10> <Home> <End> <Up> <Down>", "K3B00 K4400 K4700 K4F00 K4800 K5000 "},
        ScriptCase{"<Left> <Right> <PgUp> <PgDn> <Ins> <Del>", "K4B00 K4D00 K4900 K5100 K5200 K5300 "},
        ScriptCase{"<1> <65> <127> <128> <196> <255> <007>", "K0001 K0041 K007F K0000 K4400 K7F00 K0007 "},
        ScriptCase{"wait snap first wait", "W Sfirst W "},
        ScriptCase{"snap\n  after-newline", "Safter-newline "},
        ScriptCase{"<Enter># comment right after\nwait", "K000D W "},
        ScriptCase{"<BS> <Ctrl-H> <F11> <F12>", "K0008 K0008 K8500 K8600 "},
        ScriptCase{"<Ctrl-A> <Ctrl-C> <Ctrl-M> <Ctrl-Z>", "K0001 K0003 K000D K001A "},
        // Ctrl-Break as the BIOS stores it: keystroke 0.
        ScriptCase{"<Ctrl-Break> \"a\"", "K0000 K0061 "},
        // A snap after typed keys waits first, so that it shows them processed; right after
        // a wait, or before any key, it is taken as it stands.
        ScriptCase{"\"x\" <Enter> snap a snap b wait", "K0078 K000D W Sa Sb W "},
        ScriptCase{"wait \"x\" wait snap a", "W K0078 W Sa "},
        ScriptCase{"snap start <F10> snap after", "Sstart K4400 W Safter "},
        ScriptCase{"\"\xE2\x94\x80\xC3\xA9\"",
                   "K00C4 K0082 "},  // box line and e acute: their code page 437 codes
        // Bad tokens: reported with the line they start on.
        ScriptCase{"wait\n<Enter>\nWAIT", "W K000D E3:WAIT"}, ScriptCase{"<Return>", "E1:<Return>"},
        ScriptCase{"<enter>", "E1:<enter>"}, ScriptCase{"<0>", "E1:<0>"},
        ScriptCase{"<ctrl-a>", "E1:<ctrl-a>"}, ScriptCase{"<F13>", "E1:<F13>"},
        ScriptCase{"<256>", "E1:<256>"}, ScriptCase{"<12a>", "E1:<12a>"}, ScriptCase{"<>", "E1:<>"},
        ScriptCase{"Enter", "E1:Enter"}, ScriptCase{"\n\"open", "K006F K0070 K0065 K006E E2:\"open"},
        ScriptCase{"\"two\nlines\"", "K0074 K0077 K006F E1:\"two"}, ScriptCase{"\"a\\n\"", "K0061 E1:\"a\\n"},
        ScriptCase{"\"ab\"<Enter>", "K0061 K0062 E1:\"ab\"<Enter>"},
        ScriptCase{"\"\xE2\x82\xAC\"", "E1:\"\xE2\x82\xAC"},  // the euro sign is not in the code page
        ScriptCase{"\"\xFF\"", "E1:\"\xFF"}, ScriptCase{"\"tab\there\"", "K0074 K0061 K0062 E1:\"tab\t"},
        ScriptCase{"snap", "E1:snap"}, ScriptCase{"snap # no name\n", "E1:snap"},
        // A snapshot name is a plain file name in the output folder.
        ScriptCase{"snap release_dir.2 snap A-1", "Srelease_dir.2 SA-1 "},
        ScriptCase{"snap ../escaped", "E1:snap ../escaped"}, ScriptCase{"snap ..", "E1:snap .."},
        ScriptCase{"snap .", "E1:snap ."}, ScriptCase{"snap .hidden", "E1:snap .hidden"},
        ScriptCase{"snap sub/name", "E1:snap sub/name"}, ScriptCase{"snap /tmp/name", "E1:snap /tmp/name"},
        ScriptCase{"snap sub\\name", "E1:snap sub\\name"}, ScriptCase{"snap C:name", "E1:snap C:name"},
        ScriptCase{"wait\nsnap \"quoted\"", "W E2:snap \"quoted\""},
        ScriptCase{"snap na\xC3\xAFve", "E1:snap na\xC3\xAFve"}),
    zu::NumberedPrintedName());

TEST(KeyScriptReaderTest, StaysStoppedAfterABadToken) {
    std::string script = "<Bad> \"x\"";
    KeyScriptReader reader;
    KeyScriptStart(&reader, script.data(), script.size());
    KeyScriptStep first = KeyScriptNext(&reader);
    ASSERT_EQ(first.kind, kStepError);
    EXPECT_NE(first.problem, nullptr);
    EXPECT_EQ(KeyScriptNext(&reader).kind, kStepError);
}

TEST(KeyScriptReaderTest, ReportsATooLongSnapshotName) {
    EXPECT_EQ(Steps("snap " + std::string(63, 'n')), "S" + std::string(63, 'n') + " ");
    EXPECT_EQ(Steps("snap " + std::string(64, 'n')).substr(0, 3), "E1:");
}

std::string Notation(const std::vector<uint16_t>& keys) {
    char out[512];
    int length = KeyScriptNotation(keys.data(), static_cast<int>(keys.size()), out, sizeof out);
    EXPECT_EQ(length, static_cast<int>(strlen(out)));
    return out;
}

struct NotationCase {
    std::vector<uint16_t> keys;
    const char* notation;
};
void PrintTo(const NotationCase& c, std::ostream* os) { *os << c.notation; }

class KeyNotationTest : public ::testing::TestWithParam<NotationCase> {};

TEST_P(KeyNotationTest, WritesTheBufferAsAScript) {
    EXPECT_EQ(Notation(GetParam().keys), GetParam().notation);
}

INSTANTIATE_TEST_SUITE_P(
    Buffers, KeyNotationTest,
    ::testing::Values(
        NotationCase{{}, ""}, NotationCase{{'Q', 'V', 13}, "\"QV\" <Enter>\n"},
        NotationCase{{0x1C0D}, "<Enter>\n"},  // a scan code with a character does not matter
        NotationCase{{'a', ' ', '"', '\\', 'b'}, "\"a \\\"\\\\b\"\n"},
        NotationCase{{'x', 0x4400, 'y', 27, 8, 9, 14, 25},
                     "\"x\" <F10> \"y\" <Esc> <Backspace> <Tab> <Ctrl-N> <Ctrl-Y>\n"},
        NotationCase{{0x4800, 0x5300, 0x3B00}, "<Up> <Del> <F1>\n"},
        NotationCase{{1, 127, 0x2D00, 196, 0x00E9}, "<Ctrl-A> <127> <173> \"\xE2\x94\x80\xCE\x98\"\n"},
        NotationCase{{0, 'a'}, "<Ctrl-Break> \"a\"\n"},
        // F11 and F12 by their scan codes from 128 on; a control character by its Ctrl name
        // unless it has a key of its own.
        NotationCase{{0x8500, 0x8600, 3, 26, 13, 8}, "<F11> <F12> <Ctrl-C> <Ctrl-Z> <Enter> <Backspace>\n"},
        // Characters from 128 on are quoted as their glyphs, with the ASCII ones around them.
        NotationCase{{'a', 0x0082, 'b', 0x00FF, 0x4400, 0x00B3},
                     "\"a\xC3\xA9"
                     "b\xC2\xA0\" <F10> \"\xE2\x94\x82\"\n"}),
    zu::NumberedPrintedName());

TEST(KeyNotationTest, ReadsBackAsTheSameKeyCodes) {
    const std::vector<uint16_t> keys = {'C', 'D', ' ', '\\', 'Q', 'V', 13, 0x4400, 0x2D00, 7, '"'};
    std::string script = Notation(keys);
    KeyScriptReader reader;
    KeyScriptStart(&reader, script.data(), script.size());
    for (uint16_t key : keys) {
        KeyScriptStep step = KeyScriptNext(&reader);
        ASSERT_EQ(step.kind, kStepKey) << script;
        EXPECT_EQ(step.keystroke, key) << script;
    }
    EXPECT_EQ(KeyScriptNext(&reader).kind, kStepEnd);
}

// Every keystroke the notation can name: the typed characters 1 to 255 (scan code 0)
// and the extended keys, key codes 128 to 255 (character 0, scan code 0 to 127).
std::vector<uint16_t> EveryKeystroke() {
    std::vector<uint16_t> keys;
    for (int code = 1; code <= 255; code++) keys.push_back(static_cast<uint16_t>(code));
    for (int scan = 0; scan < 128; scan++) keys.push_back(static_cast<uint16_t>(scan << 8));
    return keys;
}

std::vector<uint16_t> KeystrokesRead(const std::string& script) {
    KeyScriptReader reader;
    KeyScriptStart(&reader, script.data(), script.size());
    std::vector<uint16_t> keys;
    for (;;) {
        KeyScriptStep step = KeyScriptNext(&reader);
        if (step.kind != kStepKey) {
            EXPECT_EQ(step.kind, kStepEnd)
                << "at '" << step.text << "': " << (step.problem ? step.problem : "");
            return keys;
        }
        keys.push_back(step.keystroke);
    }
}

TEST(KeyNotationTest, EveryKeystrokeReadsBackAsItself) {
    std::vector<uint16_t> keys = EveryKeystroke();
    // Each alone, as the only key left in the buffer.
    for (uint16_t key : keys) {
        std::string script = Notation({key});
        EXPECT_EQ(KeystrokesRead(script), std::vector<uint16_t>{key}) << std::hex << key << ": " << script;
    }
    // All together, so that characters share quotes and keys stand between them.
    char out[8192];
    KeyScriptNotation(keys.data(), static_cast<int>(keys.size()), out, sizeof out);
    EXPECT_EQ(KeystrokesRead(out), keys) << out;
}

TEST(KeyNotationTest, CutsToTheRoomGiven) {
    const uint16_t keys[] = {'a', 'b', 'c', 13};
    char out[6];
    int length = KeyScriptNotation(keys, 4, out, sizeof out);
    EXPECT_EQ(length, 5);
    EXPECT_STREQ(out, "\"abc\"");
}

TEST(KeystrokeOfKeyCodeTest, CharactersBelow128ExtendedKeysFrom128) {
    EXPECT_EQ(KeystrokeOfKeyCode(13), 13);
    EXPECT_EQ(KeystrokeOfKeyCode(127), 127);
    EXPECT_EQ(KeystrokeOfKeyCode(128), 0x0000);
    EXPECT_EQ(KeystrokeOfKeyCode(196), 68 << 8);
    EXPECT_EQ(KeystrokeOfKeyCode(255), 127 << 8);
}

}  // namespace
