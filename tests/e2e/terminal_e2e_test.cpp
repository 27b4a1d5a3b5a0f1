// How the release file behaves in a real terminal: resizing, signals, Alt keys, NO_COLOR,
// a terminal type that cannot place the cursor, and input and output that are not a terminal.
#include <signal.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/host/pc_cp437.h"
#include "support/e2e_run.h"

namespace zu {
namespace {

const char* const kToTerms = "wait snap attract <Enter> wait snap terms";
const char* const kToInstallDir =
    "wait snap attract <Enter> wait snap terms \"AGREE\" <Enter> wait snap releasedir <Esc> wait snap "
    "installdir";

class TerminalE2e : public ::testing::Test {
protected:
    E2eDrive simDrive, terminalDrive;
    TempDir out;

    // The scripted console's screens of a key script.
    SimRun SimWithKeys(const std::string& keys, const std::vector<std::string>& environment = {}) {
        SimOptions sim;
        sim.environment = environment;
        sim.release = simDrive.Host("INSTALL/ZU-154.EXE");
        sim.drives = {{'C', simDrive.drive.path()}};
        sim.cd = "C:\\INSTALL";
        sim.keys = keys;
        return RunSim(sim, out.path());
    }

    // The scripted console's screens of the way to the terms prompt, then Esc.
    SimRun SimToTerms() { return SimWithKeys(std::string(kToTerms) + " <Esc>"); }

    std::vector<std::string> Environment(const std::vector<std::string>& more = {}) const {
        std::vector<std::string> environment = {"DOS_DRIVES=C=" + terminalDrive.drive.path(),
                                                "PATH=" + terminalDrive.bin.path() + ":/usr/bin:/bin"};
        environment.insert(environment.end(), more.begin(), more.end());
        return environment;
    }

    // Starts the program in the terminal with a command line and brings it to the terms prompt.
    void StartAtTerms(TmuxTerminal& terminal, const SimRun& sim,
                      const std::string& command = "./ZU-154.EXE") {
        terminal.TypeLine(command);
        ASSERT_EQ("", terminal.WaitForScreen(sim.Snap("attract"), false));
        StartAtTermsFromAttract(terminal, sim);
    }
    void StartAtTermsFromAttract(TmuxTerminal& terminal, const SimRun& sim) {
        terminal.SendKeys("<Enter>");
        ASSERT_EQ("", terminal.WaitForScreen(sim.Snap("terms"), false));
    }

