#include "driver/run_state.h"

#include "platform/dos.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/screen_services.h"

Text ReleaseDir;
Text InstallDir;
char InstallMode;
int16_t ReleaseHandle;
uint8_t ZU_FAR ImageBuffer[kImageBytes];
int32_t ReclaimableBytes;
int32_t TotalBytes;
int32_t RemainingBytes;

void ResetRunState() {
    ReleaseDir = Text();
    InstallDir = Text();
    InstallMode = 0;
    ReleaseHandle = -1;
    for (uint16_t i = 0; i < kImageBytes; i++) ImageBuffer[i] = 0;
    ReclaimableBytes = 0;
    TotalBytes = 0;
    RemainingBytes = 0;
}

// DOS's prompt follows the line at the cursor, and COMMAND.COM never sets the cursor's
// shape: a cursor that a screen hid is shown again first. Before any screen it is left
// as it was.
void FailWithLine(const Text& line) {
    if (CursorIsHidden()) ShowCursor();
    WriteLine(line);
    DosExit(kExitFatal);
}

void CancelInstallation() {
    ClearWindow();
    ShowCursor();
    WriteLine(MakeText("Q'Varlin installation cancelled."));
    DosExit(kExitDone);
}
