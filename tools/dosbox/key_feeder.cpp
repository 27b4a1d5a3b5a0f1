// KEYFEED.COM: the DOS side of zu154-dosbox. It runs the program under test with the key
// plan of a key script, typing the next keys whenever the program waits for one with the
// keyboard buffer empty, and appends a record of the screen to the result file at each
// snapshot of the plan and at the end, with how much of the program's stack reserve it used.
//   KEYFEED [/S] PLAN RESULT PROGRAM [ARGUMENTS]
// It hooks INT 16h (key checks and reads) and INT 21h (console input 07h and 08h) for the
// run's length; the program itself is not changed. The result file is opened, appended to
// and closed for each record, since DOSBox keeps a mounted folder's writes until the close.
// With /S it stays resident after the run, watching INT 16h alone, for the command
// interpreter that comes next: at its first key read with the buffer empty (it has run
// what the program left there and waits at its prompt) it records that screen and types
// EXIT and Enter, so that the interpreter ends.
#include <stdint.h>

#include "platform/dos.h"
#include "platform/dos16/far_memory.h"
#include "platform/dos16/startup.h"
#include "platform/pc.h"
#include "tools/dosbox/key_plan.h"
#include "tools/dosbox/resident_calls.h"

extern "C" [[noreturn]] void FeederMain();
extern "C" void OnKeyboardCall(uint32_t function);
extern "C" void OnDosCall(uint32_t function);
extern "C" uint32_t FeederOriginal16, FeederOriginal21;
extern "C" uint8_t FeederBusy;

// Entry (a .COM: CS = DS = ES = SS = PSP) and the two hooks. A hook that is not re-entered
// saves everything, moves to the feeder's own stack, lets C++ look at AH, comes back and
// goes on to the original handler, which does the actual work.
__asm__(R"(
    .section .text.start,"ax",@progbits
    .globl _start
_start:
)" ZU_DOS16_CLEAN_START R"(
    calll FeederMain

    .macro HOOK name, handler, original
    .globl \name
\name:
    cmpb $0, %cs:FeederBusy
    jne 1f
    movb $1, %cs:FeederBusy
    pushal
    pushw %ds
    pushw %es
    movw %ss, %cs:FeederCallerSs
    movl %esp, %cs:FeederCallerEsp
    movw %cs, %bx
    movw %bx, %ds
    movw %bx, %es
    movw %bx, %ss
    movl $__hook_stack_top, %esp
    movzbl %ah, %eax
    pushl %eax
    calll \handler
    movw %cs:FeederCallerSs, %ss
    movl %cs:FeederCallerEsp, %esp
    popw %es
    popw %ds
    popal
    movb $0, %cs:FeederBusy
1:  ljmp *%cs:\original
    .endm

    HOOK FeederHook16, OnKeyboardCall, FeederOriginal16
    HOOK FeederHook21, OnDosCall, FeederOriginal21

    .data
    .globl FeederOriginal16, FeederOriginal21, FeederBusy
    .p2align 2
FeederOriginal16: .long 0
FeederOriginal21: .long 0
FeederCallerEsp: .long 0
FeederCallerSs: .word 0
FeederBusy: .byte 0
    .text
)");

extern "C" char FeederHook16[];
extern "C" char FeederHook21[];

// dos_services.cpp, shared with the installer, asks for these; the feeder hands its
// environment on through EXEC as DOS keeps it.
char CopiedEnvironment[1];
char CopiedProgramPath[1];
void RestoreInterruptVectors() {}

