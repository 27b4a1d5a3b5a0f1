// The scripted console's own contract: its usage errors, the script driven by the
// program's waits, snapshots, the exit when the script runs out, and start-up lines.
#include <gtest/gtest.h>

#include <string>

#include "support/param_names.h"
#include "support/scenario.h"

namespace zu {
namespace {

// These tests run the console program itself and check what it promises to other scenarios. Bad
// arguments or a bad key script must end it with exit code 2 before the installer starts. A script
// that runs out while the installer waits gives 3, and the installer's own fatal exit comes
// through as 200. The remaining tests read back the files a run leaves: named snapshots, the final
// screen, the keyboard buffer and the plain output.
const int kExitUsage = 2;
const int kExitScriptEnded = 3;
const int kExitFatal = 200;

struct UsageCase {
    const char* what;
    std::string arguments;  // after the program name; %D is a temporary folder
    std::string keys;       // the key script, when the arguments name %K
    std::string message;    // part of what stderr says
};
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.what; }

class SimUsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(SimUsageTest, RefusesWithExitTwoAndSaysWhy) {
    const UsageCase& c = GetParam();
    TempDir dir;
    WriteFile(dir / "keys", c.keys);
    MakeDirs(dir / "drive");
    std::string arguments = c.arguments;
    for (size_t at; (at = arguments.find("%D")) != std::string::npos;) arguments.replace(at, 2, dir.path());
    std::string output;
    int status = RunShell(
        std::string("cd '") + dir.path() + "' && '" + ZU_SIM_PATH + "' " + arguments + " </dev/null 2>&1",
        &output);
    EXPECT_EQ(status, kExitUsage) << c.what << "\n" << output;
    EXPECT_NE(output.find(c.message), std::string::npos) << c.what << "\n" << output;
    for (size_t from = 0, end; (end = output.find('\n', from)) != std::string::npos; from = end + 1)
        EXPECT_EQ(output.compare(from, 11, "zu154-sim: "), 0) << c.what << ": a line without the name\n"
                                                              << output;
    EXPECT_FALSE(FileExists(dir / "final.screen")) << "the installer must not have run";
}

INSTANTIATE_TEST_SUITE_P(
    Errors, SimUsageTest,
    ::testing::Values(
        UsageCase{"no release", "--drive C=%D", "", "--release"},
        UsageCase{"unknown option", "--release x --colour", "", "--colour"},
        UsageCase{"shell after the run", "--release x --shell-after", "",
                  "--shell-after needs a command interpreter"},
        UsageCase{"option without its value", "--release x --out", "", "--out"},
        UsageCase{"drive without a letter", "--release x --drive %D", "", "--drive"},
        UsageCase{"drive folder missing", "--release x --drive C=%D/none", "", "none"},
        UsageCase{"free space not a number", "--release x --free C=12k", "", "12k"},
        // 2,128,565 is 5 x 425,713, a prime: no cluster figure makes it, so it is not lowered
        // silently to an amount below the limit a test means to hit.
        UsageCase{"free space DOS cannot say", "--release x --free C=2128565", "",
                  "the nearest: 2128560 and 2128566"},
        UsageCase{"free space past what DOS says", "--release x --free C=2147450881", "",
                  "the nearest: 2147450880"},
        UsageCase{"release outside every drive", "--release %D/keys --drive C=%D/drive", "",
                  "outside every --drive"},
        UsageCase{"write fault with an unknown error", "--release x --fail-write 1,ENOMEM,3", "",
                  "--fail-write wants N,ERROR,BYTES"},
        UsageCase{"write fault at write 0", "--release x --fail-write 0,EIO,3", "",
                  "--fail-write wants N,ERROR,BYTES"},
        UsageCase{"write fault without its byte count", "--release x --fail-write 2,EIO", "",
                  "--fail-write wants N,ERROR,BYTES"},
        UsageCase{"write fault past 16 bits", "--release x --fail-write 2,ENOSPC,65536", "",
                  "--fail-write wants N,ERROR,BYTES"},
        UsageCase{"write fault lasting misspelt", "--release x --fail-write 2,EFBIG,0,last", "",
                  "--fail-write wants N,ERROR,BYTES"},
        UsageCase{"write fault with a fifth field", "--release x --fail-write 2,0,1,lasting,x", "",
                  "--fail-write wants N,ERROR,BYTES"},
        UsageCase{"out folder missing", "--release x --out %D/none", "", "none"},
        UsageCase{"start directory missing", "--release x --drive C=%D --cd 'C:\\NONE'", "", "C:\\NONE"},
        UsageCase{"keys file missing", "--release x --keys %D/none", "", "none"},
        UsageCase{"bad token", "--release x --keys %D/keys", "wait\n\"ok\"\n  <Enter> <Retrun>\n", "line 3"},
        UsageCase{"bad token named", "--release x --keys %D/keys", "wait\n\"ok\"\n  <Enter> <Retrun>\n",
                  "<Retrun>"},
        UsageCase{"open quote", "--release x --keys %D/keys", "\"abc\n", "line 1"},
        UsageCase{"snapshot out of the folder", "--release x --keys %D/keys", "snap ../escaped\n",
                  "plain file name"},
        UsageCase{"snapshot in a subfolder", "--release x --keys %D/keys", "wait snap sub/name\n",
                  "snap sub/name"},
        UsageCase{"snapshot with a backslash", "--release x --keys %D/keys", "snap ..\\up\n",
                  "plain file name"}),
    zu::PrintedName());

// --help and -h describe the options, every key name and the snapshot files on standard
// output; --version names the release and the commit. Both end at once with exit 0.
TEST(SimHelpTest, HelpAndVersionGoToStandardOutputWithExitZero) {
    for (const char* ask : {"--help", "-h", "--release x --help", "--version"}) {
        std::string out, err;
        int status = RunShell(std::string("'") + ZU_SIM_PATH + "' " + ask + " 2>/dev/null </dev/null", &out);
        RunShell(std::string("'") + ZU_SIM_PATH + "' " + ask + " 2>&1 >/dev/null </dev/null", &err);
        EXPECT_EQ(status, 0) << ask;
        EXPECT_EQ(err, "") << ask;
        if (std::string(ask) == "--version") {
            EXPECT_EQ(out.rfind("zu154-sim for release 1.54 of the installer, commit ", 0), 0u) << out;
            continue;
        }
        for (const char* told :
             {"usage: zu154-sim --release FILE", "--fail-write", "<BS>", "<F12>", "<Ctrl-Z>", "<NNN>",
              "snap NAME", "160 hex digits", "cursor ROW COL", "OUT/keyboard"})
            EXPECT_NE(out.find(told), std::string::npos) << ask << " does not tell " << told << "\n" << out;
    }
}

// A folder that exists but cannot be a drive (a blank at the end of its name) is refused
// as a setup error, not run with no drive at all.
TEST(SimDriveTest, AFolderThatCannotBeADriveIsRefused) {
    TempDir dir;
    MakeDirs(dir / "ends in a blank ");
    std::string output;
    int status =
        RunShell(std::string("'") + ZU_SIM_PATH + "' --release x --drive 'C=" + (dir / "ends in a blank ") +
                     "' --out '" + dir.path() + "' </dev/null 2>&1",
                 &output);
    EXPECT_EQ(kExitUsage, status) << output;
    EXPECT_NE(std::string::npos, output.find("--drive: ")) << output;
    EXPECT_NE(std::string::npos, output.find("blank")) << output;
    EXPECT_FALSE(FileExists(dir / "final.screen")) << "the installer must not have run";
}

// A folder as drive C: holding the release as C:\INSTALL\ZU-154.EXE, started there.
class SimRunTest : public ::testing::Test {
protected:
    // Only the path of the release is set here; each test must put a file there before it runs,
    // either junk or the packed release.
    void SetUp() override {
        MakeDirs(drive / "INSTALL");
        options.release = drive / "INSTALL/ZU-154.EXE";
        options.drives = {{'C', drive.path()}};
        options.cd = "C:\\INSTALL";
    }
    TempDir drive, out;
    SimOptions options;
};

TEST_F(SimRunTest, AFatalStartUpLineAlsoGoesToStandardOutput) {
    // The file exists but is no release, so the run must end by itself with 200, before any key is
    // needed.
    WriteFile(options.release, "not a release file");
    SimRun run = RunSim(options, out.path());
    ASSERT_EQ(run.exitCode, kExitFatal) << run.errors;
    Screen final = run.Final();
    ASSERT_FALSE(final.Row(0).empty()) << "the installer wrote no line";
    EXPECT_EQ(run.output, final.Row(0) + "\n") << "the lines above the cursor, as a command-line tool";
    EXPECT_EQ(run.Keyboard(), "");
}

// Keys typed after the last one the installer reads stay in the buffer, ahead of the
// "QV" it leaves there, and the keyboard file writes them as they were typed: characters
// from 128 on among extended keys of the same codes.
TEST(SimKeyboardTest, KeysLeftInTheBufferAreWrittenAsTyped) {
    // The first character, é, has code 130 in the DOS code page 437, and the no-break space has
    // 255, the same numbers as the extended keys <130> and <255>. The quoted form and the
    // bracketed form keep them apart, and a quote character is written with a backslash.
    const std::string kLeft = "\"\xC3\xA9\xE2\x94\x80x\" <130> <F10> \"\xC2\xA0\" <255> \"\\\"\" <Enter>";
    Scenario scenario;
    // The extra keys follow the complete script with no wait between, so the installer finishes
    // without reading them.
    SimRun run = scenario.Run(scenario.options.keys + kLeft + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.Keyboard(), kLeft + " \"QV\" <Enter>");
}

TEST_F(SimRunTest, SnapshotsFollowTheScriptAndItsEndWhileWaitingExitsThree) {
    CopyFile(PackedRelease(), options.release);
    options.keys =
        "snap start  # before the installer runs\n"
        "wait snap first\n";
    SimRun run = RunSim(options, out.path());
    ASSERT_EQ(run.exitCode, kExitScriptEnded) << run.errors;

    Screen start = run.Snap("start");
    for (int row = 0; row < 25; row++) {
        EXPECT_EQ(start.Row(row), "") << "row " << row;
        EXPECT_TRUE(start.AllAttributes(row, 0, 80, 0x07)) << "row " << row;
    }
    const std::string kStartCursor = "\n\ncursor 0 0 shown\n";
    EXPECT_EQ(start.raw.substr(start.raw.size() - kStartCursor.size()), kStartCursor);

    Screen first = run.Snap("first");
    EXPECT_NE(first.raw, start.raw) << "the installer drew its first screen before it waited";
    EXPECT_EQ(run.Final().raw, first.raw) << "nothing ran after the last wait";
    EXPECT_EQ(run.Keyboard(), "");
    EXPECT_EQ(run.output, "") << "a drawn screen sends no plain lines";
}

TEST_F(SimRunTest, KeysTypedAtAWaitReachTheProgram) {
    CopyFile(PackedRelease(), options.release);
    // Enter lets the installer run on to its next wait, which the last word takes up; the script
    // then ends, so the final screen was drawn after the key.
    options.keys = "wait snap first <Enter> wait";
    SimRun run = RunSim(options, out.path());
    ASSERT_EQ(run.exitCode, kExitScriptEnded) << run.errors;
    EXPECT_NE(run.Final().raw, run.Snap("first").raw) << "the key moved the installer on";
}

TEST_F(SimRunTest, TheSnapshotFormIsFixed) {
    CopyFile(PackedRelease(), options.release);
    options.keys = "wait";
    SimRun run = RunSim(options, out.path());
    ASSERT_EQ(run.exitCode, kExitScriptEnded) << run.errors;
    // Binding the reference to a member of the temporary screen keeps that whole screen alive
    // until the test ends.
    const std::string& raw = run.Final().raw;
    std::vector<std::string> lines;
    // Only text closed by a line end is collected, so an unfinished last line would be missed
    // here; the check on the last character covers that.
    for (size_t from = 0, at; (at = raw.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(raw.substr(from, at - from));
    // 25 rows of text, a blank line, 25 rows of attributes, a blank line and the cursor line make
    // 53.
    ASSERT_EQ(lines.size(), 53u);
    EXPECT_EQ(lines[25], "");
    EXPECT_EQ(lines[51], "");
    for (int row = 0; row < 25; row++) {
        const std::string& hex = lines[26 + row];
        ASSERT_EQ(hex.size(), 160u) << "row " << row;
        EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
    }
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test.
    EXPECT_EQ(lines[52].rfind("cursor ", 0), 0u) << lines[52];
    EXPECT_EQ(raw.back(), '\n');
}

}  // namespace
}  // namespace zu
