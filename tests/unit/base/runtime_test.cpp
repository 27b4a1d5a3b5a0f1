// The language runtime stand-in over the DOS world: text files read line by line (line
// ends, the end-of-file mark, long lines, lines across the reader's 128-byte buffer, the
// read limit and failed reads) and environment variables looked up by name.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "dos_world_fixture.h"
#include "platform/runtime/environment.h"
#include "platform/runtime/text_file.h"
#include "support/texts.h"

namespace {

using zu::S;

using RuntimeTest = zu::DosWorldTest;

struct LinesCase {
    const char* name;
    std::string content;
    std::vector<std::string> lines;  // every line read until the end counts as reached
};
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

// The lines a text file yields until its end counts as reached, at most most + 1 of
// them, so that a reader that never reaches the end shows as a line too many.
std::vector<std::string> AllLines(TextFile& file, size_t most) {
    std::vector<std::string> lines;
    while (!TextFileAtEnd(file) && lines.size() <= most) lines.push_back(S(ReadTextLine(file)));
    return lines;
}

class TextFileTest : public RuntimeTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(TextFileTest, ReadsLinesUpToTheEnd) {
    MakeFile("LINES.TXT", GetParam().content);
    TextFile file;
    ASSERT_TRUE(OpenTextFile(file, MakeText("C:\\LINES.TXT")));
    std::vector<std::string> lines = AllLines(file, GetParam().lines.size());
    CloseTextFile(file);
    EXPECT_EQ(lines, GetParam().lines);
}

const std::string kBufferMinusOne(127, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFileTest,
    ::testing::Values(
        LinesCase{"Empty", "", {}}, LinesCase{"CarriageReturnAndLineFeed", "A\r\nB\r\n", {"A", "B"}},
        LinesCase{"LastLineWithoutEnd", "A\r\nB", {"A", "B"}},
        LinesCase{"CarriageReturnAlone", "A\rB\r", {"A", "B"}},
        LinesCase{"EmptyLines", "\r\n\r\nC", {"", "", "C"}}, LinesCase{"LineFeedAlone", "A\nB\n", {"A", "B"}},
        LinesCase{"LineEndsMixed", "A\nB\r\nC\rD", {"A", "B", "C", "D"}},
        LinesCase{"LineFeedAfterCrLfIsAnEmptyLine", "A\r\n\nB\r\n", {"A", "", "B"}},
        LinesCase{"LineFeedThenCarriageReturnAreTwoEnds", "A\n\rB", {"A", "", "B"}},
        LinesCase{"EndMarkEndsTheLineAndTheFile",
                  "AB\x1a"
                  "CD\r\nEF\r\n",
                  {"AB"}},
        LinesCase{"EndMarkAfterALineEnd",
                  "AB\r\n\x1a"
                  "CD\r\n",
                  {"AB"}},
        LinesCase{"LongLineCutAndTheRestSkipped",
                  std::string(300, 'L') + "\r\nN\r\n",
                  {std::string(255, 'L'), "N"}},
        LinesCase{"LineFeedInTheNextBuffer", kBufferMinusOne + "\r\nB\r\n", {kBufferMinusOne, "B"}},
        LinesCase{"LineFeedAloneAtTheBufferEnd", kBufferMinusOne + "\nB", {kBufferMinusOne, "B"}},
        LinesCase{"CarriageReturnEndsTheFile", kBufferMinusOne + "\r", {kBufferMinusOne}},
        LinesCase{"EndMarkInTheNextBuffer",
                  kBufferMinusOne + "\r\x1a"
                                    "B",
                  {kBufferMinusOne}}),
    [](const ::testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

TEST_F(RuntimeTest, ReadingStopsAtTheReadLimit) {
    // Lines of 8 bytes up to the limit exactly, then lines the reader must not reach.
    const std::string line = "ABCDEF\r\n";
    const size_t withinLimit = kTextFileReadLimit / line.size();
    std::string content;
    for (size_t i = 0; i < withinLimit; i++) content += line;
    for (int i = 0; i < 100; i++) content += "BEYOND\r\n";
    MakeFile("ENDLESS.TXT", content);
    TextFile file;
    ASSERT_TRUE(OpenTextFile(file, MakeText("C:\\ENDLESS.TXT")));
    std::vector<std::string> lines = AllLines(file, withinLimit + 100);
    EXPECT_TRUE(TextFileAtEnd(file));
    EXPECT_EQ("", S(ReadTextLine(file)));
    CloseTextFile(file);
    EXPECT_EQ(std::vector<std::string>(withinLimit, "ABCDEF"), lines);
}

TEST_F(RuntimeTest, AFailedReadIsTheEnd) {
    MakeFile("LINES.TXT", "A\r\nB\r\n");
    TextFile file;
    ASSERT_TRUE(OpenTextFile(file, MakeText("C:\\LINES.TXT")));
    ASSERT_FALSE(DosClose(file.handle).failed);  // every read from now on fails
    EXPECT_TRUE(AllLines(file, 0).empty());
    EXPECT_TRUE(TextFileAtEnd(file));
    EXPECT_EQ("", S(ReadTextLine(file)));
}

TEST_F(RuntimeTest, OpeningAMissingTextFileFails) {
    TextFile file;
    EXPECT_FALSE(OpenTextFile(file, MakeText("C:\\MISSING.TXT")));
}

// A variable set in the host environment for one test and removed after it.
class EnvironmentTest : public RuntimeTest {
protected:
    void SetUp() override {
        setenv("ZU_RUNTIME_VALUE", "C:\\DOS\\COMMAND.COM = x", 1);
        setenv("ZU_RUNTIME_EMPTY", "", 1);
        RuntimeTest::SetUp();
    }
    void TearDown() override {
        unsetenv("ZU_RUNTIME_VALUE");
        unsetenv("ZU_RUNTIME_EMPTY");
    }
};

TEST_F(EnvironmentTest, GetEnvFindsTheWholeNameWhateverItsCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"ZU_RUNTIME_VALUE", "C:\\DOS\\COMMAND.COM = x"},
        {"zu_runtime_value", "C:\\DOS\\COMMAND.COM = x"},
        {"ZU_RUNTIME_EMPTY", ""},
        {"ZU_RUNTIME", ""},         // a prefix of a name is not the name
        {"ZU_RUNTIME_VALUEX", ""},  // nor is a longer name
        {"ZU_RUNTIME_MISSING", ""},
    };
    for (const auto& [name, value] : cases) EXPECT_EQ(S(GetEnv(MakeText(name))), value) << name;
}

TEST(TextTest, ConcatJoinsAndCutsAt255EvenWhenTheResultReplacesAnOperand) {
    Text a = zu::T("abc");
    EXPECT_EQ(S(Concat(a, zu::T("de"))), "abcde");
    a = Concat(a, a);
    EXPECT_EQ(S(a), "abcabc");
    Text full = zu::T(std::string(250, 'x'));
    EXPECT_EQ(S(Concat(full, zu::T("1234567"))), std::string(250, 'x') + "12345");
}

TEST(TextTest, AppendCharAddsOneUnlessTheTextIsFull) {
    Text t = zu::T("ab");
    t = AppendChar(t, 'c');
    EXPECT_EQ(S(t), "abc");
    Text full = zu::T(std::string(255, 'y'));
    EXPECT_EQ(S(AppendChar(full, 'z')), std::string(255, 'y'));
}

}  // namespace
