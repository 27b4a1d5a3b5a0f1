// The real-mode DOS program in DOSBox against the scripted console: the same key script
// on drives prepared alike must give the same screens cell for cell (text, attributes,
// cursor) at every snapshot and at the end, the same keyboard buffer and exit code, and
// the same files, the unpacked ones byte for byte as the sample holds them. (DOSBox
// cannot set a file's date on a mounted folder; the unit tests hold the stamp.)
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/param_names.h"
#include "tools/dosbox/key_plan.h"
#include "support/scenario.h"

namespace zu {
namespace {

const std::string kToReleaseDir = std::string(kPassAttract) + kAgreeTerms;
const int kAnyExitCode = -1;
const int kExitFatal = 200;
// Free space DOSBox can report: 16 clusters of 127 x 512 bytes for -freesize 1 (MB) on a
// hard disk; 1,000 KB on a floppy; and 100 MB, plenty for the sample release.
const uint64_t kOneMegabyteFree = 1040384;
const uint64_t kThousandKilobytesFree = 1024000;
const uint64_t kPlentyFree = 104818688;

struct DosboxCase {
    const char* name;
    std::string keys;
    std::vector<std::string> args;
    bool mono;
    // Prepares drive C: (INSTALL\ZU-154.EXE is there already); may be empty.
    std::function<void(const TempDir& drive)> prepare;
    int exitCode = kAnyExitCode;  // the one both runs must end with
    // --free for both runs; a letter other than C names an empty drive of its own.
    std::vector<std::pair<char, uint64_t>> freeBytes = {};
};
void PrintTo(const DosboxCase& c, std::ostream* os) { *os << c.name; }

// A stamped ZIP of the sample in C:\INSTALL; damaged after its record when asked.
void PutStampedZip(const TempDir& drive, bool damaged) {
    std::string zip = drive / "INSTALL/ZU-154.ZIP";
    ASSERT_EQ(0, RunShell("cd '" + SampleDir() + "' && zip -q -X -9 '" + zip + "' * && '" +
                          ZU_RELEASE_TOOL_PATH + "' stamp '" + zip + "' >/dev/null"));
    if (!damaged) return;
    std::string bytes = ReadFile(zip);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
    WriteFile(zip, bytes);
}

// One byte more than the directory block's total says.
void LengthenRelease(const TempDir& drive) {
    std::string path = drive / "INSTALL/ZU-154.EXE";
    WriteFile(path, ReadFile(path) + std::string(1, '\0'));
}

// Cut to 40,000 bytes: both programs whole, but short of the directory block.
void ShortenRelease(const TempDir& drive) {
    std::string path = drive / "INSTALL/ZU-154.EXE";
    WriteFile(path, ReadFile(path).substr(0, 40000));
}

// Every file below the drive with its content; the release file's content differs between
// the two programs, so it counts by name only.
std::vector<std::pair<std::string, std::string>> DriveFiles(const TempDir& drive) {
    std::string listing;
    RunShell("cd '" + drive.path() + "' && find . -type f | sort", &listing);
    std::vector<std::pair<std::string, std::string>> files;
    size_t start = 0;
    for (size_t end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string name = listing.substr(start, end - start);
        bool release = name == "./INSTALL/ZU-154.EXE";
        files.push_back({name, release ? "" : ReadFile(drive / name)});
    }
    return files;
}

class DosboxRun : public ::testing::TestWithParam<DosboxCase> {
protected:
    // A drive with the release packed from this stub as C:\INSTALL\ZU-154.EXE, started there.
    SimOptions Prepare(const TempDir& drive, const std::string& release, const std::string& harness) {
        MakeDirs(drive / "INSTALL");
        CopyFile(release, drive / "INSTALL/ZU-154.EXE");
        if (GetParam().prepare) GetParam().prepare(drive);
        SimOptions options;
        options.release = drive / "INSTALL/ZU-154.EXE";
        options.drives = {{'C', drive.path()}};
        options.cd = "C:\\INSTALL";
        options.keys = GetParam().keys;
        options.args = GetParam().args;
        options.mono = GetParam().mono;
        options.harness = harness;
        options.freeBytes = GetParam().freeBytes;
        for (const auto& free : options.freeBytes)
            if (free.first != 'C') options.drives.push_back({free.first, OtherDrives(harness).emplace_back().path()});
        return options;
    }
    // The drives besides C: that a run through the harness mounts, in the order of --free.
    std::deque<TempDir>& OtherDrives(const std::string& harness) { return otherDrives_[harness]; }
    std::vector<std::pair<std::string, std::string>> OtherDriveFiles(const std::string& harness) {
        std::vector<std::pair<std::string, std::string>> files;
        for (const TempDir& drive : OtherDrives(harness))
            for (const auto& file : DriveFiles(drive)) files.push_back(file);
        return files;
    }

private:
    std::map<std::string, std::deque<TempDir>> otherDrives_;
};

TEST_P(DosboxRun, ShowsWhatTheScriptedConsoleShows) {
    TempDir simDrive, dosDrive, out;
    SimRun sim = RunSim(Prepare(simDrive, PackedRelease(), ZU_SIM_PATH), out.path());
    SimRun dos = RunSim(Prepare(dosDrive, PackedDosRelease(), ZU_DOSBOX_PATH), out.path());
    ASSERT_EQ(sim.exitCode, dos.exitCode) << dos.errors;
    if (GetParam().exitCode != kAnyExitCode) EXPECT_EQ(GetParam().exitCode, dos.exitCode);
    std::vector<std::string> snapshots;
    for (const std::string& name : ListDir(sim.outDir))
        if (name.size() > 7 && name.compare(name.size() - 7, 7, ".screen") == 0) snapshots.push_back(name);
    ASSERT_TRUE(FileExists(sim.outDir + "/final.screen")) << sim.errors;
    for (const std::string& name : snapshots) {
        ASSERT_TRUE(FileExists(dos.outDir + "/" + name)) << name << "\n" << dos.errors;
        EXPECT_EQ(ReadFile(sim.outDir + "/" + name), ReadFile(dos.outDir + "/" + name)) << name;
    }
    EXPECT_EQ(sim.Keyboard(), dos.Keyboard());
    EXPECT_EQ(DriveFiles(simDrive), DriveFiles(dosDrive));
    EXPECT_EQ(OtherDriveFiles(ZU_SIM_PATH), OtherDriveFiles(ZU_DOSBOX_PATH));
    // The whole reserve written means the stack may have run into the data below it.
    int stack = std::stoi(ReadFile(dos.outDir + "/dos-stack"));
    EXPECT_LT(stack, kStackTop - kStackBottom) << "the stack outgrew its reserve";
    RecordProperty("dos_stack_bytes", stack);
    for (const std::string& name : EntryNames())
        if (FileExists(dosDrive / ("QV/" + name)))
            EXPECT_EQ(ReadFile(SampleDir() + "/" + name), ReadFile(dosDrive / ("QV/" + name))) << name;
}

std::string Snapped(const std::string& keys, const std::string& name) { return keys + "wait snap " + name + "\n"; }

const std::string kNewInstallation = Snapped(kPassAttract, "terms") + Snapped(kAgreeTerms, "release_dir") +
                                     Snapped(kSkipIntegrityTest, "install_dir") + InstallInto("C:\\QV");

INSTANTIATE_TEST_SUITE_P(
    Dos, DosboxRun,
    ::testing::Values(
        DosboxCase{"new_installation", "wait snap attract\n" + kNewInstallation, {}, false, nullptr},
        DosboxCase{"monochrome", "wait snap attract\n" + kNewInstallation, {}, true, nullptr},
        DosboxCase{"integrity_test_passed",
                   kToReleaseDir + "wait <F10> wait snap tested\n" + InstallInto("C:\\QV"), {}, false,
                   [](const TempDir& d) { PutStampedZip(d, false); }},
        DosboxCase{"integrity_test_failed", kToReleaseDir + "wait <F10> wait snap failed <Esc> wait\n", {}, false,
                   [](const TempDir& d) { PutStampedZip(d, true); }},
        DosboxCase{"release_dir_not_found",
                   kToReleaseDir + Snapped(InstallInto("C:\\NOPE"), "missing") + kSkipIntegrityTest +
                       Snapped(InstallInto("C:\\NOPE\\DEEP"), "refused") + "wait <Esc>\n",
                   {}, false, nullptr},
        DosboxCase{"parameter_refused", "", {"X"}, false, nullptr, kExitFatal},
        DosboxCase{"release_file_invalid", "", {}, false, LengthenRelease, kExitFatal},
        DosboxCase{"release_file_empty", "", {}, false, ShortenRelease, kExitFatal},
        DosboxCase{"disk_space_at_start", "", {}, false, nullptr, kExitFatal, {{'C', kOneMegabyteFree}}},
        // The check on F10 is made on the directory's drive (under DOSBox a floppy mount).
        DosboxCase{"disk_space_on_second_drive", kToReleaseDir + kSkipIntegrityTest + InstallInto("D:\\QV"), {},
                   false, nullptr, kExitFatal, {{'C', kPlentyFree}, {'D', kThousandKilobytesFree}}}),
    PrintedName());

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
        ProgramCase{"qv", "QV.EXE", {}, 0, "QV.EXE: the sample release's stand-in for Q'Varlin 1.54.", nullptr},
        ProgramCase{"qv_export", "QV.EXE", {"EXPORT", "X.AUT"}, 0, "", "X.AUT"},
        ProgramCase{"qv_usage", "QV.EXE", {"HELP"}, 1, "Usage: QV [EXPORT FILE]", nullptr},
        ProgramCase{"rorove", "ROROVE.EXE", {}, 0, "ROROVE.EXE: the sample release's stand-in for ROROVE", nullptr},
        ProgramCase{"x00", "X00.EXE", {}, 0, "X00.EXE: the sample release's stand-in for the X00", nullptr}),
    PrintedName());

