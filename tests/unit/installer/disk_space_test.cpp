// The disk-space check: the credit for old files and the comparison with the release
// size plus its margin, on a temporary drive C: with a chosen free space.
#include "driver/disk_space.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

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

namespace {

const int32_t kReleaseSize = 2063029;  // the 1.54 release file
const int32_t kNeeded = kReleaseSize + 65536;

// At the end of a death test's child: the screen rows and the cursor on standard error,
// so that the test can match the line the program wrote before it ended.
void DumpScreenAtExit() {
    zu::Screen screen = zu::CurrentScreen();
    for (int row = 0; row < 25; row++) fprintf(stderr, "row %d: %s\n", row, screen.Row(row).c_str());
    fprintf(stderr, "cursor %s\n", screen.cursorShown ? "shown" : "hidden");
}

// Drive C: over a fresh folder with the release file as C:\INSTALL\ZU-154.EXE; the
// current directory is C:\QV.
class DiskSpaceTest : public zu::InstallerTest {
protected:
    void SetUp() override {
        zu::MakeDirs(drive / "INSTALL");
        zu::MakeDirs(drive / "QV");
        PutSized("INSTALL/ZU-154.EXE", kReleaseSize);
        InstallerTest::SetUp();
        DosWorldSetProgramFile((drive / "INSTALL/ZU-154.EXE").c_str());
        ASSERT_TRUE(DosWorldSetCurrent("C:\\QV"));
        ClearWindow();
        TotalBytes = kReleaseSize;  // as start-up takes it
    }
    void PutSized(const std::string& name, off_t size) {
        zu::WriteFile(drive / name, "");
        ASSERT_EQ(0, truncate((drive / name).c_str(), size));
    }
    // The free space the drive reports now, as the product DOS gives.
    static int32_t ReportedFree() {
        DosDiskFree d = DosGetDiskFree(0);
        return static_cast<int32_t>(static_cast<uint32_t>(d.freeClusters) * d.sectorsPerCluster *
                                    d.bytesPerSector);
    }
    // The check returns and writes nothing; run in a child so that a shortage, which
    // ends the program, shows as a failure with the screen.
    static void ExpectRoom(bool clearFirst) {
        EXPECT_EXIT(
            {
                atexit(DumpScreenAtExit);
                CheckDiskSpace(clearFirst);
                exit(0);
            },
            ::testing::ExitedWithCode(0), "row 0: \n");
    }
};

// ---- Counting the credit ---------------------------------------------------------------

struct CreditCase {
    const char* what;
    std::vector<std::pair<std::string, off_t>> files;  // below C:\QV
    int32_t credit;
};
void PrintTo(const CreditCase& c, std::ostream* os) { *os << c.what; }

class CountReclaimableTest : public DiskSpaceTest, public ::testing::WithParamInterface<CreditCase> {};

TEST_P(CountReclaimableTest, AddsTheSizesOfTheOldFilesFound) {
    for (const auto& file : GetParam().files) PutSized("QV/" + file.first, file.second);
    ReclaimableBytes = 12345;  // a count of an earlier directory does not carry over
    CountReclaimable();
    EXPECT_EQ(GetParam().credit, ReclaimableBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CountReclaimableTest,
    ::testing::Values(CreditCase{"nothing", {}, 0},
                      CreditCase{"program_files",
                                 {{"QV.EXE", 400000},
                                  {"VEVIDAVA.EXE", 2000},
                                  {"VEVIDAVA.OVR", 300},
                                  {"VOVAZE.EXE", 40},
                                  {"VOVAZE.OVR", 5}},
                                 402345},
                      CreditCase{"version_families",
                                 {{"QV01.154", 10}, {"QV03.1", 20}, {"QV04AB.123", 40}, {"QV05.199", 80}},
                                 150},
                      CreditCase{"deleted_but_not_credited",
                                 {{"ROROVE.EXE", 100}, {"QV00.153", 100}, {"QV02.153", 100}},
                                 0},
                      CreditCase{"not_old_files",
                                 {{"QV01.TXT", 100}, {"QV06.154", 100}, {"QVHELP.TXT", 100}, {"QV.EX", 100}},
                                 0},
                      CreditCase{"new_installation_with_an_old_overlay", {{"VEVIDAVA.EXE", 777}}, 777}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(DiskSpaceTest, OnlyTheFirstMatchOfAPatternIsCredited) {
    PutSized("QV/QV01A.154", 100);
    PutSized("QV/QV01B.154", 300);
    PutSized("QV/QV01C.199", 5000);
    DosFindData first;
    ASSERT_FALSE(DosFindFirst("QV01*.1*", kAttrArchive, &first).failed);
    CountReclaimable();
    EXPECT_EQ(static_cast<int32_t>(first.size), ReclaimableBytes);
}

TEST_F(DiskSpaceTest, ReadOnlyFilesAreCreditedDirectoriesAndOtherFoldersAreNot) {
    PutSized("QV/QV.EXE", 321);
    chmod((drive / "QV/QV.EXE").c_str(), 0444);
    zu::MakeDirs(drive / "QV/QV03.100");
    PutSized("QV/QV03.100/QV04.100", 50);
    PutSized("INSTALL/VOVAZE.EXE", 999);
    CountReclaimable();
    EXPECT_EQ(321, ReclaimableBytes);
}

TEST_F(DiskSpaceTest, HiddenAndSystemFilesAreNotCredited) {
    PutSized("QV/QV.EXE", 1000);
    PutSized("QV/QV01.154", 2000);
    if (setxattr((drive / "QV/QV.EXE").c_str(), "user.DOSATTRIB", "0x2", 3, 0) != 0 ||
        setxattr((drive / "QV/QV01.154").c_str(), "user.DOSATTRIB", "0x4", 3, 0) != 0)
        GTEST_SKIP() << "no extended attributes here";
    CountReclaimable();
    EXPECT_EQ(0, ReclaimableBytes);
}

// ---- The check ---------------------------------------------------------------------------

TEST_F(DiskSpaceTest, ShortageWritesTheLineAtTheCursorAndEndsWith200) {
    DosWorldSetFreeBytes('C', 1000000);
    WriteStyled(MakeText("earlier output"), 0, 0, StylePlain);
    MoveCursorAbs(1, 5);  // toolkit positions count from 1: cell row 4
    EXPECT_EXIT(
        {
            atexit(DumpScreenAtExit);
            CheckDiskSpace(false);
        },
        ::testing::ExitedWithCode(200),
        "row 0: earlier output\n.*row 3: \n"
        "row 4: Insufficient disk space, an additional 1102k is required\\.\n");
}

TEST_F(DiskSpaceTest, ShortageAfterAPromptClearsTheScreenFirst) {
    DosWorldSetFreeBytes('C', 1000000);
    WriteStyled(MakeText("a prompt"), 10, 10, StyleText);
    MoveCursorAbs(20, 20);
    HideCursor();
    EXPECT_EXIT(
        {
            atexit(DumpScreenAtExit);
            CheckDiskSpace(true);
        },
        ::testing::ExitedWithCode(200),
        "row 0: Insufficient disk space, an additional 1102k is required\\.\n"
        "(row [0-9]+: \n){24}cursor shown\n");
}

TEST_F(DiskSpaceTest, FreeSpaceAndCreditEqualToTheNeedPass) {
    DosWorldSetFreeBytes('C', 1000000);
    int32_t free = ReportedFree();
    ASSERT_GT(free, 0);
    PutSized("QV/QV.EXE", kNeeded - free);
    CountReclaimable();
    ExpectRoom(true);
}

// The shortage is the needed kilobytes less the available ones, each count truncated, and
// at least 1k: a shortage inside one kilobyte never reads 0k. With 1,000,000 bytes free,
// the credit of an old QV.EXE leaves the shortage wanted (2,128,565 bytes needed, 693
// bytes past 2078k; 1,000,000 is 576 bytes past 976k).
TEST_F(DiskSpaceTest, ShortageIsTheDifferenceOfTruncatedKilobytesAndAtLeastOne) {
    struct Case {
        int32_t shortage;
        const char* k;
    };
    const Case cases[] = {
        {1, "1"}, {693, "1"}, {694, "1"}, {1023, "1"}, {1717, "1"}, {1718, "2"}, {kNeeded - 1000000, "1102"}};
    DosWorldSetFreeBytes('C', 1000000);
    ASSERT_EQ(ReportedFree(), 1000000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortage);
        PutSized("QV/QV.EXE", kNeeded - 1000000 - c.shortage);
        CountReclaimable();
        EXPECT_EXIT(
            {
                atexit(DumpScreenAtExit);
                CheckDiskSpace(false);
            },
            ::testing::ExitedWithCode(200),
            std::string("row 0: Insufficient disk space, an additional ") + c.k + "k is required\\.\n");
    }
}

TEST_F(DiskSpaceTest, ShortageCountsTheCreditInTheMessage) {
    DosWorldSetFreeBytes('C', 1000000);
    PutSized("QV/QV.EXE", 102400);  // 100k less to find
    CountReclaimable();
    EXPECT_EXIT(
        {
            atexit(DumpScreenAtExit);
            CheckDiskSpace(false);
        },
        ::testing::ExitedWithCode(200),
        "row 0: Insufficient disk space, an additional 1002k is required\\.\n");
}

TEST_F(DiskSpaceTest, CreditOnTheLargestFreeSpaceDoesNotWrapRound) {
    DosWorldSetFreeBytes('C', 2147450880u);  // 65,535 clusters of 32,768 bytes
    ASSERT_EQ(2147450880, ReportedFree());
    PutSized("QV/QV.EXE", 400000);
    CountReclaimable();
    ExpectRoom(false);
}

// A find-first reports sizes up to 4 GB - 1; from 2 GB on they count as the most the
// check can hold: an old file that large is all the credit there can be, and a release
// that large never fits.
TEST_F(DiskSpaceTest, OldFilesOf2GbOrMoreAreCreditedAsTheMostThereIs) {
    const off_t kGb = static_cast<off_t>(1) << 30;
    for (off_t size : {2 * kGb, 3 * kGb, 4 * kGb - 1, 5 * kGb}) {
        SCOPED_TRACE(size);
        PutSized("QV/QV.EXE", size);
        PutSized("QV/VEVIDAVA.EXE", size);
        CountReclaimable();
        EXPECT_EQ(ReclaimableBytes, INT32_MAX);
    }
    DosWorldSetFreeBytes('C', 1000000);
    ExpectRoom(false);
}

TEST_F(DiskSpaceTest, AReleaseOf2GbOrMoreNeverFits) {
    PutSized("INSTALL/ZU-154.EXE", static_cast<off_t>(3) << 30);
    EXPECT_EQ(ReleaseFileSize(), INT32_MAX);
    TotalBytes = ReleaseFileSize();
    DosWorldSetFreeBytes('C', 2147450880u);  // the most DOS can report
    EXPECT_EXIT(
        {
            atexit(DumpScreenAtExit);
            CheckDiskSpace(false);
        },
        ::testing::ExitedWithCode(200), "row 0: Insufficient disk space, an additional 31k is required\\.\n");
}

}  // namespace