namespace {

const uint16_t kBiosData = 0x40;
const uint16_t kBufferHead = 0x1A, kBufferTail = 0x1C;
const uint16_t kBufferStart = 0x80, kBufferEnd = 0x82;
const uint16_t kCursorPosition = 0x50, kCursorShape = 0x60;
const uint16_t kPspCommandTail = 0x80;
const uint8_t kExitScriptEnded = 3;
const uint16_t kMaxPlanWords = 8192;

uint16_t plan[kMaxPlanWords];
uint16_t planLength, planAt;
bool scriptEnded;

// Typed keys not yet in the BIOS buffer, as the scripted console keeps them.
uint16_t pending[kMaxPlanWords];
uint16_t pendingHead, pendingCount;

bool lastCallEmptyCheck;
uint16_t screenAtLastCheck;
// The clock at the start of the current run of empty key checks on an unchanged screen,
// and at the program's first wait.
uint32_t checksFromTicks, firstWaitTicks;
uint16_t checksFromCount, firstWaitCount;
bool waited;
bool scanCodeDue;

// /S: after the run, waiting for the command interpreter's first read of an empty buffer.
bool stayForShell, watchingShell;
const char kShellOption[] = "/S";
const char kShellExit[] = "EXIT\r";

const uint8_t kMaxPathLength = 80;
char planPath[kMaxPathLength], resultPath[kMaxPathLength], programPath[kMaxPathLength];
uint8_t programTail[128];
FeederRecord record;

// The machine's clock: the BIOS tick count and how far the timer has counted into the
// tick. Interrupts are let in while it is read, so that a tick that ends meanwhile is
// counted; a tick count that changed during the read means it is read again.
const uint16_t kTickCount = 0x6C;
const uint8_t kTimerControl = 0x43, kTimerChannel0 = 0x40;
const uint8_t kLatchChannel0 = 0x00;
const uint8_t kChannel0Mode2 = 0x34, kChannel0Mode3 = 0x36;  // low then high byte, binary

// Channel 0 counting down from 65,536 once a tick (the BIOS's own rate), in mode 2, whose
// count falls steadily through the tick (mode 3, the BIOS's, counts each tick down twice).
void SetTimerMode(uint8_t mode) {
    OutPort(kTimerControl, mode);
    OutPort(kTimerChannel0, 0);
    OutPort(kTimerChannel0, 0);
}

uint32_t BiosTicks() {
    return static_cast<uint32_t>(FarPeek(0x40, kTickCount) | FarPeek(0x40, kTickCount + 1) << 8) |
           static_cast<uint32_t>(FarPeek(0x40, kTickCount + 2) | FarPeek(0x40, kTickCount + 3) << 8) << 16;
}

void ReadClock(uint32_t* ticks, uint16_t* count) {
    uint32_t before, after;
    uint16_t left;
    __asm__ volatile("pushfw\n\tsti" : : : "memory");
    do {
        before = BiosTicks();
        OutPort(kTimerControl, kLatchChannel0);
        left = InPort(kTimerChannel0);
        left = static_cast<uint16_t>(left | InPort(kTimerChannel0) << 8);
        after = BiosTicks();
    } while (before != after);
    __asm__ volatile("popfw" : : : "memory", "cc");
    *ticks = before;
    *count = static_cast<uint16_t>(0 - left);  // counted so far into this tick
}

uint16_t BiosWord(uint16_t offset) {
    return static_cast<uint16_t>(FarPeek(kBiosData, offset) | FarPeek(kBiosData, offset + 1) << 8);
}
void SetBiosWord(uint16_t offset, uint16_t value) {
    FarPoke(kBiosData, offset, static_cast<uint8_t>(value));
    FarPoke(kBiosData, offset + 1, static_cast<uint8_t>(value >> 8));
}

bool BufferEmpty() { return BiosWord(kBufferHead) == BiosWord(kBufferTail); }

// The BIOS ring keeps one slot free: full when the tail would meet the head.
bool BufferStore(uint16_t keystroke) {
    uint16_t tail = BiosWord(kBufferTail);
    uint16_t next = tail + 2;
    if (next == BiosWord(kBufferEnd)) next = BiosWord(kBufferStart);
    if (next == BiosWord(kBufferHead)) return false;
    SetBiosWord(tail, keystroke);
    SetBiosWord(kBufferTail, next);
    return true;
}

void MovePendingIn() {
    while (pendingCount > 0 && BufferStore(pending[pendingHead])) {
        pendingHead++;
        pendingCount--;
    }
    if (pendingCount == 0) pendingHead = 0;
}

uint16_t VideoSegment() {
    return (PcEquipmentWord() & kVideoModeBits) == kMonochromeMode ? kMonoVideoSegment : kColourVideoSegment;
}

// A sum over the screen and the cursor: a change between two empty key checks means the
// program was working, not waiting.
uint16_t ScreenSum() {
    uint16_t segment = VideoSegment();
    uint16_t sum = BiosWord(kCursorPosition) ^ BiosWord(kCursorShape);
    for (uint16_t i = 0; i < kVideoBytes; i++)
        sum = static_cast<uint16_t>((sum << 1 | sum >> 15) + FarPeek(segment, i));
    return sum;
}

uint16_t childStackBytes;

// The running program's PSP segment (AH=62h). INT 21h is safe in a hook: the hook has not
// passed the call on yet, and a call from the feeder goes straight to DOS.
uint16_t CurrentPsp() {
    uint16_t bx, ax = 0x6200;
    __asm__ volatile("int $0x21" : "+a"(ax), "=b"(bx) : : "memory");
    return bx;
}

// The program the feeder started, told from the feeder itself (a .COM: its PSP is its code
// segment) and from the programs it starts in turn by being the first other one to call DOS.
uint16_t programPsp;
void NoteProgram() {
    if (programPsp != 0) return;
    uint16_t psp = CurrentPsp(), own;
    __asm__("movw %%cs, %0" : "=r"(own));
    if (psp != own) programPsp = psp;
}

// The bytes from the lowest one of the reserve that is no longer paint up to the top of
// the program's segment, when the program itself (not one it started) ends.
void MeasureChildStack() {
    if (CurrentPsp() != programPsp) return;
    uint16_t offset = kStackBottom;
    while (offset < kStackTop && FarPeek(programPsp, offset) == kStackPaint) offset++;
    childStackBytes = kStackTop - offset;
}

// A vector as its segment and offset from the vector table at 0000:0000.
uint32_t TableVector(uint8_t vector) {
    uint16_t at = static_cast<uint16_t>(vector * 4);
    return static_cast<uint32_t>(FarPeek(0, at) | FarPeek(0, at + 1) << 8) |
           static_cast<uint32_t>(FarPeek(0, at + 2) | FarPeek(0, at + 3) << 8) << 16;
}

uint32_t LinearAddress(uint32_t vector) { return (vector >> 16) * 16 + static_cast<uint16_t>(vector); }

// The program's memory: its PSP's 64 KB and the far segment after it.
bool InProgram(uint32_t vector) {
    uint32_t start = static_cast<uint32_t>(programPsp) * 16;
    return programPsp != 0 && LinearAddress(vector) >= start && LinearAddress(vector) < start + 0x20000;
}

uint8_t AnswerToCriticalError(uint8_t ah) {
    uint16_t ax = static_cast<uint16_t>(ah << 8);
    uint16_t di = 0x0A;  // write fault
    __asm__ volatile("int $0x24" : "+a"(ax) : "D"(di) : "cc", "memory");
    return static_cast<uint8_t>(ax);
}

// Calls the program's own Ctrl-Break and critical-error handlers as DOS would: a Ctrl-Break
// handler that does not return ends the program here, so breakReturned stays 0.
void CheckHandlers() {
    record.handlersChecked = 1;
    record.handlersOwned = InProgram(TableVector(0x23)) && InProgram(TableVector(0x24));
    if (!record.handlersOwned) return;
    __asm__ volatile("int $0x23" : : : "cc", "memory");
    record.breakReturned = 1;
    record.failAllowedAnswer = AnswerToCriticalError(kCriticalFailAllowed);
    record.ignoreAllowedAnswer = AnswerToCriticalError(kCriticalIgnoreAllowed);
}

uint16_t VectorsLeftInProgram() {
    uint16_t count = 0;
    for (int vector = 255; vector >= 0; vector--) {
        if (!InProgram(TableVector(static_cast<uint8_t>(vector)))) continue;
        record.firstVectorLeft = static_cast<uint8_t>(vector);
        count++;
    }
    return count;
}

// Paints all free memory, which the program is then loaded into (48h for the largest
// block, painted, given back with 49h).
void PaintFreeMemory() {
    uint16_t ax = 0x4800, paragraphs = 0xFFFF;
    __asm__ volatile("int $0x21" : "+a"(ax), "+b"(paragraphs) : : "memory");
    ax = 0x4800;
    bool failed;
    __asm__ volatile("int $0x21" : "+a"(ax), "+b"(paragraphs), "=@ccc"(failed) : : "memory");
    if (failed) return;
    for (uint16_t p = 0; p < paragraphs; p++)
        for (uint16_t i = 0; i < 16; i++) FarPoke(static_cast<uint16_t>(ax + p), i, kStackPaint);
    uint16_t free = 0x4900;
    __asm__ volatile("movw %w1, %%es\n\tint $0x21\n\tpushw %%ds\n\tpopw %%es"
                     : "+a"(free)
                     : "r"(ax)
                     : "memory");
}

void AppendRecord(uint8_t kind, uint16_t argument) {
    ReadClock(&record.clockTicks, &record.clockCount);
    record.kind = kind;
    record.argument = argument;
    uint16_t segment = VideoSegment();
    for (uint16_t i = 0; i < kVideoBytes; i++) record.video[i] = FarPeek(segment, i);
    uint16_t position = BiosWord(kCursorPosition), shape = BiosWord(kCursorShape);
    record.cursorRow = static_cast<uint8_t>(position >> 8);
    record.cursorColumn = static_cast<uint8_t>(position);
    record.cursorStart = static_cast<uint8_t>(shape >> 8);
    record.cursorEnd = static_cast<uint8_t>(shape);
    record.mono = segment == kMonoVideoSegment;
    record.stackBytes = childStackBytes;
    record.keyCount = 0;
    uint16_t at = BiosWord(kBufferHead);
    while (at != BiosWord(kBufferTail) && record.keyCount < kFeederMaxKeys) {
        record.keys[record.keyCount++] = BiosWord(at);
        at += 2;
        if (at == BiosWord(kBufferEnd)) at = BiosWord(kBufferStart);
    }
    DosResult file = DosOpen(resultPath, kOpenReadWrite);
    if (file.failed) file = DosCreate(resultPath, 0);
    if (file.failed) return;
    DosSeek(file.value, kSeekFromEnd, 0, 0);
    DosWrite(file.value, &record, sizeof record);
    DosClose(file.value);
}

// Runs the plan to its next wait; true when it typed a key.
bool RunToNextWait() {
    bool typed = false;
    while (!scriptEnded) {
        if (planAt >= planLength) {
            scriptEnded = true;
            break;
        }
        uint16_t word = plan[planAt++];
        if (word == kPlanWait) break;
        if (word == kPlanSnap) {
            AppendRecord(kRecordSnapshot, plan[planAt++]);
        } else if (word == kPlanEnd) {
            scriptEnded = true;
        } else {
            pending[pendingHead + pendingCount++] = word;
            typed = true;
        }
    }
    return typed;
}

// The program waits with nothing typed: the script runs on; when it has ended the program
// is ended as the scripted console ends it, with exit code 3.
void AwaitInput() {
    if (!waited && CurrentPsp() == programPsp) {
        waited = true;
        firstWaitTicks = checksFromTicks;
        firstWaitCount = checksFromCount;
    }
    record.waitTicks = checksFromTicks;
    record.waitCount = checksFromCount;
    if (!record.handlersChecked && CurrentPsp() == programPsp) CheckHandlers();
    if (!RunToNextWait() && scriptEnded) {
        MeasureChildStack();
        FeederBusy = 0;
        uint16_t ax = 0x4C00 | kExitScriptEnded;
        __asm__ volatile("pushfw\n\tlcall *FeederOriginal21" : "+a"(ax) : : "memory");
    }
    MovePendingIn();
}

// Types a text into the BIOS buffer as keystrokes with scan code 0, as the installer
// leaves its start command.
void TypeText(const char* text) {
    for (; *text != '\0'; text++) BufferStore(static_cast<uint8_t>(*text));
}

// The command interpreter waits for its next command: its screen is the record, then it
// is told to end.
void WatchShell(uint32_t function) {
    if ((function != 0x00 && function != 0x10) || !BufferEmpty()) return;
    watchingShell = false;
    AppendRecord(kRecordShell, 0);
    TypeText(kShellExit);
}

}  // namespace

