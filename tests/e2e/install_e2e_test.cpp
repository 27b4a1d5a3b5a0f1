// The release file run as a user runs it, in a real terminal, and compared at every stop
// with the scripted console's screen of the same scenario.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/e2e_run.h"

namespace zu {
namespace {

// Fifty-six Del presses empty a field that already holds a directory, so that the new one is not
// mixed with it. The directory goes unescaped into a quoted string of the key script, so the
// caller doubles its backslashes: the literal "C:\\\\QV" puts C:\\QV in the script, which types
// C:\QV.
std::string ClearAndType(const std::string& directory) {
    std::string keys;
    for (int i = 0; i < 56; i++) keys += "<Del> ";
    return keys + "\"" + directory + "\" <F10>\n";
}

// Esc at the release directory goes on without the integrity test, which F10 would start. The same
// script serves the upgrade: only what the drive holds in C:\QV beforehand makes the difference.
const std::string kNewInstallation = std::string("wait snap attract <Enter>\n") +
                                     "wait snap terms \"AGREE\" <Enter>\n" + "wait snap releasedir <Esc>\n" +
                                     "wait snap installdir " + ClearAndType("C:\\\\QV");

// An entry is empty where the terminal matched; otherwise its text is shown by the failure. EXPECT
// lets the later stops be reported too.
void ExpectEveryStopMatched(const E2eResult& result) {
    for (size_t i = 0; i < result.stops.size(); i++) EXPECT_EQ("", result.stops[i]) << "stop " << i;
}

// Rows above `rows` of the terminal's last screen are the program's final screen.
void ExpectFinalRows(const E2eResult& result, int rows, bool mono = false) {
    // Only the first `rows` rows are compared, because the shell writes its prompt below them.
    Screen want = result.sim.Final();
    for (int row = 0; row < rows; row++) {
        EXPECT_EQ(want.Text(row), result.terminalFinal.Text(row)) << "row " << row;
        for (int column = 0; column < 80; column++) {
            // Bit 7, blink in a PC text attribute, is dropped from the expected side: 0x9F is
            // compared as 0x1F.
            uint8_t attribute = want.Attribute(row, column) & 0x7F;
            if (mono) attribute = MonochromeClass(attribute);
            // The first wrong cell ends this helper, so that one wrong colour does not give a
            // failure for each of a row's 80 columns; the calling test still goes on.
            ASSERT_EQ(attribute, result.terminalFinal.Attribute(row, column))
                << "row " << row << " column " << column;
        }
    }
}

class InstallE2e : public ::testing::Test {
protected:
    // Each run changes a drive of its own, so neither finds the other's files. GoogleTest builds
    // the fixture anew for each test, so nothing carries over between tests either.
    E2eDrive simDrive, terminalDrive;
    TempDir out;
};

TEST_F(InstallE2e, NewInstallationEndsWithTheStartCommandShownNotTypedIntoTheShell) {
    E2eOptions options;
    options.keys = kNewInstallation;
    E2eResult result = RunInBoth(options, simDrive, terminalDrive, out);
    ASSERT_EQ(0, result.sim.exitCode) << result.sim.errors;
    ExpectEveryStopMatched(result);
    ExpectFinalRows(result, 22);
    ExpectSampleFilesIn(terminalDrive.Host("QV"));
    // The start command left in the keyboard buffer shows where the program left its cursor
    // (hidden, as it is at the end), as DOS echoes it, Enter as a line end; the shell prompts
    // on the next line with nothing typed for it.
    Screen last = result.sim.Final();
    // The next two checks take the cursor's place from the scripted screen. Comparing the rest of
    // that row with "QV" also shows that nothing follows the command there.
    ASSERT_FALSE(last.cursorShown);
    EXPECT_EQ("QV", result.terminalFinal.Row(last.cursorRow).substr(last.cursorColumn))
        << result.terminalText;
    EXPECT_EQ("$", result.terminalFinal.Row(last.cursorRow + 1)) << result.terminalText;
    // A shell would run the QV on its PATH (a DOS QV it cannot run in general).
    EXPECT_EQ(std::string::npos, result.terminalText.find("Q'Varlin started in ")) << result.terminalText;
}

// An older installation with files of different fates: QV.EXE is replaced, QV02.153 and
// DATABASE.DAT are deleted, NODELIST.AUT becomes QVNL.AUT, and OLD.DSI is there for the backup's
// *.DSI pattern.
void PrepareUpgrade(E2eDrive& drive) {
    MakeDirs(drive.Host("QV"));
    WriteFile(drive.Host("QV/QV.EXE"), "old program");
    WriteFile(drive.Host("QV/QV02.153"), "old overlay");
    WriteFile(drive.Host("QV/ROROVE.EXE"), "old tool");
    WriteFile(drive.Host("QV/OLD.DSI"), "dial script");
    WriteFile(drive.Host("QV/NODELIST.AUT"), "old nodelist");
    WriteFile(drive.Host("QV/DATABASE.DAT"), "old data");
    CopyFile(std::string(ZU_FIXTURES_DIR) + "/command-interpreter", drive.Host("COMMAND.COM"));
    // The installer starts COMMAND.COM as a program, so it needs the execute bit whatever mode the
    // copy got.
    chmod(drive.Host("COMMAND.COM").c_str(), 0755);
}

TEST_F(InstallE2e, UpgradeExportsBacksUpAndRemovesTheOldFiles) {
    E2eOptions options;
    options.keys = kNewInstallation;
    // @DRIVE@ stands for the host folder of the run's drive, which is why the log is read back
    // from terminalDrive below.
    options.environment = {"COMSPEC=C:\\COMMAND.COM", "ZU_COMMAND_LOG=@DRIVE@/COMMAND.LOG"};
    options.prepare = PrepareUpgrade;
    E2eResult result = RunInBoth(options, simDrive, terminalDrive, out);
    ASSERT_EQ(0, result.sim.exitCode) << result.sim.errors;
    ExpectEveryStopMatched(result);
    ExpectFinalRows(result, 22);
    EXPECT_NE(std::string::npos, result.terminalFinal.Text(21).find("Upgrade to 1.54 is complete."));
    // The order matters: the export has to write QVARLIN.AUT before PKZIP collects *.AUT, or the
    // backup would lack it.
    EXPECT_EQ("/c QV EXPORT QVARLIN.AUT >NUL\n/c PKZIP OLD-CFG.ZIP *.AUT *.DSI >NUL\n",
              ReadFile(terminalDrive.Host("COMMAND.LOG")));
    EXPECT_TRUE(FileExists(terminalDrive.Host("QV/OLD-CFG.ZIP")));
    EXPECT_TRUE(FileExists(terminalDrive.Host("QV/QVARLIN.AUT")));
    EXPECT_FALSE(FileExists(terminalDrive.Host("QV/QV02.153")));
    EXPECT_FALSE(FileExists(terminalDrive.Host("QV/DATABASE.DAT")));
    EXPECT_FALSE(FileExists(terminalDrive.Host("QV/NODELIST.AUT")));
    EXPECT_EQ("old nodelist", ReadFile(terminalDrive.Host("QV/QVNL.AUT")));
    EXPECT_EQ(ReadFile(SampleDir() + "/QV.EXE"), ReadFile(terminalDrive.Host("QV/QV.EXE")));
    std::string listing;
    RunShell("unzip -Z1 '" + terminalDrive.Host("QV/OLD-CFG.ZIP") + "' | sort", &listing);
    // NODELIST.AUT is archived under its old name, so the backup ran before the renaming to
    // QVNL.AUT. The sort makes the check independent of the order in the archive.
    EXPECT_EQ("NODELIST.AUT\nOLD.DSI\nQVARLIN.AUT\n", listing);
}

struct CancelCase {
    const char* name;
    const char* keys;
};
// Without this GoogleTest would print the struct's bytes, here two pointers, instead of a readable
// name.
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside InstallE2e's.
class CancelE2e : public InstallE2e, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelE2e, EscCancelsWithTheLineOnAClearedScreen) {
    E2eOptions options;
    options.keys = GetParam().keys;
    E2eResult result = RunInBoth(options, simDrive, terminalDrive, out);
    ASSERT_EQ(0, result.sim.exitCode) << result.sim.errors;
    ExpectEveryStopMatched(result);
    EXPECT_EQ("Q'Varlin installation cancelled.", result.terminalFinal.Row(0));
    ExpectFinalRows(result, 1);
    // Cancelling must leave the drive as it was: no directory made, and the release file still in
    // place.
    EXPECT_FALSE(FileExists(terminalDrive.Host("QV")));
    EXPECT_TRUE(FileExists(terminalDrive.Host("INSTALL/ZU-154.EXE")));
}

INSTANTIATE_TEST_SUITE_P(
    AtEachPrompt, CancelE2e,
    ::testing::Values(CancelCase{"terms", "wait snap attract <Enter> wait snap terms <Esc>"},
                      CancelCase{"installdir",
                                 "wait snap attract <Enter> wait snap terms \"AGREE\" <Enter> "
                                 "wait snap releasedir <Esc> wait snap installdir <Esc>"}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

// Four thousand x's hold no ZIP signature or directory, so the integrity test must fail on this
// archive.
void PrepareDamagedZip(E2eDrive& drive) {
    WriteFile(drive.Host("INSTALL/ZU-154.ZIP"), std::string(4000, 'x'));
}

TEST_F(InstallE2e, EscAtTheFailedIntegrityTestCancels) {
    E2eOptions options;
    options.keys =
        "wait snap attract <Enter> wait snap terms \"AGREE\" <Enter> wait snap releasedir <F10> "
        "wait snap failed <Esc>";
    // The archive lies beside the release, where F10 on the unchanged release directory finds it.
    options.prepare = PrepareDamagedZip;
    E2eResult result = RunInBoth(options, simDrive, terminalDrive, out);
    ASSERT_EQ(0, result.sim.exitCode) << result.sim.errors;
    ExpectEveryStopMatched(result);
    EXPECT_EQ("Q'Varlin installation cancelled.", result.terminalFinal.Row(0));
}

TEST_F(InstallE2e, AParameterIsRefusedAsAPlainLine) {
    E2eOptions options;
    options.args = {"/?"};
    E2eResult result = RunInBoth(options, simDrive, terminalDrive, out);
    EXPECT_EQ(200, result.sim.exitCode);
    // The text runs from the echoed command line through the message to the next prompt, so a
    // cleared screen or any output in between would break the match.
    EXPECT_NE(std::string::npos, result.terminalText.find("./ZU-154.EXE /?\nNo parameters are applicable\n$"))
        << result.terminalText;
}

void PrepareDamagedRelease(E2eDrive& drive) {
    std::string release = ReadFile(drive.Host("INSTALL/ZU-154.EXE"));
    // The one byte is added at the end and the rest stays intact, so the program still starts and
    // has to detect the damage itself.
    WriteFile(drive.Host("INSTALL/ZU-154.EXE"), release + "!");
}

TEST_F(InstallE2e, ADamagedReleaseFileIsRefusedAsAPlainLine) {
    E2eOptions options;
    options.prepare = PrepareDamagedRelease;
    E2eResult result = RunInBoth(options, simDrive, terminalDrive, out);
    EXPECT_EQ(200, result.sim.exitCode);
    EXPECT_NE(std::string::npos, result.terminalText.find("./ZU-154.EXE\nRelease file invalid\n$"))
        << result.terminalText;
}

}  // namespace
}  // namespace zu
