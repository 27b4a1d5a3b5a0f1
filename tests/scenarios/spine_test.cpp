// Whole runs of the installer's spine: refused parameters, the start-up checks of the
// release file, complete installations, the clean-up around the unpacking, a release
// whose directory block was damaged but whose total is intact; and the release tool's
// sample, pack and list, and every command's answer to a path that is no regular file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include "container/release_container.h"
#include "container/release_keys.h"

#include <functional>
#include <string>
#include <tuple>
#include <utility>

#include "container/release_keys.h"
#include "support/param_names.h"
#include "support/read_only_mount.h"
#include "support/scenario.h"

namespace zu {
namespace {

const int kExitDone = 0;
const int kExitFatal = 200;

const size_t kDirectoryStart = kStubBytes;
const size_t kSizesStart = kDirectoryStart + 264;
const size_t kOffsetsStart = kDirectoryStart + 344;
const int kBarRow = 15;
const int kBarColumn = 12;
const int kBarCells = 57;
const uint8_t kInverse = 0x70;
const char* const kStamp = "1993-08-26 08:00:00";

// Everything below the drive, as relative paths, sorted.
std::vector<std::string> FilesBelow(const std::string& root) {
    std::string listing;
    RunShell("cd '" + root + "' && find . -mindepth 1 | sort", &listing);
    std::vector<std::string> files;
    size_t start = 0;
    for (size_t end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1)
        files.push_back(listing.substr(start, end - start));
    return files;
}

// A run that ends at start-up: its one line, exit code 200, no screen drawn and no file
// written.
void ExpectRefusedAtStartUp(Scenario& scenario, const SimRun& run,
                            const std::vector<std::string>& filesBefore, const std::string& line) {
    EXPECT_EQ(run.exitCode, kExitFatal);
    EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
    Screen screen = run.Final();
    EXPECT_EQ(screen.Row(0), line);
    for (int row = 1; row < 25; row++) EXPECT_EQ(screen.Row(row), "") << row;
    EXPECT_EQ(FilesBelow(scenario.drive.path()), filesBefore);
}

class ParameterTest : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ParameterTest, AnyParameterIsRefused) {
    Scenario scenario;
    scenario.options.args = GetParam();
    std::vector<std::string> before = FilesBelow(scenario.drive.path());
    SimRun run = scenario.Run();
    ExpectRefusedAtStartUp(scenario, run, before, "No parameters are applicable");
}

INSTANTIATE_TEST_SUITE_P(Words, ParameterTest,
                         ::testing::Values(std::vector<std::string>{"/?"}, std::vector<std::string>{"x"},
                                           std::vector<std::string>{"C:\\QV", "now"},
                                           std::vector<std::string>{"", "-"}),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& info) {
                             std::string words;
                             for (const std::string& word : info.param)
                                 words += (words.empty() ? "" : " ") + word;
                             return SpelledName(words);
                         });

// Blanks and control characters separate words; a tail of nothing else holds no parameter.
TEST(ParameterTest, BlanksAndControlCharactersAloneAreNoParameter) {
    Scenario scenario;
    scenario.options.args = {"", "\t", "\x1b"};
    SimRun run = scenario.Run();
    EXPECT_EQ(run.exitCode, kExitDone) << run.output << run.errors;
    EXPECT_EQ(run.Keyboard(), "\"QV\" <Enter>");
}

// How the release file on the drive is spoiled, and the line start-up answers with.
struct BadReleaseCase {
    const char* name;
    std::function<void(Scenario&)> spoil;
    const char* line;
};
void PrintTo(const BadReleaseCase& c, std::ostream* os) { *os << c.name; }

class BadReleaseTest : public ::testing::TestWithParam<BadReleaseCase> {};

TEST_P(BadReleaseTest, EndsAtStartUpWithItsLine) {
    Scenario scenario;
    GetParam().spoil(scenario);
    std::vector<std::string> before = FilesBelow(scenario.drive.path());
    SimRun run = scenario.Run();
    ExpectRefusedAtStartUp(scenario, run, before, GetParam().line);
}

std::string ReleaseOnDrive(Scenario& s) { return s.Host("INSTALL/ZU-154.EXE"); }

INSTANTIATE_TEST_SUITE_P(
    Cases, BadReleaseTest,
    ::testing::Values(
        BadReleaseCase{"Missing", [](Scenario& s) { s.options.release = s.Host("INSTALL/GONE.EXE"); },
                       "Unable to open release file"},
        BadReleaseCase{"BareStub", [](Scenario& s) { CopyFile(ZU_STUB_PATH, ReleaseOnDrive(s)); },
                       "Release file empty"},
        BadReleaseCase{"ByteAppended",
                       [](Scenario& s) { WriteFile(ReleaseOnDrive(s), ReadFile(ReleaseOnDrive(s)) + '\0'); },
                       "Release file invalid"},
        BadReleaseCase{"ByteCutOff",
                       [](Scenario& s) {
                           std::string file = ReadFile(ReleaseOnDrive(s));
                           WriteFile(ReleaseOnDrive(s), file.substr(0, file.size() - 1));
                       },
                       "Release file invalid"}),
    [](const ::testing::TestParamInfo<BadReleaseCase>& info) { return std::string(info.param.name); });

TEST(CompleteRunTest, UnpacksEveryEntryStampedFillsTheBarAndLeavesTheStartCommand) {
    Scenario scenario;
    SimRun run = scenario.Run();
    ASSERT_EQ(run.exitCode, kExitDone) << run.errors;

    for (const std::string& name : EntryNames()) {
        SCOPED_TRACE(name);
        std::string unpacked = scenario.Host("QV/" + name);
        EXPECT_TRUE(ReadFile(unpacked) == ReadFile(SampleDir() + "/" + name));
        EXPECT_EQ(FileStamp(unpacked), kStamp);
        struct stat st;
        ASSERT_EQ(stat(unpacked.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR));  // archive, not read-only
    }
    Screen screen = run.Final();
    EXPECT_TRUE(screen.AllAttributes(kBarRow, kBarColumn, kBarCells, kInverse));
    EXPECT_NE(screen.Attribute(kBarRow, kBarColumn + kBarCells), kInverse);
    EXPECT_EQ(run.Keyboard(), "\"QV\" <Enter>");
    EXPECT_EQ(screen.cursorRow, 22);
    EXPECT_FALSE(screen.cursorShown);
    // Four rows deleted at row 19 (from 1): the frame's bottom edge rises to row 20.
    EXPECT_EQ(screen.Text(19, 0, 1), "\u2514");
    for (int row = 20; row < 25; row++) EXPECT_EQ(screen.Row(row), "") << row;
}

