// The directory search: DOS wildcards, the search-attribute rule, exact names of any
// length, the errors, and searches that run side by side.
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>

#include "unit/base/dos_world_fixture.h"

namespace zu {
namespace {

using DosSearch = DosWorldTest;
using Names = std::vector<std::string>;

// Runs the DOS directory search against real files in temporary host folders and compares the
// names, sizes, attributes and error codes it reports. A test makes its files, then either calls
// FindAll, which loops from DosFindFirst through DosFindNext until the search ends, or drives
// those two calls itself when it has to look at the DTA or act between two matches. DosFindNext
// gets only the DTA, so a search is continued by passing the same DTA that its DosFindFirst
// filled. The world belongs to the fixture and can be set up again in mid-test by another
// DosWorldInit.
TEST_F(DosSearch, WildcardsMatchTheDosWay) {
    struct Case {
        const char* pattern;
        Names matches;
        // Files that must stay unlisted. The name and the extension are matched apart: QV01*.1*
        // refuses QV01.TXT for its extension alone. What follows a star within a part has no
        // effect, so A*B.TXT finds AXYZ.TXT. A question mark at the end of a part may stand for
        // nothing, so AB?.TXT finds AB.TXT, but in the middle it needs a character, so A?B.TXT
        // does not.
        Names others;
    } cases[] = {
        {"QV01*.1*", {"QV01.154", "QV01.1", "QV01AB.123"}, {"QV01.TXT", "QV1.154"}},
        {"A*B.TXT", {"A.TXT", "AB.TXT", "AXYZ.TXT"}, {"A.DOC", "B.TXT"}},
        {"AB?.TXT", {"AB.TXT", "ABC.TXT"}, {"ABCD.TXT"}},
        {"A?B.TXT", {"AXB.TXT"}, {"AB.TXT"}},
        {"*", {"NOEXT", "README"}, {"X.TXT"}},
        {"*.*", {"NOEXT", "X.TXT", "Y.Z"}, {}},
        {"qv??.TXT", {"qv01.txt", "QV.TXT"}, {"QV123.TXT"}},  // case-blind
    };
    for (const Case& k : cases) {
        // Each pattern gets a folder of its own, and C: is mapped anew to it, so files of an
        // earlier row cannot turn up as matches.
        TempDir dir;
        DosWorldInit(("C=" + dir.path()).c_str());
        Names expected;
        for (const std::string& name : k.matches) {
            WriteFile(dir / name, "");
            // The search reports upper case whatever the host name looks like: the file qv01.txt
            // has to come back as QV01.TXT.
            std::string upper = name;
            for (char& ch : upper) ch = static_cast<char>(toupper(ch));
            expected.push_back(upper);
        }
        for (const std::string& name : k.others) WriteFile(dir / name, "");
        // Both lists are sorted because this test is about which names match, not about their
        // order.
        std::sort(expected.begin(), expected.end());
        uint16_t error = 0;
        Names found = FindAll(std::string("C:\\") + k.pattern, kAttrArchive, &error);
        EXPECT_EQ(expected.empty() ? kDosNoMoreFiles : 0, error) << k.pattern;
        std::sort(found.begin(), found.end());
        EXPECT_EQ(expected, found) << k.pattern;
    }
}

TEST_F(DosSearch, WildcardsListOnlyValidShortNamesInHostNameOrder) {
    for (const char* name :
         {"b.txt", "A.TXT", "C.TXT", "LONGERNAME.TXT", "X.TEXT", "two.dots.t", "with space.t", ".hidden"})
        MakeFile(name);
    // The order is that of the host names' bytes, not of the names reported: the small b of b.txt
    // sorts after the capital C, so B.TXT comes last. The other five would not make a short name,
    // because of a long base, a long extension, a second dot, a space or a leading dot.
    EXPECT_EQ((Names{"A.TXT", "C.TXT", "B.TXT"}), FindAll("C:\\*.T*", kAttrArchive));
}

// A pattern without wildcards is looked up as a name, so it can reach a file whose name is too
// long for the 8.3 form. The host names are in mixed case and the pattern in capitals, which also
// makes both the folder and the file resolve without regard to case.
TEST_F(DosSearch, AnExactNameIsFoundWhateverItsLength) {
    MakeDirs(c / "Install");
    MakeFile("Install/zu-154-renamed.exe", "12345");
    DosFindData dta;
    DosResult r = DosFindFirst("C:\\INSTALL\\ZU-154-RENAMED.EXE", kAttrArchive, &dta);
    ASSERT_FALSE(r.failed);
    EXPECT_STREQ("ZU-154-RENAM", dta.name);  // upper case, cut to the DTA's 12 characters
    uint32_t size = dta.size;                // a packed field: EXPECT_EQ would bind a misaligned reference
    EXPECT_EQ(5u, size);
    EXPECT_EQ(kAttrArchive, dta.attribute);
    // An exact name has one match, so the first find-next already ends the search.
    EXPECT_EQ(kDosNoMoreFiles, DosFindNext(&dta).value);
    // The same file is invisible to a wildcard search, which lists only valid short names.
    EXPECT_EQ(Names{}, FindAll("C:\\INSTALL\\*.*", kAttrArchive));
}

TEST_F(DosSearch, TheSearchAttributeAddsHiddenSystemAndDirectoryEntries) {
    MakeFile("NORMAL");
    MakeFile("RDONLY");
    MakeReadOnly("RDONLY");
    MakeFile("HIDDEN");
    MakeFile("SYSTEM");
    // The attribute is stored as hexadecimal text, and the length 3 leaves out the NUL. Where the
    // file system of the temporary folder refuses user attributes, the assertion stops the test
    // here.
    ASSERT_EQ(0, setxattr((c / "HIDDEN").c_str(), "user.DOSATTRIB", "0x2", 3, 0));
    ASSERT_EQ(0, setxattr((c / "SYSTEM").c_str(), "user.DOSATTRIB", "0x4", 3, 0));
    MakeDirs(c / "SUBDIR");
    // The hidden, system and directory bits each add entries to the normal files and never take
    // any away. The read-only and archive bits change nothing: RDONLY is found even with 0x00. For
    // example, 0x22 adds HIDDEN but not SYSTEM, while 0x16 is 0x10 + 0x04 + 0x02 and so lists all
    // five. The names stand in the order in which the search returns them.
    struct Case {
        uint16_t attributes;
        Names found;
    } cases[] = {
        {0x00, {"NORMAL", "RDONLY"}},           {0x20, {"NORMAL", "RDONLY"}},
        {0x21, {"NORMAL", "RDONLY"}},           {0x01, {"NORMAL", "RDONLY"}},
        {0x22, {"HIDDEN", "NORMAL", "RDONLY"}}, {0x27, {"HIDDEN", "NORMAL", "RDONLY", "SYSTEM"}},
        {0x10, {"NORMAL", "RDONLY", "SUBDIR"}}, {0x16, {"HIDDEN", "NORMAL", "RDONLY", "SUBDIR", "SYSTEM"}},
    };
    for (const Case& k : cases) EXPECT_EQ(k.found, FindAll("C:\\*.*", k.attributes)) << k.attributes;

    // The same rule holds for a name without wildcards.
    DosFindData dta;
    // An entry held back by its attribute looks just like one that is not there: the error is "no
    // more files".
    EXPECT_EQ(kDosNoMoreFiles, DosFindFirst("C:\\HIDDEN", kAttrArchive, &dta).value);
    EXPECT_FALSE(DosFindFirst("C:\\HIDDEN", 0x27, &dta).failed);
    // The stored value is 0x2 alone, yet the DTA reports the archive bit along with it.
    EXPECT_EQ(kAttrArchive | kAttrHidden, dta.attribute);
    EXPECT_FALSE(DosFindFirst("C:\\RDONLY", kAttrArchive, &dta).failed);
    // The read-only bit comes from the host mode 0444 that MakeReadOnly set, not from a stored
    // attribute.
    EXPECT_EQ(kAttrArchive | kAttrReadOnly, dta.attribute);
}

TEST_F(DosSearch, NoMatchIsError18AndAMissingDirectoryError3) {
    // EMPTY holds a directory and no file, so the same pattern fails with the archive attribute
    // and succeeds with the directory one.
    MakeDirs(c / "EMPTY/INNER");
    MakeFile("FILE.TXT");
    // What decides the error is where the path breaks. If the folder exists and only the last part
    // has no match, it is 18; if the folder part is missing, it is 3, even when the last part is
    // missing as well. A file standing where a folder is needed, as in C:\FILE.TXT\*.*, counts as
    // a missing path.
    struct Case {
        const char* pattern;
        uint16_t attributes;
        uint16_t error;
    } cases[] = {
        {"C:\\EMPTY\\*.*", kAttrArchive, kDosNoMoreFiles},
        {"C:\\EMPTY\\*.*", kAttrDirectory, 0},  // INNER; "." and ".." are not listed
        {"C:\\NONE.TXT", kAttrArchive, kDosNoMoreFiles},
        {"C:\\MISSING\\*.*", kAttrArchive, kDosPathNotFound},
        {"C:\\MISSING\\NONE.TXT", kAttrArchive, kDosPathNotFound},
        {"C:\\FILE.TXT\\*.*", kAttrArchive, kDosPathNotFound},
    };
    for (const Case& k : cases) {
        // Starts at a value that no row expects, so an error left unset would show.
        uint16_t error = 0xFFFF;
        Names found = FindAll(k.pattern, k.attributes, &error);
        EXPECT_EQ(k.error, error) << k.pattern;
        if (error == 0) EXPECT_EQ(Names{"INNER"}, found) << k.pattern;
    }
}

TEST_F(DosSearch, ADtaReportsSizeDateAndTimeAndRelativePatternsUseTheCurrentDirectory) {
    MakeDirs(c / "Work");
    // 70000 does not fit in 16 bits; a size cut to its low word would read 4464.
    MakeFile("Work/Data.Bin", std::string(70000, 'x'));
    ASSERT_FALSE(DosChangeDirectory("C:\\WORK").failed);
    uint16_t h = HandleOf(DosOpen("DATA.BIN", kOpenReadOnly));
    // The time is passed before the date. A handle opened for reading only is enough to set them.
    DosSetFileDateTime(h, 0x5C20, 0x1C6F);
    DosClose(h);
    // The four spellings reach the same file: relative to the current drive, relative to the
    // current directory of C:, as an exact name, and up and down again through the parent. They
    // rely on C: being the current drive after InitWorld.
    for (const char* pattern : {"*.BIN", "C:*.BIN", "DATA.BIN", "..\\WORK\\D*.*"}) {
        DosFindData dta;
        ASSERT_FALSE(DosFindFirst(pattern, kAttrArchive, &dta).failed) << pattern;
        EXPECT_STREQ("DATA.BIN", dta.name) << pattern;
        uint32_t size = dta.size;  // packed fields, copied before EXPECT_EQ takes references
        uint16_t time = dta.time, date = dta.date;
        EXPECT_EQ(70000u, size) << pattern;
        EXPECT_EQ(0x5C20, time) << pattern;
        EXPECT_EQ(0x1C6F, date) << pattern;
    }
}

TEST_F(DosSearch, EachFoundNameComesWithItsOwnSize) {
    // The size follows from the first letter, A.DAT having 1 byte and D.DAT 4, so a size taken
    // from another entry is noticed. The files are made out of order so that the sorted result
    // below cannot come from the order of creation.
    for (const char* name : {"B.DAT", "D.DAT", "A.DAT", "C.DAT"})
        MakeFile(name, std::string(static_cast<size_t>(name[0] - 'A' + 1), 'x'));
    DosFindData dta;
    Names found;
    for (DosResult r = DosFindFirst("C:\\*.DAT", kAttrArchive, &dta); !r.failed; r = DosFindNext(&dta)) {
        found.push_back(dta.name);
        uint32_t size = dta.size;  // a packed field, copied before EXPECT_EQ takes a reference
        EXPECT_EQ(static_cast<uint32_t>(dta.name[0] - 'A' + 1), size) << dta.name;
    }
    EXPECT_EQ((Names{"A.DAT", "B.DAT", "C.DAT", "D.DAT"}), found);
}

TEST_F(DosSearch, ACurrentDirectoryThatHasGoneIsAMissingPath) {
    MakeDirs(c / "Gone");
    ASSERT_FALSE(DosChangeDirectory("C:\\GONE").failed);
    // The folder is removed on the host, behind the back of the DOS world, which still has it as
    // the current directory.
    ASSERT_EQ(0, rmdir((c / "Gone").c_str()));
    for (const char* pattern : {"*.*", "C:*.*"}) {
        // Only the error matters here, so the names are dropped. It must be 3, since the folder
        // itself is gone, and not the 18 of an empty one.
        uint16_t error = 0;
        FindAll(pattern, kAttrArchive, &error);
        EXPECT_EQ(kDosPathNotFound, error) << pattern;
    }
}

// The DTA as DOS lays it out, read as raw bytes at the offsets DOS gives them.
TEST_F(DosSearch, TheDtaHasTheDosLayout) {
    // The size 0x10203 has a different value in each of its bytes, 03 02 01 00 from the lowest up,
    // so swapped or dropped bytes change the sum below.
    MakeFile("ABCDEFGH.TXT", std::string(0x10203, 'x'));
    uint16_t h = HandleOf(DosOpen("C:\\ABCDEFGH.TXT", kOpenReadOnly));
    DosSetFileDateTime(h, 0x5C21, 0x1C6F);
    DosClose(h);
    DosFindData dta;
    // 0x2B is the name's offset 0x1E plus 13 bytes for twelve characters and the NUL. Padding put
    // in by the compiler would make the structure larger.
    ASSERT_EQ(0x2Bu, sizeof dta);
    ASSERT_FALSE(DosFindFirst("C:\\*.TXT", kAttrArchive, &dta).failed);
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&dta);
    EXPECT_EQ(kAttrArchive, raw[0x15]);
    // The low byte comes first: 0x21 at 0x16 and 0x5C at 0x17 give 0x5C21.
    EXPECT_EQ(0x5C21, raw[0x16] | raw[0x17] << 8);
    EXPECT_EQ(0x1C6F, raw[0x18] | raw[0x19] << 8);
    EXPECT_EQ(0x10203u,
              static_cast<uint32_t>(raw[0x1A] | raw[0x1B] << 8 | raw[0x1C] << 16 | raw[0x1D] << 24));
    // Both strings are built with length 13, so that the closing NUL is compared too.
    EXPECT_EQ(std::string("ABCDEFGH.TXT", 13), std::string(reinterpret_cast<const char*>(raw + 0x1E), 13));
}

TEST_F(DosSearch, SearchesInDifferentDtasGoOnIndependently) {
    for (const char* name : {"A1.TXT", "A2.TXT", "A3.TXT"}) MakeFile(name);
    MakeDirs(c / "D");
    for (const char* name : {"B1.DAT", "B2.DAT"}) MakeFile(std::string("D/") + name);
    // The two searches overlap, so the place of the outer one must survive each complete run of
    // the inner one.
    DosFindData outer, inner;
    Names seen;
    for (DosResult r = DosFindFirst("C:\\A*.TXT", 0, &outer); !r.failed; r = DosFindNext(&outer)) {
        seen.push_back(outer.name);
        // Find-first on a DTA already used starts over, which is why B1.DAT and B2.DAT return for
        // each outer match.
        for (DosResult s = DosFindFirst("C:\\D\\*.DAT", 0, &inner); !s.failed; s = DosFindNext(&inner))
            seen.push_back(inner.name);
    }
    EXPECT_EQ(
        (Names{"A1.TXT", "B1.DAT", "B2.DAT", "A2.TXT", "B1.DAT", "B2.DAT", "A3.TXT", "B1.DAT", "B2.DAT"}),
        seen);
    // A zeroed DTA on which no search was started gives the ordinary end of a search.
    DosFindData never = {};
    EXPECT_EQ(kDosNoMoreFiles, DosFindNext(&never).value);
}

TEST_F(DosSearch, AFreshWorldForgetsTheSearchesUnderWay) {
    for (const char* name : {"A1.TXT", "A2.TXT"}) MakeFile(name);
    DosFindData dta;
    ASSERT_FALSE(DosFindFirst("C:\\A*.TXT", 0, &dta).failed);
    // The folders and files stay as they are; only the DOS world is set up again. The DTA still
    // holds its first match, but the search behind it has gone.
    InitWorld();
    EXPECT_EQ(kDosNoMoreFiles, DosFindNext(&dta).value);
    EXPECT_EQ((Names{"A1.TXT", "A2.TXT"}), FindAll("C:\\A*.TXT", 0)) << "a new search starts afresh";
}

TEST_F(DosSearch, DeletingWhatWasFoundDoesNotLoseTheNextMatch) {
    for (const char* name : {"OLD1.DAT", "OLD2.DAT", "OLD3.DAT", "KEEP.TXT"}) MakeFile(name);
    DosFindData dta;
    // Each match is deleted before the next is asked for, so the search must neither skip a name
    // nor stop because the folder shrank under it.
    for (DosResult r = DosFindFirst("C:\\*.DAT", kAttrReadOnly | kAttrArchive, &dta); !r.failed;
         r = DosFindNext(&dta))
        EXPECT_FALSE(DosDelete((std::string("C:\\") + dta.name).c_str()).failed) << dta.name;
    EXPECT_EQ(Names{"KEEP.TXT"}, ListDir(c.path()));
}

// A delete drops only its own name from what the DOS world knows of the folder: in a folder
// of a few hundred names (host names in mixed case, so that every look-up by the DOS name
// goes through the names known), deleting by pattern as an upgrade does finds and deletes
// every match, a deleted name is not found again, every other name still is, and a name
// made afterwards is found too.
TEST_F(DosSearch, DeletingByPatternKeepsTheRestOfTheFolderKnown) {
    const int kCount = 300;
    MakeDirs(c / "DIR");
    // Fills a number into a name pattern. The longest result, such as Keep299.Txt, has 11
    // characters and fits the 16 bytes with its NUL.
    auto name = [](const char* format, int i) {
        char text[16];
        snprintf(text, sizeof text, format, i);
        return std::string(text);
    };
    for (int i = 0; i < kCount; i++) {
        MakeFile("DIR/" + name("Old%03d.Dat", i));
        MakeFile("DIR/" + name("Keep%03d.Txt", i));
    }
    // Two separate files, which needs a host file system that tells case apart. To DOS both are
    // ABC.
    MakeFile("DIR/abc", "lower");
    MakeFile("DIR/ABC", "upper");
    // Gives the host path behind a DOS path. The text for a failed mapping equals no expected
    // path, so a failure shows up in the comparison.
    auto hostPath = [](const std::string& dosPath) {
        char host[4096];
        return DosWorldHostPath(dosPath.c_str(), host, sizeof host) ? std::string(host) : "(unmapped)";
    };
    // A look-up before the first delete, so that the deletes work on a folder that has already
    // been searched by DOS name.
    ASSERT_EQ(c / "DIR/Keep000.Txt", hostPath("C:\\DIR\\KEEP000.TXT"));

    int deleted = 0;
    DosFindData dta;
    for (DosResult r = DosFindFirst("C:\\DIR\\OLD*.DAT", kAttrReadOnly | kAttrArchive, &dta); !r.failed;
         r = DosFindNext(&dta)) {
        // The count of files deleted so far is also the number expected in the next name: after
        // two deletes it must be OLD002.DAT.
        EXPECT_EQ(name("OLD%03d.DAT", deleted), dta.name) << "found in host-name order, none skipped";
        EXPECT_FALSE(DosDelete((std::string("C:\\DIR\\") + dta.name).c_str()).failed) << dta.name;
        deleted++;
    }
    EXPECT_EQ(kCount, deleted);
    // Of two names that differ only in case, the delete takes the one it resolved to.
    EXPECT_FALSE(DosDelete("C:\\DIR\\Abc").failed);
    DosClose(HandleOf(DosCreate("C:\\DIR\\New.Txt", 0)));

    for (int i = 0; i < kCount; i++) {
        // Asked in small letters, so the miss holds for the name in whatever case it is given.
        EXPECT_EQ(kDosFileNotFound, DosGetAttributes(("C:\\DIR\\" + name("old%03d.dat", i)).c_str()).value)
            << i;
        EXPECT_EQ(c / ("DIR/" + name("Keep%03d.Txt", i)), hostPath("C:\\DIR\\" + name("KEEP%03d.TXT", i)));
    }
    // abc is the one left, so the delete of Abc above took the file ABC.
    EXPECT_EQ(c / "DIR/abc", hostPath("C:\\DIR\\ABC"));
    EXPECT_EQ(c / "DIR/New.Txt", hostPath("C:\\DIR\\NEW.TXT"));
    // 300 Keep files, abc and New.Txt make 302.
    EXPECT_EQ(kCount + 2u, ListDir(c / "DIR").size());
    EXPECT_EQ(Names{}, FindAll("C:\\DIR\\OLD*.DAT", kAttrArchive));
}

}  // namespace
}  // namespace zu
