/*
 * Looks for a DEVICE= line naming X00 in CONFIG.SYS and, if one is found, holds the user at a
 * warning until a key is pressed. CheckSerialDriver runs the sequence; without a match it leaves
 * the screen untouched.
 */
#include "screens/serial_driver_check.h"

#include "platform/runtime/environment.h"
#include "platform/runtime/text_file.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/cell_writer.h"
#include "screen/frames.h"
#include "screen/screen_services.h"
#include "screen/text_helpers.h"

static const char kDeviceKeyword[] = "DEVICE=";
static const int kDeviceKeywordLength = 7;
static const char kSerialDriverName[] = "X00";
static const int kDriveAndRootLength = 3;  // "C:\"

static const uint8_t kWarningRow = 12;
static const uint8_t kWarningColumn = 5;

Text ConfigSysPath() {
    // COMSPEC=c:\dos\command.com leads to C:\CONFIG.SYS.
    Text comspec = UpperCase(StripBlanks(GetEnv(MakeText("COMSPEC"))));
    return Concat(Copy(comspec, 1, kDriveAndRootLength), MakeText("CONFIG.SYS"));
}

// The keyword must open the line, so REM DEVICE=X00.SYS does not count; the name may follow
// anywhere, as in device=c:\x00.sys.
bool LoadsSerialDriver(Text line) {
    line = StripBlanks(UpperCase(line));
    return TextEquals(Copy(line, 1, kDeviceKeywordLength), MakeText(kDeviceKeyword)) &&
           TextPos(MakeText(kSerialDriverName), line) > 0;
}

bool SerialDriverInConfig() {
    TextFile config;
    // A file that cannot be opened counts as no driver, so no warning appears.
    if (!OpenTextFile(config, ConfigSysPath())) return false;
    bool found = false;
    while (!TextFileAtEnd(config))
        if (LoadsSerialDriver(ReadTextLine(config))) found = true;
    CloseTextFile(config);
    return found;
}

static const char* const kWarningLines[] = {
    "WARNING: Using X00.SYS as a device driver may not function correctly",
    "         with Q'Varlin.  Please remove X00 from your CONFIG.SYS file",
    "         and used the supplied X00.EXE in your AUTOEXEC.BAT file instead.",
};
static const int kWarningLineCount = sizeof kWarningLines / sizeof kWarningLines[0];

void DrawSerialDriverWarning() {
    ClearWindow();
    HideCursor();
    for (int i = 0; i < kWarningLineCount; i++)
        WriteStyledString(kWarningLines[i], static_cast<uint8_t>(kWarningRow + i), kWarningColumn, StyleText);
    // Redraws the first word over line one in emphasis, so it must follow the loop.
    WriteStyledString("WARNING:", kWarningRow, kWarningColumn, StyleEmphasis);
    ShowAnyKeyPrompt("Press any key to continue");
}

void CheckSerialDriver() {
    if (!SerialDriverInConfig()) return;
    DrawSerialDriverWarning();
    // A key typed earlier would otherwise dismiss the warning before it is read.
    DiscardTypeAhead();
    WaitForAnyKey();
}
