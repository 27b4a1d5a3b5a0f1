// The whole-run cases the DOSBox and FreeDOS tests share.
#include "dos/dos_scenarios.h"

#include <sys/stat.h>

#include <algorithm>

#include "tools/dosbox/key_plan.h"

namespace zu {
namespace {

const uint64_t kOneSectorCluster = 512;

std::string ToReleaseDir() { return std::string(kPassAttract) + kAgreeTerms; }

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

// The DOS program's interrupt handlers, as the feeder found them: no vector leads into the
// program's memory once it has ended; and, when it waited for a key, its Ctrl-Break handler
// returned and its critical-error handler answered "fail" where DOS allows that, else
// "ignore", so that DOS hands the installer an error code instead of asking the user.
void ExpectHandlersTakenAndGivenBack(const SimRun& dos) {
    std::map<std::string, std::string> found;
    for (const std::string& line : Lines(ReadFile(dos.outDir + "/dos-vectors"))) {
        size_t equals = line.find('=');
        if (equals != std::string::npos) found[line.substr(0, equals)] = line.substr(equals + 1);
    }
    EXPECT_EQ(found["left_in_program"], "0") << "vectors lead into the ended program, from INT " << found["first_left"];
    if (found.count("handlers_in_program") == 0) return;
    EXPECT_EQ(found["handlers_in_program"], "1");
    EXPECT_EQ(found["break_returned"], "1");
    EXPECT_EQ(found["critical_fail_allowed"], std::to_string(kCriticalAnswerFail));
    EXPECT_EQ(found["critical_ignore_allowed"], std::to_string(kCriticalAnswerIgnore));
}

}  // namespace

void PrintTo(const DosCase& c, std::ostream* os) { *os << c.name; }

void PutStampedZip(const TempDir& drive, bool damaged) {
    std::string zip = drive / "INSTALL/ZU-154.ZIP";
    ASSERT_NO_FATAL_FAILURE(MakeStampedSampleZip(zip));
    if (!damaged) return;
    std::string bytes = ReadFile(zip);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
    WriteFile(zip, bytes);
}

std::vector<std::pair<std::string, std::string>> DriveFiles(const TempDir& drive,
                                                            const std::vector<std::string>& byNameOnly) {
    std::string listing;
    RunShell("cd '" + drive.path() + "' && find . -type f | sort", &listing);
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : Lines(listing)) {
        bool nameOnly = name == "./INSTALL/ZU-154.EXE" ||
                        std::find(byNameOnly.begin(), byNameOnly.end(), name) != byNameOnly.end();
        files.push_back({name, nameOnly ? "" : ReadFile(drive / name)});
    }
    return files;
}

void ExpectSameRun(const SimRun& sim, const SimRun& dos) {
    ASSERT_EQ(sim.exitCode, dos.exitCode) << dos.errors;
    std::vector<std::string> snapshots;
    for (const std::string& name : ListDir(sim.outDir))
        if (name.size() > 7 && name.compare(name.size() - 7, 7, ".screen") == 0) snapshots.push_back(name);
    ASSERT_TRUE(FileExists(sim.outDir + "/final.screen")) << sim.errors;
    for (const std::string& name : snapshots) {
        ASSERT_TRUE(FileExists(dos.outDir + "/" + name)) << name << "\n" << dos.errors;
        EXPECT_EQ(ReadFile(sim.outDir + "/" + name), ReadFile(dos.outDir + "/" + name)) << name;
    }
    EXPECT_EQ(sim.Keyboard(), dos.Keyboard());
    // The whole reserve written means the stack may have run into the data below it.
    int stack = std::stoi(ReadFile(dos.outDir + "/dos-stack"));
    EXPECT_GT(stack, 0) << "the program's stack was not measured";
    EXPECT_LT(stack, kStackTop - kStackBottom) << "the stack outgrew its reserve";
    ::testing::Test::RecordProperty("dos_stack_bytes", stack);
    ExpectHandlersTakenAndGivenBack(dos);
}

void DosScenarioRun::ExpectRunAsTheScriptedConsole(const std::string& harness, bool realDisk) {
    TempDir simDrive, dosDrive, out;
    SimRun sim = RunSim(Prepare(simDrive, PackedRelease(), ZU_SIM_PATH), out.path());
    SimRun dos = RunSim(Prepare(dosDrive, PackedDosRelease(), harness, realDisk), out.path());
    ASSERT_NO_FATAL_FAILURE(ExpectSameRun(sim, dos));
    if (GetParam().exitCode != kAnyExitCode) EXPECT_EQ(GetParam().exitCode, dos.exitCode);
    EXPECT_EQ(DriveFiles(simDrive), DriveFiles(dosDrive));
    EXPECT_EQ(OtherDriveFiles(ZU_SIM_PATH), OtherDriveFiles(harness));
    for (const std::string& name : EntryNames())
        if (FileExists(dosDrive / ("QV/" + name)))
            EXPECT_EQ(ReadFile(SampleDir() + "/" + name), ReadFile(dosDrive / ("QV/" + name))) << name;
}