TEST(CompleteRunTest, ARunFromTheInstallationDirectoryUnpacksAndRemovesTheReleaseFile) {
    Scenario scenario;
    MakeDirs(scenario.Host("QV"));
    CopyFile(ReleaseOnDrive(scenario), scenario.Host("QV/ZU-154.EXE"));
    scenario.options.release = scenario.Host("QV/ZU-154.EXE");
    scenario.options.cd = "C:\\QV";
    SimRun run = scenario.Run();
    ASSERT_EQ(run.exitCode, kExitDone) << run.errors;
    EXPECT_FALSE(FileExists(scenario.Host("QV/ZU-154.EXE")));
    ExpectSampleFilesIn(scenario.Host("QV"));
}

// The release file is only read: a read-only copy, as a CD gives, installs.
TEST(CompleteRunTest, AReadOnlyReleaseFileInstalls) {
    Scenario scenario;
    chmod(ReleaseOnDrive(scenario).c_str(), 0444);
    SimRun run = scenario.Run();
    ASSERT_EQ(run.exitCode, kExitDone) << run.output << run.errors;
    EXPECT_EQ(run.Keyboard(), "\"QV\" <Enter>");
    ExpectSampleFilesIn(scenario.Host("QV"));
}

// Started in a root, the release-directory field opens with the root in full form.
TEST(CompleteRunTest, ARunStartedInARootOffersTheRootInFullForm) {
    Scenario scenario;
    CopyFile(ReleaseOnDrive(scenario), scenario.Host("ZU-154.EXE"));
    scenario.options.release = scenario.Host("ZU-154.EXE");
    scenario.options.cd = "C:\\";
    SimRun run = scenario.Run(std::string(kPassAttract) + kAgreeTerms + "wait snap release_dir\n" +
                              kSkipIntegrityTest + InstallInto("C:\\QV"));
    ASSERT_EQ(run.exitCode, kExitDone) << run.errors;
    const int kFieldRow = 17, kFieldColumn = 12, kFieldWidth = 56;
    EXPECT_EQ(run.Snap("release_dir").Text(kFieldRow, kFieldColumn, kFieldWidth),
              "C:\\" + std::string(kFieldWidth - 3, ' '));
}

// ---- Clean-up around the unpacking ------------------------------------------------------

const char* const kRenamedNote = "--- NOTE: NODELIST.AUT renamed to QVNL.AUT";
const char* const kDeleteNote = "--- NOTE: NODELIST.AUT should be deleted";
const char* const kUpgradeLine = "Upgrade to 1.54 is complete.  Type \"QV\" to run Q'Varlin.";

// Files put into C:\QV before the run, each holding its own name.
void PutOld(Scenario& scenario, const std::vector<std::string>& names) {
    MakeDirs(scenario.Host("QV"));
    for (const std::string& name : names) WriteFile(scenario.Host("QV/" + name), name);
}

// The note of the nodelist rule follows the empty line written before the unpacking:
// row 2 (from 1), from the first column.
std::string NoteRow(const Screen& screen, const std::string& note) {
    return screen.Text(1, 0, static_cast<int>(note.size()));
}

TEST(CleanUpRunTest, ANewInstallationKeepsOldProgramFilesAndRemovesObsoleteOnes) {
    Scenario scenario;
    PutOld(scenario, {"VEVIDAVA.EXE", "QV00.153", "DATABASE.DAT", "ORDER-QV.USA", "NODELIST.AUT"});
    SimRun run = scenario.Run();
    ASSERT_EQ(run.exitCode, kExitDone) << run.errors;
    EXPECT_EQ(run.Keyboard(), "\"QV\" <Enter>");

    EXPECT_EQ(ReadFile(scenario.Host("QV/VEVIDAVA.EXE")), "VEVIDAVA.EXE");
    EXPECT_EQ(ReadFile(scenario.Host("QV/QV00.153")), "QV00.153");
    EXPECT_FALSE(FileExists(scenario.Host("QV/DATABASE.DAT")));
    EXPECT_FALSE(FileExists(scenario.Host("QV/ORDER-QV.USA")));
    EXPECT_FALSE(FileExists(scenario.Host("QV/NODELIST.AUT")));
    EXPECT_EQ(ReadFile(scenario.Host("QV/QVNL.AUT")), "NODELIST.AUT");
    EXPECT_EQ(NoteRow(run.Final(), kRenamedNote), kRenamedNote);
}

TEST(CleanUpRunTest, AnUpgradeRemovesTheOldProgramFilesAndFamiliesAndReplacesReadOnlyOnes) {
    Scenario scenario;
    PutOld(scenario, {"QV.EXE", "VOVAZE.OVR", "ROROVE.EXE", "QV02.153", "QV00.153", "QV05.150", "DATABASE.IX",
                      "NODELIST.AUT", "QVNL.AUT", "KEEP.TXT"});
    // Copied from a CD: read-only, so the removal before the unpacking leaves the two
    // program files, and the unpacking replaces them.
    chmod(scenario.Host("QV/QV.EXE").c_str(), 0444);
    chmod(scenario.Host("QV/ROROVE.EXE").c_str(), 0444);
    chmod(scenario.Host("QV/QV02.153").c_str(), 0444);
    SimRun run = scenario.Run();
    ASSERT_EQ(run.exitCode, kExitDone) << run.errors;
    Screen final = run.Final();
    EXPECT_EQ(final.Row(21), kUpgradeLine);

    for (const char* replaced : {"QV.EXE", "ROROVE.EXE"}) {
        std::string path = scenario.Host(std::string("QV/") + replaced);
        EXPECT_TRUE(ReadFile(path) == ReadFile(SampleDir() + "/" + replaced)) << replaced;
        EXPECT_EQ(FileStamp(path), kStamp) << replaced;
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_TRUE(st.st_mode & S_IWUSR) << replaced << " is no longer read-only";
    }
    for (const char* gone : {"VOVAZE.OVR", "QV02.153", "QV00.153", "QV05.150", "DATABASE.IX"})
        EXPECT_FALSE(FileExists(scenario.Host(std::string("QV/") + gone))) << gone;
    EXPECT_EQ(ReadFile(scenario.Host("QV/NODELIST.AUT")), "NODELIST.AUT");
    EXPECT_EQ(ReadFile(scenario.Host("QV/QVNL.AUT")), "QVNL.AUT");
    EXPECT_EQ(ReadFile(scenario.Host("QV/KEEP.TXT")), "KEEP.TXT");
    EXPECT_EQ(NoteRow(final, kDeleteNote), kDeleteNote);
}

