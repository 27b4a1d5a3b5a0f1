// zu154-dosbox: runs a release file in headless DOSBox with the scripted console's
// contract and outputs.
//   zu154-dosbox --release FILE [--drive L=DIR]... [--cd 'C:\DIR'] [--keys FILE|-]
//                [--out DIR] [--free L=BYTES]... [--mono] [--shell-after] [-- ARG...]
// --free mounts drive L so that DOS reports BYTES free; DOSBox can say only some amounts
// (FreeSizeMountOptions below), and any other is refused. The key script is checked and
// turned into a plan for KEYFEED.COM, which runs the program in DOSBox and records the
// screen at each snapshot and at the end; the records become the same snapshot files
// zu154-sim writes, through its own writer, OUT/dos-stack, the bytes of the program's
// stack reserve the run wrote, and OUT/dos-vectors, what the feeder found of its
// Ctrl-Break and critical-error handlers and of vectors left behind. Exit status: the program's own, 3 when
// the script ended while it waited, 2 for usage errors and for what zu154-sim alone can do (--fail-write, a
// free space DOSBox cannot report), 4 when DOSBox did not finish the run. DOSBox's shell finds PKZIP.EXE, our
// archiver for an upgrade's backup, on its PATH.
// --shell-after: once the program has ended, DOSBox's shell reads and runs what the program
// left in the keyboard buffer (a new installation's start command); its screen when it
// next waits at its prompt is written as OUT/after.screen (KEYFEED /S), and a run without
// that screen ends with 4.
// ZU_DOSBOX_COMSPEC sets COMSPEC in DOSBox before the program starts (DOSBox's own is on
// Z:, its internal drive, which holds no CONFIG.SYS). ZU_DOSBOX_CYCLES sets DOSBox's cycles (default max:
// "fixed 3000" runs it as a 386SX at about 3,000 instructions a millisecond); ZU_DOSBOX_TIMES=FILE writes
// there a line for each record KEYFEED made: its kind, its argument, the machine's clock in seconds when it
// was made, when the wait it was made at began (the final record: the program's first
// wait), when the program started (final record), and the wall-clock seconds since DOSBox
// started at which the record was seen in the result file (watched every millisecond).
// A --drive folder on a read-only file system (a mounted CD, a read-only bind mount) is
// mounted as a CD-ROM (-t cdrom), as zu154-sim takes it for a read-only medium: DOS then
// reports it through MSCDEX, with no free space, and refuses every write to it.
#include <ctype.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/pc_machine.h"
#include "platform/pc.h"
#include "tools/dosbox/key_plan.h"
#include "tools/harness/console_options.h"
#include "tools/harness/host_files.h"
#include "tools/harness/key_script.h"
#include "tools/harness/snapshot.h"

// The PC machine here only holds what the records say; nothing runs on it, so the
// headless backend's hooks are never called.

namespace {

const int kDefaultTimeoutSeconds = 60;

// The run's work folder in /tmp, removed however zu154-dosbox ends (ZU_DOSBOX_KEEP keeps
// it), and a signal that asked it to end while DOSBox ran.
std::string workFolder;
volatile sig_atomic_t endingSignal = 0;

void RemoveWorkFolder() {
    if (workFolder.empty() || getenv("ZU_DOSBOX_KEEP") != nullptr) return;
    std::error_code ignored;
    std::filesystem::remove_all(workFolder, ignored);
}

void NoteEndingSignal(int signal) { endingSignal = signal; }

// SIGINT, SIGTERM and SIGHUP end DOSBox and then this program by the same signal, the work
// folder removed first.
void CatchEndingSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action = {};
        action.sa_handler = NoteEndingSignal;
        sigaction(signal, &action, nullptr);
    }
}

[[noreturn]] void EndBySignal(int signal) {
    RemoveWorkFolder();
    ::signal(signal, SIG_DFL);
    raise(signal);
    _exit(128 + signal);
}

// The last lines of DOSBox's log, for a run that did not finish.
std::string LogTail(const std::string& log, int lines) {
    std::string text = ReadWholeFile(log);
    size_t at = text.size();
    if (at > 0 && text[at - 1] == '\n') at--;
    for (int n = 0; n < lines && at != std::string::npos && at > 0; n++) at = text.rfind('\n', at - 1);
    return at == std::string::npos ? text : text.substr(at + 1);
}