extern "C" void OnKeyboardCall(uint32_t function) {
    if (watchingShell) return WatchShell(function);
    MovePendingIn();
    if (function == 0x00 || function == 0x10) {
        lastCallEmptyCheck = false;
        if (BufferEmpty()) ReadClock(&checksFromTicks, &checksFromCount);
        while (BufferEmpty()) AwaitInput();
    } else if (function == 0x01 || function == 0x11) {
        bool empty = BufferEmpty();
        uint32_t ticks = 0;
        uint16_t count = 0;
        if (empty) ReadClock(&ticks, &count);
        uint16_t screen = empty ? ScreenSum() : 0;
        if (empty && lastCallEmptyCheck && screen == screenAtLastCheck) {
            AwaitInput();
        } else if (empty) {
            checksFromTicks = ticks;
            checksFromCount = count;
        }
        lastCallEmptyCheck = BufferEmpty();
        screenAtLastCheck = lastCallEmptyCheck ? ScreenSum() : 0;
    } else {
        lastCallEmptyCheck = false;
    }
}

// 07h and 08h hand an extended key out in two calls; the second one reads no keystroke.
extern "C" void OnDosCall(uint32_t function) {
    NoteProgram();
    if (function == 0x4C) MeasureChildStack();
    if (function != 0x07 && function != 0x08) return;
    lastCallEmptyCheck = false;
    if (scanCodeDue) {
        scanCodeDue = false;
        return;
    }
    MovePendingIn();
    if (BufferEmpty()) ReadClock(&checksFromTicks, &checksFromCount);
    while (BufferEmpty()) AwaitInput();
    scanCodeDue = (BiosWord(BiosWord(kBufferHead)) & 0xFF) == 0;
}