// The check before an upgrade removes the old files: here the installation drive D: is a
// small disk that the old product's export fills, so F10 finds room and this check does
// not. Its line stands at the cursor over the installation screen, and the cursor that
// screen hid is shown again for DOS's prompt that follows there.
TEST(CleanUpRunTest, AShortageBeforeTheOldFilesGoEndsTheUpgradeOverItsScreen) {
    if (!SmallFileSystemRefusal().empty()) GTEST_SKIP() << SmallFileSystemRefusal();
    Scenario scenario;
    TempDir disk;
    MakeDirs(disk / "QV");
    WriteFile(disk / "QV/QV.EXE", "QV.EXE");
    WriteFile(scenario.Host("SHELL.COM"),
              "#!/bin/sh\ncase \"$*\" in *EXPORT*) head -c 1000000 /dev/zero >BIG.AUT ;; esac\n");
    chmod(scenario.Host("SHELL.COM").c_str(), 0755);
    scenario.options.environment = {"COMSPEC=C:\\SHELL.COM"};
    scenario.options.drives.push_back({'D', disk.path()});
    // Room for the release (2,128,565 bytes with the margin) until the export takes 1 MB.
    scenario.options.smallFileSystem = {disk.path(), 2600000};
    SimRun run =
        scenario.Run(std::string(kPassAttract) + kAgreeTerms + kSkipIntegrityTest + InstallInto("D:\\QV"));

    EXPECT_EQ(run.exitCode, kExitFatal) << run.errors;
    Screen final = run.Final();
    EXPECT_EQ(final.Text(0, 0, 39), "Insufficient disk space, an additional ") << final.Row(0);
    EXPECT_NE(final.Row(0).find("k is required."), std::string::npos) << final.Row(0);
    EXPECT_EQ(final.Text(2, 0, 22), "\u250cSOFTWARE INSTALLATION");
    EXPECT_TRUE(final.cursorShown);
    EXPECT_EQ(final.raw.find("complete"), std::string::npos);
}

// ---- Unpacking that cannot go on -------------------------------------------------------

// What goes wrong while C:\QV is unpacked, and the line the run ends with. A write fault
// counts writes from the start of the run: the state file written on F10 takes the first
// four, QV.EXE the 5th, ROROVE.EXE the 6th to 8th, QV01.154 the 9th to 15th.
enum class Obstacle { kNone, kDirectory, kFifo, kLinkOutOfTheDrive };
struct UnpackFaultRunCase {
    const char* name;
    const char* failWrite;  // --fail-write, or empty
    Obstacle obstacle;      // put in the place of QV02.154
    const char* line;
};
void PrintTo(const UnpackFaultRunCase& c, std::ostream* os) { *os << c.name; }

class UnpackFaultRunTest : public ::testing::TestWithParam<UnpackFaultRunCase> {};

// The run ends at the line: no completion, no start command, and neither the clean-up
// after the unpacking nor the closing state file happen, so the release file in the
// installation directory stays.
TEST_P(UnpackFaultRunTest, EndsAtTheLineWithCode200AndNoCleanUp) {
    const UnpackFaultRunCase& c = GetParam();
    Scenario scenario;
    PutOld(scenario, {"DATABASE.DAT", "NODELIST.AUT"});
    CopyFile(ReleaseOnDrive(scenario), scenario.Host("QV/ZU-154.EXE"));
    scenario.options.failWrite = c.failWrite;
    TempDir outside;
    WriteFile(outside / "QV02.154", "outside the drive");
    const std::string place = scenario.Host("QV/QV02.154");
    if (c.obstacle == Obstacle::kDirectory) MakeDirs(place);
    if (c.obstacle == Obstacle::kFifo) ASSERT_EQ(mkfifo(place.c_str(), 0644), 0);
    if (c.obstacle == Obstacle::kLinkOutOfTheDrive)
        ASSERT_EQ(symlink((outside / "QV02.154").c_str(), place.c_str()), 0);
    SimRun run = scenario.Run();

    EXPECT_EQ(run.exitCode, kExitFatal) << run.errors;
    Screen final = run.Final();
    const std::string line = c.line;
    // At the cursor: the line after the empty one written before the unpacking. The
    // cursor is shown again, for DOS's prompt that follows there.
    EXPECT_EQ(final.Text(1, 0, static_cast<int>(line.size()) + 1), line + " ");
    EXPECT_EQ(final.cursorRow, 2);
    EXPECT_EQ(final.cursorColumn, 0);
    EXPECT_TRUE(final.cursorShown);
    EXPECT_EQ(final.Text(2, 0, 22), "\u250cSOFTWARE INSTALLATION");
    EXPECT_EQ(final.raw.find("complete"), std::string::npos);
    EXPECT_EQ(run.Keyboard(), "");
    EXPECT_FALSE(FileExists(scenario.Host("QV/QVARLIN.INS")));
    EXPECT_TRUE(ReadFile(scenario.Host("QV/ZU-154.EXE")) == ReadFile(ReleaseOnDrive(scenario)));
    EXPECT_EQ(ReadFile(scenario.Host("QV/DATABASE.DAT")), "DATABASE.DAT");
    EXPECT_EQ(ReadFile(scenario.Host("QV/NODELIST.AUT")), "NODELIST.AUT");
    EXPECT_FALSE(FileExists(scenario.Host("QV/QVNL.AUT")));
    EXPECT_FALSE(FileExists(scenario.Host("QV/QVHELP.IDX")));
    // QV.EXE never took its name, and its waiting file is removed with the partial entry.
    EXPECT_FALSE(FileExists(scenario.Host("QV/QV.EXE")));
    EXPECT_FALSE(FileExists(scenario.Host("QV/QV.$$$")));
    EXPECT_EQ(ReadFile(outside / "QV02.154"), "outside the drive");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnpackFaultRunTest,
    ::testing::Values(
        UnpackFaultRunCase{"DiskFull", "9,ENOSPC,0,lasting", Obstacle::kNone, "Unable to write QV01.154"},
        UnpackFaultRunCase{"IoErrorOnce", "6,EIO,0", Obstacle::kNone, "Unable to write ROROVE.EXE"},
        UnpackFaultRunCase{"ShortCount", "5,0,100", Obstacle::kNone, "Unable to write QV.EXE"},
        UnpackFaultRunCase{"DirectoryInItsPlace", "", Obstacle::kDirectory, "Unable to create QV02.154"},
        UnpackFaultRunCase{"FifoInItsPlace", "", Obstacle::kFifo, "Unable to create QV02.154"},
        UnpackFaultRunCase{"LinkOutOfTheDriveInItsPlace", "", Obstacle::kLinkOutOfTheDrive,
                           "Unable to create QV02.154"}),
    [](const ::testing::TestParamInfo<UnpackFaultRunCase>& info) { return std::string(info.param.name); });