// What MOUNT's -freesize N makes DOSBox 0.74 report through function 36h (found by
// running it): on a hard disk (the default type) N MB in whole clusters of 127 sectors of
// 512 bytes, the count of clusters wrapping at 16 bits, so that N up to 4063 counts up; on
// a floppy (-t floppy) N KB in clusters of one sector, likewise up to 32767.
const uint32_t kMegabyte = 1024 * 1024;
const uint32_t kKilobyte = 1024;
const uint32_t kHardDiskClusterBytes = 127 * 512;
const uint32_t kHardDiskMostMegabytes = 4063;
const uint32_t kFloppyMostKilobytes = 32767;

uint32_t HardDiskFreeBytes(uint32_t megabytes) {
    return static_cast<uint32_t>(static_cast<uint64_t>(megabytes) * kMegabyte / kHardDiskClusterBytes *
                                 kHardDiskClusterBytes);
}

// The MOUNT options under which the drive reports exactly bytes free, a hard disk where
// one can; empty when DOSBox cannot report that amount.
std::string FreeSizeMountOptions(uint32_t bytes) {
    for (uint32_t n = 0; n <= kHardDiskMostMegabytes; n++)
        if (HardDiskFreeBytes(n) == bytes) return " -freesize " + std::to_string(n);
    if (bytes % kKilobyte == 0 && bytes / kKilobyte <= kFloppyMostKilobytes)
        return " -t floppy -freesize " + std::to_string(bytes / kKilobyte);
    return "";
}

// Every amount DOSBox can report, in order.
std::vector<uint32_t> PossibleFreeBytes() {
    std::vector<uint32_t> amounts;
    for (uint32_t n = 0; n <= kHardDiskMostMegabytes; n++) amounts.push_back(HardDiskFreeBytes(n));
    for (uint32_t k = 0; k <= kFloppyMostKilobytes; k++) amounts.push_back(k * kKilobyte);
    std::sort(amounts.begin(), amounts.end());
    return amounts;
}

// What a refused amount may be instead: the two possible ones on either side of it.
std::string NearestFreeBytes(uint32_t bytes) {
    std::vector<uint32_t> amounts = PossibleFreeBytes();
    auto above = std::upper_bound(amounts.begin(), amounts.end(), bytes);
    if (above == amounts.end()) return std::to_string(amounts.back());
    return std::to_string(*(above - 1)) + " and " + std::to_string(*above);
}

// The folder --drive mounts as the letter; empty when none does.
std::string DriveFolder(const HarnessOptions& options, char letter) {
    std::string folder;
    for (const auto& drive : options.drives)
        if (drive.first == letter) folder = drive.second;
    return folder;
}

// Every --free names a drive that is mounted and an amount DOSBox can report: on a CD-ROM
// only none, which it always reports there.
void CheckFreeSettings(const HarnessOptions& options) {
    for (const auto& free : options.freeBytes) {
        std::string setting = "--free " + std::string(1, free.first) + "=" + std::to_string(free.second);
        std::string folder = DriveFolder(options, free.first);
        if (folder.empty())
            SetupError(setting + ": no --drive " + std::string(1, free.first) + "=DIR to mount");
        if (OnReadOnlyFileSystem(folder)) {
            if (free.second == 0) continue;
            SetupError(setting + ": " + folder +
                       " is read-only and mounted as a CD-ROM, which reports 0 bytes free");
        }
        if (!FreeSizeMountOptions(free.second).empty()) continue;
        SetupError(setting + ": DOSBox reports a drive's free space only as N MB in whole clusters of " +
                   std::to_string(kHardDiskClusterBytes) + " bytes, N from 0 to " +
                   std::to_string(kHardDiskMostMegabytes) + " (0, " + std::to_string(HardDiskFreeBytes(1)) +
                   ", " + std::to_string(HardDiskFreeBytes(2)) + ", ..., " +
                   std::to_string(HardDiskFreeBytes(kHardDiskMostMegabytes)) + "), or as N KB up to " +
                   std::to_string(kFloppyMostKilobytes) +
                   " KB (a floppy); the nearest: " + NearestFreeBytes(free.second));
    }
}

// The MOUNT options of a drive: a CD-ROM for a read-only folder, else those of its --free,
// the last one given; empty without one.
std::string DriveMountOptions(const HarnessOptions& options, char letter) {
    if (OnReadOnlyFileSystem(DriveFolder(options, letter))) return " -t cdrom";
    std::string mount;
    for (const auto& free : options.freeBytes)
        if (free.first == letter) mount = FreeSizeMountOptions(free.second);
    return mount;
}

// Whether the file begins as a DOS program's MZ header does (MZ, or ZM as DOS also takes).
bool IsDosProgram(const std::string& path) {
    char magic[2] = {0, 0};
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    size_t got = fread(magic, 1, sizeof magic, file);
    fclose(file);
    return got == sizeof magic &&
           ((magic[0] == 'M' && magic[1] == 'Z') || (magic[0] == 'Z' && magic[1] == 'M'));
}

