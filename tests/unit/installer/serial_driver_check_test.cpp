// The serial driver check on a temporary drive C:: which CONFIG.SYS it reads, which lines
// count as loading the serial driver as a device, and the warning screen with its wait.
#include "screens/serial_driver_check.h"

#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/host/dos_world.h"
#include "platform/host/pc_machine.h"
#include "platform/pc.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/cell_writer.h"
#include "screen/screen_services.h"
#include "support/installer_test.h"
#include "support/machine_screen.h"
#include "support/scenario.h"
#include "support/texts.h"

namespace {

using zu::S;

// Stands for a COMSPEC that is not in the environment, as opposed to one that is there but empty.
// UseComspec compares the pointer, not the text.
const char* const kUnset = nullptr;

// Drive C: over a fresh folder with C:\WORK current, COMSPEC as given (or unset), and a
// cleared screen on a fresh machine.
class SerialCheckTest : public zu::InstallerTest {
protected:
    // WORK has to exist before UseComspec, which makes it the current directory and starts the
    // run.
    void SetUp() override {
        zu::MakeDirs(drive / "WORK");
        UseComspec("C:\\COMMAND.COM");
    }
    // The environment belongs to the process and outlives the test, so COMSPEC is taken out again.
    void TearDown() override { unsetenv("COMSPEC"); }
    // Can be called again within a test: it starts a new run with another COMSPEC or adapter,
    // while files already put on the drive stay there.
    void UseComspec(const char* value, bool mono = false) {
        if (value == kUnset)
            unsetenv("COMSPEC");
        else
            setenv("COMSPEC", value, 1);
        StartRun(mono);
        ASSERT_TRUE(DosWorldSetCurrent("C:\\WORK"));
        ClearWindow();
    }
    // The place is relative to the root of the drive, whatever the current directory is.
    void PutConfig(const std::string& content, const std::string& where = "CONFIG.SYS") {
        zu::WriteFile(drive / where, content);
    }
    // Looks at the text of the 25 rows; colours and the cursor do not count.
    bool ScreenBlank() const {
        zu::Screen screen = zu::CurrentScreen();
        for (int row = 0; row < 25; row++)
            if (!screen.Row(row).empty()) return false;
        return true;
    }
};

// ---- Which file -------------------------------------------------------------------------

struct PathCase {
    const char* what;
    // May be kUnset, which the last case uses.
    const char* comspec;
    const char* path;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.what; }

class ConfigPathTest : public SerialCheckTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(ConfigPathTest, TakesDriveAndRootOfTheCommandInterpreter) {
    UseComspec(GetParam().comspec);
    EXPECT_EQ(GetParam().path, S(ConfigSysPath()));
}

INSTANTIATE_TEST_SUITE_P(
    Comspec, ConfigPathTest,
    ::testing::Values(PathCase{"root", "C:\\COMMAND.COM", "C:\\CONFIG.SYS"},
                      PathCase{"subdirectory_lower_case", "d:\\dos\\command.com", "D:\\CONFIG.SYS"},
                      PathCase{"blanks_and_tabs_removed", " \tE: \\DOS\\COMMAND.COM ", "E:\\CONFIG.SYS"},
                      PathCase{"no_drive", "\\COMMAND.COM", "\\COCONFIG.SYS"},
                      PathCase{"empty", "", "CONFIG.SYS"}, PathCase{"unset", kUnset, "CONFIG.SYS"}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- Which lines --------------------------------------------------------------------------

struct ConfigCase {
    const char* what;
    // A std::string so that the cases can build lines longer than 255 characters.
    std::string content;
    bool warns;
};
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.what; }

class ConfigContentTest : public SerialCheckTest, public ::testing::WithParamInterface<ConfigCase> {};

// Asks for the answer alone, without drawing the warning or waiting for a key.
TEST_P(ConfigContentTest, FindsTheDriverLoadedAsADevice) {
    PutConfig(GetParam().content);
    EXPECT_EQ(GetParam().warns, SerialDriverInConfig());
}

// A line counts when, with blanks and tabs removed and case ignored, it starts with DEVICE= and
// has X00 somewhere in it. It is cut at 255 characters: behind DEVICE= and 260 letters the name
// starts at character 268 and is lost, yet the rest of a long line does not spill into the next. A
// carriage return, a line feed or both end a line, and the byte 1A ends the file. The literal with
// \x1a is split because the D and E of DEVICE would be read as hex digits of the escape.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConfigContentTest,
    ::testing::Values(
        ConfigCase{"blanks_and_case_ignored", "device = c:\\x00\\x00.sys /c1\r\n", true},
        ConfigCase{"device_high_is_not_device", "DEVICEHIGH=C:\\X00\\X00.SYS\r\n", false},
        ConfigCase{"remark", "REM DEVICE=X00.SYS\r\n", false},
        ConfigCase{"name_anywhere_in_the_line", "DEVICE=C:\\X00TOOLS\\ANSI.SYS\r\n", true},
        ConfigCase{"tabs_and_no_line_end", "FILES=30\r\n\tDEVICE\t=\tX00.SYS", true},
        ConfigCase{"among_other_lines", "FILES=30\r\nDEVICE=C:\\X00.SYS\r\nBUFFERS=20\r\n", true},
        ConfigCase{"several_matches", "DEVICE=X00.SYS\r\nDEVICE=C:\\X00\\X00.SYS\r\n", true},
        ConfigCase{"other_devices_only", "DEVICE=C:\\DOS\\HIMEM.SYS\r\nBUFFERS=20\r\n", false},
        ConfigCase{"name_on_another_line", "DEVICE=C:\\DOS\\HIMEM.SYS\r\nREM X00\r\n", false},
        ConfigCase{"name_outside_a_device_line", "SHELL=C:\\X00\\COMMAND.COM\r\n", false},
        ConfigCase{"letter_o_is_not_zero", "DEVICE=C:\\X0O.SYS\r\n", false},
        ConfigCase{"after_the_end_mark",
                   "FILES=30\r\n\x1a"
                   "DEVICE=X00.SYS\r\n",
                   false},
        ConfigCase{"match_after_a_long_line", std::string(300, 'A') + "\r\nDEVICE=X00.SYS\r\n", true},
        ConfigCase{"name_past_255_characters", "DEVICE=" + std::string(260, 'A') + "X00\r\n", false},
        ConfigCase{"line_feed_line_ends", "FILES=30\nDEVICE=C:\\X00\\X00.SYS\nBUFFERS=20\n", true},
        ConfigCase{"line_feed_ends_a_remark", "REM SERIAL\ndevice=x00.sys\n", true},
        ConfigCase{"carriage_return_line_ends", "FILES=30\rDEVICE=X00.SYS\r", true},
        ConfigCase{"empty_file", "", false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(SerialCheckTest, MissingConfigShowsNothingAndDoesNotWait) {
    CheckSerialDriver();  // a wait would end this program with status 3
    EXPECT_TRUE(ScreenBlank());
}

// The matching line is in C:\CONFIG.SYS, but the path built is \COCONFIG.SYS, so the check finds
// no file and returns without drawing.
TEST_F(SerialCheckTest, ComspecWithoutADriveLooksForAFileThatIsNotThere) {
    PutConfig("DEVICE=C:\\X00\\X00.SYS\r\n");
    UseComspec("\\COMMAND.COM");
    CheckSerialDriver();
    EXPECT_TRUE(ScreenBlank());
}

// The bare name CONFIG.SYS is resolved against C:\WORK. The second run, with the same file still
// in place, shows that a COMSPEC with a drive turns the search to the root instead.
TEST_F(SerialCheckTest, WithoutComspecTheCurrentDirectoryIsSearched) {
    PutConfig("DEVICE=C:\\X00\\X00.SYS\r\n", "WORK/CONFIG.SYS");
    UseComspec(kUnset);
    EXPECT_TRUE(SerialDriverInConfig());
    UseComspec("C:\\COMMAND.COM");
    EXPECT_FALSE(SerialDriverInConfig()) << "C:\\CONFIG.SYS does not exist";
}

// Blanks are removed and case is folded for the comparison, and this content would show if either
// reached the disk. The listing shows that no extra file is left behind.
TEST_F(SerialCheckTest, ConfigSysIsLeftAsItWas) {
    const std::string content = "device = c:\\x00\\x00.sys /c1\r\nFILES=30\r\n";
    PutConfig(content);
    EXPECT_TRUE(SerialDriverInConfig());
    EXPECT_EQ(content, zu::ReadFile(drive / "CONFIG.SYS"));
    EXPECT_EQ((std::vector<std::string>{"CONFIG.SYS", "WORK"}), zu::ListDir(drive.path()));
}

// ---- The warning ----------------------------------------------------------------------------

TEST_F(SerialCheckTest, WarningScreenMatchesTheGolden) {
    // As the attract screen leaves it: something on the screen and bright white text.
    PutText(MakeText("left over from the attract screen"), 3, 3, 0x1E);
    TextAttribute = MapAttribute(15);
    // The drawing has to clear the old text and set its own colours, as the golden screen has no
    // trace of what was there before.
    DrawSerialDriverWarning();
    zu::ExpectGolden(zu::CurrentScreen(), "serial_driver_warning");
}

// The parameter is the mono flag of UseComspec.
class WarningStyleTest : public SerialCheckTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WarningStyleTest, FirstWordStandsOutAndThePromptIsInverse) {
    // SetUp has already started a colour run; this starts another on the adapter under test.
    UseComspec("C:\\COMMAND.COM", GetParam());
    DrawSerialDriverWarning();
    zu::Screen screen = zu::CurrentScreen();
    EXPECT_EQ("WARNING: Using X00.SYS as a device driver may not function correctly",
              screen.Row(12).substr(5));
    // The text begins at column 5. WARNING: takes 8 cells, so the remaining 60 of its 68
    // characters begin at column 13.
    EXPECT_TRUE(screen.AllAttributes(12, 5, 8, StyleToAttribute(StyleEmphasis)));
    EXPECT_TRUE(screen.AllAttributes(12, 13, 60, StyleToAttribute(StyleText)));
    EXPECT_TRUE(screen.AllAttributes(14, 5, 73, StyleToAttribute(StyleText)));
    // 28 blanks, 25 characters of prompt and 27 blanks make the full 80 columns, so the inverse
    // bar covers the whole bottom row.
    EXPECT_EQ(std::string(28, ' ') + "Press any key to continue" + std::string(27, ' '), screen.Text(24));
    EXPECT_TRUE(screen.AllAttributes(24, 0, 80, StyleToAttribute(StyleInverse)));
    EXPECT_FALSE(screen.cursorShown);
}

INSTANTIATE_TEST_SUITE_P(Adapters, WarningStyleTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "mono" : "colour"; });

// The headless backend ends the program with status 3 when it waits and no key is left.
TEST_F(SerialCheckTest, KeysTypedBeforeTheWarningDoNotDismissIt) {
    // Without a matching line the check would return before it came to the warning and its wait.
    PutConfig("DEVICE=C:\\X00\\X00.SYS\r\n");
    // Had either key been kept, the wait would take it, the check would return and exit(0) would
    // give the wrong status. Two kinds of key are typed because an extended key carries a zero
    // character byte.
    EXPECT_EXIT(
        {
            PcMachineType(13);
            PcMachineType(0x4400);  // F10, an extended key
            CheckSerialDriver();
            exit(0);
        },
        ::testing::ExitedWithCode(3), "waits for a key");
}

}  // namespace
