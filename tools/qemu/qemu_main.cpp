// zu154-qemu: runs a release file on FreeDOS in QEMU with the scripted console's contract
// and outputs.
//   zu154-qemu --release FILE --drive C=DIR [--drive D=DIR]... [--cd 'C:\DIR'] [--keys FILE|-]
//              [--out DIR] [--free L=BYTES]... [--mono] [--shell-after]
//              [--floppy B=DIR|none[,readonly]] [-- ARG...]
// It boots the FreeDOS diskette in drive A: with an AUTOEXEC.BAT that installs WATCH.COM,
// goes to the --cd directory and starts the release; each --drive folder is copied into a
// FAT16 hard disk (C:, D:, ... in order) and copied back out after the run, dates and
// attributes as the disk holds them. --free L=BYTES marks clusters of drive L's disk bad
// until DOS finds exactly BYTES free (a multiple of its cluster size). --floppy puts a
// 1.44 MB diskette made from DIR in drive B: (copied back unless readonly), or none.
// The key script is typed through QEMU's monitor (QMP send-key) whenever the program waits
// for a key; the snapshots are read from video memory and the BIOS data area. OUT/dos-stack
// is how much of the program's stack reserve the run wrote, OUT/dos-vectors how many
// interrupt vectors still lead into its memory once it has ended. --shell-after: FreeCOM
// then runs what the program left in the keyboard buffer; its screen when it waits at its
// prompt is OUT/after.screen. Exit status: the program's own, 3 when the script ended
// while it waited (the program is then ended with 3, as the scripted console ends it), 2 for
// usage errors and what only zu154-sim can do, 4 when QEMU did not finish the run.
// QEMU runs without a display on TCG with a 486; ZU_QEMU_TIMEOUT (seconds, default 120)
// bounds a run, ZU_QEMU_KEEP=1 keeps its work folder.
#include <ctype.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
#include "tools/qemu/key_chords.h"
#include "tools/qemu/qmp_client.h"
#include "tools/qemu/watch_area.h"
#include "tools/release/fat_image.h"

// The PC machine here only holds what QEMU's memory says; nothing runs on it, so the
// headless backend's hooks are never called.

namespace {

const int kDefaultTimeoutSeconds = 120;
const int kSampleMs = 15;
const int kKeyHoldMs = 10;
const int kKeyArrivalMs = 2000;
// Waiting for a key: this long and two timer ticks without a change, and this many empty
// keyboard checks (or a read that blocks) in that time.
const int kQuietMs = 100;
const uint32_t kQuietTicks = 2;
// FreeCOM at its prompt: longer, since between reading a command and starting it FreeCOM
// also checks the keyboard while the screen stands still.
const int kShellQuietMs = 500;
const uint32_t kShellQuietTicks = 9;
const uint16_t kQuietPolls = 10;

const uint32_t kBiosDataAddress = 0x400;
const uint32_t kBiosDataBytes = 0x100;
const uint32_t kColourVideoAddress = 0xB8000, kMonoVideoAddress = 0xB0000;
const uint16_t kEquipment = 0x10, kCursorPosition = 0x50, kCursorShape = 0x60, kTicks = 0x6C;
const uint16_t kBufferHead = 0x1A, kBufferTail = 0x1C, kBufferStart = 0x80, kBufferEnd = 0x82;
const int kBufferMostKeys = 15;          // the BIOS ring keeps one of its 16 slots free
const uint32_t kProgramBytes = 0x20000;  // a program's PSP segment and the far one after it

// ---- The run's work folder and QEMU, given up on every way out ----

std::string workFolder;
pid_t qemuPid = -1;

void EndQemu() {
    if (qemuPid <= 0) return;
    kill(qemuPid, SIGKILL);
    waitpid(qemuPid, nullptr, 0);
    qemuPid = -1;
}

void CleanUp() {
    EndQemu();
    if (workFolder.empty() || getenv("ZU_QEMU_KEEP") != nullptr) return;
    std::error_code ignored;
    std::filesystem::remove_all(workFolder, ignored);
    workFolder.clear();
}

// A signal that asks the run to end is only noted in its handler, where ending QEMU and
// removing the work folder would not be safe (a handler may interrupt the heap); the run's
// loops, which all sleep through SleepMs, end it there.
volatile sig_atomic_t endingSignal = 0;

void NoteEndingSignal(int signal) { endingSignal = signal; }

void EndIfSignalled() {
    if (endingSignal == 0) return;
    CleanUp();
    _exit(128 + endingSignal);
}

void SleepMs(int ms) {
    struct timespec step = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&step, nullptr);
    EndIfSignalled();
}

