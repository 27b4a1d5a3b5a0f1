// The text functions: blanks and control characters, case, trailing padding, fixed
// widths and centring, each as a table of inputs and results.
#include <gtest/gtest.h>

#include <string>

#include "screen/text_helpers.h"
#include "support/param_names.h"
#include "support/texts.h"

namespace {

using zu::S;
using zu::T;

// Shared by the StripBlanks, UpperCase, TrimTrailing and CentreText suites. The texts are
// std::string and not char pointers, so a case can carry code zero inside.
struct UnaryCase {
    const char* name;
    std::string input;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UnaryCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const UnaryCase& c, std::ostream* os) { *os << c.name; }

class StripBlanksTest : public ::testing::TestWithParam<UnaryCase> {};
TEST_P(StripBlanksTest, DropsEveryCodeUpToBlank) {
    EXPECT_EQ(S(StripBlanks(T(GetParam().input))), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, StripBlanksTest,
    ::testing::Values(UnaryCase{"empty", "", ""}, UnaryCase{"only blanks and tabs", "  \t \t  ", ""},
                      UnaryCase{"inner and outer blanks", " DEVICE = C:\\X00.SYS ", "DEVICE=C:\\X00.SYS"},
                      UnaryCase{"control characters",
                                std::string("A\x01"
                                            "B\r\nC\x1f",
                                            7),
                                "ABC"},
                      UnaryCase{"code zero", std::string("A\0B", 3), "AB"},
                      UnaryCase{"high codes stay", "\x80 \xff\xe9", "\x80\xff\xe9"}),
    zu::PrintedName());

class UpperCaseTest : public ::testing::TestWithParam<UnaryCase> {};
TEST_P(UpperCaseTest, ChangesOnlyLatinLetters) {
    EXPECT_EQ(S(UpperCase(T(GetParam().input))), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, UpperCaseTest,
    ::testing::Values(UnaryCase{"empty", "", ""}, UnaryCase{"letters", "c:\\qvarlin az", "C:\\QVARLIN AZ"},
                      UnaryCase{"neighbours of a and z", "`a{z@", "`A{Z@"},
                      UnaryCase{"digits and punctuation", "0-9_.!~", "0-9_.!~"},
                      UnaryCase{"accented characters", "\x81\x82\x84\xa4\xe1", "\x81\x82\x84\xa4\xe1"}),
    zu::PrintedName());

class TrimTrailingTest : public ::testing::TestWithParam<UnaryCase> {};
TEST_P(TrimTrailingTest, DropsTrailingBlanksAndUnderscores) {
    EXPECT_EQ(S(TrimTrailing(T(GetParam().input))), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, TrimTrailingTest,
                         ::testing::Values(UnaryCase{"empty", "", ""},
                                           UnaryCase{"mixed padding", "C:\\QV__  ", "C:\\QV"},
                                           UnaryCase{"interleaved padding", "C:\\QV _ _", "C:\\QV"},
                                           UnaryCase{"only padding", " __ _  ", ""},
                                           UnaryCase{"inner and leading kept", " _A B_C", " _A B_C"},
                                           UnaryCase{"tab is not padding", "AB\t ", "AB\t"}),
                         zu::PrintedName());

struct ReplicateCase {
    uint8_t character;
    int count;
    std::string expected;
};
void PrintTo(const ReplicateCase& c, std::ostream* os) {
    *os << "code" << static_cast<int>(c.character) << (c.count < 0 ? "_minus_" : "_times_")
        << (c.count < 0 ? -c.count : c.count);
}
class ReplicateTest : public ::testing::TestWithParam<ReplicateCase> {};
TEST_P(ReplicateTest, GivesCountCopies) {
    EXPECT_EQ(S(Replicate(GetParam().character, GetParam().count)), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, ReplicateTest,
                         ::testing::Values(ReplicateCase{'x', 0, ""}, ReplicateCase{'x', -1, ""},
                                           ReplicateCase{'x', -300, ""},
                                           ReplicateCase{196, 3, "\xc4\xc4\xc4"},
                                           ReplicateCase{' ', 68 - 38, std::string(30, ' ')},
                                           ReplicateCase{'=', 255, std::string(255, '=')}),
                         zu::PrintedName());

struct FitCase {
    const char* name;
    std::string input;
    int width;
    std::string expected;
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }
class FitToWidthTest : public ::testing::TestWithParam<FitCase> {};
TEST_P(FitToWidthTest, GivesExactlyWidthCharacters) {
    EXPECT_EQ(S(FitToWidth(T(GetParam().input), GetParam().width)), GetParam().expected);
}
const std::string kSixty = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx";
INSTANTIATE_TEST_SUITE_P(
    Cases, FitToWidthTest,
    ::testing::Values(FitCase{"longer is cut", kSixty, 56, kSixty.substr(0, 56)},
                      FitCase{"shorter is padded", "C:\\QV", 56, "C:\\QV" + std::string(51, ' ')},
                      FitCase{"exact stays", kSixty.substr(0, 56), 56, kSixty.substr(0, 56)},
                      FitCase{"empty padded", "", 3, "   "}, FitCase{"width zero", "ABC", 0, ""},
                      FitCase{"width negative", "ABC", -5, ""},
                      FitCase{"trailing blanks kept when cut", "AB   CD", 4, "AB  "}),
    zu::PrintedName());

class CentreTextTest : public ::testing::TestWithParam<UnaryCase> {};
TEST_P(CentreTextTest, MovesTheVisiblePartRight) {
    EXPECT_EQ(S(CentreText(T(GetParam().input))), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, CentreTextTest,
                         ::testing::Values(UnaryCase{"no trailing blank", "ABC", "ABC"},
                                           UnaryCase{"odd trailing blanks extra goes left", "AB   ", "  AB "},
                                           UnaryCase{"even trailing blanks", "AB    ", "  AB  "},
                                           UnaryCase{"one trailing blank", "AB ", " AB"},
                                           UnaryCase{"inner blanks kept", "A B  ", " A B "},
                                           UnaryCase{"underscore counts as text", "A_ ", " A_"},
                                           UnaryCase{"trailing tab is text", "A\t  ", " A\t "},
                                           UnaryCase{"empty unchanged", "", ""},
                                           UnaryCase{"leading blank unchanged", " AB  ", " AB  "},
                                           UnaryCase{"leading control unchanged",
                                                     "\x01"
                                                     "AB  ",
                                                     "\x01"
                                                     "AB  "}),
                         zu::PrintedName());

// The line has 45 characters, so FitToWidth adds 35 blanks and 18 of them go left. Counted from 0,
// the text covers positions 18 to 62.
TEST(CentreTextTest, CentresTheStartLineOnAnEightyColumnRow) {
    std::string line = "Press any key to begin installation procedure";
    std::string centred = S(CentreText(FitToWidth(T(line), 80)));
    ASSERT_EQ(centred.size(), 80u);
    EXPECT_EQ(centred.find_first_not_of(' '), 18u);
    EXPECT_EQ(centred.find_last_not_of(' '), 62u);
    EXPECT_EQ(centred.substr(18, 45), line);
}

// 254 trailing blanks split evenly, 127 on each side, which puts the X at index 127 with nothing
// lost at length 255.
TEST(CentreTextTest, KeepsEveryCharacterOfAFullLengthText) {
    std::string text = "X" + std::string(254, ' ');
    std::string centred = S(CentreText(T(text)));
    ASSERT_EQ(centred.size(), 255u);
    EXPECT_EQ(centred.find('X'), 127u);
}

}  // namespace
