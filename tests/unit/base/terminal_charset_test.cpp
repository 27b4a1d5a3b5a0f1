// The terminal's charset: the line-drawing set read from a compiled terminfo entry in
// either of its formats, and what is left empty when an entry lacks it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <string>

#include "platform/host/terminal_charset.h"
#include "support/scenario.h"

namespace zu {
namespace {

const int kSmacs = 25, kRmacs = 38, kAcsc = 146;

void PutShort(std::string* out, int value) {
    out->push_back(static_cast<char>(value & 0xFF));
    out->push_back(static_cast<char>(value >> 8 & 0xFF));
}

// A compiled entry with these string capabilities by number, in the legacy format (16-bit
// numbers) or the extended one (32-bit numbers), with a few booleans and numbers before
// them as real entries have; a capability of "" is cancelled.
std::string CompiledEntry(const std::map<int, std::string>& strings, bool extended) {
    const std::string names = "zu-test|a test terminal";
    const int booleans = 3, numbers = 2;  // 3 booleans: the numbers start after a pad byte
    int count = strings.empty() ? 0 : strings.rbegin()->first + 1;
    std::string table, offsets;
    for (int i = 0; i < count; i++) {
        auto found = strings.find(i);
        if (found == strings.end()) {
            PutShort(&offsets, 0xFFFF);
        } else if (found->second.empty()) {
            PutShort(&offsets, 0xFFFE);
        } else {
            PutShort(&offsets, static_cast<int>(table.size()));
            table += found->second + '\0';
        }
    }
    std::string entry;
    PutShort(&entry, extended ? 01036 : 0432);
    PutShort(&entry, static_cast<int>(names.size() + 1));
    PutShort(&entry, booleans);
    PutShort(&entry, numbers);
    PutShort(&entry, count);
    PutShort(&entry, static_cast<int>(table.size()));
    entry += names + '\0';
    entry += std::string(booleans, '\1');
    if (entry.size() % 2 != 0) entry += '\0';
    for (int i = 0; i < numbers; i++) entry += std::string(extended ? 4 : 2, '\x50');
    return entry + offsets + table;
}

class TerminfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        MakeDirs(dir / "z");
        setenv("TERMINFO", dir.path().c_str(), 1);
    }
    void TearDown() override { unsetenv("TERMINFO"); }
    RenderCharset Read(const std::map<int, std::string>& strings, bool extended) {
        WriteFile(dir / "z/zu-test", CompiledEntry(strings, extended));
        RenderCharset charset;
        charset.utf8 = false;
        TerminfoLineDrawing("zu-test", &charset);
        return charset;
    }
    TempDir dir;
};

TEST_F(TerminfoTest, ReadsTheLineDrawingSetInBothFormats) {
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "extended" : "legacy");
        RenderCharset charset =
            Read({{2, "\x1b[H"}, {kSmacs, "\x0e"}, {kRmacs, "\x0f"}, {kAcsc, "``aaqqxx0\x80lk"}}, extended);
        EXPECT_STREQ(charset.enterLineDrawing, "\x0e");
        EXPECT_STREQ(charset.exitLineDrawing, "\x0f");
        EXPECT_EQ(charset.lineDrawing['q'], 'q');
        EXPECT_EQ(charset.lineDrawing['x'], 'x');
        EXPECT_EQ(charset.lineDrawing['0'], '\x80');
        EXPECT_EQ(charset.lineDrawing['l'], 'k') << "acsc pairs the VT100 character with the terminal's";
        EXPECT_EQ(charset.lineDrawing['m'], 0) << "not in acsc";
    }
}

TEST_F(TerminfoTest, AnEntryWithoutTheWholeSetGivesNone) {
    const std::map<int, std::string> cases[] = {
        {{kSmacs, "\x0e"}, {kRmacs, "\x0f"}},               // no acsc: the entry ends before it
        {{kSmacs, "\x0e"}, {kRmacs, "\x0f"}, {kAcsc, ""}},  // acsc cancelled
        {{kRmacs, "\x0f"}, {kAcsc, "qq"}},                  // no smacs
    };
    for (const auto& strings : cases) {
        RenderCharset charset = Read(strings, false);
        EXPECT_STREQ(charset.enterLineDrawing, "");
        EXPECT_EQ(charset.lineDrawing['q'], 0);
    }
}

TEST_F(TerminfoTest, NoEntryOrAnUnsafeNameGivesNone) {
    WriteFile(dir / "z/zu-test", CompiledEntry({{kSmacs, "\x0e"}, {kRmacs, "\x0f"}, {kAcsc, "qq"}}, false));
    for (const char* term : {"zz-missing", "../z/zu-test", "z/zu-test", ""}) {
        RenderCharset charset;
        TerminfoLineDrawing(term, &charset);
        EXPECT_STREQ(charset.enterLineDrawing, "") << term;
    }
    WriteFile(dir / "z/zu-garbled", "not a terminfo entry at all");
    RenderCharset charset;
    TerminfoLineDrawing("zu-garbled", &charset);
    EXPECT_STREQ(charset.enterLineDrawing, "");
}

// The locale's name decides: C is ASCII, C.UTF-8 and en_US.utf8 are UTF-8, ISO-8859-1 is
// not; LC_ALL overrides LANG unless it is empty.
TEST(LocaleTest, OnlyAUtf8CharacterSetIsUtf8) {
    const struct {
        const char* lcAll;
        const char* lang;
        bool utf8;
    } cases[] = {{"C", "C.UTF-8", false},
                 {nullptr, "C.UTF-8", true},
                 {"C.UTF-8", "C", true},
                 {nullptr, "C", false},
                 {"", "en_US.utf8", true},
                 {nullptr, "de_DE.ISO-8859-1", false},
                 {nullptr, "sr_RS.UTF-8@latin", true},
                 {nullptr, "", false},
                 {nullptr, "UTF-8", false}};
    const char* lang = getenv("LANG");
    std::string savedLang = lang != nullptr ? lang : "";
    for (const auto& c : cases) {
        if (c.lcAll != nullptr)
            setenv("LC_ALL", c.lcAll, 1);
        else
            unsetenv("LC_ALL");
        unsetenv("LC_CTYPE");
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(LocaleIsUtf8(), c.utf8) << (c.lcAll ? c.lcAll : "-") << " " << c.lang;
    }
    unsetenv("LC_ALL");
    if (lang != nullptr)
        setenv("LANG", savedLang.c_str(), 1);
    else
        unsetenv("LANG");
}

}  // namespace
}  // namespace zu
