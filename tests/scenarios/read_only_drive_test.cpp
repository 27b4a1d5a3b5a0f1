// Runs from a read-only drive, as from a CD: the release and its stamped ZIP on D:, a
// folder the run sees read-only and that reports no free space, as a CD does, and the
// installation on C:. Nothing the installation needs room for is written on D:, so the
// start-up check is not made there; the check on the installation drive still is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/read_only_mount.h"
#include "support/scenario.h"

namespace zu {
namespace {

const int kExitDone = 0;
const int kExitFatal = 200;

class ReadOnlyDriveRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ReadOnlyMountRefusal().empty()) GTEST_SKIP() << ReadOnlyMountRefusal();
        options = CdRunOptions(c, cd, PackedRelease());
    }
    TempDir c, cd, out;
    SimOptions options;
};

// The integrity test reads the ZIP on D:, the state file there is skipped without a word,
// and the one in C:\QV names D:\ as the release directory.
TEST_F(ReadOnlyDriveRun, InstallsIntoCAndWritesNothingOnTheReadOnlyDrive) {
    options.keys =
        std::string(kPassAttract) + kAgreeTerms + "wait <F10> wait snap tested\n" + InstallInto("C:\\QV");
    SimRun run = RunSim(options, out.path());
    ASSERT_EQ(kExitDone, run.exitCode) << run.output << run.errors;
    // Passed, the test goes on to the installation directory.
    const std::string prompt = "Q'Varlin will be installed in the specified directory.";
    EXPECT_EQ(prompt, run.Snap("tested").Text(6, 5, static_cast<int>(prompt.size())));
    EXPECT_EQ("\"QV\" <Enter>", run.Keyboard());
    ExpectSampleFilesIn(c / "QV");
    EXPECT_EQ((std::vector<std::string>{"ZU-154.EXE", "ZU-154.ZIP"}), ListDir(cd.path()));
    EXPECT_EQ("D:\\\r\nC:\\QV\r\n", ReadFile(c / "QV/QVARLIN.INS"));
}

// Too little room on C: ends the run on F10 as from any drive: the start-up check alone is
// left out, and for the starting drive alone.
TEST_F(ReadOnlyDriveRun, TooLittleRoomOnTheInstallationDriveEndsTheRunOnF10) {
    options.freeBytes.push_back({'C', 1000000});
    options.keys = std::string(kPassAttract) + kAgreeTerms + kSkipIntegrityTest + InstallInto("C:\\QV");
    SimRun run = RunSim(options, out.path());
    EXPECT_EQ(kExitFatal, run.exitCode) << run.errors;
    EXPECT_EQ("Insufficient disk space, an additional 1102k is required.", run.Final().Row(0));
    EXPECT_FALSE(FileExists(c / "QV/QV.EXE"));
}

}  // namespace
}  // namespace zu