long NowMs() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// ---- Options ----

// The release must be a DOS program: refused at once, before anything boots.
void CheckRelease(const std::string& release) {
    FILE* file = fopen(release.c_str(), "rb");
    if (file == nullptr) SetupError("--release: cannot read " + release);
    char magic[2] = {0, 0};
    size_t got = fread(magic, 1, 2, file);
    fclose(file);
    if (got != 2 || magic[0] != 'M' || magic[1] != 'Z')
        SetupError("--release: " + release + " is not a DOS program (no MZ header)");
}

// The hard disks take C:, D:, ... in the order DOS gives their partitions letters.
void CheckDrives(const HarnessOptions& options) {
    if (options.drives.empty())
        SetupError("--drive C=DIR is required (FreeDOS boots from A: and runs from C:)");
    for (size_t i = 0; i < options.drives.size(); i++) {
        char letter = options.drives[i].first;
        if (letter != static_cast<char>('C' + i))
            SetupError(std::string("--drive ") + letter +
                       ": the hard disks are C:, D:, ... in order (A: boots, "
                       "B: is --floppy)");
        if (OnReadOnlyFileSystem(options.drives[i].second))
            SetupError(std::string("--drive ") + letter + ": " + options.drives[i].second +
                       " is read-only; this FreeDOS has no CD-ROM driver (--floppy B=DIR,readonly is a "
                       "write-protected medium)");
    }
    for (const auto& free : options.freeBytes)
        if (free.first < 'C' || static_cast<size_t>(free.first - 'C') >= options.drives.size())
            SetupError("--free " + std::string(1, free.first) + ": no --drive " + std::string(1, free.first) +
                       "=DIR");
}

HarnessOptions ParseOptions(int argc, char** argv) {
    HarnessOptions options = ParseHarnessOptions(argc, argv, "zu154-qemu");
    if (options.faultedWrite != 0) SetupError("--fail-write is not available under QEMU (zu154-sim has it)");
    char resolved[PATH_MAX];
    if (realpath(options.release.c_str(), resolved) == nullptr)
        SetupError("--release: no such file: " + options.release);
    options.release = resolved;
    CheckRelease(options.release);
    CheckDrives(options);
    return options;
}

// The script's steps, checked whole before anything starts; keys a PC keyboard cannot type
// are refused.
std::vector<KeyScriptStep> StepsOfScript(const std::string& keysFile) {
    std::vector<KeyScriptStep> steps = ReadKeyScriptSteps(keysFile);
    for (const KeyScriptStep& step : steps)
        if (step.kind == kStepKey && KeyChord(step.keystroke).empty())
            SetupError("key script line " + std::to_string(step.line) + ": keystroke " +
                       std::to_string(step.keystroke) + " has no key on a PC keyboard");
    return steps;
}

// ---- The disks ----

std::string DiskettePath() {
    const char* path = getenv("ZU_FREEDOS_DISKETTE");
    return path != nullptr ? path : ZU_FREEDOS_DISKETTE;
}

const char* const kWatcherName = "WATCH.COM";

// AUTOEXEC.BAT: WATCH.COM resident, PKZIP.EXE on the PATH, the --cd directory, a blank
// screen with the cursor at the top left, the program, and WATCH /E with its exit code.
std::string Autoexec(const HarnessOptions& options, const std::string& program) {
    std::string text = "@ECHO OFF\r\nA:\\" + std::string(kWatcherName) + (options.mono ? " /M" : "") + "\r\n";
    text += "PATH A:\\\r\n";
    std::string cd = options.cd.empty() ? std::string(1, options.drives[0].first) + ":\\" : options.cd;
    text += cd.substr(0, 2) + "\r\n";
    if (cd.size() > 2) text += "CD " + (cd.size() > 3 ? cd.substr(2) : std::string("\\")) + "\r\n";
    text += "CLS\r\n" + program;
    for (const char* arg : options.args) text += std::string(" ") + arg;
    text += "\r\nA:\\" + std::string(kWatcherName) + " /E %ERRORLEVEL%\r\n";
    return text;
}

