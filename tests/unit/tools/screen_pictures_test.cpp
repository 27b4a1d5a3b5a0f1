// The README's pictures of the screens against the golden screens they are drawn from:
// a changed screen cannot leave a stale picture, the README shows only pictures that
// exist, and the redraw command brings stale pictures up to date.
#include "screen_svg/screen_pictures.h"

#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/scenario.h"

namespace {

// The tests that use this path only read the source tree; the redraw test writes into a temporary
// tree of its own.
const std::string kSourceDir = ZU_SOURCE_DIR;

TEST(ScreenPicturesTest, EveryPictureIsDrawnFromItsGoldenScreenAsItStands) {
    std::vector<std::string> names = PictureNames(kSourceDir);
    // Without this check an empty or misplaced folder would pass, as the loop below would compare
    // nothing.
    ASSERT_FALSE(names.empty()) << "no pictures in " << kPictureFolder;
    for (const std::string& name : names) {
        std::string drawn, error, committed;
        // The picture is drawn into a string and compared with the file, so a stale picture is
        // reported and left as it is.
        ASSERT_TRUE(DrawSnapshotFile(GoldenPath(kSourceDir, name), &drawn, &error)) << error;
        ASSERT_TRUE(ReadWholeFile(PicturePath(kSourceDir, name), &committed));
        // Comparing inside EXPECT_TRUE keeps two whole SVG texts out of the failure output, which
        // EXPECT_EQ would print.
        EXPECT_TRUE(drawn == committed)
            << kPictureFolder << "/" << name << ".svg is not what " << kGoldenFolder << "/" << name
            << ".screen draws; redraw the pictures with `" << kRedrawCommand
            << "` at the top of the source tree";
    }
}

TEST(ScreenPicturesTest, TheReadmeShowsEveryPictureAndOnlyPicturesThatExist) {
    std::string readme;
    ASSERT_TRUE(ReadWholeFile(kSourceDir + "/README.md", &readme));
    // Matches a Markdown target in parentheses and captures the bare name, the form in which
    // PictureNames is compared below. A name with characters other than letters, digits,
    // underscore and hyphen does not match and counts as not shown.
    std::regex reference(std::string("\\(") + kPictureFolder + "/([A-Za-z0-9_-]+)\\.svg\\)");
    std::set<std::string> shown;
    for (std::sregex_iterator i(readme.begin(), readme.end(), reference), end; i != end; ++i)
        shown.insert((*i)[1].str());
    std::vector<std::string> names = PictureNames(kSourceDir);
    std::set<std::string> existing(names.begin(), names.end());
    for (const std::string& name : shown)
        EXPECT_TRUE(existing.count(name)) << "README shows a missing " << name << ".svg";
    for (const std::string& name : existing)
        EXPECT_TRUE(shown.count(name)) << "README does not show " << name << ".svg";
}

// A snapshot of blanks with one word in it.
std::string SnapshotWith(const std::string& word) {
    // The word goes into row 3 and must not exceed 80 bytes, or the unsigned count of padding
    // blanks wraps round. CHANGED takes 7 and is followed by 73 blanks.
    std::string text;
    for (int row = 0; row < 25; row++) {
        std::string line = row == 3 ? word : "";
        text += line + std::string(80 - line.size(), ' ') + "\n";
    }
    text += "\n";
    for (int row = 0; row < 25; row++) {
        // Two hex digits per cell make 160 characters per row, in the same 25 rows as the text
        // above.
        for (int column = 0; column < 80; column++) text += "1E";
        text += "\n";
    }
    return text + "\ncursor 0 0 hidden";
}

// The redraw command's work on a source tree of three pictures: one stale, one up to
// date, one without its golden screen.
TEST(ScreenPicturesTest, RedrawingWritesTheStalePicturesOnlyAndNamesWhatItCannotDraw) {
    zu::TempDir tree;
    zu::MakeDirs(tree / kPictureFolder);
    zu::MakeDirs(tree / kGoldenFolder);
    zu::WriteFile(GoldenPath(tree.path(), "stale"), SnapshotWith("CHANGED"));
    zu::WriteFile(GoldenPath(tree.path(), "current"), SnapshotWith("SAME"));
    std::string current, error;
    // The up-to-date picture comes from the drawing function itself, so its bytes equal what the
    // redraw would produce.
    ASSERT_TRUE(DrawSnapshotFile(GoldenPath(tree.path(), "current"), &current, &error)) << error;
    zu::WriteFile(PicturePath(tree.path(), "stale"), "<svg/>");
    zu::WriteFile(PicturePath(tree.path(), "current"), current);
    zu::WriteFile(PicturePath(tree.path(), "orphan"), "<svg/>");

    std::vector<std::string> redrawn, problems;
    // The orphan makes the result false, yet the stale picture is still rewritten: one problem
    // does not stop the others from being handled.
    EXPECT_FALSE(RedrawPictures(tree.path(), &redrawn, &problems));
    EXPECT_EQ(redrawn, std::vector<std::string>{PicturePath(tree.path(), "stale")});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(GoldenPath(tree.path(), "orphan")), std::string::npos) << problems[0];
    // The new word in the file shows that it was drawn from the golden screen and not merely
    // touched.
    EXPECT_NE(zu::ReadFile(PicturePath(tree.path(), "stale")).find(">CHANGED</text>"), std::string::npos);
    EXPECT_EQ(zu::ReadFile(PicturePath(tree.path(), "current")), current);
    EXPECT_EQ(zu::ReadFile(PicturePath(tree.path(), "orphan")), "<svg/>");

    // With the orphan gone both remaining pictures are current, so a second run must succeed and
    // write nothing.
    zu::RunShell("rm '" + PicturePath(tree.path(), "orphan") + "'");
    // Emptied here so that the checks below see the second run's results, whether or not the
    // function clears its outputs.
    redrawn.clear();
    problems.clear();
    EXPECT_TRUE(RedrawPictures(tree.path(), &redrawn, &problems));
    EXPECT_TRUE(redrawn.empty()) << "nothing left to redraw";
    EXPECT_TRUE(problems.empty());
}

}  // namespace
