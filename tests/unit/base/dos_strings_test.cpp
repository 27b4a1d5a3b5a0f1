// The C-string helpers of the DOS world, against what the C library gives.
#include <gtest/gtest.h>
#include <string.h>
#include <strings.h>

#include "platform/host/dos_strings.h"

namespace {

// Checks the small C-string helpers on literal inputs, with the stress on ends and limits: empty
// strings, a buffer filled to its last byte, and bytes above 0x7F. Comparing, prefix and
// case-blind helpers run through tables of pairs whose expected answers come from the C library
// function of the same purpose; the others are compared with values or pointers written out. The
// tests share no state.
TEST(DosStrings, CopyStringCopiesUpToAndWithTheNul) {
    char out[8];
    // The filling makes a write past the NUL visible: "abc" takes bytes 0 to 3, so byte 4 must
    // still be x.
    memset(out, 'x', sizeof out);
    CopyString(out, "abc");
    EXPECT_STREQ("abc", out);
    EXPECT_EQ('x', out[4]);
    CopyString(out, "");
    EXPECT_STREQ("", out);
}

TEST(DosStrings, JoinHostNamePutsOneSlashBetweenAndRefusesWhatDoesNotFit) {
    char out[8];
    ASSERT_TRUE(JoinHostName(out, sizeof out, "/a", "bcd"));
    EXPECT_STREQ("/a/bcd", out);
    ASSERT_TRUE(JoinHostName(out, sizeof out, "", "x"));
    EXPECT_STREQ("/x", out);
    ASSERT_TRUE(JoinHostName(out, sizeof out, "/ab", "cde"));  // 7 characters and the NUL
    EXPECT_STREQ("/ab/cde", out);
    // Eight characters and the NUL need 9 bytes, one more than there are.
    EXPECT_FALSE(JoinHostName(out, sizeof out, "/ab", "cdef"));
}

// Reduces a comparison to -1, 0 or 1, because strcmp promises only the sign of its result.
int Sign(int n) { return (n > 0) - (n < 0); }

TEST(DosStrings, CompareStringsOrdersByUnsignedBytesLikeStrcmp) {
    // The pairs with \x80 and \xFF would come out the other way round if the bytes were compared
    // as signed.
    const char* cases[][2] = {{"abc", "abc"}, {"abc", "abd"}, {"abd", "abc"}, {"ab", "abc"},
                              {"abc", "ab"},  {"", ""},       {"", "a"},      {"..", "."},
                              {"\x80", "a"},  {"a", "\xFF"},  {"B", "a"}};
    for (auto& c : cases)
        EXPECT_EQ(Sign(strcmp(c[0], c[1])), Sign(CompareStrings(c[0], c[1]))) << c[0] << " " << c[1];
}

TEST(DosStrings, FindCharacterFindsTheFirstOneOrNone) {
    const char* map = "C=/a;D=/b;";
    // Two semicolons are in the map; the result must point to the first.
    EXPECT_EQ(map + 4, FindCharacter(map, ';'));
    EXPECT_EQ(map, FindCharacter(map, 'C'));
    EXPECT_EQ(nullptr, FindCharacter(map, 'E'));
    EXPECT_EQ(nullptr, FindCharacter("", ';'));
}

TEST(DosStrings, HasWildcardsFindsAStarOrAQuestionMarkAnywhere) {
    EXPECT_FALSE(HasWildcards(""));
    EXPECT_FALSE(HasWildcards("NAME.EXT"));
    EXPECT_TRUE(HasWildcards("*.EXT"));
    EXPECT_TRUE(HasWildcards("NAME.EX?"));
    EXPECT_TRUE(HasWildcards("A?B"));
}

TEST(DosStrings, LastSlashIsTheLastOneOrNone) {
    const char* path = "a/bc/d";
    EXPECT_EQ(path + 4, LastSlash(path));
    EXPECT_EQ(nullptr, LastSlash("abc"));
    EXPECT_EQ(nullptr, LastSlash(""));
    const char* trailing = "ab/";
    EXPECT_EQ(trailing + 2, LastSlash(trailing));
}

TEST(DosStrings, StartsWithComparesTheGivenLengthLikeStrncmp) {
    const char* cases[][2] = {{"/srv/dos", "/srv"}, {"/sr", "/srv"}, {"/srx", "/srv"}, {"", ""}};
    for (auto& c : cases) {
        size_t n = strlen(c[1]);
        EXPECT_EQ(strncmp(c[0], c[1], n) == 0, StartsWith(c[0], c[1], n)) << c[0] << " " << c[1];
    }
    EXPECT_TRUE(StartsWith("abc", "abd", 2));
    // With length 0 nothing is compared, so different strings agree.
    EXPECT_TRUE(StartsWith("abc", "xyz", 0));
}

TEST(DosStrings, EqualsIgnoringCaseFoldsOnlyAsciiLettersLikeStrcasecmp) {
    // The pairs "[" and "{", "@" and "`", and \xC4 and \xE4 differ by 0x20, just as a capital and
    // its small letter do, but are not ASCII letters and must stay different.
    const char* cases[][2] = {{"Mixed.Txt", "MIXED.TXT"},
                              {"abc", "abd"},
                              {"abc", "ab"},
                              {"ab", "abc"},
                              {"", ""},
                              {"[", "{"},
                              {"@", "`"},
                              {"\xC4", "\xE4"},
                              {"a_1", "A_1"}};
    for (auto& c : cases)
        EXPECT_EQ(strcasecmp(c[0], c[1]) == 0, EqualsIgnoringCase(c[0], c[1])) << c[0] << " " << c[1];
}

}  // namespace
