// The installation screen on a temporary drive C: with the stand-in command interpreter
// as C:\COMMAND.COM: what a new installation and an upgrade run, what the screen says
// while the outside programs run, the backup archive, and the progress box.
#include "screens/config_export.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/run_state.h"
#include "platform/host/dos_world.h"
#include "platform/host/headless_backend.h"
#include "platform/host/pc_machine.h"
#include "platform/pc.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/cell_writer.h"
#include "screen/screen_services.h"
#include "support/installer_test.h"
#include "support/machine_screen.h"
#include "support/scenario.h"

namespace {

// The two tails are compared whole with the lines of the command log, so one changed space,
// pattern or redirection fails the tests. The archive name and the file list inside the second one
// are the values that BackupFiles is given.
const std::string kExportTail = "/c QV EXPORT QVARLIN.AUT >NUL";
const std::string kBackupTail = "/c PKZIP OLD-CFG.ZIP *.AUT *.DSI >NUL";
// The three mode lines share row 5 from column 5. They are 45, 47 and 32 characters long, which is
// why every read of that row takes 47 cells: a remnant of a longer line would show after a shorter
// one.
const std::string kExporting = "Your current configuration is being exported.";
const std::string kUpgrading = "The software is being upgraded to version 1.54.";
const std::string kInstalling = "The software is being installed.";

// What the screen and the installation directory looked like each time an outside
// program was about to run.
struct ExecMoment {
    // Kept with its trailing blanks, unlike the result of ModeLine(), so a comparison has to pad
    // the shorter lines to 47.
    std::string modeLine;
    bool oldArchivePresent;
    bool cursorShown;
};
// At namespace level because the observer is a plain function without arguments and cannot reach
// the fixture. SetUp resets both for each test.
std::vector<ExecMoment> moments;
std::string observedArchive;

// Records the moment, then acts as a program that leaves the cursor shown when it ends.
void RecordExecMoment() {
    moments.push_back(
        {zu::CurrentScreen().Text(5, 5, 47), zu::FileExists(observedArchive), PcMachineCursorShown()});
    ShowCursor();
}

// Drive C: with the installation directory C:\QV current, the stand-in interpreter as
// C:\COMMAND.COM logging to a file outside the drive, and a fresh colour machine.
class InstallScreenTest : public zu::InstallerTest {
protected:
    void SetUp() override {
        zu::MakeDirs(drive / "QV");
        zu::CopyFile(std::string(ZU_FIXTURES_DIR) + "/command-interpreter", drive / "COMMAND.COM");
        chmod((drive / "COMMAND.COM").c_str(), 0755);
        setenv("ZU_COMMAND_LOG", (logs / "commands.log").c_str(), 1);
        StartWorld("C:\\COMMAND.COM");
        moments.clear();
        observedArchive = drive / "QV/OLD-CFG.ZIP";
        HeadlessExecObserver = RecordExecMoment;
    }
    void TearDown() override {
        HeadlessExecObserver = nullptr;
        unsetenv("COMSPEC");
        unsetenv("ZU_COMMAND_LOG");
    }
    // The DOS world takes its environment when it starts.
    void StartWorld(const char* comspec) {
        if (comspec == nullptr)
            unsetenv("COMSPEC");
        else
            setenv("COMSPEC", comspec, 1);
        StartRun(false);
        ASSERT_TRUE(DosWorldSetCurrent("C:\\QV"));
    }
    void Put(const std::string& name, const std::string& content = "configuration\r\n") {
        zu::WriteFile(drive / ("QV/" + name), content);
    }
    std::vector<std::string> CommandsRun() const {
        std::string path = logs / "commands.log";
        return zu::FileExists(path) ? zu::Lines(zu::ReadFile(path)) : std::vector<std::string>{};
    }
    std::vector<std::string> ArchiveMembers() const { return zu::ArchiveMembers(drive / "QV/OLD-CFG.ZIP"); }
    // Row 5 from column 5, as long as the longest mode line, trailing blanks removed.
    std::string ModeLine() const {
        std::string line = zu::CurrentScreen().Text(5, 5, 47);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return line;
    }
    zu::TempDir logs;
};

// That nothing ran is checked three ways: no recorded moment, no logged command and no exported
// file. The old archive is plain text, so comparing its content reveals any rewriting.
TEST_F(InstallScreenTest, NewInstallationRunsNothingAndLeavesAnOldArchiveAlone) {
    Put("QV.EXE");
    Put("OLD-CFG.ZIP", "an archive of an earlier upgrade");
    InstallMode = '0';
    ShowInstallScreen();
    EXPECT_EQ(kInstalling, ModeLine());
    EXPECT_TRUE(moments.empty());
    EXPECT_TRUE(CommandsRun().empty());
    EXPECT_EQ("an archive of an earlier upgrade", zu::ReadFile(drive / "QV/OLD-CFG.ZIP"));
    EXPECT_FALSE(zu::FileExists(drive / "QV/QVARLIN.AUT"));
}

TEST_F(InstallScreenTest, UpgradeExportsThenBacksUpWhileTheExportLineShows) {
    Put("QV.EXE");
    Put("USERS.AUT");
    Put("modem.dsi");
    Put("README.TXT");
    InstallMode = '1';
    ShowInstallScreen();

    EXPECT_EQ((std::vector<std::string>{kExportTail, kBackupTail}), CommandsRun());
    // An assertion that stops the test, because moments[1] is read further down.
    ASSERT_EQ(2u, moments.size());
    // The export line has 45 characters, so two blanks fill the 47 cells that were recorded.
    for (const ExecMoment& moment : moments) EXPECT_EQ(kExporting + "  ", moment.modeLine);
    EXPECT_EQ(kUpgrading, ModeLine()) << "the upgrade line covers the export line completely";
    EXPECT_TRUE(zu::FileExists(drive / "QV/QVARLIN.AUT"));
    EXPECT_EQ((std::vector<std::string>{"QVARLIN.AUT", "USERS.AUT", "modem.dsi"}), ArchiveMembers());
    // Each program shows the cursor when it ends; the screen hides it again after each.
    EXPECT_FALSE(moments[1].cursorShown) << "hidden again after the export";
    EXPECT_FALSE(PcMachineCursorShown()) << "hidden again after the backup";
}

TEST_F(InstallScreenTest, OlderArchiveIsDeletedBeforeTheBackupNotMergedWithIt) {
    Put("QV.EXE");
    Put("GONE.AUT");
    ASSERT_EQ(0, zu::RunShell("cd '" + (drive / "QV") + "' && zip -q OLD-CFG.ZIP GONE.AUT && rm GONE.AUT"));
    Put("KEPT.DSI");
    InstallMode = '1';
    ShowInstallScreen();
    ASSERT_EQ(2u, moments.size());
    EXPECT_TRUE(moments[0].oldArchivePresent) << "the export runs before the old archive goes";
    EXPECT_FALSE(moments[1].oldArchivePresent) << "the old archive is gone when the backup starts";
    EXPECT_EQ((std::vector<std::string>{"KEPT.DSI", "QVARLIN.AUT"}), ArchiveMembers());
    EXPECT_EQ((std::vector<std::string>{"KEPT.DSI", "OLD-CFG.ZIP", "QV.EXE", "QVARLIN.AUT"}),
              zu::ListDir(drive / "QV"))
        << "nothing of the older archive is left";
}

// The archive and aside texts differ, so the content found afterwards tells which of the two files
// survived.
struct KeepCase {
    const char* what;
    const char* comspec;  // nullptr: unset
    bool configuration;   // a file that the backup's list matches is there
    std::string archive;  // OLD-CFG.ZIP before the backup, "" none
    std::string aside;    // OLD-CFG.$$$ left by an interrupted run, "" none
    std::string kept;     // OLD-CFG.ZIP after the backup; "" a new archive
};

// GoogleTest prints a parameter through this function; without it a failure would show the raw
// bytes of the struct.
void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.what; }