// The boot diskette with AUTOEXEC.BAT, WATCH.COM, PKZIP.EXE and, when no drive holds it,
// the release as A:\ZU-154.EXE.
std::string BootDiskette(const HarnessOptions& options) {
    std::string added = workFolder + "/a";
    mkdir(added.c_str(), 0755);
    std::string program = DosPathOf(options, options.release);
    if (program.empty()) {
        CopyWholeFile(options.release, added + "/ZU-154.EXE");
        program = "A:\\ZU-154.EXE";
    }
    std::string autoexec = Autoexec(options, program);
    WriteWholeFile(added + "/AUTOEXEC.BAT", autoexec.data(), autoexec.size());
    CopyWholeFile(ZU_WATCH_PATH, added + "/" + kWatcherName);
    CopyWholeFile(ZU_PKZIP_PATH, added + "/PKZIP.EXE");
    std::string image = workFolder + "/a.img";
    std::string error;
    if (!AddFolderToImage(DiskettePath().c_str(), image.c_str(), added.c_str(), &error))
        SetupError("cannot make the boot diskette: " + error);
    return image;
}

uint64_t TreeBytes(const std::string& folder) {
    uint64_t bytes = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
        if (entry.is_regular_file(ignored)) bytes += entry.file_size(ignored);
    return bytes;
}

const uint64_t kCylinderBytes = static_cast<uint64_t>(kImageHeads) * kImageSectorsPerTrack * 512;

// A disk for the folder: 64 MB; with --free the smallest one that holds its files and that
// free space, so that its clusters are as small as a disk of that size has them (one
// sector up to 32 MB), as DOSBox's and the scripted console's drives report them.
std::string HardDisk(const HarnessOptions& options, size_t index) {
    char letter = options.drives[index].first;
    const std::string& folder = options.drives[index].second;
    const uint64_t* free = nullptr;
    uint64_t wanted = 0;
    for (const auto& setting : options.freeBytes)
        if (setting.first == letter) {
            wanted = setting.second;
            free = &wanted;
        }
    int cylinders = kImageDefaultCylinders;
    if (free != nullptr) {
        uint64_t needed = TreeBytes(folder) * 2 + *free;
        cylinders = std::max<int>(kImageMinCylinders,
                                  static_cast<int>(std::min<uint64_t>(needed / kCylinderBytes + 2, INT_MAX)));
    }
    if (cylinders > kImageMaxCylinders)
        SetupError("--drive " + std::string(1, letter) + ": too large for a disk image");
    std::string image = workFolder + "/" + std::string(1, static_cast<char>(tolower(letter))) + ".img";
    std::string error;
    if (!WriteHardDiskImage(image.c_str(), folder.c_str(), cylinders, &error))
        SetupError("--drive " + std::string(1, letter) + ": " + error);
    if (free != nullptr && !LimitImageFreeSpace(image.c_str(), *free, &error))
        SetupError("--free " + std::string(1, letter) + "=" + std::to_string(*free) + ": " + error);
    return image;
}

std::string FloppyB(const HarnessOptions& options) {
    if (!options.floppyGiven || options.floppyNone) return "";
    std::string image = workFolder + "/b.img";
    std::string error;
    if (!WriteFloppyImage(image.c_str(), options.floppyFolder.c_str(), &error))
        SetupError("--floppy: " + error);
    return image;
}

// The image's files back into folder: extracted beside the old ones, which then go.
bool CopyBack(const std::string& image, const std::string& folder, std::string* error) {
    std::string fresh = folder + "/.zu154-qemu-" + std::to_string(getpid());
    if (!ExtractImage(image.c_str(), fresh.c_str(), error)) {
        std::error_code ignored;
        std::filesystem::remove_all(fresh, ignored);
        return false;
    }
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
        if (entry.path() == fresh) continue;
        std::filesystem::remove_all(entry.path(), failed);
        if (failed) break;
    }
    for (const auto& entry : std::filesystem::directory_iterator(fresh, failed)) {
        std::filesystem::rename(entry.path(), folder + "/" + entry.path().filename().string(), failed);
        if (failed) break;
    }
    std::filesystem::remove(fresh, failed);
    if (failed) *error = folder + ": " + failed.message();
    return !failed;
}