// The scripted console's options, less --fail-write, which needs its own DOS world.
HarnessOptions ParseOptions(int argc, char** argv) {
    HarnessOptions options = ParseHarnessOptions(argc, argv, "zu154-dosbox");
    if (options.faultedWrite != 0)
        SetupError("--fail-write is not available under DOSBox (zu154-sim has it)");
    if (options.drives.empty()) SetupError("--drive L=DIR is required (DOSBox mounts no host root)");
    if (options.floppyGiven)
        SetupError("--floppy is not available under DOSBox (zu154-qemu has a floppy drive B:)");
    CheckFreeSettings(options);
    char resolved[PATH_MAX];
    if (realpath(options.release.c_str(), resolved) == nullptr)
        SetupError("--release: no such file: " + options.release);
    options.release = resolved;
    if (!IsDosProgram(options.release))
        SetupError("--release: " + options.release +
                   " is not a DOS program (no MZ header); pack the release from build/zu154-dos.exe, "
                   "or run this one with zu154-sim");
    return options;
}

// The script of --keys as plan words, and the names of its snapshots by number.
std::vector<uint16_t> PlanOfScript(const std::string& keysFile, std::vector<std::string>* snapNames) {
    std::vector<uint16_t> plan;
    for (const KeyScriptStep& step : ReadKeyScriptSteps(keysFile)) {
        if (step.kind == kStepKey) {
            plan.push_back(step.keystroke);
        } else if (step.kind == kStepWait) {
            plan.push_back(kPlanWait);
        } else {
            plan.push_back(kPlanSnap);
            plan.push_back(static_cast<uint16_t>(snapNames->size()));
            snapNames->push_back(step.text);
        }
    }
    plan.push_back(kPlanEnd);
    return plan;
}

char FreeLetter(const HarnessOptions& options) {
    for (char letter = 'Y'; letter > 'C'; letter--) {
        bool used = false;
        for (const auto& drive : options.drives) used = used || drive.first == letter;
        if (!used) return letter;
    }
    SetupError("no drive letter left for the key feeder");
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The autoexec lines before the program: PKZIP.EXE from the feeder's drive on the PATH.
std::string ShellPathLine(char feederDrive) {
    return "set PATH=Z:\\;" + std::string(1, feederDrive) + ":\\\n";
}

// The autoexec's end: DOSBox exits; with --shell-after the autoexec just ends, and DOSBox's
// shell goes on to read the keys the program left, as DOS's would (a nested shell would
// first print DOSBox's welcome box over the screen). KEYFEED /S records the screen when
// the shell waits again and types EXIT, which ends the shell and DOSBox.
std::string AutoexecEnd(const HarnessOptions& options) { return options.shellAfter ? "" : "exit\n"; }

std::string Cycles() {
    const char* cycles = getenv("ZU_DOSBOX_CYCLES");
    return cycles != nullptr && cycles[0] != 0 ? cycles : "max";
}

std::string DosboxConfig(const HarnessOptions& options, char feederDrive, const std::string& work,
                         const std::string& program) {
    std::string conf =
        "[sdl]\noutput=surface\n[dosbox]\nmachine=" + std::string(options.mono ? "hercules" : "svga_s3") +
        "\nmemsize=16\n[cpu]\ncore=normal\ncycles=" + Cycles() +
        "\n[mixer]\nnosound=true\n"
        "[speaker]\npcspeaker=false\n[dos]\nkeyboardlayout=none\n[autoexec]\n@echo off\n";
    for (const auto& drive : options.drives)
        conf += "mount " + std::string(1, drive.first) + " " + Quoted(drive.second) +
                DriveMountOptions(options, drive.first) + "\n";
    conf += "mount " + std::string(1, feederDrive) + " " + Quoted(work) + "\n";
    std::string cd = options.cd.empty() ? std::string(1, options.drives[0].first) + ":\\" : options.cd;
    conf += cd.substr(0, 2) + "\n";
    if (cd.size() > 2) conf += "cd " + (cd.size() > 3 ? cd.substr(2) : std::string("\\")) + "\n";
    std::string feeder(1, feederDrive);
    conf += ShellPathLine(feederDrive);
    const char* comspec = getenv("ZU_DOSBOX_COMSPEC");
    if (comspec != nullptr && comspec[0] != 0) conf += "set COMSPEC=" + std::string(comspec) + "\n";
    conf += "cls\n";  // the program starts on a blank screen, the cursor at the top left
    conf += feeder + ":\\KEYFEED.COM " + (options.shellAfter ? "/S " : "") + feeder + ":\\PLAN.BIN " +
            feeder + ":\\RESULT.BIN " + program;
    for (const char* arg : options.args) conf += std::string(" ") + arg;
    conf += "\n" + AutoexecEnd(options);
    return conf;
}

// The wall-clock seconds since DOSBox started at which each record was seen in the result
// file, when ZU_DOSBOX_TIMES asks for them.
std::vector<double> recordsSeen;

double SecondsSince(const struct timespec& from) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - from.tv_sec) +
           static_cast<double>(now.tv_nsec - from.tv_nsec) * 1e-9;
}

