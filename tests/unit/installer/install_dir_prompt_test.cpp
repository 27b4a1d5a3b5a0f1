// The pieces of the install-directory prompt that work without keys: the writability
// probe, the clean-up of a typed directory and the change of drive and directory.
#include "screens/install_dir_prompt.h"

#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "driver/run_state.h"
#include "platform/dos.h"
#include "platform/host/dos_world.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/cell_writer.h"
#include "screen/screen_services.h"
#include "support/installer_test.h"
#include "support/machine_screen.h"
#include "support/scenario.h"
#include "support/texts.h"

namespace {

using zu::S;

// The current drive and directory in full form, such as C:\QV.
std::string CurrentPlace() {
    char directory[64] = {0};
    EXPECT_FALSE(DosGetCurrentDirectory(0, directory).failed);
    return std::string(1, static_cast<char>('A' + DosGetCurrentDrive())) + ":\\" + directory;
}

// Drives C: and D: over fresh folders; C:\START is current, D:\WORK is D's directory.
class InstallDirTest : public zu::InstallerTest {
protected:
    void SetUp() override {
        zu::MakeDirs(c / "START");
        zu::MakeDirs(c / "QV");
        zu::MakeDirs(d / "WORK");
        StartRun(false, ";D=" + d.path());
        ASSERT_TRUE(DosWorldSetCurrent("D:\\WORK"));
        ASSERT_TRUE(DosWorldSetCurrent("C:\\START"));
    }
    zu::TempDir& c = drive;
    zu::TempDir d;
};

// ---- The probe ---------------------------------------------------------------------------

TEST_F(InstallDirTest, WritableDirectoryLeavesNothingBehind) {
    EXPECT_TRUE(DirWritable(MakeText("C:\\QV")));
    EXPECT_TRUE(zu::ListDir(c / "QV").empty());
}

TEST_F(InstallDirTest, ExistingProbeFileIsOverwrittenAndDeleted) {
    zu::WriteFile(c / "QV/TE$T.$$$", "old content");
    EXPECT_TRUE(DirWritable(MakeText("C:\\QV")));
    EXPECT_FALSE(zu::FileExists(c / "QV/TE$T.$$$"));
}

TEST_F(InstallDirTest, ProbeOfADriveOrOfNothingGoesToARoot) {
    // "C:", "C:\" and "\" give the probe C:\TE$T.$$$ or \TE$T.$$$, a root, and so does an
    // empty text (the root of the current drive).
    // A read-only probe file refuses exactly the probes that land on it.
    zu::WriteFile(c / "TE$T.$$$", "kept");
    chmod((c / "TE$T.$$$").c_str(), 0444);
    zu::WriteFile(d / "WORK/TE$T.$$$", "kept");
    chmod((d / "WORK/TE$T.$$$").c_str(), 0444);
    EXPECT_FALSE(DirWritable(MakeText("C:")));
    EXPECT_FALSE(DirWritable(MakeText("C:\\")));
    EXPECT_FALSE(DirWritable(MakeText("\\")));
    EXPECT_FALSE(DirWritable(MakeText("")));
    EXPECT_TRUE(DirWritable(MakeText("C:\\START")));
    EXPECT_TRUE(DirWritable(MakeText("D:"))) << "the root of D:, not its current directory";
    EXPECT_TRUE(DirWritable(MakeText("D:\\")));
    EXPECT_FALSE(zu::FileExists(d / "TE$T.$$$"));
    EXPECT_EQ("kept", zu::ReadFile(c / "TE$T.$$$"));
    EXPECT_EQ("kept", zu::ReadFile(d / "WORK/TE$T.$$$"));
    EXPECT_EQ("C:\\START", CurrentPlace());
}

TEST_F(InstallDirTest, ProbeFailsWhereNoFileCanBeCreated) {
    zu::WriteFile(c / "QV/TE$T.$$$", "kept");
    chmod((c / "QV/TE$T.$$$").c_str(), 0444);  // a read-only file cannot be truncated
    const char* refused[] = {"C:\\NOPE", "C:\\NOPE\\DEEPER", "Q:\\QV", "C:\\QV"};
    for (const char* directory : refused) EXPECT_FALSE(DirWritable(MakeText(directory))) << directory;
    EXPECT_EQ("kept", zu::ReadFile(c / "QV/TE$T.$$$"));
}

// ---- Clean-up of the typed text ----------------------------------------------------------

TEST(NormaliseDirectoryTest, TrimsUpperCasesAndDropsOneBackslashButKeepsARoot) {
    struct Case {
        const char* typed;
        const char* normalised;
    } cases[] = {
        {"c:\\qv\\", "C:\\QV"},
        {"C:\\", "C:\\"},  // a root keeps its backslash
        {"\\", "\\"},
        {"c:\\  _", "C:\\"},
        {"c:\\\\", "C:\\"},  // one backslash goes, and a root remains
        {"\\\\", "\\"},
        {"C:", "C:"},
        {"C:\\QV\\\\", "C:\\QV\\"},
        {"C:\\QV_ \\", "C:\\QV"},  // no name ends in padding once the backslash is gone
        {"  c:\\qv\\", "  C:\\QV"},
        {"c:\\qv__  _ ", "C:\\QV"},
        {"c:\\qv\\_ ", "C:\\QV"},
        {"", ""},
        {"d:\\\xe4\xfc-x", "D:\\\xe4\xfc-X"},  // only a to z change case
    };
    for (const Case& c : cases) EXPECT_EQ(c.normalised, S(NormaliseDirectory(MakeText(c.typed)))) << c.typed;
}

// ---- Changing drive and directory ------------------------------------------------------

TEST_F(InstallDirTest, EnterDirectoryChangesDriveAndDirectory) {
    struct Case {
        const char* directory;
        const char* place;
    } cases[] = {
        {"C:\\QV", "C:\\QV"},      {"D:", "D:\\WORK"},  // the drive alone: its own current directory
        {"D:\\", "D:\\"},          {"\\", "C:\\"},     {"\\QV", "C:\\QV"}, {"", "C:\\START"},
        {"C:\\NOPE", "C:\\START"},  // a failed change leaves the directory as it was
        {"Q:\\QV", "C:\\START"},    // so does a drive that does not exist
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(DosWorldSetCurrent("D:\\WORK"));
        ASSERT_TRUE(DosWorldSetCurrent("C:\\START"));
        EnterDirectory(MakeText(c.directory));
        EXPECT_EQ(c.place, CurrentPlace()) << c.directory;
    }
}

// ---- Making the directory and the message line ---------------------------------------

class PrepareInstallDirTest : public InstallDirTest {
protected:
    void SetUp() override {
        InstallDirTest::SetUp();
        zu::StartScreen(false);
        ClearWindow();
        // The frame's edges beside the message line, which the line must not touch.
        WriteStyled(MakeText("|"), 21, 4, StyleText);
        WriteStyled(MakeText("|"), 21, 77, StyleText);
    }
    std::string MessageLine() { return zu::CurrentScreen().Text(21, 4, 74); }
    bool MessageInEmphasis() {
        return zu::CurrentScreen().AllAttributes(21, 5, 72, StyleToAttribute(StyleEmphasis));
    }
};

TEST_F(PrepareInstallDirTest, RefusalNamesTheDirectoryWithoutAClosingQuote) {
    InstallDir = MakeText("C:\\NOPE\\DEEP");
    EXPECT_FALSE(PrepareInstallDir());
    std::string message = "ERROR: \"C:\\NOPE\\DEEP cannot be created";
    EXPECT_EQ("|" + message + std::string(72 - message.size(), ' ') + "|", MessageLine());
    EXPECT_TRUE(MessageInEmphasis());
    EXPECT_FALSE(zu::FileExists(c / "NOPE"));
}

TEST_F(PrepareInstallDirTest, MadeDirectoryBlanksAnEarlierRefusal) {
    InstallDir = MakeText("C:\\NOPE\\DEEP");
    ASSERT_FALSE(PrepareInstallDir());
    InstallDir = MakeText("C:\\NEW");
    EXPECT_TRUE(PrepareInstallDir());
    EXPECT_EQ("|" + std::string(72, ' ') + "|", MessageLine());
    EXPECT_TRUE(MessageInEmphasis());
    EXPECT_TRUE(zu::ListDir(c / "NEW").empty()) << "made, and the probe removed";
}

TEST_F(PrepareInstallDirTest, WritableDirectoryLeavesTheMessageLineAlone) {
    InstallDir = MakeText("C:\\NOPE\\DEEP");
    ASSERT_FALSE(PrepareInstallDir());
    std::string refused = MessageLine();
    InstallDir = MakeText("C:\\QV");
    EXPECT_TRUE(PrepareInstallDir());
    EXPECT_EQ(refused, MessageLine());
}

}  // namespace