// ---- QEMU ----

std::string QemuProgram() {
    const char* path = getenv("ZU_QEMU");
    if (path != nullptr) return path;
    // Debian's qemu-system-i386 is a shell script that runs this binary; started directly,
    // its pid is QEMU's own.
    const char* binary = "/usr/libexec/qemu-system-i386";
    return access(binary, X_OK) == 0 ? binary : "qemu-system-i386";
}

void StartQemu(const std::vector<std::string>& arguments, const std::string& log) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) RunError("cannot start QEMU");
    if (pid == 0) {
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    qemuPid = pid;
}

std::vector<std::string> QemuArguments(const HarnessOptions& options, const std::string& bootImage,
                                       const std::vector<std::string>& disks, const std::string& floppyB) {
    std::vector<std::string> a = {
        QemuProgram(), "-nodefaults", "-display",   "none", "-vga",          "std", "-machine",
        "pc",          "-accel",      "tcg",        "-cpu", "486",           "-m",  "4",
        "-boot",       "a",           "-no-reboot", "-rtc", "base=localtime"};
    a.push_back("-drive");
    a.push_back("file=" + bootImage + ",format=raw,if=floppy,index=0");
    if (options.floppyGiven) {
        std::string drive = "if=floppy,index=1";
        if (!floppyB.empty()) drive += ",format=raw,file=" + floppyB;
        if (options.floppyReadOnly) drive += ",readonly=on";
        a.push_back("-drive");
        a.push_back(drive);
    }
    // virtio-blk: SeaBIOS's IDE reset can wait out its 32 s timeout on a busy machine.
    for (const std::string& disk : disks) {
        a.push_back("-drive");
        a.push_back("file=" + disk + ",format=raw,if=virtio");
    }
    a.insert(a.end(), {"-qmp", "unix:" + workFolder + "/qmp.sock,server=on,wait=off", "-chardev",
                       "socket,id=com1,path=" + workFolder + "/serial.sock,server=on,wait=off", "-serial",
                       "chardev:com1", "-debugcon", "file:" + workFolder + "/debug.txt"});
    return a;
}

bool QemuRunning() {
    if (qemuPid <= 0) return false;
    int status;
    if (waitpid(qemuPid, &status, WNOHANG) != qemuPid) return true;
    qemuPid = -1;
    return false;
}

// ---- What the guest's memory says ----

struct Sample {
    std::string bios;   // 0040:0000 to 0040:00FF
    std::string video;  // the active text page, 4,000 bytes
    long when = 0;
};

uint16_t Word(const std::string& bytes, uint16_t offset) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) | static_cast<uint8_t>(bytes[offset + 1])
                                                                           << 8);
}
uint32_t Dword(const std::string& bytes, uint16_t offset) {
    return Word(bytes, offset) | static_cast<uint32_t>(Word(bytes, offset + 2)) << 16;
}

bool Monochrome(const std::string& bios) {
    return (Word(bios, kEquipment) & kVideoModeBits) == kMonochromeMode;
}

int BufferedKeys(const std::string& bios) {
    int ring = Word(bios, kBufferEnd) - Word(bios, kBufferStart);
    if (ring <= 0) return 0;
    return ((Word(bios, kBufferTail) - Word(bios, kBufferHead)) % ring + ring) % ring / 2;
}

int ProgramDepth(const std::string& bios) {
    return static_cast<uint16_t>(Word(bios, kWatchExecBegun) - Word(bios, kWatchExecEnded));
}

struct Run {
    HarnessOptions options;
    QmpClient qmp;
    std::string debugPath;
    long deadline = 0;
    uint32_t programBytes = 0;  // the program's memory block when it last waited; 0: not seen
};

std::string Memory(Run* run, uint32_t address, uint32_t count) {
    std::string bytes = QmpReadMemory(&run->qmp, address, count);
    if (bytes.empty()) RunError("QEMU's monitor stopped answering");
    return bytes;
}

Sample Take(Run* run) {
    Sample sample;
    sample.bios = Memory(run, kBiosDataAddress, kBiosDataBytes);
    sample.video =
        Memory(run, Monochrome(sample.bios) ? kMonoVideoAddress : kColourVideoAddress, kVideoBytes);
    sample.when = NowMs();
    return sample;
}