namespace {

// The next blank-separated word of the command tail from at, at most kMaxPathLength - 1
// characters, NUL-terminated.
void ReadWord(const uint8_t* tail, uint8_t* at, char* word) {
    uint8_t length = tail[0];
    while (*at <= length && tail[*at] == ' ') ++*at;
    uint8_t n = 0;
    while (*at <= length && tail[*at] != ' ' && n + 1 < kMaxPathLength)
        word[n++] = static_cast<char>(tail[(*at)++]);
    word[n] = 0;
}

// Splits the command tail at blanks: /S when it comes first, the plan, the result file,
// the program, and the rest as the program's own command tail.
void ReadCommandLine() {
    const uint8_t* tail = reinterpret_cast<const uint8_t*>(kPspCommandTail);
    uint8_t at = 1;
    ReadWord(tail, &at, planPath);
    stayForShell = planPath[0] == kShellOption[0] && planPath[1] == kShellOption[1] && planPath[2] == 0;
    if (stayForShell) ReadWord(tail, &at, planPath);
    ReadWord(tail, &at, resultPath);
    ReadWord(tail, &at, programPath);
    uint8_t n = 0;
    while (at <= tail[0]) programTail[1 + n++] = tail[at++];
    programTail[0] = n;
    programTail[1 + n] = '\r';
}

void ReadPlan() {
    DosResult file = DosOpen(planPath, kOpenReadOnly);
    if (file.failed) DosExit(kFeederExitNoPlan);
    planLength = DosRead(file.value, plan, sizeof plan).value / 2;
    DosClose(file.value);
}

const uint16_t kOwnParagraphs = 0x1000;

// A .COM owns all memory: it keeps its own 64 KB so that EXEC finds room.
void ShrinkToOwnSegment() {
    uint16_t ax = 0x4A00;
    __asm__ volatile("int $0x21" : "+a"(ax) : "b"(kOwnParagraphs) : "memory");
}

// Ends with its 64 KB and the INT 16h hook kept, for the command interpreter after the run.
[[noreturn]] void StayForShell() {
    watchingShell = true;
    SetVector(0x16, Here(FeederHook16));
    uint16_t ax = 0x3100;
    __asm__ volatile("int $0x21" : : "a"(ax), "d"(kOwnParagraphs) : "memory");
    __builtin_unreachable();
}

uint8_t ChildExitCode() {
    uint16_t ax = 0x4D00;
    __asm__ volatile("int $0x21" : "+a"(ax) : : "memory");
    return static_cast<uint8_t>(ax);
}

}  // namespace