std::string Snapped(const std::string& keys, const std::string& name) { return keys + "wait snap " + name + "\n"; }

const std::string& NewInstallationKeys() {
    static const std::string keys = Snapped(kPassAttract, "terms") + Snapped(kAgreeTerms, "release_dir") +
                                    Snapped(kSkipIntegrityTest, "install_dir") + InstallInto("C:\\QV");
    return keys;
}

const std::vector<DosCase>& DosScenarios() {
    static const std::vector<DosCase> cases = {

        DosCase{"new_installation", "wait snap attract\n" + NewInstallationKeys(), {}, false, nullptr},
        DosCase{"monochrome", "wait snap attract\n" + NewInstallationKeys(), {}, true, nullptr},
        DosCase{"integrity_test_passed",
                   ToReleaseDir() + "wait <F10> wait snap tested\n" + InstallInto("C:\\QV"), {}, false,
                   [](const TempDir& d) { PutStampedZip(d, false); }},
        DosCase{"integrity_test_failed", ToReleaseDir() + "wait <F10> wait snap failed <Esc> wait\n", {}, false,
                   [](const TempDir& d) { PutStampedZip(d, true); }},
        DosCase{"release_dir_not_found",
                   ToReleaseDir() + Snapped(InstallInto("C:\\NOPE"), "missing") + kSkipIntegrityTest +
                       Snapped(InstallInto("C:\\NOPE\\DEEP"), "refused") + "wait <Esc>\n",
                   {}, false, nullptr},
        // Names as DOS files them: a second dot refused, a long name cut to 8.3, '..' by
        // the text of the path.
        DosCase{"install_dir_dos_names",
                   ToReleaseDir() + kSkipIntegrityTest + Snapped(InstallInto("C:\\Q.V.2"), "refused") +
                       InstallInto("C:\\MISSING\\..\\LONGDIRNAME.TOOLONG"),
                   {}, false, nullptr, 0},
        // DOS renames a read-only NODELIST.AUT as any other.
        DosCase{"read_only_nodelist", NewInstallationKeys(), {}, false,
                   [](const TempDir& d) {
                       MakeDirs(d / "QV");
                       WriteFile(d / "QV/NODELIST.AUT", "nodelist\r\n");
                       chmod((d / "QV/NODELIST.AUT").c_str(), 0444);
                   },
                   0},
        DosCase{"parameter_refused", "", {"X"}, false, nullptr, kExitFatal},
        DosCase{"release_file_invalid", "", {}, false, LengthenRelease, kExitFatal},
        DosCase{"release_file_empty", "", {}, false, ShortenRelease, kExitFatal},
        DosCase{"disk_space_at_start", "", {}, false, nullptr, kExitFatal, {{'C', kOneMegabyteFree}}},
        // The check on F10 is made on the directory's drive (under DOSBox a floppy mount),
        // once D:\QV is made, which on FreeDOS's disk takes a cluster of one sector.
        DosCase{"disk_space_on_second_drive", ToReleaseDir() + kSkipIntegrityTest + InstallInto("D:\\QV"), {},
                   false, nullptr, kExitFatal, {{'C', kPlentyFree}, {'D', kThousandKilobytesFree}},
                   {{'C', kPlentyFree}, {'D', kThousandKilobytesFree + kOneSectorCluster}}}};
    return cases;
}

SimOptions InstallationOptions(const TempDir& drive, const std::string& release, const std::string& harness) {
    MakeDirs(drive / "INSTALL");
    CopyFile(release, drive / "INSTALL/ZU-154.EXE");
    SimOptions options;
    options.release = drive / "INSTALL/ZU-154.EXE";
    options.drives = {{'C', drive.path()}};
    options.cd = "C:\\INSTALL";
    options.keys = "wait snap attract\n" + NewInstallationKeys();
    options.harness = harness;
    return options;
}

void PutConfiguration(const TempDir& drive) {
    WriteFile(drive / "QV/MODEM.DSI", "modem\r\n");
    WriteFile(drive / "QV/EARLIER.AUT", "earlier\r\n");
    ASSERT_EQ(0, RunShell("cd '" + (drive / "QV") + "' && zip -q -X OLD-CFG.ZIP EARLIER.AUT && rm EARLIER.AUT"));
}

std::string ExportInSampleQv() {
    std::string program = ReadFile(SampleDir() + "/QV.EXE");
    size_t start = program.find("; Q'Varlin 1.54 configuration export");
    EXPECT_NE(std::string::npos, start) << "QV.EXE carries no export";
    return start == std::string::npos ? "" : program.substr(start, program.find('\0', start) - start);
}

std::string ArchiveMember(const std::string& zip, const std::string& name) {
    std::string content;
    EXPECT_EQ(0, RunShell("unzip -p '" + zip + "' '" + name + "'", &content)) << zip << " " << name;
    return content;
}

}  // namespace zu