// The release file is cut short while the upgrade's export runs (copied over, or on a
// drive that failed): the unpacking reads less than the directory block promised and
// stops at the line, instead of writing short files and calling the upgrade complete.
TEST(UnpackFaultRunTest, AReleaseFileCutShortEndsTheUnpackingAtItsLine) {
    Scenario scenario;
    PutOld(scenario, {"QV.EXE", "DATABASE.DAT"});
    // 1,000,000 bytes end inside QV03.154, the fifth entry.
    WriteFile(scenario.Host("SHELL.COM"), "#!/bin/sh\ncase \"$*\" in *EXPORT*) truncate -s 1000000 '" +
                                              ReleaseOnDrive(scenario) + "' ;; esac\n");
    chmod(scenario.Host("SHELL.COM").c_str(), 0755);
    scenario.options.environment = {"COMSPEC=C:\\SHELL.COM"};
    SimRun run = scenario.Run();

    EXPECT_EQ(run.exitCode, kExitFatal) << run.errors;
    const std::string line = "Unable to read release file";
    Screen final = run.Final();
    EXPECT_EQ(final.Text(1, 0, static_cast<int>(line.size()) + 1), line + " ");
    EXPECT_TRUE(final.cursorShown);
    EXPECT_EQ(final.raw.find("complete"), std::string::npos);
    EXPECT_TRUE(ReadFile(scenario.Host("QV/QV02.154")) == ReadFile(SampleDir() + "/QV02.154"));
    EXPECT_FALSE(FileExists(scenario.Host("QV/QV03.154"))) << "the partly written entry is removed";
    EXPECT_FALSE(FileExists(scenario.Host("QV/QV.EXE")));
    EXPECT_FALSE(FileExists(scenario.Host("QV/QV04.154")));
    EXPECT_EQ(ReadFile(scenario.Host("QV/DATABASE.DAT")), "DATABASE.DAT");
    EXPECT_FALSE(FileExists(scenario.Host("QV/QVARLIN.INS")));
}

TEST(UnpackFaultRunTest, AFullDiskScreen) {
    Scenario scenario;
    scenario.options.failWrite = "10,ENOSPC,0,lasting";  // the disk is full after one chunk of QV01.154
    SimRun run = scenario.Run();
    ASSERT_EQ(run.exitCode, kExitFatal) << run.errors;
    ExpectGolden(run.Final(), "unpacking_failed");
    EXPECT_EQ(ReadFile(scenario.Host("QV/ROROVE.EXE")), ReadFile(SampleDir() + "/ROROVE.EXE"));
    EXPECT_FALSE(FileExists(scenario.Host("QV/QV01.154"))) << "the partly written entry is removed";
}

// A stored directory byte is the plain byte XOR a mask byte, so XOR-ing a stored byte
// changes the plain value by the same bits whatever the mask.
void FlipDirectoryBits(std::string& release, size_t fieldStart, int k, int byte, uint8_t bits) {
    release[fieldStart + 4 * (k - 1) + byte] ^= static_cast<char>(bits);
}

TEST(DamagedDirectoryRunTest, InstallsWithTheDamagedEntriesDamaged) {
    Scenario scenario;
    std::string release = ReadFile(ReleaseOnDrive(scenario));
    const int64_t total = static_cast<int64_t>(release.size());
    const int64_t offsetOf3 = 46424 + 5824 + 42592;
    FlipDirectoryBits(release, kSizesStart, 3, 2, 0x80);     // entry 3 runs 8 MB past the end
    FlipDirectoryBits(release, kSizesStart, 5, 3, 0x80);     // entry 5 has a negative size
    FlipDirectoryBits(release, kOffsetsStart, 9, 3, 0x40);   // entry 9 starts past the end
    FlipDirectoryBits(release, kOffsetsStart, 12, 0, 0x01);  // entry 12 starts a byte off
    FlipDirectoryBits(release, kSizesStart, 20, 3, 0x7F);    // entry 20 is nearly 2 GB long
    WriteFile(ReleaseOnDrive(scenario), release);

    SimRun run = scenario.Run();
    ASSERT_EQ(run.exitCode, kExitDone) << run.errors;
    EXPECT_EQ(run.Keyboard(), "\"QV\" <Enter>");

    auto unpacked = [&](const std::string& name) { return ReadFile(scenario.Host("QV/" + name)); };
    auto sample = [&](const std::string& name) { return ReadFile(SampleDir() + "/" + name); };
    EXPECT_EQ(static_cast<int64_t>(unpacked("QV01.154").size()), total - offsetOf3);
    EXPECT_TRUE(unpacked("QV01.154").compare(0, 99456, sample("QV01.154")) == 0);
    EXPECT_EQ(unpacked("QV03.154"), "");
    EXPECT_EQ(unpacked("MCFILES.ZIP"), "");
    EXPECT_EQ(unpacked("PCFILES.LST").size(), 124u);
    EXPECT_NE(unpacked("PCFILES.LST"), sample("PCFILES.LST"));
    EXPECT_TRUE(unpacked("QVHELP.IDX") == sample("QVHELP.IDX"));
    for (const char* intact : {"QV.EXE", "ROROVE.EXE", "QV02.154", "X00.EXE", "QVHELP.TXT"}) {
        SCOPED_TRACE(intact);
        EXPECT_TRUE(unpacked(intact) == sample(intact));
        EXPECT_EQ(FileStamp(scenario.Host(std::string("QV/") + intact)), kStamp);
    }
}

