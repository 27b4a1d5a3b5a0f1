#include "screens/config_export.h"

#include "driver/run_state.h"
#include "platform/dos.h"
#include "platform/runtime/dos_names.h"
#include "platform/runtime/environment.h"
#include "screen/cell_writer.h"
#include "screen/frames.h"
#include "screen/screen_services.h"

namespace {
const uint8_t kModeLineRow = 5;
const uint8_t kModeLineColumn = 5;

const uint8_t kCarriageReturn = 13;
const char kAsideExtension[] = ".$$$";
const int kLongestCommandTail = 126;

// Runs the command interpreter named by COMSPEC with a command tail and waits for it.
// Nothing it does is checked: a missing interpreter or a failed command passes silently.
void RunCommandInterpreter(Text tail) {
    Text comspec = GetEnv(MakeText("COMSPEC"));
    if (comspec.length == 0) return;
    char program[256];
    ToAsciiz(comspec, program);
    if (tail.length > kLongestCommandTail) tail.length = kLongestCommandTail;
    uint8_t commandTail[kLongestCommandTail + 2];
    commandTail[0] = tail.length;
    for (int i = 0; i < tail.length; i++) commandTail[1 + i] = tail.chars[i];
    commandTail[1 + tail.length] = kCarriageReturn;
    DosExec(program, commandTail);
}

// The name the earlier archive waits under while the backup runs: its own with the
// extension $$$, which no list of configuration files matches.
Text AsideName(const Text& archive) {
    int nameLength = TextPos(MakeText("."), archive);
    if (nameLength == 0) nameLength = archive.length + 1;
    return Concat(Copy(archive, 1, nameLength - 1), MakeText(kAsideExtension));
}
}  // namespace

// The backup program finds no archive, as if the earlier one were deleted; that one is
// kept aside until a new archive exists, and comes back when the backup made none. An
// aside copy left by an interrupted run stays aside when no archive is there; beside
// an archive it is the older one and goes, so that the archive can take its name.
void BackupFiles(const Text& archive, const Text& fileList) {
    Text aside = AsideName(archive);
    if (FileFound(archive)) {
        EraseQuietly(aside);
        RenameQuietly(archive, aside);
    }
    Text tail = Concat(MakeText("/c PKZIP "), archive);
    tail = Concat(AppendChar(tail, ' '), fileList);
    RunCommandInterpreter(Concat(tail, MakeText(" >NUL")));
    if (FileFound(archive))
        EraseQuietly(aside);
    else
        RenameQuietly(aside, archive);
}

namespace {
void WriteModeLine(const char* text) { WriteStyledString(text, kModeLineRow, kModeLineColumn, StyleText); }

// A name that something other than a file holds (a FIFO or a device, which no DOS disk
// has; a link out of the drive): DOS refuses to look at it. The outside programs are not
// handed such a name: they would wait on it for good, or write where the drive ends.
bool HeldByNoFile(const char* name) {
    DosResult attributes = DosGetAttributes(name);
    return attributes.failed && attributes.value == kDosAccessDenied;
}

// The export writes QVARLIN.AUT, and the backup reads it and replaces OLD-CFG.ZIP: either
// is left out when its name is so held, before any program runs.
void ExportAndBackUpConfiguration() {
    WriteModeLine("Your current configuration is being exported.");
    bool exportHeld = HeldByNoFile("QVARLIN.AUT");
    if (!exportHeld) RunCommandInterpreter(MakeText("/c QV EXPORT QVARLIN.AUT >NUL"));
    HideCursor();
    if (!exportHeld && !HeldByNoFile("OLD-CFG.ZIP"))
        BackupFiles(MakeText("OLD-CFG.ZIP"), MakeText("*.AUT *.DSI"));
    HideCursor();
    WriteModeLine("The software is being upgraded to version 1.54.");
}
}  // namespace

void ShowInstallScreen() {
    DrawInstallationTitle();
    ShowKeyLegend("\x01INSTALLATION: \x01Please wait!");
    if (InstallMode != kModeNew)
        ExportAndBackUpConfiguration();
    else
        WriteModeLine("The software is being installed.");
    DrawProgressBox("INSTALLATION PROGRESS");
}
