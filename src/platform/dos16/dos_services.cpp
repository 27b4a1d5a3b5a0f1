// The DOS services over INT 21h. Every near pointer is an offset in the program's own
// segment, which DS and ES always hold, so it goes to DOS as it is.
#include "platform/dos.h"
#include "platform/pc.h"

#include "platform/dos16/far_memory.h"
#include "platform/dos16/startup.h"

namespace {

// Each DOS request is packed into a Registers value, passed through CallDos, and turned from the
// returned registers and carry flag into a DosResult. Most services use Call or its wrappers for a
// path in DX or a handle in BX; those whose answer lies in other registers call CallDos directly.
// Far reads, EXEC and the MSCDEX check carry their own assembly, because they switch DS, may lose
// the stack or use another interrupt. Searches depend on DOS's single current transfer area, so it
// is set again before each step.
struct Registers {
    uint16_t ax, bx, cx, dx, si, di;
};

uint16_t Near(const void* pointer) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer)); }

// The one gate for the ordinary services: the registers in and out, the carry flag.
__attribute__((noinline)) bool CallDos(Registers& r) {
    uint16_t ax = r.ax, bx = r.bx, cx = r.cx, dx = r.dx, si = r.si, di = r.di;
    bool carry;
    // DOS reads and writes buffers that the compiler sees only as numbers in registers. The
    // "memory" clobber makes it store pending writes before the call and reload afterwards.
    __asm__ volatile("int $0x21"
                     : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(si), "+D"(di), "=@ccc"(carry)
                     :
                     : "memory");
    r = {ax, bx, cx, dx, si, di};
    return carry;
}

DosResult Call(Registers r) {
    bool failed = CallDos(r);
    return {failed, r.ax};
}

DosResult CallWithPath(uint16_t ax, const char* path, uint16_t cx = 0) {
    return Call({ax, 0, cx, Near(path), 0, 0});
}

// CX and DX carry whatever the service wants: count and buffer offset, the two halves of a
// distance, or time and date.
DosResult CallWithHandle(uint16_t ax, uint16_t handle, uint16_t cx = 0, uint16_t dx = 0) {
    return Call({ax, handle, cx, dx, 0, 0});
}

void SetTransferArea(DosFindData* dta) { Call({0x1A00, 0, 0, Near(dta), 0, 0}); }

// EXEC's parameter block: the environment (0: ours), the command tail and the two FCBs,
// each as offset and segment.
#pragma pack(push, 1)
struct ExecBlock {
    uint16_t environment;
    uint16_t tailOffset, tailSegment;
    uint16_t fcb1Offset, fcb1Segment;
    uint16_t fcb2Offset, fcb2Segment;
};
#pragma pack(pop)
const uint16_t kPspFirstFcb = 0x5C;
const uint16_t kPspSecondFcb = 0x6C;
const uint16_t kPspCommandTail = 0x80;

}  // namespace

// EXEC on DOS 2 loses every register, SS:SP included: they are kept in the program's
// segment, addressed through CS, which DOS gives back.
extern "C" uint16_t Dos16ExecSavedSs;
// All 32 bits are kept, because compiled code addresses through ESP and needs its upper half as it
// was.
extern "C" uint32_t Dos16ExecSavedEsp;
__asm__(R"(
    .data
    .globl Dos16ExecSavedSs, Dos16ExecSavedEsp
Dos16ExecSavedSs: .word 0
    .p2align 2
Dos16ExecSavedEsp: .long 0
    .text
)");

DosResult DosExec(const char* program, const uint8_t* commandTail) {
    uint16_t ds;
    __asm__("movw %%ds, %0" : "=r"(ds));
    // The block lies on the stack, and a near offset reaches it because SS equals DS. The tail and
    // both FCBs get our DS as segment, since DS is the PSP segment.
    ExecBlock block = {0, Near(commandTail), ds, kPspFirstFcb, ds, kPspSecondFcb, ds};
    uint16_t ax = 0x4B00;
    bool carry;
    // The pushes come before SS:ESP is saved, so the restored stack pointer finds them again, and
    // the pops run in reverse order. Interrupts stay off while SS and ESP are reloaded, so none
    // can run on a half-switched stack. Nothing after INT 21h changes the carry flag, so it is
    // still DOS's answer.
    __asm__ volatile(
        "pushl %%ebp\n\t"
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "movw %%ss, %%cs:Dos16ExecSavedSs\n\t"
        "movl %%esp, %%cs:Dos16ExecSavedEsp\n\t"
        "int $0x21\n\t"
        "cli\n\t"
        "movw %%cs:Dos16ExecSavedSs, %%ss\n\t"
        "movl %%cs:Dos16ExecSavedEsp, %%esp\n\t"
        "sti\n\t"
        "popw %%es\n\t"
        "popw %%ds\n\t"
        "popl %%ebp"
        : "+a"(ax), "=@ccc"(carry)
        : "d"(Near(program)), "b"(Near(&block))
        : "cx", "si", "di", "memory");
    return {carry, ax};
}