// Values at the ends of the 32-bit range, with the total intact: the entries they name
// come out empty and the rest of the run is as usual.
TEST(DamagedDirectoryRunTest, OffsetsAndSizesAtThe32BitLimitsGiveEmptyEntries) {
    Scenario scenario;
    std::string release = ReadFile(ReleaseOnDrive(scenario));
    FlipDirectoryBits(release, kOffsetsStart, 1, 3, 0x80);  // entry 1 at 8000B558h, below zero
    FlipDirectoryBits(release, kOffsetsStart, 2, 3, 0x80);  // entry 2 as far below zero
    // Entry 4 at 7FFFFFFFh and 80000000h bytes long.
    const uint32_t offsetOf4 = 46424 + 5824 + 42592 + 99456, sizeOf4 = 10706;
    for (int byte = 0; byte < 4; byte++) {
        FlipDirectoryBits(release, kOffsetsStart, 4, byte,
                          static_cast<uint8_t>((offsetOf4 ^ 0x7FFFFFFFu) >> (8 * byte)));
        FlipDirectoryBits(release, kSizesStart, 4, byte,
                          static_cast<uint8_t>((sizeOf4 ^ 0x80000000u) >> (8 * byte)));
    }
    WriteFile(ReleaseOnDrive(scenario), release);

    SimRun run = scenario.Run();
    ASSERT_EQ(run.exitCode, kExitDone) << run.errors;
    EXPECT_EQ(run.Keyboard(), "\"QV\" <Enter>");
    for (const char* empty : {"QV.EXE", "ROROVE.EXE", "QV02.154"})
        EXPECT_EQ(ReadFile(scenario.Host(std::string("QV/") + empty)), "") << empty;
    for (const std::string intact : {"QV01.154", "QV03.154", "QVHELP.IDX"})
        EXPECT_TRUE(ReadFile(scenario.Host("QV/" + intact)) == ReadFile(SampleDir() + "/" + intact))
            << intact;
    Screen final = run.Final();
    EXPECT_NE(final.Attribute(kBarRow, kBarColumn + kBarCells), kInverse);
}

// ---- The release tool ------------------------------------------------------------------

std::string Tool(const std::string& arguments, int* status) {
    std::string output;
    *status = RunShell(std::string("'") + ZU_RELEASE_TOOL_PATH + "' " + arguments + " 2>&1", &output);
    return output;
}

// Asked for help, the tool says on stdout how to call each command; a call it cannot run
// gets the same text on stderr and exit code 2.
TEST(ReleaseToolHelp, NamesEveryCommandOnStdoutWhenAskedAndOnStderrWhenMisused) {
    const char* commands[] = {"sample DIR", "pack STUB DIR OUT", "list FILE", "stamp ZIP", "verify ZIP"};
    for (const char* ask : {"help", "-h", "--help"}) {
        std::string out;
        int status = RunShell(std::string("'") + ZU_RELEASE_TOOL_PATH + "' " + ask + " 2>/dev/null", &out);
        EXPECT_EQ(0, status) << ask;
        for (const char* command : commands)
            EXPECT_NE(std::string::npos, out.find(command)) << ask << "\n" << out;
    }
    for (const char* misuse : {"", "lsit FILE", "pack ONLY"}) {
        std::string out, err;
        int status = RunShell(std::string("'") + ZU_RELEASE_TOOL_PATH + "' " + misuse + " 2>/dev/null", &out);
        EXPECT_EQ(2, status) << misuse;
        EXPECT_EQ("", out) << misuse;
        RunShell(std::string("'") + ZU_RELEASE_TOOL_PATH + "' " + misuse + " 2>&1 >/dev/null", &err);
        EXPECT_NE(std::string::npos, err.find("verify ZIP")) << misuse << "\n" << err;
    }
}

// A stub of the given size whose bytes are never zero.
void WriteStub(const std::string& path, size_t size) {
    std::string stub(size, '\0');
    for (size_t i = 0; i < size; i++) stub[i] = static_cast<char>(i * 131 % 251 + 1);
    WriteFile(path, stub);
}

// Packs the sample behind a stub of 30000 bytes into dir/R.EXE.
void PackSampleRelease(const TempDir& dir) {
    WriteStub(dir / "stub", 30000);
    int status = -1;
    std::string said =
        Tool("pack '" + dir / "stub" + "' '" + SampleDir() + "' '" + dir / "R.EXE" + "'", &status);
    ASSERT_EQ(status, 0) << said;
}

