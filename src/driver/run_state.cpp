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

void FailWithLine(const Text& line) {
    WriteLine(line);
    DosExit(kExitFatal);
}

void CancelInstallation() {
    ClearWindow();
    ShowCursor();
    WriteLine(MakeText("Q'Varlin installation cancelled."));
    DosExit(kExitDone);
}
