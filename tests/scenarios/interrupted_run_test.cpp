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
           "exec '" + ZU_FIXTURES_DIR + "/command-interpreter' \"$@\"\n";
}

// An upgrade of C:\QV, where an old installation stands, from C:\INSTALL.
class UpgradeRun {
public:
    Scenario scenario;
    UpgradeRun() {
        MakeDirs(scenario.Host("QV"));
        WriteFile(scenario.Host("QV/QV.EXE"), std::string(kOldProgram) + "\n");
        for (const char* old : {"VEVIDAVA.EXE", "QV01.153", "QV03.153"}) WriteFile(scenario.Host(std::string("QV/") + old), old);
        WriteFile(scenario.Host("QV/USERS.AUT"), "users\r\n");
        WriteFile(scenario.Host("SHELL.COM"), CommandInterpreter());
        chmod(scenario.Host("SHELL.COM").c_str(), 0755);
        scenario.options.environment = {"COMSPEC=C:\\SHELL.COM", "ZU_COMMAND_LOG=" + scenario.Host("COMMAND.LOG")};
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
    for (const std::string& name : EntryNames())
        EXPECT_TRUE(ReadFile(upgrade.Qv(name)) == ReadFile(SampleDir() + "/" + name)) << name;
    EXPECT_FALSE(FileExists(upgrade.Qv("QV.$$$")));
    EXPECT_FALSE(FileExists(upgrade.Qv("VEVIDAVA.EXE")));
    EXPECT_EQ(ReadFile(upgrade.Qv("QVARLIN.AUT")), exported);
    EXPECT_EQ(ArchiveMembers(upgrade.Qv("OLD-CFG.ZIP")), (std::vector<std::string>{"QVARLIN.AUT", "USERS.AUT"}));
    if (c.exported) EXPECT_TRUE(ReadFile(upgrade.Qv("OLD-CFG.ZIP")) == firstArchive);
    EXPECT_EQ(ReadFile(upgrade.Qv("USERS.AUT")), "users\r\n");
    EXPECT_EQ(ReadFile(upgrade.scenario.Host("QV/QVARLIN.INS")), "C:\\INSTALL\r\nC:\\QV\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Moments, CutOffUpgradeTest,
    ::testing::Values(
        CutOffCase{"KilledWritingTheStateFileOnF10", "1,KILL,0", false},
        CutOffCase{"KilledAsQvExeBegins", "5,KILL,0", true},
        CutOffCase{"KilledInsideQvExe", "5,KILL,1000", true},
        CutOffCase{"KilledWithQvExeWrittenWhole", "6,KILL,0", true},
        CutOffCase{"KilledInsideTheLargestEntry", "40,KILL,5000", true},
        CutOffCase{"KilledInsideTheLastEntry", "138,KILL,100", true},
        CutOffCase{"KilledWritingTheClosingStateFile", "139,KILL,3", true},
        CutOffCase{"KilledAtTheLastWrite", "142,KILL,1", true},
        CutOffCase{"DiskFullInsideRoroveExe", "7,ENOSPC,0,lasting", true},
        CutOffCase{"DiskFullAtTheLastEntry", "138,ENOSPC,10,lasting", true}),
    PrintedName());

}  // namespace
}  // namespace zu