TEST(ReleaseToolTest, SamplePacksToTheReleaseSizeAndListsConsistent) {
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(PackSampleRelease(dir));
    int status = -1;
    struct stat st;
    ASSERT_EQ(stat((dir / "R.EXE").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 2063029);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    std::string listing = Tool("list '" + dir / "R.EXE" + "'", &status);
    EXPECT_EQ(status, 0) << listing;
    EXPECT_NE(listing.find("directory block consistent"), std::string::npos) << listing;
    EXPECT_NE(listing.find("QVHELP.TXT"), std::string::npos);
    EXPECT_EQ(listing.find("zero"), std::string::npos);

    std::string zip;
    ASSERT_EQ(RunShell("cd '" + SampleDir() + "' && zip -q -9 '" + dir / "S.ZIP" + "' * && stat -c %s '" +
                           dir / "S.ZIP" + "'",
                       &zip),
              0);
    EXPECT_LT(std::stoll(zip), 1000000);
}

TEST(ReleaseToolTest, ListReportsABrokenChainAndZeroKeys) {
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(PackSampleRelease(dir));
    int status = -1;
    std::string release = ReadFile(dir / "R.EXE");
    release[kEntryKeyPositions[1]] = '\0';  // the key byte of entry 2, in a file packed elsewhere
    FlipDirectoryBits(release, kOffsetsStart, 7, 0, 0x04);
    WriteFile(dir / "R.EXE", release + "tail");

    std::string listing = Tool("list '" + dir / "R.EXE" + "'", &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(listing.find("key byte of entry 2 is zero"), std::string::npos) << listing;
    EXPECT_NE(listing.find("entry 7 starts at"), std::string::npos) << listing;
    EXPECT_NE(listing.find("differs from the file size"), std::string::npos) << listing;
    EXPECT_NE(listing.find("the last entry ends at"), std::string::npos) << listing;
}

// The plain value of entry k's field in a release's masked directory block, and a new one
// stored in its place: each stored byte is the plain byte XOR the stub byte kMaskDistance before.
int32_t DirectoryField(const std::string& release, size_t fieldStart, int k) {
    uint32_t value = 0;
    for (int byte = 3; byte >= 0; byte--) {
        size_t at = fieldStart + 4 * (k - 1) + byte;
        value = value << 8 | static_cast<uint8_t>(release[at] ^ release[at - kMaskDistance]);
    }
    return static_cast<int32_t>(value);
}
void SetDirectoryField(std::string& release, size_t fieldStart, int k, int32_t value) {
    for (int byte = 0; byte < 4; byte++) {
        size_t at = fieldStart + 4 * (k - 1) + byte;
        release[at] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * byte) & 0xFF) ^
                                        static_cast<uint8_t>(release[at - kMaskDistance]));
    }
}

