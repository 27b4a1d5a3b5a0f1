// zu154-sim: the installer over the host DOS world with a scripted keyboard and screen.
//   zu154-sim --release FILE [--drive L=DIR]... [--cd 'C:\DIR'] [--keys FILE|-]
//             [--out DIR] [--free L=BYTES]... [--mono]
//             [--fail-write N,ERROR,BYTES[,lasting]] [-- ARG...]
#include <sys/stat.h>

#include <string>

#include "driver/installer_main.h"
#include "platform/host/dos_faults.h"
#include "platform/host/dos_world.h"
#include "platform/host/pc_machine.h"
#include "platform/sim/sim_console.h"
#include "tools/harness/console_options.h"

namespace {

std::string DriveMap(const HarnessOptions& options) {
    std::string map;
    for (const auto& drive : options.drives) {
        if (!map.empty()) map += ";";
        map += std::string(1, drive.first) + "=" + drive.second;
    }
    return map.empty() ? "C=/" : map;
}

}  // namespace

int main(int argc, char** argv) {
    HarnessOptions options = ParseHarnessOptions(argc, argv, "zu154-sim");
    if (options.shellAfter)
        SetupError("--shell-after needs a command interpreter (zu154-dosbox has DOSBox's)");
    if (options.floppyGiven)
        SetupError("--floppy needs a floppy drive of an emulated PC (zu154-qemu has one)");
    std::string script = ReadKeyScriptFile(options.keysFile);
    std::string error;
    if (!SimConsoleStart(script, options.outDir, &error)) SetupError(error);

    if (const char* fault = DosWorldInit(DriveMap(options).c_str()))
        SetupError(std::string("--drive: ") + fault);
    if (!options.cd.empty() && !DosWorldSetCurrent(options.cd.c_str()))
        SetupError("--cd: no such DOS directory: " + options.cd);
    for (const auto& free : options.freeBytes) {
        uint32_t below = 0, above = 0;
        if (!DosWorldFreeBytesExact(free.second, &below, &above))
            SetupError("--free " + std::string(1, free.first) + "=" + std::to_string(free.second) +
                       ": DOS reports free space as sectors per cluster x bytes per sector x clusters "
                       "(each up to 65,535; at most 2147450880 in all), which cannot make this amount; the "
                       "nearest: " +
                       std::to_string(below) +
                       (above != 0 ? " and " + std::to_string(above) : std::string()));
        DosWorldSetFreeBytes(free.first, free.second);
    }
    static_assert(kKillAtWrite == kWriteFaultKill, "--fail-write KILL is the world's kill fault");
    DosWorldSetWriteFault(options.faultedWrite, options.faultErrno, options.faultWritten,
                          options.faultLasting);
    // A release file outside every drive is refused, as the real program refuses it; a
    // missing one is the installer's to report ("Unable to open release file"), as DOS would.
    const char* outside = DosWorldSetProgramFile(options.release.c_str());
    struct stat release;
    if (outside != nullptr && stat(options.release.c_str(), &release) == 0)
        SetupError("--release: " + options.release +
                   " lies outside every --drive (the installer refuses its own "
                   "file outside every drive of DOS_DRIVES, exit 2)");
    DosWorldSetCommandLine(static_cast<int>(options.args.size()), options.args.data());
    PcMachineInit(options.mono);

    SimRunToNextWait();  // type-ahead: what the script types before its first wait
    InstallerMain();
}
