// The real-mode DOS program on FreeDOS (kernel build 2040, FreeCOM 0.82pl3) in QEMU against
// the scripted console: the DOSBox cases again, cell for cell, with the unpacked files' dates
// on the FAT disk; and what only a real DOS kernel on a real BIOS shows: critical errors on
// drive B:, the free space of a real diskette, the upgrade through FreeCOM, Ctrl-Break and
// Ctrl-C from the keyboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos_scenarios.h"
#include "support/param_names.h"
#include "support/scenario.h"

namespace zu {
namespace {

// A run that hangs (a critical error retried, FreeCOM asking whether to end the batch job)
// ends well before the test's own time limit.
const char kRunTimeLimit[] = "ZU_QEMU_TIMEOUT=60";

class FreeDosRun : public DosScenarioRun {};

TEST_P(FreeDosRun, ShowsWhatTheScriptedConsoleShows) { ExpectRunAsTheScriptedConsole(ZU_QEMU_PATH, true); }

INSTANTIATE_TEST_SUITE_P(FreeDos, FreeDosRun, ::testing::ValuesIn(DosScenarios()), PrintedName());

TEST(FreeDosUpgrade, ExportsAndBacksUpTheConfigurationThroughFreeCom) {
    ExpectUpgradeAsTheScriptedConsole(ZU_QEMU_PATH);
}

TEST(FreeDosShellAfter, FreeComRunsTheStartCommandANewInstallationLeaves) {
    ExpectShellRunsTheStartCommand(ZU_QEMU_PATH);
}

// ---- Drive B: --------------------------------------------------------------------------

// A 1.44 MB diskette's free space when empty: 2,847 clusters of one sector.
const uint64_t kEmptyDisketteFree = 2847 * 512;
const uint64_t kClusterBytes = 512;

uint64_t Clusters(uint64_t bytes) { return (bytes + kClusterBytes - 1) / kClusterBytes * kClusterBytes; }

struct FloppyCase {
    const char* name;
    const char* medium;  // --floppy after "B=": "none", or "DIR" / "DIR,readonly" for the folder
    uint64_t filled;     // bytes of a file put on the diskette first
    int exitCode;
    const char* message;  // the start of the final screen's row that says what happened
    int messageRow;
};
void PrintTo(const FloppyCase& c, std::ostream* os) { *os << c.name; }

class FreeDosFloppy : public ::testing::TestWithParam<FloppyCase> {};

// Installing into B:\QV. Without a diskette and on a write-protected one DOS raises a
// critical error; the installer's handler answers "fail", so DOS returns an error and the
// installer says B:\QV cannot be created, as the scripted console says for a drive it
// lacks, with nothing of DOS's "Abort, Retry, Fail?" on its screen and no hang. On a
// nearly full diskette the check on F10 finds the shortage of the diskette's real free
// space once B:\QV (one cluster) is made, as the scripted console reports that free space.
TEST_P(FreeDosFloppy, ShowsTheInstallersMessageAsTheScriptedConsoleDoes) {
    const FloppyCase& c = GetParam();
    TempDir simDrive, simB, dosDrive, dosB, out;
    std::string keys = std::string(kPassAttract) + kAgreeTerms + kSkipIntegrityTest + InstallInto("B:\\QV");
    SimOptions sim = InstallationOptions(simDrive, PackedRelease(), ZU_SIM_PATH);
    SimOptions dos = InstallationOptions(dosDrive, PackedDosRelease(), ZU_QEMU_PATH);
    sim.keys = dos.keys = keys;
    dos.environment = {kRunTimeLimit};
    std::string medium = c.medium;
    if (medium.rfind("DIR", 0) == 0) medium = dosB.path() + medium.substr(3);
    dos.floppy = "B=" + medium;
    if (c.filled > 0) {
        WriteFile(dosB / "FILL.DAT", std::string(c.filled, 'x'));
        WriteFile(simB / "FILL.DAT", std::string(c.filled, 'x'));
        sim.drives.push_back({'B', simB.path()});
        sim.freeBytes = {{'B', kEmptyDisketteFree - Clusters(c.filled) - kClusterBytes}};
    }
    SimRun simRun = RunSim(sim, out.path());
    SimRun dosRun = RunSim(dos, out.path());
    ASSERT_NO_FATAL_FAILURE(ExpectSameRun(simRun, dosRun));
    EXPECT_EQ(c.exitCode, dosRun.exitCode);
    Screen final = dosRun.Final();
    EXPECT_EQ(0u, final.Row(c.messageRow).find(c.message)) << final.raw;
    EXPECT_EQ(std::string::npos, final.raw.find("Abort")) << final.raw;
    EXPECT_EQ(std::string::npos, final.raw.find("Retry")) << final.raw;
    if (c.filled > 0) EXPECT_TRUE(FileExists(dosB / "QV")) << "B:\\QV was made before the check";
}

INSTANTIATE_TEST_SUITE_P(
    FreeDos, FreeDosFloppy,
    ::testing::Values(FloppyCase{"no_diskette", "none", 0, 3,
                                 "\xE2\x94\x82    ERROR: \"B:\\QV cannot be created", 21},
                      FloppyCase{"write_protected", "DIR,readonly", 0, 3,
                                 "\xE2\x94\x82    ERROR: \"B:\\QV cannot be created", 21},
                      FloppyCase{"nearly_full", "DIR", 1400000, 200,
                                 "Insufficient disk space, an additional 2023k is required.", 0}),
    PrintedName());

// ---- The keyboard ----------------------------------------------------------------------

// Ctrl-C and Ctrl-Break pressed at the install-directory prompt change nothing, as on the
// scripted console: the installer ignores both keys, and FreeDOS writes no ^C over its screen
// (it would for a Ctrl-Break that reached its console driver or its break flag), and the
// installation then runs through.
TEST(FreeDosKeyboard, CtrlCAndCtrlBreakAtAPromptChangeNothing) {
    TempDir simDrive, dosDrive, out;
    SimOptions sim = InstallationOptions(simDrive, PackedRelease(), ZU_SIM_PATH);
    SimOptions dos = InstallationOptions(dosDrive, PackedDosRelease(), ZU_QEMU_PATH);
    dos.environment = {kRunTimeLimit};
    sim.keys = dos.keys = std::string(kPassAttract) + kAgreeTerms + kSkipIntegrityTest +
                          "wait snap before <Ctrl-C> wait snap ctrl_c <Ctrl-Break> wait snap break\n" +
                          InstallInto("C:\\QV");
    SimRun simRun = RunSim(sim, out.path());
    SimRun dosRun = RunSim(dos, out.path());
    ASSERT_NO_FATAL_FAILURE(ExpectSameRun(simRun, dosRun));
    EXPECT_EQ(0, dosRun.exitCode);
    EXPECT_EQ(dosRun.Snap("before").raw, dosRun.Snap("ctrl_c").raw);
    EXPECT_EQ(dosRun.Snap("before").raw, dosRun.Snap("break").raw);
    EXPECT_EQ(DriveFiles(simDrive), DriveFiles(dosDrive));
}

// ---- Refusals ----------------------------------------------------------------------------

// What zu154-qemu refuses before QEMU starts: exit code 2 and one line naming the fault.
struct QemuRefusal {
    const char* name;
    bool linuxRelease;  // the release packed from the Linux stub, which is no DOS program
    std::vector<std::string> options;
    const char* message;
};
void PrintTo(const QemuRefusal& c, std::ostream* os) { *os << c.name; }

class FreeDosRefusal : public ::testing::TestWithParam<QemuRefusal> {};

TEST_P(FreeDosRefusal, EndsWithCode2AndOneLine) {
    const QemuRefusal& c = GetParam();
    TempDir drive, out;
    std::string release = drive / "ZU-154.EXE";
    CopyFile(c.linuxRelease ? PackedRelease() : PackedDosRelease(), release);
    std::string command =
        std::string("'") + ZU_QEMU_PATH + "' --release '" + release + "' --out '" + out.path() + "'";
    for (const std::string& option : c.options) command += " " + option;
    std::string output;
    EXPECT_EQ(2, RunShell("cd '" + drive.path() + "' && " + command + " 2>&1", &output));
    EXPECT_EQ(1u, Lines(output).size()) << output;
    EXPECT_NE(std::string::npos, output.find(c.message)) << output;
    EXPECT_FALSE(FileExists(out / "final.screen"));
}

INSTANTIATE_TEST_SUITE_P(
    FreeDos, FreeDosRefusal,
    ::testing::Values(
        QemuRefusal{"not_a_dos_program", true, {"--drive", "C=."}, "is not a DOS program"},
        QemuRefusal{"write_fault", false, {"--drive", "C=.", "--fail-write", "1,EIO,0"}, "--fail-write"},
        QemuRefusal{"drive_letters_out_of_order", false, {"--drive", "D=."}, "--drive D"},
        QemuRefusal{"free_space_without_its_drive", false, {"--drive", "C=.", "--free", "D=0"}, "--free D"}),
    PrintedName());

}  // namespace
}  // namespace zu
