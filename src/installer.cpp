// The real program: the host terminal and file system set up as the DOS world, then the
// installer runs as it would under DOS. A drive map it cannot use is refused with one line
// and exit code 2 before the terminal is taken over.
#include <stdlib.h>

#include "driver/installer_main.h"
#include "platform/host/dos_world.h"
#include "platform/host/terminal_backend.h"
#include "platform/host/terminal_tty.h"

namespace {
const int kExitBadDriveMap = 2;

void RefuseWhenFaulty(const char* fault) {
    if (fault == nullptr) return;
    TtyWriteError(fault);
    TtyWriteError("\n");
    exit(kExitBadDriveMap);
}
}  // namespace

int main(int argc, char** argv) {
    RefuseWhenFaulty(DosWorldInit(getenv("DOS_DRIVES")));
    RefuseWhenFaulty(DosWorldSetProgramFile("/proc/self/exe"));
    DosWorldSetCommandLine(argc - 1, argv + 1);
    TerminalStart();
    InstallerMain();
}
