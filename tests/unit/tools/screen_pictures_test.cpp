// The README's pictures of the screens against the golden screens they are drawn from:
// a changed screen cannot leave a stale picture, and the README shows only pictures
// that exist.
#include "screen_svg/screen_pictures.h"

#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

const std::string kSourceDir = ZU_SOURCE_DIR;

TEST(ScreenPicturesTest, EveryPictureIsDrawnFromItsGoldenScreenAsItStands) {
    std::vector<std::string> names = PictureNames(kSourceDir);
    ASSERT_FALSE(names.empty()) << "no pictures in " << kPictureFolder;
    for (const std::string& name : names) {
        std::string drawn, error, committed;
        ASSERT_TRUE(DrawSnapshotFile(GoldenPath(kSourceDir, name), &drawn, &error)) << error;
        ASSERT_TRUE(ReadWholeFile(PicturePath(kSourceDir, name), &committed));
        EXPECT_TRUE(drawn == committed) << kPictureFolder << "/" << name << ".svg is not what " << kGoldenFolder
                                        << "/" << name << ".screen draws; redraw the pictures with `"
                                        << kRedrawCommand << "` at the top of the source tree";
    }
}

TEST(ScreenPicturesTest, TheReadmeShowsEveryPictureAndOnlyPicturesThatExist) {
    std::string readme;
    ASSERT_TRUE(ReadWholeFile(kSourceDir + "/README.md", &readme));
    std::regex reference(std::string("\\(") + kPictureFolder + "/([A-Za-z0-9_-]+)\\.svg\\)");
    std::set<std::string> shown;
    for (std::sregex_iterator i(readme.begin(), readme.end(), reference), end; i != end; ++i)
        shown.insert((*i)[1].str());
    std::vector<std::string> names = PictureNames(kSourceDir);
    std::set<std::string> existing(names.begin(), names.end());
    for (const std::string& name : shown) EXPECT_TRUE(existing.count(name)) << "README shows a missing " << name << ".svg";
    for (const std::string& name : existing) EXPECT_TRUE(shown.count(name)) << "README does not show " << name << ".svg";
}

}  // namespace