void NoteRecordsSeen(const std::string& results, const struct timespec& started) {
    struct stat st;
    if (stat(results.c_str(), &st) != 0) return;
    size_t records = static_cast<size_t>(st.st_size) / sizeof(FeederRecord);
    double now = SecondsSince(started);
    while (recordsSeen.size() < records) recordsSeen.push_back(now);
}

// DOSBox without a window or sound, its messages in the log; killed when it runs too long.
bool RunDosbox(const std::string& conf, const std::string& log, const std::string& results) {
    bool timed = getenv("ZU_DOSBOX_TIMES") != nullptr;
    struct timespec started;
    clock_gettime(CLOCK_MONOTONIC, &started);
    pid_t pid = fork();
    if (pid < 0) RunError("cannot start dosbox");
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        FILE* out = freopen(log.c_str(), "w", stdout);
        if (out != nullptr) dup2(fileno(stdout), 2);
        execlp("dosbox", "dosbox", "-conf", conf.c_str(), "-exit", static_cast<char*>(nullptr));
        _exit(127);
    }
    const char* limit = getenv("ZU_DOSBOX_TIMEOUT");
    int seconds = limit != nullptr && atoi(limit) > 0 ? atoi(limit) : kDefaultTimeoutSeconds;
    long perSecond = timed ? 1000 : 50;
    struct timespec step = {0, 1000 * 1000 * 1000 / perSecond};
    for (long waited = 0; waited < seconds * perSecond && endingSignal == 0; waited++) {
        int status;
        if (timed) NoteRecordsSeen(results, started);
        if (waitpid(pid, &status, WNOHANG) == pid) {
            if (timed) NoteRecordsSeen(results, started);
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        nanosleep(&step, nullptr);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (endingSignal != 0) EndBySignal(endingSignal);
    return false;
}

void LoadMachine(const FeederRecord& record) {
    PcMachineInit(record.mono != 0);
    uint16_t segment = PcMachineActiveSegment();
    for (uint16_t i = 0; i < kVideoBytes; i++) PcPokeVideo(segment, i, record.video[i]);
    PcSetCursorPosition(record.cursorRow, record.cursorColumn);
    PcSetCursorShape(record.cursorStart, record.cursorEnd);
    for (int i = 0; i < record.keyCount; i++) PcStoreKeystroke(record.keys[i]);
}

// What the feeder found of the program's interrupt handlers, one NAME=VALUE a line; the
// handler lines only when the program waited for a key, when the feeder checks them.
std::string VectorChecksText(const FeederRecord& record) {
    std::string text = "left_in_program=" + std::to_string(record.vectorsLeftInProgram) + "\n";
    if (record.vectorsLeftInProgram > 0)
        text += "first_left=" + std::to_string(record.firstVectorLeft) + "\n";
    if (!record.handlersChecked) return text;
    text += "handlers_in_program=" + std::to_string(record.handlersOwned) + "\n";
    text += "break_returned=" + std::to_string(record.breakReturned) + "\n";
    text += "critical_fail_allowed=" + std::to_string(record.failAllowedAnswer) + "\n";
    text += "critical_ignore_allowed=" + std::to_string(record.ignoreAllowedAnswer) + "\n";
    return text;
}

double ClockSeconds(uint32_t ticks, uint16_t count) {
    return (static_cast<double>(ticks) * kClockCountsPerTick + count) / kClockCountsPerSecond;
}

// Writes the snapshots the records hold; the exit code of the final record, or -1 (also
// when --shell-after asked for the shell's screen and there is none).
int WriteOutputs(const std::string& results, const HarnessOptions& options,
                 const std::vector<std::string>& snapNames) {
    std::string bytes = ReadWholeFile(results);
    int code = -1;
    bool shellScreen = false;
    const char* timesPath = getenv("ZU_DOSBOX_TIMES");
    FILE* times = timesPath != nullptr ? fopen(timesPath, "w") : nullptr;
    for (size_t at = 0; at + sizeof(FeederRecord) <= bytes.size(); at += sizeof(FeederRecord)) {
        FeederRecord record;
        memcpy(&record, bytes.data() + at, sizeof record);
        size_t index = at / sizeof(FeederRecord);
        if (times != nullptr)
            fprintf(times, "%c %u %.6f %.6f %.6f %.4f\n", record.kind, static_cast<unsigned>(record.argument),
                    ClockSeconds(record.clockTicks, record.clockCount),
                    ClockSeconds(record.waitTicks, record.waitCount),
                    ClockSeconds(record.startTicks, record.startCount),
                    index < recordsSeen.size() ? recordsSeen[index] : -1.0);
        if (record.kind == kRecordExecFailed)
            SetupError("DOS cannot run the release file (error " + std::to_string(record.argument) + ")");
        LoadMachine(record);
        if (record.kind == kRecordSnapshot && record.argument < snapNames.size()) {
            WriteTextFile(options.outDir + "/" + snapNames[record.argument] + ".screen", SnapshotText());
        } else if (record.kind == kRecordFinal) {
            WriteTextFile(options.outDir + "/final.screen", SnapshotText());
            WriteTextFile(options.outDir + "/keyboard", KeyboardText());
            WriteTextFile(options.outDir + "/dos-stack", std::to_string(record.stackBytes) + "\n");
            WriteTextFile(options.outDir + "/dos-vectors", VectorChecksText(record));
            code = record.argument & kFinalScriptEnded ? kExitScriptEnded : record.argument & 0xFF;
        } else if (record.kind == kRecordShell) {
            WriteTextFile(options.outDir + "/after.screen", SnapshotText());
            shellScreen = true;
        }
    }
    if (times != nullptr) fclose(times);
    return options.shellAfter && !shellScreen ? -1 : code;
}

std::string FeederProgram() {
    const char* path = getenv("ZU_KEYFEED");
    return path != nullptr ? path : ZU_KEYFEED_PATH;
}

}  // namespace

