// The whole runs the real-mode DOS program must make as the scripted console makes them,
// shared by the DOSBox and the FreeDOS tests: the table of cases, the drives they start
// from, and the comparison of a run with the scripted console's.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/scenario.h"

namespace zu {

const int kAnyExitCode = -1;
const int kExitFatal = 200;
// Free space DOSBox can report: 16 clusters of 127 x 512 bytes for -freesize 1 (MB) on a
// hard disk; 1,000 KB on a floppy; and 100 MB, plenty for the sample release. FreeDOS
// reports each on a disk image whose other clusters are marked bad.
const uint64_t kOneMegabyteFree = 1040384;
const uint64_t kThousandKilobytesFree = 1024000;
const uint64_t kPlentyFree = 104818688;

// One whole run: its key script, the installer's command line, the display, the drive and
// the free space; both runs must end with exitCode unless it is kAnyExitCode.
struct DosCase {
    const char* name;
    std::string keys;
    std::vector<std::string> args;
    bool mono;
    // Prepares drive C: (INSTALL\ZU-154.EXE is there already); may be empty.
    std::function<void(const TempDir& drive)> prepare;
    int exitCode = kAnyExitCode;  // the one both runs must end with
    // --free for both runs; a letter other than C names an empty drive of its own.
    std::vector<std::pair<char, uint64_t>> freeBytes = {};
    // --free on a real disk (FreeDOS), when the run's own writes take clusters of it before
    // the check that the figure fixed by the others must see; empty: freeBytes.
    std::vector<std::pair<char, uint64_t>> realDiskFreeBytes = {};
};
void PrintTo(const DosCase& c, std::ostream* os);

// The table of cases, for INSTANTIATE_TEST_SUITE_P with ValuesIn.
const std::vector<DosCase>& DosScenarios();

// A stamped ZIP of the sample in C:\INSTALL; damaged after its record when asked.
void PutStampedZip(const TempDir& drive, bool damaged);
// Every file below the drive with its content; the release file's content differs between
// the two programs, so it counts by name only, as do the files named in byNameOnly.
std::vector<std::pair<std::string, std::string>> DriveFiles(const TempDir& drive,
                                                            const std::vector<std::string>& byNameOnly = {});
// The same exit code, the same screen at every snapshot the sim wrote and at the end, the
// same keyboard buffer; a DOS stack within its reserve; no vector left in the program.
void ExpectSameRun(const SimRun& sim, const SimRun& dos);

// The keys, then a wait and a snapshot of that name.
std::string Snapped(const std::string& keys, const std::string& name);
// A new installation into C:\QV from the terms screen on, with snapshots.
const std::string& NewInstallationKeys();

// Runs a case through the scripted console and through harness (zu154-dosbox, zu154-qemu):
// the same screens, keyboard, exit code and files, the unpacked ones as the sample holds them.
class DosScenarioRun : public ::testing::TestWithParam<DosCase> {
protected:
    // realDisk: the harness runs a real DOS on disk images (realDiskFreeBytes holds).
    void ExpectRunAsTheScriptedConsole(const std::string& harness, bool realDisk = false);
    // A drive with the release packed from this stub as C:\INSTALL\ZU-154.EXE, started there.
    SimOptions Prepare(const TempDir& drive, const std::string& release, const std::string& harness,
                       bool realDisk = false) {
        MakeDirs(drive / "INSTALL");
        CopyFile(release, drive / "INSTALL/ZU-154.EXE");
        if (GetParam().prepare) GetParam().prepare(drive);
        SimOptions options;
        options.release = drive / "INSTALL/ZU-154.EXE";
        options.drives = {{'C', drive.path()}};
        options.cd = "C:\\INSTALL";
        options.keys = GetParam().keys;
        options.args = GetParam().args;
        options.mono = GetParam().mono;
        options.harness = harness;
        options.freeBytes = realDisk && !GetParam().realDiskFreeBytes.empty() ? GetParam().realDiskFreeBytes
                                                                              : GetParam().freeBytes;
        for (const auto& free : options.freeBytes)
            if (free.first != 'C')
                options.drives.push_back({free.first, OtherDrives(harness).emplace_back().path()});
        return options;
    }
    // The drives besides C: that a run through the harness mounts, in the order of --free.
    std::deque<TempDir>& OtherDrives(const std::string& harness) { return otherDrives_[harness]; }
    std::vector<std::pair<std::string, std::string>> OtherDriveFiles(const std::string& harness) {
        std::vector<std::pair<std::string, std::string>> files;
        for (const TempDir& drive : OtherDrives(harness))
            for (const auto& file : DriveFiles(drive)) files.push_back(file);
        return files;
    }

private:
    std::map<std::string, std::deque<TempDir>> otherDrives_;
};

// A drive with the release packed from this stub as C:\INSTALL\ZU-154.EXE, started there,
// and the key script of a new installation into C:\QV with its snapshots.
SimOptions InstallationOptions(const TempDir& drive, const std::string& release, const std::string& harness);
// The installed product's configuration, and the backup of an earlier upgrade, which the
// next upgrade replaces.
void PutConfiguration(const TempDir& drive);
// The export the sample's QV.EXE carries: its text from the first line to the NUL.
std::string ExportInSampleQv();
// A member of a ZIP archive as unzip gives it.
std::string ArchiveMember(const std::string& zip, const std::string& name);

// A new installation into C:\QV and an upgrade over it through harness, whose command
// interpreter runs the installed QV.EXE and our PKZIP.EXE, and through the scripted console
// with the shell fixture as COMSPEC (on a drive of its own, so that both drives C: hold the
// same files): the same screens, QV.EXE's export, and a backup that unzip finds whole.
void ExpectUpgradeAsTheScriptedConsole(const std::string& harness);

// After a new installation into C:\QV through harness with --shell-after, its command
// interpreter reads the start command the installer left in the keyboard buffer and runs
// the installed QV.EXE from C:\QV, below the installer's screen, then waits at its prompt.
void ExpectShellRunsTheStartCommand(const std::string& harness);

}  // namespace zu
