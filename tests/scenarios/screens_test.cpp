// Whole runs through the scripted console for the installation screens: the attract
// screen and its wait, the serial driver warning, a new installation to its final
// screen, and an upgrade over it with the configuration exported and backed up.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scenario.h"

namespace zu {
namespace {

// Drives the installer through key scripts on a simulated C: drive and checks what it leaves:
// screen snapshots, exit code, keyboard buffer, files and the commands it handed to the
// interpreter. The fixture prepares drive, environment and log folder before each test, and a test
// then adds files, runs the scenario and inspects the result. Drive and log outlive a single run,
// so a second run in the same test works on what the first one installed.
const int kExitDone = 0;

// The usual scenario with the stand-in command interpreter as C:\COMMAND.COM, logging
// the command tails it receives to a file outside the drive.
class ScreensRun : public ::testing::Test {
protected:
    void SetUp() override {
        CopyFile(std::string(ZU_FIXTURES_DIR) + "/command-interpreter", scenario.Host("COMMAND.COM"));
        chmod(scenario.Host("COMMAND.COM").c_str(), 0755);
        scenario.options.environment = {"COMSPEC=C:\\COMMAND.COM",
                                        "ZU_COMMAND_LOG=" + (logs / "commands.log")};
    }
    // A missing log means that no command was logged, so it gives an empty list instead of a read
    // error.
    std::vector<std::string> CommandsRun() const {
        std::string path = logs / "commands.log";
        return FileExists(path) ? Lines(ReadFile(path)) : std::vector<std::string>{};
    }
    // The zu:: prefix is needed: the member hides the free function of the same name, and an
    // unqualified call would call itself without end.
    std::vector<std::string> ArchiveMembers(const std::string& dosPathBelowC) const {
        return zu::ArchiveMembers(scenario.Host(dosPathBelowC));
    }
    Scenario scenario;
    TempDir logs;
};

// For scripts that deal with the attract screen themselves; it must follow the key that passes
// that screen, or its own keys would be spent there.
const std::string kRestAfterAttract = std::string(kAgreeTerms) + kSkipIntegrityTest + InstallInto("C:\\QV");

// ---- The attract screen -----------------------------------------------------------------

struct AttractCase {
    // Becomes the end of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* what;
    bool mono;
    const char* golden;
};
void PrintTo(const AttractCase& c, std::ostream* os) { *os << c.what; }

class AttractRun : public ScreensRun, public ::testing::WithParamInterface<AttractCase> {};

TEST_P(AttractRun, TypeAheadDoesNotPassItAndTheNextKeyDoes) {
    scenario.options.mono = GetParam().mono;
    // "x" and F1 wait before the installer starts; the screen must discard them.
    SimRun run = scenario.Run("\"x\" <F1> wait snap attract <Enter> wait snap next\n" + kRestAfterAttract);
    // Stops here on a failed run, since the snapshots read below may not have been written.
    ASSERT_EQ(kExitDone, run.exitCode) << run.errors;
    Screen attract = run.Snap("attract");
    ExpectGolden(attract, GetParam().golden);
    EXPECT_FALSE(attract.cursorShown);
    Screen next = run.Snap("next");
    EXPECT_EQ(std::string::npos, next.raw.find("*INSTALLATION*")) << "one key passes the attract screen:\n"
                                                                  << next.raw;
}

INSTANTIATE_TEST_SUITE_P(Adapters, AttractRun,
                         ::testing::Values(AttractCase{"colour", false, "attract_colour"},
                                           AttractCase{"mono", true, "attract_mono"}),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- The serial driver warning ------------------------------------------------------------

// CONFIG.SYS as DOS editors write it, and as Unix and old Mac editors do.
class WarningRun : public ScreensRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(WarningRun, SeveralDriverLinesGiveOneWarningThatOneKeyDismisses) {
    std::string end = GetParam();
    // Both device lines have X00 in their path. Were there a warning for each, the single Enter
    // would dismiss the first and the snapshot "next" would still show the text.
    WriteFile(scenario.Host("CONFIG.SYS"), "FILES=30" + end + "device = c:\\x00\\x00.sys /c1" + end +
                                               "DEVICE=C:\\X00TOOLS\\ANSI.SYS" + end);
    SimRun run = scenario.Run(std::string(kPassAttract) + "wait snap warning <Enter> wait snap next\n" +
                              kRestAfterAttract);
    ASSERT_EQ(kExitDone, run.exitCode) << run.errors;
    ExpectGolden(run.Snap("warning"), "serial_driver_warning");
    EXPECT_EQ(std::string::npos, run.Snap("next").raw.find("WARNING: Using X00.SYS")) << run.Snap("next").raw;
}

// CRLF is tested first because it begins with the same character as a lone CR. The std::string
// makes the comparison one of contents, not of pointers.
INSTANTIATE_TEST_SUITE_P(LineEnds, WarningRun, ::testing::Values("\r\n", "\n", "\r"), [](const auto& info) {
    return std::string(info.param) == "\r\n" ? "crlf" : info.param[0] == '\n' ? "lf" : "cr";
});

TEST_F(ScreensRun, NoWarningWithoutTheDriverInConfigSys) {
    // Neither a DEVICEHIGH line nor a DEVICE line behind REM counts, so the script has no key for
    // a warning.
    WriteFile(scenario.Host("CONFIG.SYS"), "DEVICEHIGH=C:\\X00\\X00.SYS\r\nREM DEVICE=X00.SYS\r\n");
    SimRun run = scenario.Run(std::string(kPassAttract) + "wait snap next\n" + kRestAfterAttract);
    ASSERT_EQ(kExitDone, run.exitCode) << run.errors;
    EXPECT_EQ(std::string::npos, run.Snap("next").raw.find("WARNING: Using X00.SYS"));
}

// ---- New installation, then an upgrade over it -------------------------------------------

TEST_F(ScreensRun, NewInstallationThenAnUpgradeOverIt) {
    SimRun fresh = scenario.Run();
    ASSERT_EQ(kExitDone, fresh.exitCode) << fresh.errors;
    Screen done = fresh.Final();
    ExpectGolden(done, "final_new_installation");
    EXPECT_EQ(22, done.cursorRow);  // row 23 counting from 1
    EXPECT_EQ(0, done.cursorColumn);
    EXPECT_FALSE(done.cursorShown);
    EXPECT_EQ("\"QV\" <Enter>", fresh.Keyboard());
    // The log is shared with the upgrade below, so it must be empty here for the later list to be
    // the upgrade's alone.
    EXPECT_TRUE(CommandsRun().empty()) << "a new installation runs no outside program";
    // This file also makes the second run an upgrade.
    EXPECT_TRUE(FileExists(scenario.Host("QV/QV.EXE")));
    EXPECT_FALSE(FileExists(scenario.Host("QV/OLD-CFG.ZIP")));

    // The installed product's configuration, and a backup of an earlier upgrade.
    WriteFile(scenario.Host("QV/USERS.AUT"), "users\r\n");
    WriteFile(scenario.Host("QV/MODEM.DSI"), "modem\r\n");
    WriteFile(scenario.Host("QV/EARLIER.AUT"), "earlier\r\n");
    // EARLIER.AUT is deleted once zipped, so it could reach the new archive only through the old
    // one.
    ASSERT_EQ(
        0, RunShell("cd '" + scenario.Host("QV") + "' && zip -q OLD-CFG.ZIP EARLIER.AUT && rm EARLIER.AUT"));

    SimRun upgrade = scenario.Run();
    ASSERT_EQ(kExitDone, upgrade.exitCode) << upgrade.errors;
    Screen final = upgrade.Final();
    ExpectGolden(final, "final_upgrade");
    const std::string first = "Upgrade to 1.54 is complete.  Type \"";
    const std::string last = "\" to run Q'Varlin.";
    EXPECT_EQ(first + "QV" + last, final.Row(21));
    // The first part is 36 characters long, so QV stands in columns 36 and 37 with its own
    // attribute, and the rest begins at column 38.
    EXPECT_TRUE(final.AllAttributes(21, 0, static_cast<int>(first.size()), 0x0F));
    EXPECT_TRUE(final.AllAttributes(21, static_cast<int>(first.size()), 2, 0x0E));
    EXPECT_TRUE(
        final.AllAttributes(21, static_cast<int>(first.size()) + 2, static_cast<int>(last.size()), 0x0F));
    EXPECT_EQ(22, final.cursorRow);
    EXPECT_EQ(0, final.cursorColumn);
    // Unlike a new installation, an upgrade shows the cursor again and leaves no start command in
    // the keyboard buffer.
    EXPECT_TRUE(final.cursorShown);
    EXPECT_EQ("", upgrade.Keyboard());

    // The order matters: the export has to come first for its QVARLIN.AUT to be caught by *.AUT.
    // The test never writes that file itself, yet expects it in the archive.
    EXPECT_EQ(
        (std::vector<std::string>{"/c QV EXPORT QVARLIN.AUT >NUL", "/c PKZIP OLD-CFG.ZIP *.AUT *.DSI >NUL"}),
        CommandsRun());
    EXPECT_EQ((std::vector<std::string>{"MODEM.DSI", "QVARLIN.AUT", "USERS.AUT"}),
              ArchiveMembers("QV/OLD-CFG.ZIP"))
        << "the earlier backup is replaced, not merged into";
    EXPECT_EQ("users\r\n", ReadFile(scenario.Host("QV/USERS.AUT")));
}

TEST_F(ScreensRun, AnUpgradeWhoseBackupMakesNoArchiveKeepsTheEarlierOne) {
    MakeDirs(scenario.Host("QV"));
    WriteFile(scenario.Host("QV/QV.EXE"), "old program");
    WriteFile(scenario.Host("QV/OLD-CFG.ZIP"), "backup of an earlier upgrade");
    // Replaces the fixture's whole environment, so neither the export nor the packing can start,
    // and no new archive appears.
    scenario.options.environment = {"COMSPEC=C:\\DOS\\COMMAND.COM"};  // no such program
    SimRun upgrade = scenario.Run();
    ASSERT_EQ(kExitDone, upgrade.exitCode) << upgrade.errors;
    // A failed backup does not stop the upgrade, which still reports completion and exits with 0.
    EXPECT_EQ("Upgrade to 1.54 is complete.  Type \"QV\" to run Q'Varlin.", upgrade.Final().Row(21));
    EXPECT_EQ("backup of an earlier upgrade", ReadFile(scenario.Host("QV/OLD-CFG.ZIP")));
    EXPECT_FALSE(FileExists(scenario.Host("QV/OLD-CFG.$$$")));
}

}  // namespace
}  // namespace zu
