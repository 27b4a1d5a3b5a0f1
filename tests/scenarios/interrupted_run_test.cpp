// Runs cut off or raced: an upgrade killed or stopped by a full disk at the writes that
// matter, and the run after it; what reaches the disk before the run says it is done.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/param_names.h"
#include "support/scenario.h"

namespace zu {
namespace {

const int kExitDone = 0;
const int kExitKilled = 128 + 9;
const char* const kUpgradeLine = "Upgrade to 1.54 is complete.  Type \"QV\" to run Q'Varlin.";

// The old installation's program, whose export names it: an export run with any other
// QV.EXE (the new one, or a half-written one) writes something else.
const char* const kOldProgram = "old Q'Varlin 1.53";

// The command interpreter of these runs: the export writes the first line of the QV.EXE it
// finds, the backup is the test fixture's.
std::string CommandInterpreter() {
    return std::string("#!/bin/bash\n") +
           "if [ \"$2\" = QV ] && [ \"$3\" = EXPORT ]; then\n"
           "  { printf 'exported by: '; head -n 1 QV.EXE; } >\"$4\"\n"
           "  exit 0\n"
           "fi\n"
           "exec '" +
           ZU_FIXTURES_DIR + "/command-interpreter' \"$@\"\n";
}

// An upgrade of C:\QV, where an old installation stands, from C:\INSTALL.
class UpgradeRun {
public:
    Scenario scenario;
    UpgradeRun() {
        MakeDirs(scenario.Host("QV"));
        WriteFile(scenario.Host("QV/QV.EXE"), std::string(kOldProgram) + "\n");
        for (const char* old : {"VEVIDAVA.EXE", "QV01.153", "QV03.153"})
            WriteFile(scenario.Host(std::string("QV/") + old), old);
        WriteFile(scenario.Host("QV/USERS.AUT"), "users\r\n");
        WriteFile(scenario.Host("SHELL.COM"), CommandInterpreter());
        chmod(scenario.Host("SHELL.COM").c_str(), 0755);
        scenario.options.environment = {"COMSPEC=C:\\SHELL.COM",
                                        "ZU_COMMAND_LOG=" + scenario.Host("COMMAND.LOG")};
    }
    std::string Qv(const std::string& name) const { return scenario.Host("QV/" + name); }
};

// Where the first run is cut off: --fail-write at a write counted from the start (the
// state file on F10 takes writes 1 to 4, QV.EXE the 5th, ROROVE.EXE the 6th to 8th,
// QV03.154 the 17th to 73rd, QVHELP.IDX the 138th, the closing state file the 139th to
// 142nd), KILL for a kill -9 or a power loss after that many bytes of the write.
struct CutOffCase {
    const char* name;
    const char* failWrite;
    bool exported;  // the first run got as far as the export and the backup
};
void PrintTo(const CutOffCase& c, std::ostream* os) { *os << c.name; }

class CutOffUpgradeTest : public ::testing::TestWithParam<CutOffCase> {};

// The first run leaves no QV.EXE and nothing called complete once the old files are gone;
// the run after it ends with every file of the release right and keeps the configuration
// the old program exported, and its backup, byte for byte.
TEST_P(CutOffUpgradeTest, TheNextRunCompletesItAndKeepsTheFirstExport) {
    const CutOffCase& c = GetParam();
    UpgradeRun upgrade;
    upgrade.scenario.options.failWrite = c.failWrite;
    SimRun first = upgrade.scenario.Run();
    EXPECT_NE(first.exitCode, kExitDone) << first.errors;
    const std::string exported = std::string("exported by: ") + kOldProgram + "\n";
    std::string firstArchive;
    if (c.exported) {
        EXPECT_FALSE(FileExists(upgrade.Qv("QV.EXE"))) << "the mark of an installation is there";
        EXPECT_FALSE(FileExists(upgrade.Qv("VEVIDAVA.EXE")));
        ASSERT_EQ(ReadFile(upgrade.Qv("QVARLIN.AUT")), exported);
        firstArchive = ReadFile(upgrade.Qv("OLD-CFG.ZIP"));
    } else {
        EXPECT_EQ(ReadFile(upgrade.Qv("QV.EXE")), std::string(kOldProgram) + "\n");
        EXPECT_FALSE(FileExists(upgrade.Qv("QVARLIN.AUT")));
    }

    upgrade.scenario.options.failWrite.clear();
    SimRun again = upgrade.scenario.Run();
    ASSERT_EQ(again.exitCode, kExitDone) << again.errors;
    // Cut off after the export, the old files are gone: the next run is a new installation.
    if (c.exported)
        EXPECT_EQ(again.Keyboard(), "\"QV\" <Enter>");
    else
        EXPECT_EQ(again.Final().Row(21), kUpgradeLine);
    ExpectSampleFilesIn(upgrade.scenario.Host("QV"));
    EXPECT_FALSE(FileExists(upgrade.Qv("QV.$$$")));
    EXPECT_FALSE(FileExists(upgrade.Qv("VEVIDAVA.EXE")));
    EXPECT_EQ(ReadFile(upgrade.Qv("QVARLIN.AUT")), exported);
    EXPECT_EQ(ArchiveMembers(upgrade.Qv("OLD-CFG.ZIP")),
              (std::vector<std::string>{"QVARLIN.AUT", "USERS.AUT"}));
    if (c.exported) EXPECT_TRUE(ReadFile(upgrade.Qv("OLD-CFG.ZIP")) == firstArchive);
    EXPECT_EQ(ReadFile(upgrade.Qv("USERS.AUT")), "users\r\n");
    EXPECT_EQ(ReadFile(upgrade.scenario.Host("QV/QVARLIN.INS")), "C:\\INSTALL\r\nC:\\QV\r\n");
}

INSTANTIATE_TEST_SUITE_P(Moments, CutOffUpgradeTest,
                         ::testing::Values(CutOffCase{"KilledWritingTheStateFileOnF10", "1,KILL,0", false},
                                           CutOffCase{"KilledAsQvExeBegins", "5,KILL,0", true},
                                           CutOffCase{"KilledInsideQvExe", "5,KILL,1000", true},
                                           CutOffCase{"KilledWithQvExeWrittenWhole", "6,KILL,0", true},
                                           CutOffCase{"KilledInsideTheLargestEntry", "40,KILL,5000", true},
                                           CutOffCase{"KilledInsideTheLastEntry", "138,KILL,100", true},
                                           CutOffCase{"KilledWritingTheClosingStateFile", "139,KILL,3", true},
                                           CutOffCase{"KilledAtTheLastWrite", "142,KILL,1", true},
                                           CutOffCase{"DiskFullInsideRoroveExe", "7,ENOSPC,0,lasting", true},
                                           CutOffCase{"DiskFullAtTheLastEntry", "138,ENOSPC,10,lasting",
                                                      true}),
                         PrintedName());

// The scenario's runs go through strace with the given options. LeakSanitizer cannot work
// under ptrace and stops a sanitized build at its exit, so leak checking is off there.
void TraceRuns(Scenario& scenario, const std::string& straceOptions) {
    WriteFile(scenario.Host("TRACED.SH"),
              "#!/bin/sh\nexport ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"\n"
              "exec strace -f -qq " +
                  straceOptions + " '" + ZU_SIM_PATH + "' \"$@\"\n");
    chmod(scenario.Host("TRACED.SH").c_str(), 0755);
    scenario.options.harness = scenario.Host("TRACED.SH");
}

// The state file written on F10 cannot take its name (the first rename of the run fails):
// the old one is gone by then, and the new one stays whole under its temporary name, from
// which the next run offers both directories again.
TEST(StateFileRenameTest, AFailedRenameKeepsTheNewStateFileForTheNextRun) {
    if (RunShell("command -v strace >/dev/null") != 0)
        GTEST_SKIP() << "strace is missing (tools/setup.sh installs it)";
    Scenario scenario;
    WriteFile(scenario.Host("INSTALL/QVARLIN.INS"), "C:\\INSTALL\r\nC:\\OLD\r\n");
    TraceRuns(scenario, "-o /dev/null -e trace=renameat -e inject=renameat:error=EIO:when=1");
    SimRun first = scenario.Run();
    ASSERT_EQ(first.exitCode, kExitDone) << first.errors;
    EXPECT_FALSE(FileExists(scenario.Host("INSTALL/QVARLIN.INS")));
    EXPECT_EQ(ReadFile(scenario.Host("INSTALL/QVARLIN.$$$")), "C:\\INSTALL\r\nC:\\QV\r\n");

    scenario.options.harness = ZU_SIM_PATH;
    SimRun next =
        scenario.Run(std::string(kPassAttract) + kAgreeTerms + kSkipIntegrityTest + "wait snap prompt <Esc>");
    const int kFieldRow = 17, kFieldColumn = 12;
    EXPECT_EQ(next.Snap("prompt").Text(kFieldRow, kFieldColumn, 6), "C:\\QV ");
}

// ---- What is on the disk before the run says so --------------------------------------------

// Under strace (-y names each descriptor's file): every entry is flushed before QV.EXE takes
// its name (and QV.EXE under its waiting name), the state file before its rename, and the
// installation folder after those renames, which puts every name made there on the disk.
TEST(DurableRunTest, EveryFileIsOnTheDiskBeforeQvExeTakesItsName) {
    if (RunShell("command -v strace >/dev/null") != 0)
        GTEST_SKIP() << "strace is missing (tools/setup.sh installs it)";
    Scenario scenario;
    const std::string trace = scenario.Host("TRACE");
    TraceRuns(scenario, "-y -o '" + trace + "' -e trace=fsync,renameat");
    SimRun run = scenario.Run();
    ASSERT_EQ(run.exitCode, kExitDone) << run.errors;
    const std::vector<std::string> calls = Lines(ReadFile(trace));
    const std::string folder = scenario.Host("QV");
    auto first = [&](const std::string& part, size_t from = 0) {
        for (size_t i = from; i < calls.size(); i++)
            if (calls[i].find(part) != std::string::npos) return i;
        return calls.size();
    };
    size_t mark = first("\"QV.$$$\", ");
    ASSERT_LT(mark, calls.size()) << "QV.EXE takes its name by a rename";
    for (const std::string& name : EntryNames()) {
        std::string written = name == "QV.EXE" ? "QV.$$$" : name;
        EXPECT_LT(first(folder + "/" + written + ">)"), mark) << name;
    }
    size_t stateRename = first(folder + ">, \"QVARLIN.$$$\"");
    EXPECT_LT(first(folder + "/QVARLIN.$$$>)"), stateRename);
    size_t flush = first("fsync(", mark);
    ASSERT_LT(flush, calls.size());
    EXPECT_NE(calls[flush].find(folder + ">)"), std::string::npos)
        << "the folder after the rename: " << calls[flush];
}

// ---- Start-up raced -----------------------------------------------------------------------

// The scenario's runs go through strace, which makes the system call fail as inject says.
void RunUnderStrace(Scenario& scenario, const std::string& call, const std::string& inject) {
    TraceRuns(scenario, "-o /dev/null -e trace=" + call + " -e inject=" + call + ":" + inject);
}

bool StraceMissing() { return RunShell("command -v strace >/dev/null") != 0; }

// Free space that cannot be read (every statfs fails, as on a failing network drive): DOS
// answers the free-space call as for an invalid drive, and that is no shortage. The run
// installs instead of claiming a shortage of the whole release that nobody measured.
TEST(RacedStartUpTest, FreeSpaceThatCannotBeReadIsNoShortage) {
    if (StraceMissing()) GTEST_SKIP() << "strace is missing (tools/setup.sh installs it)";
    Scenario scenario;
    RunUnderStrace(scenario, "fstatfs", "error=EIO");
    SimRun run = scenario.Run();
    ASSERT_EQ(run.exitCode, kExitDone) << run.output << run.errors;
    EXPECT_EQ(run.Keyboard(), "\"QV\" <Enter>");
    ExpectSampleFilesIn(scenario.Host("QV"));
}

// A look-up of a file that fails for a moment (a descriptor limit, the file renamed while
// it is looked at), as strace makes one: every openat2 of start-up in turn (the release
// file's size is looked up at the 24th and 25th) fails once with EMFILE. Each run is
// refused with its line, or installs every entry whole; none unpacks short files and calls
// itself complete.
TEST(RacedStartUpTest, AFailedLookUpNeverEndsInShortFilesCalledComplete) {
    if (StraceMissing()) GTEST_SKIP() << "strace is missing (tools/setup.sh installs it)";
    for (int nth = 6; nth <= 32; nth++) {  // the first five are the harness's own set-up
        SCOPED_TRACE(nth);
        Scenario scenario;
        RunUnderStrace(scenario, "openat2", "error=EMFILE:when=" + std::to_string(nth));
        SimRun run = scenario.Run();
        if (run.exitCode == kExitDone) {
            EXPECT_EQ(run.Keyboard(), "\"QV\" <Enter>");
            ExpectSampleFilesIn(scenario.Host("QV"));
        } else {
            // 200 with the installer's line, or 2 when the harness itself could not set up.
            EXPECT_TRUE(run.exitCode == 200 || run.exitCode == 2) << run.exitCode << run.errors;
            EXPECT_FALSE(FileExists(scenario.Host("QV/QV.EXE")));
        }
    }
}

}  // namespace
}  // namespace zu