DosResult DosCreate(const char* path, uint16_t attributes) { return CallWithPath(0x3C00, path, attributes); }
DosResult DosOpen(const char* path, uint8_t access) { return CallWithPath(0x3D00 | access, path); }
DosResult DosClose(uint16_t handle) { return CallWithHandle(0x3E00, handle); }
DosResult DosRead(uint16_t handle, void* buffer, uint16_t count) {
    return CallWithHandle(0x3F00, handle, count, Near(buffer));
}

// DS:DX points into the far segment for the length of the call.
DosResult DosReadFar(uint16_t handle, uint8_t ZU_FAR* buffer, uint16_t count) {
    uint16_t ax = 0x3F00;
    bool carry;
    // FS has held the far segment since start-up. It reaches DS through SI because no instruction
    // moves one segment register to another, and POP leaves the carry flag alone.
    __asm__ volatile("pushw %%ds\n\tmovw %%fs, %%si\n\tmovw %%si, %%ds\n\tint $0x21\n\tpopw %%ds"
                     : "+a"(ax), "=@ccc"(carry)
                     : "b"(handle), "c"(count),
                       "d"(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(buffer)))
                     : "si", "memory");
    return {carry, ax};
}

// A full disk is no failure to DOS: carry stays clear and the value is smaller than count, so
// callers must compare the two. A count of 0 cuts or extends the file at the current position.
DosResult DosWrite(uint16_t handle, const void* buffer, uint16_t count) {
    return CallWithHandle(0x4000, handle, count, Near(buffer));
}
DosResult DosSeek(uint16_t handle, uint8_t origin, uint16_t high, uint16_t low) {
    // A distance of 12345h goes in as high 1 and low 2345h.
    return CallWithHandle(0x4200 | origin, handle, high, low);
}
DosResult DosDelete(const char* path) { return CallWithPath(0x4100, path); }
DosResult DosRename(const char* from, const char* to) {
    return Call({0x5600, 0, 0, Near(from), 0, Near(to)});
}

DosResult DosGetAttributes(const char* path) {
    Registers r = {0x4300, 0, 0, Near(path), 0, 0};
    bool failed = CallDos(r);
    // The attributes come back in CX; AX matters only as the error code.
    return {failed, failed ? r.ax : r.cx};
}
DosResult DosSetAttributes(const char* path, uint16_t attributes) {
    return CallWithPath(0x4301, path, attributes);
}

DosResult DosGetFileDateTime(uint16_t handle, uint16_t* time, uint16_t* date) {
    Registers r = {0x5700, handle, 0, 0, 0, 0};
    bool failed = CallDos(r);
    // On failure the caller's time and date keep their old values.
    if (!failed) {
        *time = r.cx;
        *date = r.dx;
    }
    return {failed, r.ax};
}
DosResult DosSetFileDateTime(uint16_t handle, uint16_t time, uint16_t date) {
    return CallWithHandle(0x5701, handle, time, date);
}

DosResult DosFindFirst(const char* pattern, uint16_t attributes, DosFindData* dta) {
    SetTransferArea(dta);
    return CallWithPath(0x4E00, pattern, attributes);
}
DosResult DosFindNext(DosFindData* dta) {
    // The search state lives in dta itself, so it must be the one DosFindFirst filled. Setting it
    // again lets searches with separate buffers alternate.
    SetTransferArea(dta);
    return Call({0x4F00, 0, 0, 0, 0, 0});
}

DosDiskFree DosGetDiskFree(uint8_t drive) {
    Registers r = {0x3600, 0, 0, drive, 0, 0};
    // The carry flag is ignored: an invalid drive shows up as FFFFh in AX, which becomes
    // sectorsPerCluster.
    CallDos(r);
    return {r.ax, r.bx, r.cx, r.dx};
}

