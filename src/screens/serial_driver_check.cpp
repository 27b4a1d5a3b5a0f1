#include "screens/serial_driver_check.h"

#include "platform/runtime/environment.h"
#include "platform/runtime/text_file.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/cell_writer.h"
#include "screen/frames.h"
#include "screen/screen_services.h"
#include "screen/text_helpers.h"

namespace {
const char kDeviceKeyword[] = "DEVICE=";
const char kSerialDriverName[] = "X00";
const int kDriveAndRootLength = 3;  // "C:\"

const uint8_t kWarningRow = 12;
const uint8_t kWarningColumn = 5;
}  // namespace

Text ConfigSysPath() {
    // COMSPEC=c:\dos\command.com leads to C:\CONFIG.SYS.
    Text comspec = UpperCase(StripBlanks(GetEnv(MakeText("COMSPEC"))));
    return Concat(Copy(comspec, 1, kDriveAndRootLength), MakeText("CONFIG.SYS"));
}

namespace {
// The line is taken as StripBlanks(UpperCase(line)) has it (blanks and control characters
// left out, a to z as A to Z), character by character where it lies, so that no copy of
// it is made: a CONFIG.SYS of thousands of lines is read at the speed of its bytes.
int NextKept(const Text& line, int i) {
    while (i < line.length && line.chars[i] <= kBlank) i++;
    return i;
}

uint8_t UpperAscii(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

// Whether the kept characters from the kept one at i on begin with word (i is moved past them).
bool KeptStartWith(const Text& line, int* i, const char* word) {
    for (; *word != 0; word++, (*i)++) {
        *i = NextKept(line, *i);
        if (*i == line.length || UpperAscii(line.chars[*i]) != static_cast<uint8_t>(*word)) return false;
    }
    return true;
}
}  // namespace

bool LoadsSerialDriver(const Text& line) {
    int i = 0;
    if (!KeptStartWith(line, &i, kDeviceKeyword)) return false;
    for (; i < line.length; i++) {
        int at = i;
        if (UpperAscii(line.chars[i]) == kSerialDriverName[0] && KeptStartWith(line, &at, kSerialDriverName))
            return true;
    }
    return false;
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

namespace {
const char* const kWarningLines[] = {
    "WARNING: Using X00.SYS as a device driver may not function correctly",
    "         with Q'Varlin.  Please remove X00 from your CONFIG.SYS file",
    "         and used the supplied X00.EXE in your AUTOEXEC.BAT file instead.",
};
const int kWarningLineCount = sizeof kWarningLines / sizeof kWarningLines[0];
}  // namespace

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
