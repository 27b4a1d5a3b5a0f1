// The real program: the host terminal and file system set up as the DOS world, then the
// installer runs as it would under DOS.
#include <stdlib.h>

#include "driver/installer_main.h"
#include "platform/host/host_world.h"

int main(int argc, char** argv) {
    DosWorldInit(getenv("DOS_DRIVES"));
    DosWorldSetProgramFile("/proc/self/exe");
    DosWorldSetCommandLine(argc - 1, argv + 1);
    TerminalStart();
    InstallerMain();
}
