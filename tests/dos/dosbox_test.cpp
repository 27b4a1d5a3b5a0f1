// The real-mode DOS program in DOSBox against the scripted console: the same key script
// on drives prepared alike must give the same screens cell for cell (text, attributes,
// cursor) at every snapshot and at the end, the same keyboard buffer and exit code, and
// the same files, the unpacked ones byte for byte as the sample holds them. (DOSBox
// cannot set a file's date on a mounted folder; the unit tests hold the stamp.)
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dos/dos_scenarios.h"
#include "support/param_names.h"
#include "support/read_only_mount.h"
#include "support/scenario.h"
#include "tools/dosbox/key_plan.h"

namespace zu {
namespace {

class DosboxRun : public DosScenarioRun {};

TEST_P(DosboxRun, ShowsWhatTheScriptedConsoleShows) { ExpectRunAsTheScriptedConsole(ZU_DOSBOX_PATH); }

INSTANTIATE_TEST_SUITE_P(Dos, DosboxRun, ::testing::ValuesIn(DosScenarios()), PrintedName());

// The sample's own DOS programs, run from C:\ of a drive holding the sample: what each says,
// its exit code, and the export file QV writes when asked.
struct ProgramCase {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    int exitCode;
    const char* firstLine;  // the start of the screen's first row
    const char* exported;   // the file QV EXPORT writes on C:, or nullptr
};
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

class SampleProgramRun : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(SampleProgramRun, SaysWhatItIsAndExits) {
    const ProgramCase& c = GetParam();
    TempDir drive, out;
    for (const std::string& name : EntryNames()) CopyFile(SampleDir() + "/" + name, drive / name);
    SimOptions options;
    options.release = drive / c.program;
    options.drives = {{'C', drive.path()}};
    options.cd = "C:\\";
    options.args = c.args;
    options.harness = ZU_DOSBOX_PATH;
    SimRun run = RunSim(options, out.path());
    ASSERT_EQ(run.exitCode, c.exitCode) << run.errors;
    EXPECT_EQ(run.Final().Row(0).rfind(c.firstLine, 0), 0u) << run.Final().Row(0);
    if (c.exported == nullptr) return;
    std::string exported = ReadFile(drive / c.exported);
    EXPECT_EQ(exported.rfind("; Q'Varlin 1.54 configuration export", 0), 0u) << exported;
    EXPECT_NE(exported.find("\r\nPORT="), std::string::npos) << exported;
}

INSTANTIATE_TEST_SUITE_P(
    Dos, SampleProgramRun,
    ::testing::Values(
        ProgramCase{
            "qv", "QV.EXE", {}, 0, "QV.EXE: the sample release's stand-in for Q'Varlin 1.54.", nullptr},
        ProgramCase{"qv_export", "QV.EXE", {"EXPORT", "X.AUT"}, 0, "", "X.AUT"},
        ProgramCase{"qv_usage", "QV.EXE", {"HELP"}, 1, "Usage: QV [EXPORT FILE]", nullptr},
        ProgramCase{
            "rorove", "ROROVE.EXE", {}, 0, "ROROVE.EXE: the sample release's stand-in for ROROVE", nullptr},
        ProgramCase{"x00", "X00.EXE", {}, 0, "X00.EXE: the sample release's stand-in for the X00", nullptr}),
    PrintedName());

// A new installation into C:\QV and an upgrade over it, in DOSBox, whose shell runs the
// installed QV.EXE and our PKZIP.EXE.
TEST(DosboxUpgrade, ExportsAndBacksUpTheConfigurationAsTheScriptedConsoleDoes) {
    ExpectUpgradeAsTheScriptedConsole(ZU_DOSBOX_PATH);
}

// ---- From a CD-ROM ---------------------------------------------------------------------

// The release and a stamped ZIP on D:, a read-only folder that DOSBox mounts as a CD-ROM
// (MSCDEX's, with no free space): the integrity test and a new installation into C:\QV show
// what the scripted console shows, and nothing is written on D:.
TEST(DosboxCdrom, InstallsFromACdRomDriveAsTheScriptedConsoleDoes) {
    if (!ReadOnlyMountRefusal().empty()) GTEST_SKIP() << ReadOnlyMountRefusal();
    TempDir simDrive, simCd, dosDrive, dosCd, out;
    SimOptions sim = CdRunOptions(simDrive, simCd, PackedRelease());
    SimOptions dos = CdRunOptions(dosDrive, dosCd, PackedDosRelease(), ZU_DOSBOX_PATH);
    sim.keys = dos.keys = Snapped(kPassAttract, "terms") + Snapped(kAgreeTerms, "release_dir") +
                          "wait <F10> wait snap tested\n" + InstallInto("C:\\QV");
    SimRun simRun = RunSim(sim, out.path());
    ASSERT_EQ(0, simRun.exitCode) << simRun.output << simRun.errors;
    ASSERT_NO_FATAL_FAILURE(ExpectSameRun(simRun, RunSim(dos, out.path())));
    EXPECT_EQ(DriveFiles(simDrive), DriveFiles(dosDrive));
    ExpectSampleFilesIn(dosDrive / "QV");
    EXPECT_EQ((std::vector<std::string>{"ZU-154.EXE", "ZU-154.ZIP"}), ListDir(dosCd.path()));
}

// ---- DOSBox's shell after the installer ------------------------------------------------

// After a new installation DOSBox's shell reads the start command the installer left in
// the keyboard buffer and runs the installed QV.EXE from C:\QV, below the installer's
// screen, then waits at its prompt.
TEST(DosboxShellAfter, RunsTheStartCommandANewInstallationLeaves) {
    ExpectShellRunsTheStartCommand(ZU_DOSBOX_PATH);
}

// ---- PKZIP.EXE, the archiver DOSBox's shell finds for an upgrade's backup --------------

struct PkzipCase {
    const char* name;
    std::vector<std::string> args;
    bool archiveThere;  // C:\OUT.ZIP exists before the run
    int exitCode;
    // OUT.ZIP's members, sorted, each with the file below C: it holds; none: no archive
    // made (an archive there before stays as it was).
    std::vector<std::pair<std::string, std::string>> members;
};
void PrintTo(const PkzipCase& c, std::ostream* os) { *os << c.name; }

class PkzipRun : public ::testing::TestWithParam<PkzipCase> {};

// Files of every kind the archive must take: small, empty, past one 64 KB read, with a
// date of its own, in a subfolder, and one no pattern names.
void PutFilesToArchive(const TempDir& drive) {
    WriteFile(drive / "A.AUT", "a\r\n");
    std::string large;
    for (int i = 0; i < 70000; i++) large += static_cast<char>(i * 7 % 251);
    WriteFile(drive / "B.AUT", large);
    WriteFile(drive / "EMPTY.DSI", "");
    WriteFile(drive / "NOTE.TXT", "note\r\n");
    MakeDirs(drive / "SUB");
    WriteFile(drive / "SUB/S.DSI", "sub\r\n");
    ASSERT_EQ(0, RunShell("touch -d '2001-02-03 04:05:06' '" + (drive / "A.AUT") + "'"));
}

TEST_P(PkzipRun, StoresTheMatchingFilesInANewArchive) {
    const PkzipCase& c = GetParam();
    TempDir drive, out;
    PutFilesToArchive(drive);
    std::string zip = drive / "OUT.ZIP";
    if (c.archiveThere) WriteFile(zip, "an archive made before");
    CopyFile(ZU_PKZIP_PATH, drive / "PKZIP.EXE");
    SimOptions options;
    options.release = drive / "PKZIP.EXE";
    options.drives = {{'C', drive.path()}};
    options.cd = "C:\\";
    options.args = c.args;
    options.harness = ZU_DOSBOX_PATH;
    SimRun run = RunSim(options, out.path());
    ASSERT_EQ(c.exitCode, run.exitCode) << run.errors << run.Final().Row(0);
    if (c.members.empty()) {
        EXPECT_EQ(c.archiveThere, FileExists(zip));
        if (c.archiveThere) EXPECT_EQ("an archive made before", ReadFile(zip));
        return;
    }
    std::string tested;
    EXPECT_EQ(0, RunShell("unzip -t '" + zip + "' 2>&1", &tested)) << tested;
    std::vector<std::string> names;
    for (const auto& member : c.members) {
        names.push_back(member.first);
        EXPECT_EQ(ReadFile(drive / member.second), ArchiveMember(zip, member.first)) << member.first;
    }
    EXPECT_EQ(names, ArchiveMembers(zip));
    std::string stamps;
    RunShell("unzip -Z -T '" + zip + "' A.AUT", &stamps);
    EXPECT_NE(std::string::npos, stamps.find("20010203.040506")) << "the DOS date and time of the file\n"
                                                                 << stamps;
}

INSTANTIATE_TEST_SUITE_P(Dos, PkzipRun,
                         ::testing::Values(PkzipCase{"patterns",
                                                     {"OUT.ZIP", "*.AUT", "*.DSI", "a.aut", "sub\\*.dsi"},
                                                     false,
                                                     0,
                                                     {{"A.AUT", "A.AUT"},
                                                      {"B.AUT", "B.AUT"},
                                                      {"EMPTY.DSI", "EMPTY.DSI"},
                                                      {"S.DSI", "SUB/S.DSI"}}},
                                           PkzipCase{"nothing_matches", {"OUT.ZIP", "*.XYZ"}, false, 12, {}},
                                           PkzipCase{"archive_there", {"OUT.ZIP", "*.AUT"}, true, 14, {}}),
                         PrintedName());

// What zu154-dosbox refuses before DOSBox starts: a free space DOSBox cannot report (the
// message names the possible ones) or on a drive it does not mount, the write fault that
// needs the scripted console's own DOS world, a key script with a bad token, and a release
// that is not a DOS program (the Linux one); exit code 2, a message naming the program, and
// no work folder left behind.
struct RefusedCase {
    const char* name;
    std::string keys;
    std::vector<std::string> options;
    const char* message;
    const std::string& (*release)() = nullptr;  // the DOS release unless given
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class DosboxRefusal : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(DosboxRefusal, EndsWithCode2AndAMessage) {
    TempDir drive, out, temporary;
    std::string keys = out / "keys";
    WriteFile(keys, GetParam().keys);
    std::string release = GetParam().release != nullptr ? GetParam().release() : PackedDosRelease();
    std::string command = "TMPDIR='" + temporary.path() + "' '" + ZU_DOSBOX_PATH + "' --release '" + release +
                          "' --drive C='" + drive.path() + "' --out '" + out.path() + "' --keys '" + keys +
                          "'";
    for (const std::string& option : GetParam().options) command += " " + option;
    std::string output;
    EXPECT_EQ(2, RunShell(command + " 2>&1", &output));
    EXPECT_NE(std::string::npos, output.find(GetParam().message)) << output;
    EXPECT_EQ(output.rfind("zu154-dosbox: ", 0), 0u) << output;
    EXPECT_FALSE(FileExists(out / "final.screen"));
    EXPECT_EQ(ListDir(temporary.path()), std::vector<std::string>{}) << "a work folder was left";
}

// A run DOSBox does not finish (here: stopped by the time limit while the program waits
// for keys that never come) ends with 4 and the tail of DOSBox's log, and removes its work
// folder as every other end does.
TEST(DosboxUnfinished, EndsWithCode4AndLeavesNoWorkFolder) {
    TempDir drive, out, temporary;
    MakeDirs(drive / "INSTALL");
    CopyFile(PackedDosRelease(), drive / "INSTALL/ZU-154.EXE");
    std::string output;
    int status = RunShell("TMPDIR='" + temporary.path() + "' ZU_DOSBOX_TIMEOUT=1 '" + ZU_DOSBOX_PATH +
                              "' --release '" + (drive / "INSTALL/ZU-154.EXE") + "' --drive C='" +
                              drive.path() + "' --out '" + out.path() + "' --keys /dev/null 2>&1",
                          &output);
    EXPECT_EQ(4, status) << output;
    EXPECT_NE(std::string::npos, output.find("zu154-dosbox: DOSBox was stopped without the program's end"))
        << output;
    EXPECT_EQ(ListDir(temporary.path()), std::vector<std::string>{}) << "a work folder was left";
}

INSTANTIATE_TEST_SUITE_P(
    Dos, DosboxRefusal,
    ::testing::Values(
        RefusedCase{"free_space_unreportable",
                    "",
                    {"--free", "C=1000"},
                    "--free C=1000: DOSBox reports a drive's free space only as N MB in whole "
                    "clusters of 65024 bytes, N from 0 to 4063 (0, 1040384, 2080768, ..., "
                    "4260307456), or as N KB up to 32767 KB (a floppy); the nearest: 0 and 1024"},
        RefusedCase{"free_space_beyond_reach", "", {"--free", "C=4294967295"}, "the nearest: 4260307456"},
        RefusedCase{"free_space_unmounted", "", {"--free", "D=0"}, "--free D=0: no --drive D=DIR"},
        RefusedCase{"write_fault", "", {"--fail-write", "1,EIO,0"}, "--fail-write"},
        RefusedCase{"bad_token", "wait <Nope>", {}, "key script line 1"},
        RefusedCase{"unknown_option", "", {"--colour"}, "unknown option --colour"},
        RefusedCase{"linux_release", "", {}, "is not a DOS program (no MZ header)", PackedRelease}),
    PrintedName());

}  // namespace
}  // namespace zu