// A negative size is a fault of its own: the installer would unpack that entry wrongly even
// when the next entry starts where the negative size says and takes up the difference, so
// that every offset follows from the one before and the last entry ends at the file's end.
TEST(ReleaseToolTest, ListCallsANegativeSizeInconsistentThoughTheOffsetsAddUp) {
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(PackSampleRelease(dir));
    int status = -1;
    std::string release = ReadFile(dir / "R.EXE");
    const int32_t size5 = DirectoryField(release, kSizesStart, 5),
                  size6 = DirectoryField(release, kSizesStart, 6);
    const int32_t offset5 = DirectoryField(release, kOffsetsStart, 5), back = 1000;
    ASSERT_EQ(offset5 + size5, DirectoryField(release, kOffsetsStart, 6));
    SetDirectoryField(release, kSizesStart, 5, -back);
    SetDirectoryField(release, kOffsetsStart, 6, offset5 - back);
    SetDirectoryField(release, kSizesStart, 6, size5 + size6 + back);
    WriteFile(dir / "R.EXE", release);

    std::string listing = Tool("list '" + dir / "R.EXE" + "'", &status);
    EXPECT_EQ(status, 1) << listing;
    EXPECT_NE(listing.find("inconsistent: entry 5 has a size past 2147483647"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("starts at"), std::string::npos) << "the offsets follow on:\n" << listing;
    EXPECT_EQ(listing.find("the last entry ends at"), std::string::npos) << "the sum comes out:\n" << listing;
    EXPECT_EQ(listing.find("differs from the file size"), std::string::npos) << listing;
}

// The stub may be exactly as long as its place: packed whole, with no padding after it.
TEST(ReleaseToolTest, PacksAStubOfExactly46000BytesWhole) {
    TempDir dir;
    WriteStub(dir / "stub", 46000);
    int status = -1;
    std::string output =
        Tool("pack '" + dir / "stub" + "' '" + SampleDir() + "' '" + dir / "R.EXE" + "'", &status);
    ASSERT_EQ(status, 0) << output;
    std::string release = ReadFile(dir / "R.EXE");
    EXPECT_EQ(release.size(), 2063029u);
    EXPECT_TRUE(release.compare(0, 46000, ReadFile(dir / "stub")) == 0)
        << "the stub is not the release's start";
    std::string listing = Tool("list '" + dir / "R.EXE" + "'", &status);
    EXPECT_EQ(status, 0) << listing;
}

struct PackRefusalCase {
    const char* name;
    size_t stubBytes;
    std::function<void(const TempDir&, const std::string& entries)> prepare;
    const char* message;
};
void PrintTo(const PackRefusalCase& c, std::ostream* os) { *os << c.name; }

class PackRefusalTest : public ::testing::TestWithParam<PackRefusalCase> {};

TEST_P(PackRefusalTest, RefusesWithAMessageAndWritesNothing) {
    const PackRefusalCase& c = GetParam();
    TempDir dir;
    WriteStub(dir / "stub", c.stubBytes);
    std::string entries = dir / "entries";
    RunShell("cp -r '" + SampleDir() + "' '" + entries + "'");
    if (c.prepare) c.prepare(dir, entries);
    int status = 0;
    std::string output =
        Tool("pack '" + dir / "stub" + "' '" + entries + "' '" + dir / "R.EXE" + "'", &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
    EXPECT_FALSE(FileExists(dir / "R.EXE"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackRefusalTest,
    ::testing::Values(PackRefusalCase{"StubTooLong", kStubBytes + 1, nullptr, "longer than 46000"},
                      PackRefusalCase{"StubTooShortForTheMask", 6423, nullptr, "too short"},
                      PackRefusalCase{"ZeroKeyByte", 30000,
                                      [](const TempDir& dir, const std::string&) {
                                          std::string stub = ReadFile(dir / "stub");
                                          stub[kEntryKeyPositions[6]] = '\0';
                                          WriteFile(dir / "stub", stub);
                                      },
                                      "the key byte of entry 7 (QV05.154, stub byte 438) is zero"},
                      // Every missing name in one message.
                      PackRefusalCase{
                          "MissingEntries", 30000,
                          [](const TempDir&, const std::string& entries) {
                              RunShell("rm '" + entries + "/QV-LIC.TXT' '" + entries + "/QV.EXE' '" +
                                       entries + "/QVHELP.IDX'");
                          },
                          "lacks 3 of the 20 entry files (names are found without regard to case): QV.EXE, "
                          "QV-LIC.TXT, QVHELP.IDX"},
                      PackRefusalCase{"TwoNamesForOneEntry", 30000,
                                      [](const TempDir&, const std::string& entries) {
                                          RunShell("cd '" + entries +
                                                   "' && mv QV.EXE qv.exe && cp qv.exe Qv.Exe");
                                      },
                                      "several names in"},
                      PackRefusalCase{"PastTheOffsetLimit", 30000,
                                      [](const TempDir&, const std::string& entries) {
                                          // 2,147,483,647 - 2,063,029 + 456,371 + 1 bytes (sparse) make the
                                          // release one byte too long
                                          RunShell("truncate -s 2145876990 '" + entries + "/QVHELP.TXT'");
                                      },
                                      "would be 2147483648 bytes, past 2147483647"}),
    [](const ::testing::TestParamInfo<PackRefusalCase>& info) { return std::string(info.param.name); });

// The 20 names are found without regard to case, as the DOS world finds them; the stubs
// the project builds carry non-zero key bytes, so pack says nothing about them.
TEST(ReleaseToolTest, PacksEntryFilesOfAnyCase) {
    TempDir dir;
    WriteStub(dir / "stub", 30000);
    RunShell("cp -r '" + SampleDir() + "' '" + dir / "lower" + "' && cd '" + dir / "lower" +
             "' && for f in *; do mv \"$f\" \"$(echo \"$f\" | tr A-Z a-z)\"; done");
    int status = -1;
    std::string said =
        Tool("pack '" + dir / "stub" + "' '" + dir / "lower" + "' '" + dir / "R.EXE" + "'", &status);
    ASSERT_EQ(status, 0) << said;
    Tool("pack '" + dir / "stub" + "' '" + SampleDir() + "' '" + dir / "S.EXE" + "'", &status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(ReadFile(dir / "R.EXE") == ReadFile(dir / "S.EXE"));
    EXPECT_EQ(said.find("note"), std::string::npos) << said;
    for (const char* stub : {ZU_STUB_PATH, ZU_DOS_STUB_PATH}) {
        std::string bytes = ReadFile(stub);
        for (int k = 1; k <= 20; k++)
            EXPECT_EQ(static_cast<uint8_t>(bytes[kEntryKeyPositions[k - 1]]), kEntryKeyBytes[k - 1])
                << stub << ": entry " << k << "'s key byte is not where its link puts it";
    }
}

// pack refuses an OUT that is one of its inputs (the stub, an entry file, or a link to
// one), which the release would replace, and leaves it as it was.
TEST(ReleaseToolTest, PackRefusesToWriteOverItsOwnInput) {
    TempDir dir;
    WriteStub(dir / "stub", 30000);
    RunShell("cp -r '" + SampleDir() + "' '" + dir / "entries" + "' && ln -s entries/QVHELP.TXT '" +
             dir / "link" + "'");
    for (const std::string out :
         {dir / "stub", dir / "entries/QV.EXE", dir / "link", dir / "entries/qv.exe"}) {
        const std::string stubBefore = ReadFile(dir / "stub"), entryBefore = ReadFile(dir / "entries/QV.EXE");
        int status = 0;
        std::string said =
            Tool("pack '" + dir / "stub" + "' '" + dir / "entries" + "' '" + out + "'", &status);
        if (out == dir / "entries/qv.exe") {  // a new name beside QV.EXE: a file of its own
            EXPECT_EQ(status, 0) << said;
            continue;
        }
        EXPECT_EQ(status, 1) << out;
        EXPECT_NE(said.find("is one of the files being packed"), std::string::npos) << said;
        EXPECT_TRUE(ReadFile(dir / "stub") == stubBefore);
        EXPECT_TRUE(ReadFile(dir / "entries/QV.EXE") == entryBefore);
        EXPECT_TRUE(ReadFile(dir / "entries/QVHELP.TXT") == ReadFile(SampleDir() + "/QVHELP.TXT"));
    }
}

// list of a file that is not a release shows its name slots with control bytes escaped
// and its sizes and offsets unsigned, never raw bytes or negative figures.
TEST(ReleaseToolTest, ListOfAFileThatIsNotAReleaseEscapesItsBytes) {
    TempDir dir;
    std::string junk(50000, '\0');
    for (size_t i = 0; i < junk.size(); i++) junk[i] = static_cast<char>(i * 7 + 0x9B);
    WriteFile(dir / "junk", junk);
    int status = 0;
    std::string listing = Tool("list '" + dir / "junk" + "'", &status);
    EXPECT_EQ(status, 1);
    for (size_t i = 0; i < listing.size(); i++) {
        unsigned char c = static_cast<unsigned char>(listing[i]);
        ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F))
            << "byte " << static_cast<int>(c) << " at " << i << "\n"
            << listing;
    }
    for (const std::string& line : Lines(listing))
        if (line.size() > 3 && isdigit(static_cast<unsigned char>(line[1])) && line[2] == ' ')
            EXPECT_EQ(line.find(" -"), std::string::npos) << "a negative figure: " << line;
    EXPECT_NE(listing.find("\\x"), std::string::npos) << listing;
}

// A pack that cannot be finished, on a disk that fills up or under a file-size limit,
// leaves the file OUT was before as it was, and nothing beside it: the release is written
// under another name and takes OUT's place only once whole.
enum class PackLimit { kSmallFileSystem, kFileSizeLimit };
void PrintTo(PackLimit limit, std::ostream* os) {
    *os << (limit == PackLimit::kSmallFileSystem ? "a full file system" : "a file-size limit");
}

class PackFaultTest : public ::testing::TestWithParam<PackLimit> {};

TEST_P(PackFaultTest, LeavesTheEarlierOutputAsItWas) {
    TempDir dir;
    WriteStub(dir / "stub", 30000);
    MakeDirs(dir / "tiny");
    for (const std::string& name : EntryNames()) WriteFile(dir / ("tiny/" + name), name);
    int status = -1;
    Tool("pack '" + dir / "stub" + "' '" + dir / "tiny" + "' '" + dir / "OLD.EXE" + "'", &status);
    ASSERT_EQ(status, 0);
    const std::string before = ReadFile(dir / "OLD.EXE");
    const std::string disk = dir / "disk";
    MakeDirs(disk);
    // The whole sample (2 MB) fits neither the 1 MB disk nor the 1 MB limit. It is made here,
    // not in the child that mounts the small file system, whose end would leave it behind.
    const std::string& sample = SampleDir();
    auto packOver = [&]() {
        std::string out = disk + "/R.EXE";
        WriteFile(out, before);
        std::string limit = GetParam() == PackLimit::kFileSizeLimit ? "prlimit --fsize=1000000 " : "";
        std::string output;
        int packed = RunShell(limit + "'" + ZU_RELEASE_TOOL_PATH + "' pack '" + dir / "stub" + "' '" +
                                  sample + "' '" + out + "' 2>&1",
                              &output);
        std::string found;
        if (packed != 1 || output.find("pack: cannot write " + out) == std::string::npos)
            found += "exit " + std::to_string(packed) + ": " + output;
        if (ReadFile(out) != before) found += "R.EXE changed; ";
        if (ListDir(disk) != std::vector<std::string>{"R.EXE"}) found += "a file was left beside R.EXE; ";
        return found;
    };
    std::string found;
    if (GetParam() == PackLimit::kSmallFileSystem) {
        if (!RunWithSmallFileSystem(disk, 1000000, packOver, &found)) GTEST_SKIP() << found;
    } else {
        found = packOver();
    }
    EXPECT_EQ(found, "");
}

INSTANTIATE_TEST_SUITE_P(Limits, PackFaultTest,
                         ::testing::Values(PackLimit::kSmallFileSystem, PackLimit::kFileSizeLimit),
                         PrintedName());

// A path where a command wants a file, standing for something else.
enum class NotAFile { kDirectory, kFifo, kDevice };

void MakeNotAFile(NotAFile kind, const std::string& path) {
    if (kind == NotAFile::kDirectory) MakeDirs(path);
    if (kind == NotAFile::kFifo) ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);  // no writer ever opens it
    if (kind == NotAFile::kDevice) ASSERT_EQ(symlink("/dev/null", path.c_str()), 0);
}

const char* KindWord(NotAFile kind) {
    return kind == NotAFile::kDirectory ? "a directory" : kind == NotAFile::kFifo ? "a FIFO" : "a device";
}
void PrintTo(NotAFile kind, std::ostream* os) { *os << KindWord(kind); }

struct FileCommandCase {
    const char* name;
    const char* arguments;  // %F the odd path, %S the stub, %E the entry folder, %O the output
    const char* oddPath;    // below the test's folder
};
void PrintTo(const FileCommandCase& c, std::ostream* os) { *os << c.name; }

class NotAFileTest : public ::testing::TestWithParam<std::tuple<FileCommandCase, NotAFile>> {};

// A directory must not abort a command, a FIFO must not leave it waiting for the other
// end, and a device is not read or written as if it were a file: each gets a line that
// names the path and what it is, and exit 1. The guard ends a command that waits anyway.
TEST_P(NotAFileTest, IsRefusedWithItsNameAndKind) {
    const FileCommandCase& c = std::get<0>(GetParam());
    NotAFile kind = std::get<1>(GetParam());
    TempDir dir;
    WriteStub(dir / "stub", 30000);
    std::string entries = dir / "entries";
    RunShell("cp -r '" + SampleDir() + "' '" + entries + "'");
    std::string odd = dir / c.oddPath;
    RunShell("rm -f '" + odd + "'");
    MakeNotAFile(kind, odd);
    std::string arguments = c.arguments;
    const std::pair<const char*, std::string> fills[] = {
        {"%F", odd}, {"%S", dir / "stub"}, {"%E", entries}, {"%O", dir / "R.EXE"}};
    for (const auto& fill : fills)
        for (size_t at; (at = arguments.find(fill.first)) != std::string::npos;)
            arguments.replace(at, 2, "'" + fill.second + "'");
    std::string output;
    int status =
        RunShell("timeout 60 '" + std::string(ZU_RELEASE_TOOL_PATH) + "' " + arguments + " 2>&1", &output);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find(odd + ": it is " + KindWord(kind) + ", not a regular file"), std::string::npos)
        << output;
    EXPECT_FALSE(FileExists(dir / "R.EXE"));
}

std::string NotAFileCaseName(const ::testing::TestParamInfo<std::tuple<FileCommandCase, NotAFile>>& info) {
    const char* const kinds[] = {"Directory", "Fifo", "Device"};
    return std::string(std::get<0>(info.param).name) + kinds[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(
    Commands, NotAFileTest,
    ::testing::Combine(::testing::Values(FileCommandCase{"List", "list %F", "ODD"},
                                         FileCommandCase{"Stamp", "stamp %F", "ODD"},
                                         FileCommandCase{"Verify", "verify %F", "ODD"},
                                         FileCommandCase{"PackStub", "pack %F %E %O", "ODD"},
                                         FileCommandCase{"PackEntry", "pack %S %E %O", "entries/QV-LIC.TXT"},
                                         FileCommandCase{"PackOutput", "pack %S %E %F", "ODD"}),
                       ::testing::Values(NotAFile::kDirectory, NotAFile::kFifo, NotAFile::kDevice)),
    NotAFileCaseName);

}  // namespace
}  // namespace zu