extern "C" void FeederMain() {
    ShrinkToOwnSegment();
    ReadCommandLine();
    ReadPlan();
    RunToNextWait();  // what comes before the first wait is typed ahead
    PaintFreeMemory();
    FeederOriginal16 = GetVector(0x16);
    FeederOriginal21 = GetVector(0x21);
    SetVector(0x16, Here(FeederHook16));
    SetVector(0x21, Here(FeederHook21));
    SetTimerMode(kChannel0Mode2);
    AppendRecord(kRecordStart, 0);
    ReadClock(&record.startTicks, &record.startCount);
    DosResult run = DosExec(programPath, programTail);
    SetTimerMode(kChannel0Mode3);
    SetVector(0x16, FeederOriginal16);
    SetVector(0x21, FeederOriginal21);
    if (run.failed) {
        AppendRecord(kRecordExecFailed, run.value);
        DosExit(kFeederExitNoProgram);
    }
    uint8_t code = ChildExitCode();
    record.vectorsLeftInProgram = VectorsLeftInProgram();
    checksFromTicks = firstWaitTicks;
    checksFromCount = firstWaitCount;
    record.waitTicks = firstWaitTicks;
    record.waitCount = firstWaitCount;
    AppendRecord(kRecordFinal, scriptEnded && code == kExitScriptEnded ? kFinalScriptEnded | code : code);
    if (stayForShell) StayForShell();
    DosExit(0);
}
