// zu154-sim: the installer over the host DOS world with a scripted keyboard and screen.
//   zu154-sim --release FILE [--drive L=DIR]... [--cd 'C:\DIR'] [--keys FILE|-]
//             [--out DIR] [--free L=BYTES]... [--mono]
//             [--fail-write N,ERROR,BYTES[,lasting]] [-- ARG...]
#include <string>

#include "driver/installer_main.h"
#include "platform/host/host_world.h"
#include "platform/sim/sim_console.h"
#include "platform/harness/console_options.h"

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
    if (options.shellAfter) SetupError("--shell-after needs a command interpreter (zu154-dosbox has DOSBox's)");
    std::string script = ReadKeyScriptFile(options.keysFile);
    std::string error;
    if (!SimConsoleStart(script, options.outDir, &error)) SetupError(error);

    if (const char* fault = DosWorldInit(DriveMap(options).c_str()))
        SetupError(std::string("--drive: ") + fault);
    if (!options.cd.empty() && !DosWorldSetCurrent(options.cd.c_str()))
        SetupError("--cd: no such DOS directory: " + options.cd);
    for (const auto& free : options.freeBytes) DosWorldSetFreeBytes(free.first, free.second);
    DosWorldSetWriteFault(options.faultedWrite, options.faultErrno, options.faultWritten,
                          options.faultLasting);
    // A release file outside the drives (or missing) is the installer's to report, as DOS would.
    DosWorldSetProgramFile(options.release.c_str());
    DosWorldSetCommandLine(static_cast<int>(options.args.size()), options.args.data());
    PcMachineInit(options.mono);

    SimRunToNextWait();  // type-ahead: what the script types before its first wait
    InstallerMain();
}
