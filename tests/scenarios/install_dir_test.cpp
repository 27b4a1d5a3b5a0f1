// Whole runs through the install-directory prompt: the screen as drawn, the clean-up of
// the typed directory, making it and refusing it, the state file it writes, the choice
// between a new installation and an upgrade, cancellation, and the disk-space checks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>

#include "support/scenario.h"

namespace zu {
namespace {

const int kExitDone = 0;
const int kExitScriptEnded = 3;
const int kExitFatal = 200;

const int kFieldRow = 17;
const int kFieldColumn = 12;
const int kFieldWidth = 56;
const int kMessageRow = 21;
const int kMessageColumn = 5;
const int kMessageWidth = 72;

const int64_t kReleaseSize = 2063029;
const int64_t kNeeded = kReleaseSize + 65536;
const uint64_t kPlenty = 100000000;

// The screens before the prompt, passed with the usual keys.
std::string ToPrompt() { return std::string(kPassAttract) + kAgreeTerms + kSkipIntegrityTest; }

// At the prompt: clear the field, type the text, press the key.
std::string TypeInField(const std::string& text, const std::string& key) {
    std::string keys = "wait";
    for (int i = 0; i < kFieldWidth; i++) keys += " <Del>";
    std::string quoted;
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return keys + " \"" + quoted + "\" " + key + "\n";
}

std::string Padded(const std::string& text, size_t width) {
    std::string padded = text.substr(0, width);
    padded.resize(width, ' ');
    return padded;
}

std::string FieldText(const Screen& screen) { return screen.Text(kFieldRow, kFieldColumn, kFieldWidth); }
std::string MessageText(const Screen& screen) {
    return screen.Text(kMessageRow, kMessageColumn, kMessageWidth);
}

std::string Refusal(const std::string& directory) {
    return Padded("ERROR: \"" + directory + " cannot be created", kMessageWidth);
}

void MakeSized(const std::string& path, int64_t size) {
    WriteFile(path, "");
    ASSERT_EQ(0, truncate(path.c_str(), size)) << path;
}

// The usual drive with plenty of free space, so that only the tests that ask for a
// shortage meet one.
class InstallDirTest : public ::testing::Test {
protected:
    void SetUp() override { s.options.freeBytes = {{'C', kPlenty}}; }
    std::string StateFile(const std::string& dosDirBelowC) {
        return ReadFile(s.Host(dosDirBelowC.empty() ? "QVARLIN.INS" : dosDirBelowC + "/QVARLIN.INS"));
    }
    Scenario s;
};

// ---- The screen ---------------------------------------------------------------------------

TEST_F(InstallDirTest, PromptAsDrawn) {
    SimRun run = s.Run(ToPrompt() + "wait snap prompt");
    EXPECT_EQ(kExitScriptEnded, run.exitCode);
    Screen prompt = run.Snap("prompt");
    EXPECT_EQ("Q'Varlin will be installed in the specified directory.", prompt.Text(6, 5, 54));
    EXPECT_EQ("DIRECTORY TO INSTALL Q'VARLIN", prompt.Text(15, 11, 29));
    EXPECT_EQ(kFieldRow, prompt.cursorRow);
    EXPECT_EQ(kFieldColumn, prompt.cursorColumn);
    EXPECT_TRUE(prompt.cursorShown);
    ExpectGolden(prompt, "install_dir_prompt");
}

TEST_F(InstallDirTest, KeysTypedOnEarlierScreensAreDiscarded) {
    // The Esc that skips the integrity test brings "JUNK" with it, typed at the same moment.
    std::string keys =
        std::string(kPassAttract) + kAgreeTerms + "wait <Esc> \"JUNK\" <Enter>\nwait snap prompt";
    SimRun run = s.Run(keys);
    EXPECT_EQ(kExitScriptEnded, run.exitCode);
    EXPECT_EQ(Padded("", kFieldWidth), FieldText(run.Snap("prompt")));
}

// ---- Cleaning up what was typed ------------------------------------------------------------

struct TypedCase {
    const char* what;
    std::string typed;
    std::string shown;
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.what; }

class TypedDirectoryTest : public InstallDirTest, public ::testing::WithParamInterface<TypedCase> {};

// The release-directory field sits where the install-directory field does, and both
// prompts clean up a typed directory the same way.
TEST_P(TypedDirectoryTest, EnterOnlyNormalisesTheFieldInBothPrompts) {
    std::string keys = std::string(kPassAttract) + kAgreeTerms + TypeInField(GetParam().typed, "<Enter>") +
                       "wait snap release <Esc>\n" + TypeInField(GetParam().typed, "<Enter>") +
                       "wait snap install";
    SimRun run = s.Run(keys);
    EXPECT_EQ(kExitScriptEnded, run.exitCode) << "Enter must not accept the directory";
    EXPECT_EQ(Padded(GetParam().shown, kFieldWidth), FieldText(run.Snap("release")));
    EXPECT_EQ(Padded(GetParam().shown, kFieldWidth), FieldText(run.Snap("install")));
    EXPECT_FALSE(FileExists(s.Host("INSTALL/QVARLIN.INS")));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TypedDirectoryTest,
    ::testing::Values(TypedCase{"upper_case_without_backslash", "c:\\qv\\", "C:\\QV"},
                      TypedCase{"root_keeps_its_backslash", "c:\\", "C:\\"},
                      TypedCase{"lone_backslash_is_the_root", "\\", "\\"},
                      TypedCase{"drive_and_two_backslashes_is_its_root", "c:\\\\", "C:\\"},
                      TypedCase{"two_backslashes_keep_one", "C:\\QV\\\\", "C:\\QV\\"},
                      TypedCase{"padding_before_the_backslash_goes", "C:\\QV_ \\", "C:\\QV"},
                      TypedCase{"leading_blanks_stay", "  c:\\qv\\", "  C:\\QV"},
                      TypedCase{"trailing_underscores_go", "c:\\qv__ _", "C:\\QV"}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- Accepting a directory -----------------------------------------------------------------

TEST_F(InstallDirTest, F10InstallsIntoTheNormalisedDirectoryAndLeavesTwoStateFiles) {
    SimRun run = s.Run(ToPrompt() + TypeInField("c:\\qv\\", "<F10>"));
    EXPECT_EQ(kExitDone, run.exitCode) << run.output << run.errors;
    EXPECT_TRUE(FileExists(s.Host("QV/QV.EXE")));
    EXPECT_TRUE(FileExists(s.Host("QV/QVHELP.IDX")));
    EXPECT_FALSE(FileExists(s.Host("INSTALL/QV.EXE")));
    // Written on F10 into the starting directory, and at the end into C:\QV.
    EXPECT_EQ("C:\\INSTALL\r\nC:\\QV\r\n", StateFile("INSTALL"));
    EXPECT_EQ("C:\\INSTALL\r\nC:\\QV\r\n", StateFile("QV"));
    EXPECT_FALSE(FileExists(s.Host("QV/TE$T.$$$")));
    EXPECT_FALSE(FileExists(s.Host("TE$T.$$$")));
}

TEST_F(InstallDirTest, DirectoryWithoutQvExeGivesANewInstallation) {
    MakeDirs(s.Host("QV"));
    WriteFile(s.Host("QV/VEVIDAVA.EXE"), "old overlay");  // credited, but not a marker
    WriteFile(s.Host("QV/QV02.153"), "old version");
    WriteFile(s.Host("QV/DATABASE.DAT"), "old data");
    SimRun run = s.Run();
    EXPECT_EQ(kExitDone, run.exitCode) << run.output << run.errors;
    EXPECT_EQ("\"QV\" <Enter>", run.Keyboard());
    EXPECT_TRUE(FileExists(s.Host("QV/VEVIDAVA.EXE"))) << "a new installation deletes no program file";
    EXPECT_TRUE(FileExists(s.Host("QV/QV02.153")));
    EXPECT_FALSE(FileExists(s.Host("QV/DATABASE.DAT"))) << "obsolete files go after every installation";
}

TEST_F(InstallDirTest, DirectoryWithQvExeGivesAnUpgrade) {
    MakeDirs(s.Host("QV"));
    WriteFile(s.Host("QV/QV.EXE"), "old program");
    WriteFile(s.Host("QV/QV02.153"), "old version");
    chmod(s.Host("QV/QV02.153").c_str(), 0444);
    SimRun run = s.Run();
    EXPECT_EQ(kExitDone, run.exitCode) << run.output << run.errors;
    EXPECT_EQ("", run.Keyboard());
    EXPECT_FALSE(FileExists(s.Host("QV/QV02.153"))) << "an upgrade removes old versions, read-only ones too";
    EXPECT_NE("old program", ReadFile(s.Host("QV/QV.EXE")));
    EXPECT_EQ("Upgrade to 1.54 is complete.  Type \"QV\" to run Q'Varlin.", run.Final().Row(21));
}

TEST_F(InstallDirTest, HiddenQvExeIsNoUpgradeMarker) {
    MakeDirs(s.Host("QV"));
    WriteFile(s.Host("QV/QV.EXE"), "old program");
    if (setxattr(s.Host("QV/QV.EXE").c_str(), "user.DOSATTRIB", "0x2", 3, 0) != 0)
        GTEST_SKIP() << "no extended attributes here";
    SimRun run = s.Run();
    EXPECT_EQ(kExitDone, run.exitCode) << run.output << run.errors;
    EXPECT_EQ("\"QV\" <Enter>", run.Keyboard());
}

struct RootCase {
    const char* what;
    std::string typed;
    std::string remembered;  // the second line of the state file
};

void PrintTo(const RootCase& c, std::ostream* os) { *os << c.what; }

class RootTest : public InstallDirTest, public ::testing::WithParamInterface<RootCase> {};

// A root means that root, not the drive's current directory (the starting one, which
// holds the release executable that the end of an installation there would delete).
TEST_P(RootTest, InstallsIntoTheRootOfTheDrive) {
    SimRun run = s.Run(ToPrompt() + TypeInField(GetParam().typed, "<F10>"));
    EXPECT_EQ(kExitDone, run.exitCode) << run.output << run.errors;
    EXPECT_TRUE(FileExists(s.Host("QV.EXE")));
    EXPECT_FALSE(FileExists(s.Host("INSTALL/QV.EXE")));
    EXPECT_TRUE(FileExists(s.Host("INSTALL/ZU-154.EXE"))) << "the release executable outside the root stays";
    std::string state = "C:\\INSTALL\r\n" + GetParam().remembered + "\r\n";
    EXPECT_EQ(state, StateFile("INSTALL"));
    EXPECT_EQ(state, StateFile(""));
    EXPECT_FALSE(FileExists(s.Host("TE$T.$$$")));
}

INSTANTIATE_TEST_SUITE_P(Roots, RootTest,
                         ::testing::Values(RootCase{"drive_root", "c:\\", "C:\\"},
                                           RootCase{"current_drive_root", "\\", "\\"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(InstallDirTest, ProbeForADriveGoesToItsRoot) {
    // A read-only probe file in the root of C: makes the root unwritable for the probe only.
    WriteFile(s.Host("TE$T.$$$"), "kept");
    chmod(s.Host("TE$T.$$$").c_str(), 0444);
    SimRun run = s.Run(ToPrompt() + TypeInField("C:\\", "<F10>") + "wait snap refused");
    EXPECT_EQ(kExitScriptEnded, run.exitCode);
    EXPECT_EQ(Refusal("C:\\"), MessageText(run.Snap("refused")));
    EXPECT_EQ("kept", ReadFile(s.Host("TE$T.$$$")));
}

TEST_F(InstallDirTest, EmptyFieldInstallsIntoTheCurrentDirectory) {
    SimRun run = s.Run(ToPrompt() + TypeInField("", "<F10>"));
    EXPECT_EQ(kExitDone, run.exitCode) << run.output << run.errors;
    EXPECT_TRUE(FileExists(s.Host("INSTALL/QV.EXE")));
    EXPECT_EQ("C:\\INSTALL\r\n\r\n", StateFile("INSTALL"));
    EXPECT_FALSE(FileExists(s.Host("TE$T.$$$")));
}

TEST_F(InstallDirTest, StateFileThatCannotBeWrittenOnF10KeepsTheRememberedOne) {
    // The first write of the run is the state file's on F10; the disk is full for it only.
    const std::string remembered = "C:\\INSTALL\r\nC:\\OLD\r\n";
    WriteFile(s.Host("INSTALL/QVARLIN.INS"), remembered);
    s.options.failWrite = "1,ENOSPC,0";
    SimRun run = s.Run(ToPrompt() + TypeInField("C:\\QV", "<F10>"));
    EXPECT_EQ(kExitDone, run.exitCode) << run.output << run.errors;
    EXPECT_EQ(remembered, StateFile("INSTALL"));
    EXPECT_FALSE(FileExists(s.Host("INSTALL/QVARLIN.$$$")));
    EXPECT_EQ("C:\\INSTALL\r\nC:\\QV\r\n", StateFile("QV")) << "the end of the run writes it in full";
}

// ---- Refusing a directory ------------------------------------------------------------------

TEST_F(InstallDirTest, DirectoryThatCannotBeMadeIsRefusedAndThePromptStays) {
    SimRun run = s.Run(ToPrompt() + TypeInField("c:\\nope\\deep", "<F10>") + "wait snap refused");
    EXPECT_EQ(kExitScriptEnded, run.exitCode);
    Screen refused = run.Snap("refused");
    EXPECT_EQ(Refusal("C:\\NOPE\\DEEP"), MessageText(refused));
    EXPECT_EQ(Padded("C:\\NOPE\\DEEP", kFieldWidth), FieldText(refused));
    EXPECT_EQ(kFieldRow, refused.cursorRow) << "the editor runs again";
    EXPECT_TRUE(refused.cursorShown);
    EXPECT_EQ("\xe2\x94\x82", refused.Text(kMessageRow, 0, 1)) << "the frame stays";
    EXPECT_FALSE(FileExists(s.Host("NOPE")));
    EXPECT_FALSE(FileExists(s.Host("INSTALL/QVARLIN.INS"))) << "a refused directory is not remembered";
    EXPECT_TRUE(FileExists(s.Host("INSTALL/ZU-154.EXE")));
}

// A name DOS would not make (here a typing slip) is refused as DOS refuses it, not made
// on the host.
TEST_F(InstallDirTest, ADirectoryNameDosRefusesCannotBeCreated) {
    SimRun run = s.Run(ToPrompt() + TypeInField("C:\\QV>1", "<F10>") + "wait snap refused");
    EXPECT_EQ(kExitScriptEnded, run.exitCode);
    EXPECT_EQ(Refusal("C:\\QV>1"), MessageText(run.Snap("refused")));
    EXPECT_FALSE(FileExists(s.Host("QV>1")));
}

TEST_F(InstallDirTest, LongRefusalIsCutAtTheMessageWidth) {
    std::string directory = "C:\\NOPE\\" + std::string(48, 'A');  // the whole 56-cell field
    SimRun run = s.Run(ToPrompt() + TypeInField(directory, "<F10>") + "wait snap refused");
    EXPECT_EQ(kExitScriptEnded, run.exitCode);
    std::string message = "ERROR: \"" + directory + " cannot be created";
    ASSERT_GT(message.size(), static_cast<size_t>(kMessageWidth));
    EXPECT_EQ(message.substr(0, kMessageWidth), MessageText(run.Snap("refused")));
}

TEST_F(InstallDirTest, LaterF10ThatMakesTheDirectoryInstallsThere) {
    SimRun run = s.Run(ToPrompt() + TypeInField("C:\\NOPE\\DEEP", "<F10>") + TypeInField("C:\\NEW", "<F10>"));
    EXPECT_EQ(kExitDone, run.exitCode) << run.output << run.errors;
    EXPECT_TRUE(FileExists(s.Host("NEW/QV.EXE")));
    EXPECT_EQ("C:\\INSTALL\r\nC:\\NEW\r\n", StateFile("INSTALL"));
    EXPECT_EQ("C:\\INSTALL\r\nC:\\NEW\r\n", StateFile("NEW"));
}

// ---- Cancelling ------------------------------------------------------------------------------

TEST_F(InstallDirTest, EscCancelsOnAClearedScreenAndTouchesNothing) {
    MakeDirs(s.Host("QV"));
    WriteFile(s.Host("QV/QV.EXE"), "old program");
    WriteFile(s.Host("QV/DATABASE.DAT"), "old data");
    SimRun run = s.Run(ToPrompt() + TypeInField("C:\\QV", "<Esc>"));
    EXPECT_EQ(kExitDone, run.exitCode);
    Screen final = run.Final();
    EXPECT_EQ("Q'Varlin installation cancelled.", final.Row(0));
    for (int row = 1; row < 25; row++) EXPECT_EQ("", final.Row(row)) << "row " << row;
    EXPECT_TRUE(final.cursorShown);
    EXPECT_EQ("old program", ReadFile(s.Host("QV/QV.EXE")));
    EXPECT_EQ("old data", ReadFile(s.Host("QV/DATABASE.DAT")));
    EXPECT_EQ((std::vector<std::string>{"DATABASE.DAT", "QV.EXE"}), ListDir(s.Host("QV")));
    EXPECT_EQ((std::vector<std::string>{"ZU-154.EXE"}), ListDir(s.Host("INSTALL")));
}

// ---- The remembered directory ----------------------------------------------------------------

TEST_F(InstallDirTest, RememberedDirectoryLongerThanTheFieldIsCut) {
    MakeDirs(s.Host("QV"));
    std::string remembered = "C:\\QV\\" + std::string(64, 'X');
    std::string cut = remembered.substr(0, kFieldWidth);
    WriteFile(s.Host("INSTALL/QVARLIN.INS"), "C:\\INSTALL\r\n" + remembered + "\r\n");
    SimRun run = s.Run(ToPrompt() + "wait snap prompt <F10>");
    EXPECT_EQ(kExitDone, run.exitCode) << run.output << run.errors;
    EXPECT_EQ(cut, FieldText(run.Snap("prompt")));
    EXPECT_TRUE(FileExists(s.Host("QV/" + std::string(8, 'X') + "/QV.EXE"))) << "named as DOS cuts it, to 8";
    EXPECT_EQ("C:\\INSTALL\r\n" + cut + "\r\n", StateFile("INSTALL"));
}

// ---- Disk space ------------------------------------------------------------------------------

class DiskSpaceRunTest : public InstallDirTest {
protected:
    void SetUp() override {
        InstallDirTest::SetUp();
        ASSERT_EQ(kReleaseSize, static_cast<int64_t>(ReadFile(s.options.release).size()));
        s.options.freeBytes = {{'C', 1000000}};  // 15,625 clusters of 64 bytes: exact
    }
};

TEST_F(DiskSpaceRunTest, ShortageAtStartUpIsALineAtTheCursor) {
    SimRun run = s.Run(ToPrompt());
    EXPECT_EQ(kExitFatal, run.exitCode);
    EXPECT_EQ("Insufficient disk space, an additional 1102k is required.\n", run.output);
    EXPECT_FALSE(FileExists(s.Host("QV")));
}

TEST_F(DiskSpaceRunTest, ShortageOnF10StandsAtTheTopOfAClearedScreen) {
    // Old files in the starting directory carry the start-up check; C:\QV has none.
    MakeSized(s.Host("INSTALL/QV.EXE"), 1200000);
    SimRun run = s.Run();
    EXPECT_EQ(kExitFatal, run.exitCode);
    Screen final = run.Final();
    EXPECT_EQ("Insufficient disk space, an additional 1102k is required.", final.Row(0));
    for (int row = 1; row < 25; row++) EXPECT_EQ("", final.Row(row)) << "row " << row;
    EXPECT_TRUE(final.cursorShown);
    EXPECT_EQ("C:\\INSTALL\r\nC:\\QV\r\n", StateFile("INSTALL")) << "written before the check";
    EXPECT_FALSE(FileExists(s.Host("QV/QV.EXE"))) << "nothing unpacked";
}

// The release needs 2,128,565 bytes; DOS can say 2,128,560 free (--free refuses what it
// cannot say), and an old QV.EXE in the starting directory makes up the rest, or one byte
// less: a shortage inside one kilobyte asks for 1k.
TEST_F(DiskSpaceRunTest, FreeSpaceAndCreditAtTheExactNeedPassAndOneByteLessAsksFor1k) {
    s.options.freeBytes = {{'C', 2128560}};
    MakeSized(s.Host("INSTALL/QV.EXE"), 5);
    SimRun exact = s.Run(ToPrompt() + "wait snap prompt");
    EXPECT_EQ(kExitScriptEnded, exact.exitCode) << exact.errors;
    EXPECT_EQ("", exact.output);
    MakeSized(s.Host("INSTALL/QV.EXE"), 4);
    SimRun shortByOne = s.Run(ToPrompt());
    EXPECT_EQ(kExitFatal, shortByOne.exitCode);
    EXPECT_EQ("Insufficient disk space, an additional 1k is required.\n", shortByOne.output);
}

TEST_F(DiskSpaceRunTest, OnlyTheFirstFileOfAPatternIsCredited) {
    // Either file alone leaves a shortage; both together would cover it.
    MakeSized(s.Host("INSTALL/QV01A.154"), 600000);
    MakeSized(s.Host("INSTALL/QV01B.154"), 600000);
    SimRun run = s.Run(ToPrompt());
    EXPECT_EQ(kExitFatal, run.exitCode);
    EXPECT_EQ("Insufficient disk space, an additional 516k is required.\n", run.output);
}

TEST_F(DiskSpaceRunTest, RefusedDirectoryIsNeitherEnteredNorCheckedForSpace) {
    // Plenty on C:, too little on D:. D:\NOPE\DEEP cannot be made: the refusal is all
    // that F10 does, so D: is not selected, its shortage ends nothing, and a relative
    // directory typed next lies in the starting directory.
    TempDir d;
    s.options.drives.push_back({'D', d.path()});
    s.options.freeBytes = {{'C', kPlenty}, {'D', 1000000}};
    SimRun run = s.Run(ToPrompt() + TypeInField("D:\\NOPE\\DEEP", "<F10>") + "wait snap refused\n" +
                       TypeInField("QV", "<F10>"));
    EXPECT_EQ(kExitDone, run.exitCode) << run.output << run.errors;
    EXPECT_EQ(Refusal("D:\\NOPE\\DEEP"), MessageText(run.Snap("refused")));
    EXPECT_TRUE(FileExists(s.Host("INSTALL/QV/QV.EXE")));
    EXPECT_EQ("C:\\INSTALL\r\nQV\r\n", StateFile("INSTALL")) << "only the accepted directory is written";
    EXPECT_TRUE(ListDir(d.path()).empty());
}

TEST_F(DiskSpaceRunTest, FreeSpaceAndCreditEqualToTheNeedPassEveryCheck) {
    // C:\INSTALL is both the starting and the installation directory: the same old
    // QV.EXE is credited at start-up and on F10, and makes the run an upgrade.
    MakeSized(s.Host("INSTALL/QV.EXE"), kNeeded - 1000000);
    SimRun run = s.Run(ToPrompt() + TypeInField("C:\\INSTALL", "<F10>"));
    EXPECT_EQ(kExitDone, run.exitCode) << run.output << run.errors;
    EXPECT_EQ("Upgrade to 1.54 is complete.  Type \"QV\" to run Q'Varlin.", run.Final().Row(21));
}

// A directory search reports sizes up to 4 GB - 1: an old file of 2 GB or more is all the
// credit the check can count, not a negative one, at start-up and on F10 alike.
TEST_F(DiskSpaceRunTest, AnOldFileOf2GbOrMoreIsAllTheCreditThereIs) {
    MakeSized(s.Host("INSTALL/QV.EXE"), static_cast<int64_t>(3) << 30);
    SimRun run = s.Run(ToPrompt() + TypeInField("C:\\INSTALL", "<F10>"));
    EXPECT_EQ(kExitDone, run.exitCode) << run.output << run.errors;
    EXPECT_EQ("Upgrade to 1.54 is complete.  Type \"QV\" to run Q'Varlin.", run.Final().Row(21));
    EXPECT_TRUE(ReadFile(s.Host("INSTALL/QV.EXE")) == ReadFile(SampleDir() + "/QV.EXE"));
}

// The shortage is rounded up to whole kilobytes, so a single byte short asks for 1k.
TEST_F(DiskSpaceRunTest, OneByteShortAsksFor1k) {
    MakeSized(s.Host("INSTALL/QV.EXE"), kNeeded - 1000000 - 1);
    SimRun run = s.Run(ToPrompt());
    EXPECT_EQ(kExitFatal, run.exitCode);
    EXPECT_EQ("Insufficient disk space, an additional 1k is required.\n", run.output);
}

}  // namespace
}  // namespace zu