// The parameter is mixed in here, so the shared fixture stays usable for the plain TEST_F tests.
class ArchiveKeptTest : public InstallScreenTest, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(ArchiveKeptTest, EarlierArchiveStaysUnlessANewOneIsMade) {
    StartWorld(GetParam().comspec);
    if (GetParam().configuration) Put("USERS.AUT");
    if (!GetParam().archive.empty()) Put("OLD-CFG.ZIP", GetParam().archive);
    if (!GetParam().aside.empty()) Put("OLD-CFG.$$$", GetParam().aside);
    BackupFiles(MakeText("OLD-CFG.ZIP"), MakeText("*.AUT *.DSI"));
    for (const ExecMoment& moment : moments)
        EXPECT_FALSE(moment.oldArchivePresent) << "the backup saw an archive";
    EXPECT_FALSE(zu::FileExists(drive / "QV/OLD-CFG.$$$"));
    if (GetParam().kept.empty())
        EXPECT_EQ((std::vector<std::string>{"USERS.AUT"}), ArchiveMembers());
    else
        EXPECT_EQ(GetParam().kept, zu::ReadFile(drive / "QV/OLD-CFG.ZIP"));
}

const char* const kInterpreter = "C:\\COMMAND.COM";

INSTANTIATE_TEST_SUITE_P(
    Backups, ArchiveKeptTest,
    ::testing::Values(
        KeepCase{"no_interpreter", nullptr, true, "earlier", "", "earlier"},
        KeepCase{"interpreter_missing", "C:\\DOS\\COMMAND.COM", true, "earlier", "", "earlier"},
        KeepCase{"backup_fails", kInterpreter, false, "earlier", "", "earlier"},
        KeepCase{"new_archive_replaces_it", kInterpreter, true, "earlier", "", ""},
        KeepCase{"interrupted_aside_comes_back", kInterpreter, false, "", "interrupted", "interrupted"},
        KeepCase{"interrupted_aside_replaced", kInterpreter, true, "", "interrupted", ""},
        KeepCase{"interrupted_aside_beside_an_archive_goes", kInterpreter, false, "earlier", "interrupted",
                 "earlier"},
        KeepCase{"interrupted_aside_and_archive_replaced", kInterpreter, true, "earlier", "interrupted", ""}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(InstallScreenTest, BackupFilesNamesTheArchiveAndTheListInItsTail) {
    Put("A.CFG");
    // Matches the upgrade's usual list but not the one passed here, so it must be absent from
    // SAVED.ZIP.
    Put("B.AUT");
    BackupFiles(MakeText("SAVED.ZIP"), MakeText("*.CFG"));
    EXPECT_EQ((std::vector<std::string>{"/c PKZIP SAVED.ZIP *.CFG >NUL"}), CommandsRun());
    std::string listing;
    ASSERT_EQ(0, zu::RunShell("unzip -Z1 '" + (drive / "QV/SAVED.ZIP") + "'", &listing));
    EXPECT_EQ("A.CFG\n", listing);
}

struct NoInterpreterCase {
    const char* what;
    const char* comspec;
};
void PrintTo(const NoInterpreterCase& c, std::ostream* os) { *os << c.what; }

class NoInterpreterTest : public InstallScreenTest,
                          public ::testing::WithParamInterface<NoInterpreterCase> {};

// USERS.AUT would match the backup's patterns, so the missing archive comes from the missing
// interpreter and not from a lack of files.
TEST_P(NoInterpreterTest, UpgradeStillShowsItsLineAndTheBox) {
    StartWorld(GetParam().comspec);
    Put("QV.EXE");
    Put("USERS.AUT");
    InstallMode = '1';
    ShowInstallScreen();  // returns: nothing here ends the program
    EXPECT_EQ(kUpgrading, ModeLine());
    EXPECT_EQ("INSTALLATION PROGRESS", zu::CurrentScreen().Text(12, 11, 21));
    EXPECT_TRUE(CommandsRun().empty());
    EXPECT_FALSE(zu::FileExists(drive / "QV/QVARLIN.AUT"));
    EXPECT_FALSE(zu::FileExists(drive / "QV/OLD-CFG.ZIP"));
}

INSTANTIATE_TEST_SUITE_P(Comspec, NoInterpreterTest,
                         ::testing::Values(NoInterpreterCase{"unset", nullptr},
                                           NoInterpreterCase{"empty", ""},
                                           NoInterpreterCase{"missing_program", "C:\\DOS\\COMMAND.COM"}),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- The progress box ----------------------------------------------------------------------

TEST_F(InstallScreenTest, ProgressBoxMatchesTheGolden) {
    // Mode '0' runs no outside program, so the picture depends on the screen's own drawing alone.
    InstallMode = '0';
    ShowInstallScreen();
    zu::ExpectGolden(zu::CurrentScreen(), "install_progress_new");
}

TEST_F(InstallScreenTest, EmptyBarHasAMarkUnderEachPointOfTheScale) {
    InstallMode = '0';
    ShowInstallScreen();
    zu::Screen screen = zu::CurrentScreen();
    const std::string scale = "0%           25%           50%           75%         100%";
    EXPECT_EQ(scale, screen.Text(14, 12, 57));
    std::string bar;
    for (int column = 12; column < 12 + 57; column++)
        bar += static_cast<char>(PcPeekVideo(PcMachineActiveSegment(), 15 * kBytesPerRow + column * 2));
    std::string dots(13, '\xF9');
    EXPECT_EQ("\xFE" + dots + "\xFE" + dots + "\xFE" + dots + "\xFE" + dots + "\xFE", bar);
    EXPECT_TRUE(screen.AllAttributes(15, 12, 57, StyleToAttribute(StyleEmphasis)));
    EXPECT_TRUE(screen.AllAttributes(14, 12, 57, StyleToAttribute(StyleText)));
    EXPECT_FALSE(screen.cursorShown);
}

}  // namespace