int main(int argc, char** argv) {
    HarnessOptions options = ParseOptions(argc, argv);
    std::vector<std::string> snapNames;
    std::vector<uint16_t> plan = PlanOfScript(options.keysFile, &snapNames);

    const char* temporary = getenv("TMPDIR");
    std::string workTemplate =
        std::string(temporary != nullptr && temporary[0] != 0 ? temporary : "/tmp") + "/zu154-dosbox.XXXXXX";
    CatchEndingSignals();
    if (mkdtemp(&workTemplate[0]) == nullptr) SetupError("cannot make a work folder in " + workTemplate);
    std::string work = workTemplate;
    workFolder = work;
    atexit(RemoveWorkFolder);
    char feederDrive = FreeLetter(options);
    CopyWholeFile(FeederProgram(), work + "/KEYFEED.COM");
    CopyWholeFile(ZU_PKZIP_PATH, work + "/PKZIP.EXE");
    WriteWholeFile(work + "/PLAN.BIN", plan.data(), plan.size() * sizeof plan[0]);
    std::string program = DosPathOf(options, options.release);
    if (program.empty()) {  // outside every drive: it runs from the feeder's drive
        CopyWholeFile(options.release, work + "/ZU-154.EXE");
        program = DosPathBelow(feederDrive, "ZU-154.EXE");
    }
    std::string conf = work + "/dosbox.conf";
    std::string text = DosboxConfig(options, feederDrive, work, program);
    WriteWholeFile(conf, text.data(), text.size());

    bool finished = RunDosbox(conf, work + "/dosbox.log", work + "/RESULT.BIN");
    int code = WriteOutputs(work + "/RESULT.BIN", options, snapNames);
    if (!finished || code < 0) {
        std::string tail = LogTail(work + "/dosbox.log", 5);
        for (size_t from = 0, end; from < tail.size(); from = end + 1) {
            end = tail.find('\n', from);
            if (end == std::string::npos) end = tail.size();
            fprintf(stderr, "zu154-dosbox: dosbox: %s\n", tail.substr(from, end - from).c_str());
        }
        fprintf(stderr, "zu154-dosbox: DOSBox %s without the program's end%s; %s\n",
                finished ? "finished" : "was stopped", options.shellAfter ? " or the shell's screen" : "",
                getenv("ZU_DOSBOX_KEEP") != nullptr ? ("its files stay in " + work).c_str()
                                                    : "ZU_DOSBOX_KEEP=1 keeps its files");
        return kExitNoResult;
    }
    return code;
}