// The size of the memory block DOS gave the program (its MCB, the paragraph before its PSP).
void NoteProgramMemory(Run* run, const Sample& sample) {
    uint16_t psp = Word(sample.bios, kWatchProgramPsp);
    if (psp == 0) return;
    std::string mcb = Memory(run, static_cast<uint32_t>(psp - 1) * 16, 16);
    run->programBytes = static_cast<uint32_t>(Word(mcb, 3)) * 16;
}

// The run is over its time, or QEMU has gone: exit code 4.
void CheckAlive(Run* run) {
    if (!QemuRunning()) RunError("QEMU ended before the run did");
    if (NowMs() > run->deadline) RunError("the run took longer than its time; QEMU was stopped");
}

// The exit code WATCH /E reported, or -1 while the program runs.
int ReportedExitCode(Run* run) {
    std::string debug = ReadWholeFile(run->debugPath);
    size_t at = debug.find("exit ");
    if (at == std::string::npos || debug.find('\n', at) == std::string::npos) return -1;
    return atoi(debug.c_str() + at + 5) & 0xFF;
}

bool DebugSays(Run* run, const char* word) {
    return ReadWholeFile(run->debugPath).find(word) != std::string::npos;
}

// The screen and cursor of a sample as the PC machine's, for the snapshot writer.
void LoadMachine(const Sample& sample) {
    PcMachineInit(Monochrome(sample.bios));
    uint16_t segment = PcMachineActiveSegment();
    for (uint16_t i = 0; i < kVideoBytes; i++) PcPokeVideo(segment, i, static_cast<uint8_t>(sample.video[i]));
    uint16_t position = Word(sample.bios, kCursorPosition), shape = Word(sample.bios, kCursorShape);
    PcSetCursorPosition(static_cast<uint8_t>(position >> 8), static_cast<uint8_t>(position));
    PcSetCursorShape(static_cast<uint8_t>(shape >> 8), static_cast<uint8_t>(shape));
    uint16_t at = Word(sample.bios, kBufferHead);
    for (int i = BufferedKeys(sample.bios); i > 0; i--) {
        PcStoreKeystroke(Word(sample.bios, static_cast<uint16_t>(at)));
        at += 2;
        if (at == Word(sample.bios, kBufferEnd)) at = Word(sample.bios, kBufferStart);
    }
}

void WriteScreen(const HarnessOptions& options, const std::string& name, const Sample& sample) {
    LoadMachine(sample);
    WriteTextFile(options.outDir + "/" + name + ".screen", SnapshotText());
}

// What tells a waiting program from a working one, compared between two samples.
bool SameState(const Sample& a, const Sample& b) {
    return a.video == b.video && Word(a.bios, kCursorPosition) == Word(b.bios, kCursorPosition) &&
           Word(a.bios, kCursorShape) == Word(b.bios, kCursorShape) &&
           Word(a.bios, kBufferHead) == Word(b.bios, kBufferHead) &&
           Word(a.bios, kBufferTail) == Word(b.bios, kBufferTail) &&
           Word(a.bios, kWatchDiskBegun) == Word(b.bios, kWatchDiskBegun) &&
           Word(a.bios, kWatchExecBegun) == Word(b.bios, kWatchExecBegun) &&
           Word(a.bios, kWatchExecEnded) == Word(b.bios, kWatchExecEnded);
}

// Waits until the program `depth` EXECs deep waits for a key with the buffer empty (true)
// or WATCH /E has reported its end (false): for kQuietMs and two timer ticks nothing
// changed, no disk call ran, and it checked the keyboard often or is blocked in a read.
bool AwaitKeyWait(Run* run, int depth, Sample* waiting) {
    Sample since = Take(run);
    for (;;) {
        CheckAlive(run);
        if (depth > 0 && ReportedExitCode(run) >= 0) return false;
        SleepMs(kSampleMs);
        Sample now = Take(run);
        bool idle = BufferedKeys(now.bios) == 0 && ProgramDepth(now.bios) == depth &&
                    Word(now.bios, kWatchDiskBegun) == Word(now.bios, kWatchDiskEnded);
        if (!idle || !SameState(since, now)) {
            since = now;
            continue;
        }
        bool polled = static_cast<uint16_t>(Word(now.bios, kWatchEmptyPolls) -
                                            Word(since.bios, kWatchEmptyPolls)) >= kQuietPolls ||
                      static_cast<uint8_t>(now.bios[kWatchInRead]) != 0;
        int quietMs = depth > 0 ? kQuietMs : kShellQuietMs;
        uint32_t quietTicks = depth > 0 ? kQuietTicks : kShellQuietTicks;
        if (now.when - since.when >= quietMs &&
            Dword(now.bios, kTicks) - Dword(since.bios, kTicks) >= quietTicks && polled) {
            *waiting = now;
            if (depth == 1) NoteProgramMemory(run, now);
            return true;
        }
    }
}

