// QV.EXE of the sample release: says what it stands in for, and with EXPORT FILE writes a
// small configuration export to FILE, so that a run can be seen to reach the program.
//   QV                 the line, exit code 0
//   QV EXPORT FILE     the export, exit code 0 (1 when FILE cannot be written)
//   QV anything else   a usage line, exit code 1
#include "platform/dos.h"
#include "screen/screen_services.h"
#include "tools/sample_programs/stand_in.h"

namespace {

const char kExportWord[] = "EXPORT";
const char kExport[] =
    "; Q'Varlin 1.54 configuration export, written by the sample release's stand-in\r\n"
    "PORT=COM1\r\n"
    "SPEED=38400\r\n"
    "DIAL=ATDT\r\n";
const int kMaxWords = 3;  // one more than QV takes, so that a third word is one too many

uint8_t WriteExport(const char* path) {
    DosResult file = DosCreate(path, 0);
    if (file.failed) return 1;
    uint16_t length = sizeof kExport - 1;
    DosResult written = DosWrite(file.value, kExport, length);
    bool whole = !written.failed && written.value == length;
    if (DosClose(file.value).failed) whole = false;
    return whole ? 0 : 1;
}

}  // namespace

extern "C" uint8_t StandInRun(const uint8_t* commandTail) {
    char words[kMaxWords][kMaxWordLength];
    int count = SplitWords(commandTail, words, kMaxWords);
    if (count == 0) {
        // Run as a new installation's start command, it follows an installer that hid the
        // cursor for the program to come; the real program leaves a normal cursor behind.
        DetectDisplay();
        ShowCursor();
        PrintText("QV.EXE: the sample release's stand-in for Q'Varlin 1.54.\r\n");
        return 0;
    }
    if (count == 2 && SameText(words[0], kExportWord)) return WriteExport(words[1]);
    PrintText("Usage: QV [EXPORT FILE]\r\n");
    return 1;
}
