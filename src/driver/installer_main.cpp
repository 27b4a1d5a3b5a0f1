#include "driver/installer_main.h"

#include "container/dos_handle.h"
#include "container/entry_extraction.h"
#include "container/release_container.h"
#include "driver/disk_space.h"
#include "driver/run_state.h"
#include "driver/state_file.h"
#include "integrity/terms_release_prompt.h"
#include "platform/dos.h"
#include "platform/runtime/environment.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/screen_services.h"
#include "screen/text_helpers.h"
#include "screens/attract_banner.h"
#include "screens/config_export.h"
#include "screens/install_dir_prompt.h"
#include "screens/serial_driver_check.h"

// The final screen, in the toolkit's rows from 1: rows 19 to 22 are removed; a new
// installation leaves the cursor on row 23, an upgrade writes its line on row 22 with
// the command in yellow.
const uint8_t kFirstRemovedRow = 19;
const int kRemovedRows = 4;
const uint8_t kCommandRow = 23;
const uint8_t kUpgradeLineRow = 22;
const uint8_t kColourYellow = 14;
const uint8_t kColourBrightWhite = 15;

namespace {
// The current directory of the current drive in full form, such as C:\INSTALL or C:\.
Text CurrentDirectory() {
    char path[67] = {static_cast<char>('A' + DosGetCurrentDrive()), ':', '\\'};
    if (DosGetCurrentDirectory(0, path + 3).failed) path[3] = 0;
    return MakeText(path);
}

bool HasParameter() { return StripBlanks(CommandTail()).length > 0; }

void StartUp() {
    InitToolkit();
    InstallDir = MakeText("");
    ReleaseDir = CurrentDirectory();
    ReadStateFile();
    if (HasParameter()) FailWithLine(MakeText("No parameters are applicable"));
    DetectDisplay();
    ReleaseHandle = HandleOpen(MakeText(DosProgramPath()));
    CountReclaimable();
    // The size is taken once: a second look could find another file (renamed meanwhile) or
    // none at all (no handle left), and the counters would then cap every entry.
    int32_t releaseSize = ReleaseFileSize();
    LoadReleaseDirectory(releaseSize);
    StartProgress(releaseSize);
    // Nothing the installation needs room for is written on the starting drive, and a
    // read-only medium there (a CD-ROM) reports no free space at all: it is not checked.
    if (!DosIsReadOnlyMedium(DosGetCurrentDrive())) CheckDiskSpace(false);
}

void RunPhases() {
    ShowAttractScreen();
    CheckSerialDriver();
    AskTermsAndReleaseDir();
    InstallMode = AskInstallDir();
    ShowInstallScreen();
}

void Install() {
    if (InstallMode == kModeUpgrade) {
        CheckDiskSpace(false);
        RemoveOldProgramFiles();
    }
    WriteLineEnd();
    for (int k = 1; k <= kEntryCount; k++) ExtractEntry(k);
    ApplyNodelistRule();
    HandleClose(ReleaseHandle);
    // The state file, then QV.EXE, before anything is removed: a run cut off before QV.EXE
    // has its name is taken up again as a new installation, from the release file that is
    // still there.
    WriteStateFile();
    PlaceInstallationMark();
    RemoveObsoleteFiles();
}

void WriteUpgradeLine() {
    MoveCursorAbs(1, kUpgradeLineRow);
    WriteText(MakeText("Upgrade to 1.54 is complete.  Type \""));
    TextAttribute = MapAttribute(kColourYellow);
    WriteText(MakeText("QV"));
    TextAttribute = MapAttribute(kColourBrightWhite);
    WriteLine(MakeText("\" to run Q'Varlin."));
    ShowCursor();
}

void ShowFinalScreen() {
    MoveCursorAbs(1, kFirstRemovedRow);
    for (int i = 0; i < kRemovedRows; i++) DeleteCursorLine();
    if (InstallMode == kModeNew) {
        MoveCursorAbs(1, kCommandRow);
        HideCursor();
        PushKeystrokes(MakeText("QV\r"));
    } else if (InstallMode == kModeUpgrade) {
        WriteUpgradeLine();
    }
}
}  // namespace

void InstallerMain() {
    StartUp();
    RunPhases();
    Install();
    ShowFinalScreen();
    DosExit(kExitDone);
}