// Types one keystroke once the BIOS buffer has room, and waits until the BIOS has stored
// it (or the program ended).
void TypeKey(Run* run, uint16_t keystroke) {
    Sample now = Take(run);
    while (BufferedKeys(now.bios) >= kBufferMostKeys) {
        CheckAlive(run);
        if (ReportedExitCode(run) >= 0) return;
        SleepMs(kSampleMs);
        now = Take(run);
    }
    uint16_t tail = Word(now.bios, kBufferTail);
    if (!QmpSendKeys(&run->qmp, KeyChord(keystroke), kKeyHoldMs)) RunError("QEMU refused a key");
    long until = NowMs() + kKeyArrivalMs;
    while (NowMs() < until && ReportedExitCode(run) < 0) {
        SleepMs(kSampleMs / 3 + 1);
        if (Word(Take(run).bios, kBufferTail) != tail) return;
    }
}

// Waits until FreeCOM has started the program (WATCH.COM, resident, has counted it).
void AwaitProgramStart(Run* run) {
    for (;;) {
        CheckAlive(run);
        if (ReportedExitCode(run) >= 0) return;
        Sample now = Take(run);
        if (ProgramDepth(now.bios) >= 1) return;
        SleepMs(kSampleMs);
    }
}

void SendSerial(Run* run, uint8_t byte) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::string path = workFolder + "/serial.sock";
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (fd < 0 || connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0 ||
        write(fd, &byte, 1) != 1)
        RunError("cannot reach QEMU's serial port");
    // QEMU takes the byte before the socket goes; a closed socket would lose it.
    SleepMs(50);
    close(fd);
    (void)run;
}

// Waits for WATCH /E's report of the program's exit code.
int AwaitExitCode(Run* run) {
    for (;;) {
        CheckAlive(run);
        int code = ReportedExitCode(run);
        if (code >= 0) return code;
        SleepMs(kSampleMs);
    }
}

// Vectors that lead into the ended program's memory (its block as it last waited, else its
// PSP's 64 KB and the far segment after it), and the lowest of them. Programs it started
// are not its own: FreeCOM 0.82pl3 run as COMMAND /C leaves INT 0 in its freed memory.
std::string VectorChecksText(Run* run, uint16_t psp) {
    std::string table = Memory(run, 0, 1024);
    uint32_t start = static_cast<uint32_t>(psp) * 16;
    uint32_t bytes = run->programBytes != 0 ? run->programBytes : kProgramBytes;
    int count = 0, first = -1;
    for (int vector = 0; vector < 256; vector++) {
        uint32_t value = Dword(table, static_cast<uint16_t>(vector * 4));
        uint32_t linear = (value >> 16) * 16 + (value & 0xFFFF);
        if (psp == 0 || linear < start || linear >= start + bytes) continue;
        if (first < 0) first = vector;
        count++;
    }
    std::string text = "left_in_program=" + std::to_string(count) + "\n";
    if (count > 0) text += "first_left=" + std::to_string(first) + "\n";
    return text;
}

// The bytes of the stack reserve the program wrote: from the lowest one no longer WATCH.COM's
// paint up to the reserve's top.
int StackBytes(Run* run, uint16_t psp) {
    if (psp == 0) return 0;
    std::string reserve =
        Memory(run, static_cast<uint32_t>(psp) * 16 + kStackBottom, kStackTop - kStackBottom);
    size_t offset = 0;
    while (offset < reserve.size() && static_cast<uint8_t>(reserve[offset]) == kStackPaint) offset++;
    return static_cast<int>(reserve.size() - offset);
}

