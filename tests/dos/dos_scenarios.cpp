// The whole-run cases the DOSBox and FreeDOS tests share.
#include "dos/dos_scenarios.h"

#include <ctype.h>
#include <sys/stat.h>

#include <algorithm>

#include "tools/dosbox/key_plan.h"

namespace zu {
namespace {

const uint64_t kOneSectorCluster = 512;
const char kReleaseStamp[] = "1993-08-26 08:00:00";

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
    EXPECT_EQ(found["left_in_program"], "0")
        << "vectors lead into the ended program, from INT " << found["first_left"];
    if (found.count("handlers_in_program") == 0) return;
    EXPECT_EQ(found["handlers_in_program"], "1");
    EXPECT_EQ(found["break_returned"], "1");
    EXPECT_EQ(found["critical_fail_allowed"], std::to_string(kCriticalAnswerFail));
    EXPECT_EQ(found["critical_ignore_allowed"], std::to_string(kCriticalAnswerIgnore));
}

// A member's DOS date and time as unzip -Z -T shows it: YYYYMMDD.HHMMSS.
std::string MemberStamp(const std::string& zip, const std::string& name) {
    std::string listing;
    RunShell("unzip -Z -T '" + zip + "' '" + name + "'", &listing);
    for (size_t at = 0; at + 15 <= listing.size(); at++)
        if (listing[at + 8] == '.' &&
            std::all_of(listing.begin() + at, listing.begin() + at + 8, ::isdigit) &&
            std::all_of(listing.begin() + at + 9, listing.begin() + at + 15, ::isdigit))
            return listing.substr(at, 15);
    return "no date in: " + listing;
}

// A file's modification time in the same form, its seconds made even as DOS stores them.
std::string DosStampOf(const std::string& path) {
    std::string stamp = FileStamp(path);  // YYYY-MM-DD HH:MM:SS
    if (stamp.size() != 19) return "no such file: " + path;
    stamp[18] = static_cast<char>('0' + (stamp[18] - '0') / 2 * 2);
    return stamp.substr(0, 4) + stamp.substr(5, 2) + stamp.substr(8, 2) + "." + stamp.substr(11, 2) +
           stamp.substr(14, 2) + stamp.substr(17, 2);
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
    // On a real disk the unpacked files carry the release's date and time as DOS stored it.
    if (!realDisk) return;
    for (const std::string& name : EntryNames())
        if (FileExists(dosDrive / ("QV/" + name)))
            EXPECT_EQ(kReleaseStamp, FileStamp(dosDrive / ("QV/" + name))) << name;
}

std::string Snapped(const std::string& keys, const std::string& name) {
    return keys + "wait snap " + name + "\n";
}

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
                ToReleaseDir() + "wait <F10> wait snap tested\n" + InstallInto("C:\\QV"),
                {},
                false,
                [](const TempDir& d) { PutStampedZip(d, false); }},
        DosCase{"integrity_test_failed",
                ToReleaseDir() + "wait <F10> wait snap failed <Esc> wait\n",
                {},
                false,
                [](const TempDir& d) { PutStampedZip(d, true); }},
        DosCase{"release_dir_not_found",
                ToReleaseDir() + Snapped(InstallInto("C:\\NOPE"), "missing") + kSkipIntegrityTest +
                    Snapped(InstallInto("C:\\NOPE\\DEEP"), "refused") + "wait <Esc>\n",
                {},
                false,
                nullptr},
        // Names as DOS files them: a second dot refused, a long name cut to 8.3, '..' by
        // the text of the path.
        DosCase{"install_dir_dos_names",
                ToReleaseDir() + kSkipIntegrityTest + Snapped(InstallInto("C:\\Q.V.2"), "refused") +
                    InstallInto("C:\\MISSING\\..\\LONGDIRNAME.TOOLONG"),
                {},
                false,
                nullptr,
                0},
        // DOS renames a read-only NODELIST.AUT as any other.
        DosCase{"read_only_nodelist",
                NewInstallationKeys(),
                {},
                false,
                [](const TempDir& d) {
                    MakeDirs(d / "QV");
                    WriteFile(d / "QV/NODELIST.AUT", "nodelist\r\n");
                    chmod((d / "QV/NODELIST.AUT").c_str(), 0444);
                },
                0},
        // An upgrade over a read-only old X00.EXE (copied from a CD): the removal before the
        // unpacking leaves it, and the unpacking replaces it once it has read the attributes
        // (which DOS returns in CX) and cleared read-only. The old QV.EXE is a program that
        // writes no export, so that the backup finds nothing and the drive holds what the
        // scripted console, which runs no command interpreter, leaves.
        DosCase{"upgrade_over_read_only_x00",
                NewInstallationKeys(),
                {},
                false,
                [](const TempDir& d) {
                    MakeDirs(d / "QV");
                    CopyFile(SampleDir() + "/ROROVE.EXE", d / "QV/QV.EXE");
                    WriteFile(d / "QV/X00.EXE", "the old serial driver");
                    chmod((d / "QV/X00.EXE").c_str(), 0444);
                },
                0},
        DosCase{"parameter_refused", "", {"X"}, false, nullptr, kExitFatal},
        DosCase{"release_file_invalid", "", {}, false, LengthenRelease, kExitFatal},
        DosCase{"release_file_empty", "", {}, false, ShortenRelease, kExitFatal},
        DosCase{"disk_space_at_start", "", {}, false, nullptr, kExitFatal, {{'C', kOneMegabyteFree}}},
        // The check on F10 is made on the directory's drive (under DOSBox a floppy mount),
        // once D:\QV is made, which on FreeDOS's disk takes a cluster of one sector.
        DosCase{"disk_space_on_second_drive",
                ToReleaseDir() + kSkipIntegrityTest + InstallInto("D:\\QV"),
                {},
                false,
                nullptr,
                kExitFatal,
                {{'C', kPlentyFree}, {'D', kThousandKilobytesFree}},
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
    ASSERT_EQ(0,
              RunShell("cd '" + (drive / "QV") + "' && zip -q -X OLD-CFG.ZIP EARLIER.AUT && rm EARLIER.AUT"));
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

void ExpectUpgradeAsTheScriptedConsole(const std::string& harness) {
    TempDir simDrive, dosDrive, shell, out;
    CopyFile(std::string(ZU_FIXTURES_DIR) + "/command-interpreter", shell / "COMMAND.COM");
    chmod((shell / "COMMAND.COM").c_str(), 0755);
    SimOptions sim = InstallationOptions(simDrive, PackedRelease(), ZU_SIM_PATH);
    sim.drives.push_back({'D', shell.path()});
    sim.environment = {"COMSPEC=D:\\COMMAND.COM", "ZU_COMMAND_LOG=" + (shell / "commands.log")};
    SimOptions dos = InstallationOptions(dosDrive, PackedDosRelease(), harness);
    {
        SCOPED_TRACE("new installation");
        ASSERT_NO_FATAL_FAILURE(ExpectSameRun(RunSim(sim, out.path()), RunSim(dos, out.path())));
    }
    PutConfiguration(simDrive);
    PutConfiguration(dosDrive);
    SimRun simUpgrade = RunSim(sim, out.path());
    {
        SCOPED_TRACE("upgrade");
        ASSERT_NO_FATAL_FAILURE(ExpectSameRun(simUpgrade, RunSim(dos, out.path())));
    }
    ASSERT_EQ(0u, simUpgrade.Final().Row(21).rfind("Upgrade to 1.54 is complete.", 0))
        << simUpgrade.Final().raw;

    std::string exported = ReadFile(dosDrive / "QV/QVARLIN.AUT");
    EXPECT_EQ(ExportInSampleQv(), exported);
    std::string zip = dosDrive / "QV/OLD-CFG.ZIP";
    std::string tested;
    EXPECT_EQ(0, RunShell("unzip -t '" + zip + "' 2>&1", &tested)) << tested;
    EXPECT_EQ((std::vector<std::string>{"MODEM.DSI", "QVARLIN.AUT"}), ArchiveMembers(zip))
        << "the earlier backup is replaced, not merged into";
    EXPECT_EQ(exported, ArchiveMember(zip, "QVARLIN.AUT"));
    EXPECT_EQ("modem\r\n", ArchiveMember(zip, "MODEM.DSI"));
    for (const std::string& member : {"MODEM.DSI", "QVARLIN.AUT"})
        EXPECT_EQ(DosStampOf(dosDrive / ("QV/" + member)), MemberStamp(zip, member))
            << member << " dated as its file";
    // The fixture exports and archives in its own way: the same members, each as its drive holds it.
    std::string simZip = simDrive / "QV/OLD-CFG.ZIP";
    EXPECT_EQ(ArchiveMembers(zip), ArchiveMembers(simZip));
    EXPECT_EQ(ReadFile(simDrive / "QV/QVARLIN.AUT"), ArchiveMember(simZip, "QVARLIN.AUT"));
    const std::vector<std::string> madeByTheStandIns = {"./QV/OLD-CFG.ZIP", "./QV/QVARLIN.AUT"};
    EXPECT_EQ(DriveFiles(simDrive, madeByTheStandIns), DriveFiles(dosDrive, madeByTheStandIns));
}

void ExpectShellRunsTheStartCommand(const std::string& harness) {
    TempDir drive, out;
    SimOptions options = InstallationOptions(drive, PackedDosRelease(), harness);
    options.shellAfter = true;
    SimRun run = RunSim(options, out.path());
    ASSERT_EQ(0, run.exitCode) << run.errors;
    EXPECT_EQ("\"QV\" <Enter>", run.Keyboard());
    ASSERT_TRUE(FileExists(run.outDir + "/after.screen")) << run.errors;
    Screen after = run.Snap("after");
    int command = -1;
    for (int row = 0; row < 25; row++)
        if (after.Row(row) == "C:\\QV>QV") command = row;
    ASSERT_GE(command, 0) << after.raw;
    ASSERT_LE(command, 21) << after.raw;
    EXPECT_EQ("QV.EXE: the sample release's stand-in for Q'Varlin 1.54.", after.Row(command + 1));
    EXPECT_EQ("C:\\QV>", after.Row(command + 3));
    EXPECT_EQ(command + 3, after.cursorRow);
    EXPECT_EQ(6, after.cursorColumn);
    EXPECT_TRUE(after.cursorShown) << "the prompt after the installed program has no cursor";
    EXPECT_NE(std::string::npos, after.raw.find("SOFTWARE INSTALLATION"))
        << "the installer's screen stays above";
}

}  // namespace zu