    // The shell works as usual again: canonical mode with echo, cursor shown, plain colours.
    void ExpectTerminalRestored(TmuxTerminal& terminal) {
        ASSERT_TRUE(terminal.WaitForShell());
        terminal.TypeLine(
            "clear; stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo | tr '\\n' ' '; echo end");
        ASSERT_TRUE(terminal.WaitForText("icanon echo end"));
        Screen screen = terminal.Capture(false);
        EXPECT_TRUE(screen.cursorShown);
        EXPECT_TRUE(screen.AllAttributes(1, 0, 16, 0x07)) << screen.Text(1);
    }
};

TEST_F(TerminalE2e, ASmallTerminalAsksToBeEnlargedAndTheScreenComesBack) {
    SimRun sim = SimToTerms();
    TmuxTerminal terminal(terminalDrive.Install(), Environment());
    StartAtTerms(terminal, sim);
    terminal.Resize(60, 20);
    ASSERT_TRUE(terminal.WaitForText("80")) << terminal.Text();
    EXPECT_EQ(std::string::npos, terminal.Text().find("SOFTWARE LICENSE AGREEMENT")) << terminal.Text();
    terminal.Resize(80, 25);
    EXPECT_EQ("", terminal.WaitForScreen(sim.Snap("terms"), false));
    terminal.SendKeys("<Esc>");
    ASSERT_TRUE(terminal.WaitForShell());
    EXPECT_EQ("Q'Varlin installation cancelled.", terminal.Capture(false).Row(0));
}

// The first screen finds an 80x24 terminal: it is asked to grow, and until it has, the
// request stands in place of the screen and a key typed is dropped, not acted on unseen.
TEST_F(TerminalE2e, AnEightyByTwentyFourTerminalIsAskedToGrowAndNoKeyActsUntilItHas) {
    SimRun sim = SimToTerms();
    TmuxTerminal terminal(terminalDrive.Install(), Environment(), 80, 24);
    const std::string received = out / "received";
    terminal.RecordOutput(received);
    terminal.TypeLine("./ZU-154.EXE");
    ASSERT_TRUE(terminal.WaitForText("80x25 (now 80x24)")) << terminal.Text();
    ASSERT_TRUE(terminal.WaitForProgramAsleep());
    long long readBefore = terminal.ProgramBytesRead();
    terminal.SendKeys("<Enter>");
    ASSERT_TRUE(terminal.WaitForProgramToRead(readBefore));
    terminal.Resize(80, 25);
    ASSERT_EQ("", terminal.WaitForScreen(sim.Snap("attract"), false));
    StartAtTermsFromAttract(terminal, sim);
    terminal.SendKeys("<Esc>");
    ASSERT_TRUE(terminal.WaitForShell()) << terminal.Text();
    EXPECT_EQ("Q'Varlin installation cancelled.", terminal.Capture(false).Row(0));
    EXPECT_NE(std::string::npos, ReadFile(received).find("\x1b[8;25;80t")) << "the request to grow";
}

// A terminal that ignores the request to grow does not hold the user: while the request
// stands, Esc leaves with exit 0 and Ctrl-C with 130, the terminal restored.
TEST_F(TerminalE2e, AtTheRequestToGrowEscAndCtrlCLeave) {
    const struct {
        const char* key;
        const char* status;
    } cases[] = {{"Escape", "status=0"}, {"C-c", "status=130"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        TmuxTerminal terminal(terminalDrive.Install(), Environment(), 80, 24);
        terminal.TypeLine("./ZU-154.EXE; echo status=$?");
        ASSERT_TRUE(
            terminal.WaitForText("Please enlarge the terminal to 80x25 (now 80x24) or press Esc to leave."))
            << terminal.Text();
        ASSERT_TRUE(terminal.WaitForProgramAsleep());
        terminal.SendTmuxKey(c.key);
        ASSERT_TRUE(terminal.WaitForText(c.status)) << terminal.Text();
        EXPECT_EQ(std::string::npos, terminal.Text().find("Please enlarge")) << "the request stays on screen";
        ExpectTerminalRestored(terminal);
    }
}

// A snapshot as a terminal shows it that is drawn without UTF-8 in tmux-256color: the box
// lines and blocks as the VT100 line-drawing characters (tmux's capture gives those
// letters), every other glyph as its nearest ASCII character.
Screen AsDrawnWithoutUtf8(Screen screen) {
    for (std::string& glyph : screen.glyphs) {
        int code = ' ';
        for (int c = 255; c >= 0; c--)
            if (glyph == Cp437Glyph(static_cast<uint8_t>(c))) code = c;
        char drawn = Cp437LineDrawing(static_cast<uint8_t>(code));
        glyph = std::string(1, drawn != 0 ? drawn : Cp437Ascii(static_cast<uint8_t>(code)));
    }
    return screen;
}

// Where the locale's character set is not UTF-8 (LC_ALL=C), the frames come in the
// terminal's line-drawing set (smacs and rmacs from terminfo) and every other glyph as its
// nearest ASCII character: no byte past ASCII reaches the terminal.
TEST_F(TerminalE2e, WithoutAUtf8LocaleTheFramesUseTheLineDrawingSetAndNothingPassesAscii) {
    SimRun sim = SimToTerms();
    TmuxTerminal terminal(terminalDrive.Install(), Environment({"LC_ALL=C"}));
    const std::string received = out / "received";
    terminal.RecordOutput(received);
    terminal.TypeLine("./ZU-154.EXE");
    ASSERT_EQ("", terminal.WaitForScreen(AsDrawnWithoutUtf8(sim.Snap("attract")), false));
    terminal.SendKeys("<Enter>");
    ASSERT_EQ("", terminal.WaitForScreen(AsDrawnWithoutUtf8(sim.Snap("terms")), false));
    terminal.SendKeys("<Esc>");
    ASSERT_TRUE(terminal.WaitForShell());
    std::string bytes = ReadFile(received);
    for (size_t i = 0; i < bytes.size(); i++)
        ASSERT_LT(static_cast<unsigned char>(bytes[i]), 0x80)
            << "byte " << i << " of what the terminal was sent";
    EXPECT_NE(std::string::npos, bytes.find('\x0e')) << "tmux-256color's smacs";
    EXPECT_NE(std::string::npos, bytes.find('\x0f')) << "tmux-256color's rmacs";
}

// Lets the upgrade's outside program wait until the file ZU_GO names exists, so that the
// terminal can be made small while the installer runs it, and the run end in it.
void PrepareWaitingUpgrade(E2eDrive& drive) {
    MakeDirs(drive.Host("QV"));
    WriteFile(drive.Host("QV/QV.EXE"), "old program");
    WriteFile(drive.Host("COMMAND.COM"),
              "#!/bin/sh\ntouch \"$ZU_GO.waiting\"\nwhile [ ! -e \"$ZU_GO\" ]; do sleep 0.05; done\n");
    chmod(drive.Host("COMMAND.COM").c_str(), 0755);
}

// Waits until path exists and holds every one of needles; false when the time runs out.
bool WaitForFileText(const std::string& path, const std::vector<std::string>& needles) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kE2eTimeoutMs);
    for (;;) {
        if (FileExists(path)) {
            std::string text = ReadFile(path);
            bool all = true;
            for (const auto& needle : needles) all = all && text.find(needle) != std::string::npos;
            if (all) return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool WaitForFile(const std::string& path) { return WaitForFileText(path, {}); }

// The last screen of a run that ends in a terminal too small for it is left as its rows cut
// to the terminal's width on a cleared screen: nothing wraps, and the prompt follows them.
TEST_F(TerminalE2e, ARunThatEndsInASmallTerminalLeavesItsRowsUnwrapped) {
    PrepareWaitingUpgrade(simDrive);
    PrepareWaitingUpgrade(terminalDrive);
    const std::string install = std::string(kToInstallDir) + " \"C:\\\\QV\" <F10>";
    const std::string simGo = out / "sim-go";  // there already: the scripted run does not wait
    WriteFile(simGo, "");
    SimRun sim = SimWithKeys(install, {"COMSPEC=C:\\COMMAND.COM", "ZU_GO=" + simGo});
    ASSERT_EQ(0, sim.exitCode) << sim.errors;
    const std::string go = out / "go";
    TmuxTerminal terminal(terminalDrive.Install(), Environment({"COMSPEC=C:\\COMMAND.COM", "ZU_GO=" + go}));
    terminal.TypeLine("./ZU-154.EXE");
    for (const std::string& stop : PlayToSnaps(terminal, sim, install, false)) ASSERT_EQ("", stop);
    ASSERT_TRUE(WaitForFile(go + ".waiting"));
    terminal.Resize(60, 20);
    WriteFile(go, "");
    ASSERT_TRUE(terminal.WaitForShell()) << terminal.Text();

    Screen last = sim.Final();
    std::vector<std::string> want;
    for (int row = 0; row < last.cursorRow; row++) {
        std::string line = last.Text(row, 0, 60);
        want.push_back(line.erase(line.find_last_not_of(' ') + 1));
    }
    want.push_back("$");
    std::vector<std::string> shown;
    std::istringstream text(terminal.Text());
    for (std::string line; std::getline(text, line);) shown.push_back(line);
    while (!shown.empty() && shown.back().empty()) shown.pop_back();
    ASSERT_EQ(20u, shown.size()) << terminal.Text();
    for (size_t i = 1; i <= shown.size(); i++)
        EXPECT_EQ(want[want.size() - i], shown[shown.size() - i]) << "row " << shown.size() - i;
}

// The agreement field holds five characters: the sixth finds no room and sounds the bell.
TEST_F(TerminalE2e, TheSpeakersBeepRingsTheTerminalsBell) {
    SimRun sim = SimToTerms();
    TmuxTerminal terminal(terminalDrive.Install(), Environment());
    StartAtTerms(terminal, sim);
    const std::string received = out / "received";
    terminal.RecordOutput(received);
    terminal.SendKeys("\"AGREEX\" <Esc>");
    ASSERT_TRUE(terminal.WaitForShell());
    std::string bytes = ReadFile(received);
    EXPECT_EQ(1, std::count(bytes.begin(), bytes.end(), '\a')) << "bells in what the terminal received";
}

struct IgnoredKeyCase {
    const char* name;
    const char* tmuxKey;
};
void PrintTo(const IgnoredKeyCase& c, std::ostream* os) { *os << c.tmuxKey; }

class IgnoredKeyE2e : public TerminalE2e, public ::testing::WithParamInterface<IgnoredKeyCase> {};

// Alt+X arrives as Esc and X: a key the prompt ignores, not the Esc that cancels. Ctrl-C is
// key code 3, which the prompt ignores too: in raw mode the terminal makes no SIGINT of it.
TEST_P(IgnoredKeyE2e, AtTheInstallDirectoryPromptChangesNothing) {
    SimRun sim = SimWithKeys(std::string(kToInstallDir) + " \"Z\" wait snap typed <Esc>");
    TmuxTerminal terminal(terminalDrive.Install(), Environment());
    terminal.TypeLine("./ZU-154.EXE");
    for (const std::string& stop : PlayToSnaps(terminal, sim, kToInstallDir, false)) ASSERT_EQ("", stop);
    terminal.SendTmuxKey(GetParam().tmuxKey);
    terminal.SendKeys("\"Z\"");
    EXPECT_EQ("", terminal.WaitForScreen(sim.Snap("typed"), false));
}

INSTANTIATE_TEST_SUITE_P(AltAndCtrl, IgnoredKeyE2e,
                         ::testing::Values(IgnoredKeyCase{"AltX", "M-x"}, IgnoredKeyCase{"CtrlC", "C-c"}),
                         [](const ::testing::TestParamInfo<IgnoredKeyCase>& info) {
                             return std::string(info.param.name);
                         });

// An upgrade whose backup, the last outside program before the unpacking, waits until the
// file ZU_GO names exists. It leaves the installer's process id in ZU_GO.installer and notes
// each SIGINT and SIGQUIT it receives in ZU_GO.signals; it makes no archive, so the earlier
// OLD-CFG.ZIP, which the installer holds aside meanwhile, comes back.
void PrepareWaitingBackup(E2eDrive& drive) {
    MakeDirs(drive.Host("QV"));
    WriteFile(drive.Host("QV/QV.EXE"), "old program");
    WriteFile(drive.Host("QV/OLD-CFG.ZIP"), "earlier backup");
    WriteFile(drive.Host("COMMAND.COM"),
              "#!/bin/sh\n"
              "case \"$*\" in *PKZIP*) ;; *) exit 0 ;; esac\n"
              "ulimit -c 0\n"
              "trap 'echo INT >>\"$ZU_GO.signals\"' INT\n"
              "trap 'echo QUIT >>\"$ZU_GO.signals\"' QUIT\n"
              "echo $PPID >\"$ZU_GO.installer\"\n"
              "touch \"$ZU_GO.waiting\"\n"
              "while [ ! -e \"$ZU_GO\" ]; do sleep 0.05; done\n");
    chmod(drive.Host("COMMAND.COM").c_str(), 0755);
}

// Starts the installer in terminal and plays the upgrade to C:\QV up to its backup, which
// then waits for go.
void PlayToTheWaitingBackup(TmuxTerminal& terminal, const SimRun& sim, const std::string& go) {
    terminal.TypeLine("./ZU-154.EXE");
    for (const std::string& stop : PlayToSnaps(terminal, sim, kToInstallDir, false)) ASSERT_EQ("", stop);
    terminal.SendKeys("\"C:\\\\QV\" <F10>");
    ASSERT_TRUE(WaitForFile(go + ".waiting")) << terminal.Text();
}

// While the backup runs the terminal is in its normal modes, the outside program's: Ctrl-C
// and Ctrl-\ there signal it and the installer alike. The installer, which holds the earlier
// OLD-CFG.ZIP aside at that moment, lets both pass and completes the upgrade.
TEST_F(TerminalE2e, CtrlCAndCtrlBackslashWhileTheBackupRunsLeaveTheUpgradeToEnd) {
    PrepareWaitingBackup(terminalDrive);
    SimRun sim = SimWithKeys(std::string(kToInstallDir) + " <Esc>");
    const std::string go = out / "go";
    TmuxTerminal terminal(terminalDrive.Install(), Environment({"COMSPEC=C:\\COMMAND.COM", "ZU_GO=" + go}));
    ASSERT_NO_FATAL_FAILURE(PlayToTheWaitingBackup(terminal, sim, go));
    terminal.SendTmuxKey("C-c");
    terminal.SendTmuxKey("'C-\\'");
    ASSERT_TRUE(WaitForFileText(go + ".signals", {"INT", "QUIT"})) << "the backup was not signalled";
    WriteFile(go, "");
    ASSERT_TRUE(terminal.WaitForShell()) << terminal.Text();
    terminal.TypeLine("echo status $?");
    EXPECT_TRUE(terminal.WaitForText("status 0")) << terminal.Text();
    EXPECT_EQ("earlier backup", ReadFile(terminalDrive.Host("QV/OLD-CFG.ZIP")));
    EXPECT_NE("old program", ReadFile(terminalDrive.Host("QV/QV.EXE")));
}

// Ctrl-C typed as the upgrade goes on after its backup is a key again: the installer took its
// raw mode back when the backup ended. The terminal's output is held meanwhile, so the
// installer waits in its first write, the redraw before the unpacking: the Ctrl-C typed then
// stays unread as a byte instead of signalling, and let go, the installer completes the upgrade.
TEST_F(TerminalE2e, CtrlCAfterTheBackupAsTheUnpackingBeginsIsAKey) {
    PrepareWaitingBackup(terminalDrive);
    SimRun sim = SimWithKeys(std::string(kToInstallDir) + " <Esc>");
    const std::string go = out / "go";
    TmuxTerminal terminal(terminalDrive.Install(), Environment({"COMSPEC=C:\\COMMAND.COM", "ZU_GO=" + go}));
    ASSERT_NO_FATAL_FAILURE(PlayToTheWaitingBackup(terminal, sim, go));
    terminal.HoldOutput(true);
    WriteFile(go, "");
    bool raw = terminal.WaitForModes({"-icanon"});
    if (raw) terminal.SendTmuxKey("C-c");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kE2eTimeoutMs);
    while (raw && terminal.UnreadInput() != 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int unread = terminal.UnreadInput();
    terminal.HoldOutput(false);
    ASSERT_TRUE(raw) << "no raw mode after the backup: " << terminal.TerminalModes();
    EXPECT_EQ(1, unread) << "Ctrl-C is not waiting as a byte";
    ASSERT_TRUE(terminal.WaitForShell()) << terminal.Text();
    terminal.TypeLine("echo status $?");
    EXPECT_TRUE(terminal.WaitForText("status 0")) << terminal.Text();
    EXPECT_NE("old program", ReadFile(terminalDrive.Host("QV/QV.EXE")));
}

// A signal the parent ignored stays ignored, as SIGHUP under nohup: the program goes on
// waiting at the terms, and Esc ends it as usual.
TEST_F(TerminalE2e, ASignalTheParentIgnoredStaysIgnored) {
    SimRun sim = SimToTerms();
    TmuxTerminal terminal(terminalDrive.Install(), Environment());
    StartAtTerms(terminal, sim, "(trap '' HUP; exec ./ZU-154.EXE)");
    terminal.SignalProgram(SIGHUP);
    terminal.SendKeys("<Esc>");
    ASSERT_TRUE(terminal.WaitForShell()) << terminal.Text();
    EXPECT_EQ("Q'Varlin installation cancelled.", terminal.Capture(false).Row(0)) << terminal.Text();
    terminal.TypeLine("echo status $?");
    EXPECT_TRUE(terminal.WaitForText("status 0")) << terminal.Text();
}

// Stopped, the program leaves the terminal to the shell on a clean screen; brought back
// with fg, it takes raw mode again, redraws the whole screen, and keys work.
TEST_F(TerminalE2e, StoppedAndBroughtBackWithFgTheScreenReturnsAndKeysWork) {
    SimRun sim = SimToTerms();
    TmuxTerminal terminal(terminalDrive.Install(), Environment());
    StartAtTerms(terminal, sim);
    terminal.SignalProgram(SIGTSTP);
    ASSERT_TRUE(terminal.WaitForShell()) << terminal.Text();
    EXPECT_EQ(std::string::npos, terminal.Text().find("AGREEMENT")) << terminal.Text();
    terminal.TypeLine("fg");
    ASSERT_EQ("", terminal.WaitForScreen(sim.Snap("terms"), false));
    terminal.SendKeys("<Esc>");
    ASSERT_TRUE(terminal.WaitForShell()) << terminal.Text();
    EXPECT_EQ("Q'Varlin installation cancelled.", terminal.Capture(false).Row(0));
}

// Continued in the background (bg), the program leaves the terminal to the shell: it takes
// no raw mode, draws nothing and is not stopped again for touching the terminal. Stopped
// again before anything is typed (a read of the terminal from the background would stop it
// in that read) and brought back with fg, it redraws and keys work.
TEST_F(TerminalE2e, ContinuedInTheBackgroundTheTerminalStaysTheShells) {
    SimRun sim = SimToTerms();
    TmuxTerminal terminal(terminalDrive.Install(), Environment());
    StartAtTerms(terminal, sim);
    terminal.SignalProgram(SIGTSTP);
    ASSERT_TRUE(terminal.WaitForShell()) << terminal.Text();
    terminal.TypeLine("bg");
    ASSERT_TRUE(terminal.WaitForShell()) << terminal.Text();
    EXPECT_TRUE(terminal.WaitForProgramAsleep()) << "not waiting for a key in the background";
    EXPECT_EQ(std::string::npos, terminal.Text().find("AGREEMENT")) << terminal.Text();
    // The shell's line editor has a non-canonical mode of its own, but never turns signals off.
    EXPECT_TRUE(terminal.WaitForModes({"isig"}, 0)) << terminal.TerminalModes();
    terminal.SignalProgram(SIGSTOP);
    ASSERT_TRUE(terminal.WaitForProgramStopped());
    terminal.TypeLine("fg");
    ASSERT_EQ("", terminal.WaitForScreen(sim.Snap("terms"), false));
    terminal.SendKeys("<Esc>");
    ASSERT_TRUE(terminal.WaitForShell()) << terminal.Text();
    EXPECT_EQ("Q'Varlin installation cancelled.", terminal.Capture(false).Row(0));
}

// Under a shell without job control nobody else mends the terminal: the program hands it
// back in its normal mode when it stops and takes it again when it is continued.
TEST_F(TerminalE2e, StoppedAndContinuedWithoutJobControlTheTerminalIsMended) {
    SimRun sim = SimToTerms();
    TmuxTerminal terminal(terminalDrive.Install(), Environment());
    StartAtTerms(terminal, sim, "sh -c './ZU-154.EXE; echo status $?'");
    terminal.SignalProgram(SIGTSTP);
    EXPECT_TRUE(terminal.WaitForModes({"icanon", "echo"})) << terminal.TerminalModes();
    EXPECT_EQ(std::string::npos, terminal.Text().find("AGREEMENT")) << terminal.Text();
    terminal.SignalProgram(SIGCONT);
    ASSERT_EQ("", terminal.WaitForScreen(sim.Snap("terms"), false));
    EXPECT_TRUE(terminal.WaitForModes({"-icanon", "-echo"})) << terminal.TerminalModes();
    terminal.SendKeys("<Esc>");
    ASSERT_TRUE(terminal.WaitForText("status 0")) << terminal.Text();
    EXPECT_EQ("Q'Varlin installation cancelled.", terminal.Capture(false).Row(0));
}

// Input that ends while the program waits for a key ends it with code 3 and a line that
// stands on a cleared screen.
TEST_F(TerminalE2e, InputThatEndsAtAPromptEndsOnACleanScreen) {
    TmuxTerminal terminal(terminalDrive.Install(), Environment());
    terminal.TypeLine("./ZU-154.EXE </dev/null; echo status $?");
    ASSERT_TRUE(terminal.WaitForShell()) << terminal.Text();
    Screen screen = terminal.Capture(false);
    EXPECT_EQ("input ended while a key was awaited", screen.Row(0)) << terminal.Text();
    EXPECT_EQ("status 3", screen.Row(1)) << terminal.Text();
}

TEST_F(TerminalE2e, NoColorGivesTheMonochromeStyles) {
    E2eOptions options;
    options.keys = std::string(kToTerms) + " <Esc>";
    options.mono = true;
    E2eResult result = RunInBoth(options, simDrive, terminalDrive, out);
    ASSERT_EQ(0, result.sim.exitCode) << result.sim.errors;
    for (size_t i = 0; i < result.stops.size(); i++) EXPECT_EQ("", result.stops[i]) << "stop " << i;
    // The inverse field of the terms prompt and bright emphasis, with no colour at all.
    Screen terms = result.sim.Snap("terms");
    EXPECT_EQ(0x70, terms.Attribute(21, 62));
    EXPECT_EQ(0x0F, terms.Attribute(5, 2));
}

struct UnusableTermCase {
    const char* name;
    const char* command;  // the program started with such a TERM, its errors to err.txt
};
void PrintTo(const UnusableTermCase& c, std::ostream* os) { *os << c.command; }

class UnusableTermE2e : public TerminalE2e, public ::testing::WithParamInterface<UnusableTermCase> {};

TEST_P(UnusableTermE2e, IsRefusedWithALineAndExitCode2) {
    TmuxTerminal terminal(terminalDrive.Install(), Environment());
    const std::string command = std::string(GetParam().command) + " 2>err.txt; echo status $?";
    terminal.TypeLine(command);
    ASSERT_TRUE(terminal.WaitForShell()) << terminal.Text();
    // Nothing reached the terminal: the shell's status line follows the command line.
    EXPECT_NE(std::string::npos, terminal.Text().find(command + "\nstatus 2\n$")) << terminal.Text();
    std::string errors = ReadFile(terminalDrive.Host("INSTALL/err.txt"));
    EXPECT_NE(std::string::npos, errors.find("TERM")) << errors;
    EXPECT_EQ(1, std::count(errors.begin(), errors.end(), '\n')) << errors;
    EXPECT_FALSE(FileExists(terminalDrive.Host("QV")));
}

INSTANTIATE_TEST_SUITE_P(WithoutCursorAddressing, UnusableTermE2e,
                         ::testing::Values(UnusableTermCase{"dumb", "TERM=dumb ./ZU-154.EXE"},
                                           UnusableTermCase{"unset", "env -u TERM ./ZU-154.EXE"}),
                         [](const ::testing::TestParamInfo<UnusableTermCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TerminalE2e, InputAndOutputThatAreNotATerminal) {
    TmuxTerminal terminal(terminalDrive.Install(), Environment());
    // Keys come from a pipe all at once: each is taken only when the program waits, so no
    // screen drops the next one as type-ahead. The final screen is written as text to a file.
    terminal.TypeLine("printf '\\r\\033' | ./ZU-154.EXE > screen.txt; echo status $?");
    ASSERT_TRUE(terminal.WaitForText("status 0")) << terminal.Text();
    std::string screen = ReadFile(terminalDrive.Host("INSTALL/screen.txt"));
    EXPECT_EQ(0u, screen.rfind("Q'Varlin installation cancelled.\n", 0)) << screen;
    EXPECT_EQ(std::string::npos, screen.find('\033')) << "escape sequences in the text output";
}

}  // namespace
}  // namespace zu