// Without MSCDEX the call comes back as it went, BX unchanged.
bool DosIsReadOnlyMedium(uint8_t drive) {
    uint16_t ax = 0x150B, bx = 0, cx = drive;
    __asm__ volatile("int $0x2f" : "+a"(ax), "+b"(bx), "+c"(cx) : : "dx", "si", "di", "memory");
    return bx == 0xADAD && ax != 0;
}

uint8_t DosGetCurrentDrive() { return static_cast<uint8_t>(Call({0x1900, 0, 0, 0, 0, 0}).value); }
uint8_t DosSelectDrive(uint8_t drive) {
    return static_cast<uint8_t>(Call({0x0E00, 0, 0, drive, 0, 0}).value);
}
DosResult DosGetCurrentDirectory(uint8_t drive, char* buffer) {
    return Call({0x4700, 0, 0, drive, Near(buffer), 0});
}
DosResult DosMakeDirectory(const char* path) { return CallWithPath(0x3900, path); }
DosResult DosChangeDirectory(const char* path) { return CallWithPath(0x3B00, path); }

const char* DosEnvironment() { return CopiedEnvironment; }
const char* DosProgramPath() { return CopiedProgramPath; }
const uint8_t* DosCommandTail() { return reinterpret_cast<const uint8_t*>(kPspCommandTail); }

// Ctrl-Break puts keystroke 0 in the BIOS buffer, sets the BIOS's break flag (0040:0071
// bit 7) and calls INT 1Bh, where FreeDOS's console driver queues a ^C of its own; a console
// read waiting in DOS, or the next one, then writes ^C and a new line at the cursor, over the
// screen. So the wait for a key is the BIOS's; a Ctrl-Break is taken from the BIOS, the flag
// cleared and the driver's ^C read away (06h, which neither waits nor checks for a break),
// and it is handed out as DOS hands out an extended key: character 0, then scan code 0. A
// Ctrl-C is taken from the BIOS as well: a console read finding it waiting would echo it.
namespace {
bool breakScanCodeDue;
bool dosScanCodeDue;  // 07h gave character 0: its next call gives the scan code
const uint16_t kBiosDataSegment = 0x40;
const uint16_t kBiosBreakFlag = 0x71;
const uint8_t kBreakPressed = 0x80;
const uint16_t kCtrlBreakKeystroke = 0;
const uint8_t kCtrlC = 3;
const uint16_t kDirectInput = 0xFF;  // 06h with DL = FFh: a waiting character, if any

// The keystroke the BIOS buffer holds next; false when it is empty.
bool NextBiosKeystroke(uint16_t* keystroke) {
    uint16_t ax = 0x0100;
    bool empty;
    __asm__ volatile("int $0x16" : "+a"(ax), "=@ccz"(empty) : : "memory");
    *keystroke = ax;
    return !empty;
}

void TakeCtrlBreak() {
    PcReadKeystroke();
    FarPoke(kBiosDataSegment, kBiosBreakFlag, FarPeek(kBiosDataSegment, kBiosBreakFlag) & ~kBreakPressed);
    Call({0x0600, 0, 0, kDirectInput, 0, 0});
}

// DOS's idle call (INT 28h), which DOS itself makes while a console read waits: resident
// programs (a print spooler, a network redirector) do their background work there, and
// emulators and multitaskers may take it as the moment to give the time away.
void LetDosIdle() { __asm__ volatile("int $0x28" : : : "memory"); }

uint8_t ReadThroughDos() { return static_cast<uint8_t>(Call({0x0700, 0, 0, 0, 0, 0}).value); }
}  // namespace

uint8_t DosConsoleInput() {
    if (breakScanCodeDue) {
        breakScanCodeDue = false;
        return 0;
    }
    if (dosScanCodeDue) {
        dosScanCodeDue = false;
        return ReadThroughDos();
    }
    uint16_t keystroke;
    while (!NextBiosKeystroke(&keystroke)) LetDosIdle();
    if (keystroke == kCtrlBreakKeystroke) {
        TakeCtrlBreak();
        breakScanCodeDue = true;
        return 0;
    }
    if ((keystroke & 0xFF) == kCtrlC) {
        PcReadKeystroke();
        return kCtrlC;
    }
    uint8_t character = ReadThroughDos();
    dosScanCodeDue = character == 0;
    return character;
}

void DosExit(uint8_t code) {
    // Must come before 4Ch: the hooked handlers lie in memory that DOS frees when the program
    // ends.
    RestoreInterruptVectors();
    Call({static_cast<uint16_t>(0x4C00 | code), 0, 0, 0, 0, 0});
    __builtin_unreachable();
}