// What zu154-dosbox refuses before DOSBox starts: a free space DOSBox cannot report (the
// message names the possible ones) or on a drive it does not mount, the write fault that
// needs the scripted console's own DOS world, and a key script with a bad token; exit code
// 2 and a message.
struct RefusedCase {
    const char* name;
    std::string keys;
    std::vector<std::string> options;
    const char* message;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class DosboxRefusal : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(DosboxRefusal, EndsWithCode2AndAMessage) {
    TempDir drive, out;
    std::string keys = out / "keys";
    WriteFile(keys, GetParam().keys);
    std::string command = std::string("'") + ZU_DOSBOX_PATH + "' --release '" + PackedDosRelease() +
                          "' --drive C='" + drive.path() + "' --out '" + out.path() + "' --keys '" + keys + "'";
    for (const std::string& option : GetParam().options) command += " " + option;
    std::string output;
    EXPECT_EQ(2, RunShell(command + " 2>&1", &output));
    EXPECT_NE(std::string::npos, output.find(GetParam().message)) << output;
    EXPECT_FALSE(FileExists(out / "final.screen"));
}

INSTANTIATE_TEST_SUITE_P(
    Dos, DosboxRefusal,
    ::testing::Values(RefusedCase{"free_space_unreportable", "", {"--free", "C=1000"},
                                  "--free C=1000: DOSBox reports a drive's free space only as N MB in whole "
                                  "clusters of 65024 bytes, N from 0 to 4063 (0, 1040384, 2080768, ..., "
                                  "4260307456), or as N KB up to 32767 KB (a floppy); the nearest: 0 and 1024"},
                      RefusedCase{"free_space_beyond_reach", "", {"--free", "C=4294967295"}, "the nearest: 4260307456"},
                      RefusedCase{"free_space_unmounted", "", {"--free", "D=0"}, "--free D=0: no --drive D=DIR"},
                      RefusedCase{"write_fault", "", {"--fail-write", "1,EIO,0"}, "--fail-write"},
                      RefusedCase{"bad_token", "wait <Nope>", {}, "key script line 1"},
                      RefusedCase{"unknown_option", "", {"--colour"}, "unknown option --colour"}),
    PrintedName());

}  // namespace
}  // namespace zu