// Runs the key script: keys typed as the program waits, snapshots taken; the exit code.
int RunScript(Run* run, const std::vector<KeyScriptStep>& steps) {
    const HarnessOptions& options = run->options;
    AwaitProgramStart(run);
    Sample waiting;
    for (const KeyScriptStep& step : steps) {
        if (ReportedExitCode(run) >= 0) break;
        if (step.kind == kStepKey) {
            TypeKey(run, step.keystroke);
        } else if (step.kind == kStepWait) {
            if (!AwaitKeyWait(run, 1, &waiting)) break;
        } else {
            WriteScreen(options, step.text, Take(run));
        }
    }
    Sample last;
    bool waits = ReportedExitCode(run) < 0 && AwaitKeyWait(run, 1, &last);
    if (waits) {
        // The script has ended while the program waits: its screen is the final one, and
        // WATCH.COM ends it with exit code 3.
        WriteScreen(options, "final", last);
        WriteTextFile(options.outDir + "/keyboard", (LoadMachine(last), KeyboardText()));
        SendSerial(run, kWatchEndProgram);
    }
    int code = AwaitExitCode(run);
    Sample end = Take(run);
    if (!waits) {
        WriteScreen(options, "final", end);
        WriteTextFile(options.outDir + "/keyboard", (LoadMachine(end), KeyboardText()));
    }
    uint16_t psp = Word(end.bios, kWatchProgramPsp);
    WriteTextFile(options.outDir + "/dos-stack", std::to_string(StackBytes(run, psp)) + "\n");
    WriteTextFile(options.outDir + "/dos-vectors", VectorChecksText(run, psp));
    return waits ? kExitScriptEnded : code;
}

// --shell-after: FreeCOM runs what the program left typed; its screen at its prompt.
bool RecordShellScreen(Run* run) {
    SendSerial(run, kWatchGoOn);
    while (!DebugSays(run, "shell\n")) {
        CheckAlive(run);
        SleepMs(kSampleMs);
    }
    Sample prompt;
    if (!AwaitKeyWait(run, 0, &prompt)) return false;
    WriteScreen(run->options, "after", prompt);
    return true;
}

void CopyDrivesBack(const HarnessOptions& options, const std::vector<std::string>& disks,
                    const std::string& floppyB) {
    std::string error;
    for (size_t i = 0; i < disks.size(); i++)
        if (!CopyBack(disks[i], options.drives[i].second, &error))
            RunError("cannot copy a disk back: " + error);
    if (!floppyB.empty() && !options.floppyReadOnly && !CopyBack(floppyB, options.floppyFolder, &error))
        RunError("cannot copy the diskette back: " + error);
}

}  // namespace

int main(int argc, char** argv) {
    Run run;
    run.options = ParseOptions(argc, argv);
    std::vector<KeyScriptStep> steps = StepsOfScript(run.options.keysFile);

    char workTemplate[] = "/tmp/zu154-qemu.XXXXXX";
    if (mkdtemp(workTemplate) == nullptr) SetupError("cannot make a work folder");
    workFolder = workTemplate;
    atexit(CleanUp);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(signal, NoteEndingSignal);

    std::string boot = BootDiskette(run.options);
    std::vector<std::string> disks;
    for (size_t i = 0; i < run.options.drives.size(); i++) disks.push_back(HardDisk(run.options, i));
    std::string floppyB = FloppyB(run.options);

    const char* limit = getenv("ZU_QEMU_TIMEOUT");
    int seconds = limit != nullptr && atoi(limit) > 0 ? atoi(limit) : kDefaultTimeoutSeconds;
    run.deadline = NowMs() + seconds * 1000L;
    run.debugPath = workFolder + "/debug.txt";
    StartQemu(QemuArguments(run.options, boot, disks, floppyB), workFolder + "/qemu.log");
    if (!QmpConnect(&run.qmp, workFolder + "/qmp.sock", workFolder + "/memory.bin", 10000))
        RunError("QEMU's monitor did not answer: " + ReadWholeFile(workFolder + "/qemu.log"));

    int code = RunScript(&run, steps);
    if (run.options.shellAfter && !RecordShellScreen(&run)) RunError("FreeCOM's prompt never came");
    QmpClose(&run.qmp);
    EndQemu();
    EndIfSignalled();
    CopyDrivesBack(run.options, disks, floppyB);
    return code;
}
