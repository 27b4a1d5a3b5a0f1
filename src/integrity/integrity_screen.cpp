/*
 * Paints the test screen, has the release ZIP checked against its own check record and, when that
 * fails, puts a warning up and waits for a decision. RunIntegrityTest drives it all and returns
 * only when the installation may go on; Esc at the warning ends the program from within. The fixed
 * text lives in tables that WriteScreenLines paints, while the archive's name and directory are
 * put in at run time, so ReleaseDir must be set beforehand.
 */
#include "integrity/integrity_screen.h"

#include "driver/run_state.h"
#include "integrity/integrity_record.h"
#include "platform/runtime/dos_names.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/cell_writer.h"
#include "screen/frames.h"
#include "screen/screen_services.h"

namespace {
// The highlights in kFailureLines are placed from this column: FAILED follows 16 characters, so it
// stands at 5 + 16 = 21. Moving the text means moving them too.
const uint8_t kTextColumn = 5;

const char kTestLine3Start[] = "to discourage modifications or additions to ";
const uint8_t kTestLine3Row = 7;
const char kTestLegend[] =
    "\x01"
    "INTEGRITY TEST: "
    "\x01"
    "Please wait!";

// The test screen's explanation before the line that names the archive.
const ScreenLine kTestLines[] = {
    {5, kTextColumn, StyleText, "The release is now being tested for modifications.  Q'Varlin should"},
    {6, kTextColumn, StyleText, "always be distributed in its original form.  This test was designed"},
};
// The caption set into the progress box's top edge.
const char kProgressCaption[] = "INTEGRITY TEST";

// The failure screen: the warning with two words highlighted, and the question.
const ScreenLine kFailureLines[] = {
    {5, kTextColumn, StyleEmphasis, "WARNING!"},
    {7, kTextColumn, StyleText, "The release has FAILED the integrity test.  This means that it has"},
    {7, 21, StyleEmphasis, "FAILED"},
    {8, kTextColumn, StyleText, "been modified by someone and is not the original release that left"},
    {9, kTextColumn, StyleText, "the author's system.  This could indicate any number of things,"},
    {10, kTextColumn, StyleText, "including the possibility that a VIRUS has been introduced to this"},
    {10, 38, StyleEmphasis, "VIRUS"},
    {11, kTextColumn, StyleText, "copy."},
};
const char kQuestion[] = "Do you wish to continue with the installation anyway?";
const uint8_t kQuestionRow = 16;
const uint8_t kQuestionColumn = 10;
// Each \x01 is a literal of its own because a hex escape swallows the hex digits after it: joined
// to ESC it would read as \x01E.
const char kFailureLegend[] =
    "\x01"
    "RELEASE FILE CORRUPT: F10"
    "\x01"
    "-Install anyway, "
    "\x01"
    "ESC"
    "\x01"
    "-Cancel";
}  // namespace

void WriteScreenLines(const ScreenLine* lines, int count) {
    for (int i = 0; i < count; i++)
        WriteStyledString(lines[i].text, lines[i].row, lines[i].column, lines[i].style);
}

void DrawIntegrityTestScreen() {
    DrawInstallationTitle();
    WriteScreenLines(kTestLines, sizeof kTestLines / sizeof kTestLines[0]);
    Text line3 = AppendChar(Concat(MakeText(kTestLine3Start), ReleaseZipName()), '.');
    WriteStyled(line3, kTestLine3Row, kTextColumn, StyleText);
    DrawProgressBox(kProgressCaption);
    ShowKeyLegend(kTestLegend);
}

void DrawIntegrityFailureScreen() {
    DrawInstallationTitle();
    WriteScreenLines(kFailureLines, sizeof kFailureLines / sizeof kFailureLines[0]);
    DrawTextBox(MakeText(kQuestion), kQuestionRow, kQuestionColumn);
    ShowKeyLegend(kFailureLegend);
}

namespace {
// After a failed test: F10 returns to go on installing, Esc cancels; nothing else counts.
void AskInstallAnyway() {
    // Without this, an F10 pressed during the test would accept a failed archive before the
    // warning was read.
    DiscardTypeAhead();
    KeyCode key = ReadKeyCode();
    while (key != KeyEsc && key != KeyF10) key = ReadKeyCode();
    // CancelInstallation does not return, so coming back from here means F10.
    if (key == KeyEsc) CancelInstallation();
}
}  // namespace

Text InReleaseDir(const Text& name) { return InDirectory(ReleaseDir, name); }

void RunIntegrityTest(const Text& name, int32_t size) {
    // Drawn first, since the checksum run restyles cells of this screen's progress box after each
    // block.
    DrawIntegrityTestScreen();
    // An archive that cannot be opened or is shorter than its record's distance also gives false
    // and gets the same warning.
    if (!VerifyReleaseZip(InReleaseDir(name), size)) {
        DrawIntegrityFailureScreen();
        AskInstallAnyway();
    }
    ClearWindow();
    HideCursor();
}
