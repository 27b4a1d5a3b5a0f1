// WATCH.COM: the DOS side of zu154-qemu, run from the boot diskette's AUTOEXEC.BAT.
//   WATCH [/M]     stays resident and counts, in the BIOS data area (watch_area.h), the
//                  keyboard checks of programs (not DOS's own) that found no key, the keyboard reads, the
//                  BIOS disk calls and the programs started and ended; /M first switches to the monochrome
//                  text mode, as MODE MONO does. A byte on the first serial port asks it to
//                  end the program one EXEC deep at its next keyboard call, with exit code 3.
//   WATCH /E N     reports the exit code N (the command interpreter's %ERRORLEVEL%) on
//                  QEMU's debug port and waits, leaving the screen and the keyboard buffer
//                  as the program left them, until the host lets it return.
// Nothing else is changed: every hook passes the call on to the handler it replaced.
#include <stdint.h>

#include "platform/dos16/far_memory.h"
#include "platform/dos16/startup.h"
#include "tools/dosbox/key_plan.h"
#include "tools/dosbox/resident_calls.h"
#include "tools/qemu/watch_area.h"

extern "C" [[noreturn]] void WatchMain();

// The hooks, resident: each counts in the BIOS data area and calls the handler it replaced
// (interrupts enabled, as those handlers enable them), returning that handler's flags.
__asm__(R"(
    .section .text.start,"ax",@progbits
    .globl _start
_start:
)" ZU_DOS16_CLEAN_START R"(
    calll WatchMain

    .macro COUNT offset
    pushw %ds
    pushw %ax
    movw $0x40, %ax
    movw %ax, %ds
    incw \offset
    popw %ax
    popw %ds
    .endm

    .globl WatchHook16
WatchHook16:
    sti
    cmpb $0x01, %ah
    je 2f
    cmpb $0x11, %ah
    je 2f
    cmpb $0x00, %ah
    je 3f
    cmpb $0x10, %ah
    je 3f
1:  ljmp *%cs:WatchOriginal16
    // A check that found no key counts when a program made it (InDOS clear) or DOS made it
    // in a console read (the last DOS call one of 01h, 06h to 08h, 0Ah to 0Ch), not when DOS
    // checks the keyboard for Ctrl-C between its own disk calls.
2:  call WatchSerialRequest
    pushfw
    lcall *%cs:WatchOriginal16
    jnz 4f
    pushfw
    pushw %ds
    pushw %bx
    ldsw %cs:WatchInDos, %bx
    cmpb $0, (%bx)
    je 9f
    movw $0x40, %bx
    movw %bx, %ds
    movb 0xF5, %bl
    cmpb $0x01, %bl
    je 9f
    cmpb $0x06, %bl
    jb 8f
    cmpb $0x0C, %bl
    ja 8f
    cmpb $0x09, %bl
    je 8f
9:  popw %bx
    popw %ds
    COUNT 0xF0
    popfw
    lret $2
8:  popw %bx
    popw %ds
    popfw
4:  lret $2
3:  call WatchSerialRequest
    pushw %ds
    pushw %ax
    movw $0x40, %ax
    movw %ax, %ds
    movb $1, 0xF4
    popw %ax
    popw %ds
    pushfw
    lcall *%cs:WatchOriginal16
    pushfw
    pushw %ds
    pushw %ax
    movw $0x40, %ax
    movw %ax, %ds
    movb $0, 0xF4
    incw 0xF2
    popw %ax
    popw %ds
    popfw
    lret $2

    // A byte from the host on COM1 while the program one EXEC deep runs: it ends here.
WatchSerialRequest:
    pushw %ax
    pushw %dx
    pushw %ds
    movw $0x3FD, %dx
    inb %dx, %al
    testb $1, %al
    jz 5f
    movw $0x40, %ax
    movw %ax, %ds
    movw 0xFA, %ax
    subw 0xFC, %ax
    cmpw $1, %ax
    jne 5f
    movw $0x3F8, %dx
    inb %dx, %al
    cmpb $0x51, %al
    jne 5f
    movw $0x4C03, %ax
    int $0x21
5:  popw %ds
    popw %dx
    popw %ax
    ret

    .globl WatchHook13
WatchHook13:
    sti
    COUNT 0xF6
    pushfw
    lcall *%cs:WatchOriginal13
    pushfw
    COUNT 0xF8
    popfw
    lret $2

    .globl WatchHook21
WatchHook21:
    cmpb $0x4B, %ah
    jne 6f
    sti
    COUNT 0xFA
    pushfw
    lcall *%cs:WatchOriginal21
    pushfw
    COUNT 0xFC
    popfw
    lret $2
    // Any other call: its function is noted; while one program runs one EXEC deep, its PSP
    // (from DOS's swappable data area) too.
6:  pushw %ds
    pushw %ax
    pushw %bx
    movw $0x40, %bx
    movw %bx, %ds
    movb %ah, 0xF5
    movw 0xFA, %ax
    subw 0xFC, %ax
    cmpw $1, %ax
    jne 7f
    ldsw %cs:WatchSda, %bx
    movw 0x10(%bx), %ax
    movw $0x40, %bx
    movw %bx, %ds
    movw %ax, 0xFE
7:  popw %bx
    popw %ax
    popw %ds
    ljmp *%cs:WatchOriginal21

    .p2align 2
    .globl WatchOriginal13, WatchOriginal16, WatchOriginal21, WatchSda, WatchInDos
WatchOriginal13: .long 0
WatchOriginal16: .long 0
WatchOriginal21: .long 0
WatchSda: .long 0
WatchInDos: .long 0
    .globl __resident_end
__resident_end:
    .text
)");

extern "C" char WatchHook13[], WatchHook16[], WatchHook21[], __resident_end[];
extern "C" uint32_t WatchOriginal13, WatchOriginal16, WatchOriginal21, WatchSda, WatchInDos;

namespace {

const uint16_t kCommandTail = 0x80;
const uint16_t kEquipmentWord = 0x10;
const uint8_t kMonochromeBits = 0x30;
const uint16_t kSerialData = 0x3F8, kSerialStatus = 0x3FD;

// DOS's InDOS flag (34h), set while DOS runs a call.
uint32_t InDosFlag() {
    uint16_t offset, segment;
    __asm__ volatile("int $0x21\n\tmovw %%es, %1\n\tpushw %%ds\n\tpopw %%es"
                     : "=b"(offset), "=r"(segment)
                     : "a"(static_cast<uint16_t>(0x3400))
                     : "memory");
    return static_cast<uint32_t>(segment) << 16 | offset;
}

// DOS's swappable data area (5D06h), where the current PSP stands at offset 10h.
uint32_t SwappableDataArea() {
    uint16_t offset, segment;
    __asm__ volatile("pushw %%ds\n\tint $0x21\n\tmovw %%ds, %1\n\tpopw %%ds"
                     : "=S"(offset), "=r"(segment)
                     : "a"(static_cast<uint16_t>(0x5D06))
                     : "cx", "dx", "memory");
    return static_cast<uint32_t>(segment) << 16 | offset;
}

[[noreturn]] void Exit(uint8_t code) {
    __asm__ volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | code)));
    __builtin_unreachable();
}

// The command tail's first word after blanks, from at; its length.
uint8_t Word(uint8_t* at, const char** start) {
    uint8_t length = *reinterpret_cast<const uint8_t*>(kCommandTail);
    const char* tail = reinterpret_cast<const char*>(kCommandTail + 1);
    while (*at < length && tail[*at] == ' ') ++*at;
    *start = tail + *at;
    uint8_t n = 0;
    while (*at < length && tail[*at] != ' ') {
        ++*at;
        n++;
    }
    return n;
}

void PutDebug(const char* text) {
    for (; *text != 0; text++) OutPort(kDebugPort, static_cast<uint8_t>(*text));
}

// "exit N\n" on the debug port, then halts between timer ticks until the host sends
// kWatchGoOn on the serial port ("shell\n" then), leaving the keyboard alone.
void ReportExitCode(const char* digits, uint8_t count) {
    PutDebug("exit ");
    for (uint8_t i = 0; i < count; i++) OutPort(kDebugPort, static_cast<uint8_t>(digits[i]));
    PutDebug("\n");
    for (;;) {
        __asm__ volatile("sti\n\thlt");
        if ((InPort(kSerialStatus) & 1) != 0 && InPort(kSerialData) == kWatchGoOn) break;
    }
    PutDebug("shell\n");
    Exit(0);
}

void SetMonochrome() {
    FarPoke(0x40, kEquipmentWord, FarPeek(0x40, kEquipmentWord) | kMonochromeBits);
    __asm__ volatile("int $0x10" : : "a"(static_cast<uint16_t>(0x0007)) : "bx", "cx", "dx", "memory");
}

void ClearCounts() {
    for (uint16_t offset = kWatchEmptyPolls; offset <= kWatchProgramPsp + 1; offset++)
        FarPoke(kWatchSegment, offset, 0);
}

const uint16_t kPaintedFrom = 0x100;  // paragraphs above the PSP: past the code and stack

// Paints the memory DOS gave this program above its first 4 KB, into which the command
// interpreter loads the program next, so that zu154-qemu can tell how much of the
// program's stack reserve its run wrote.
void PaintFreeMemory() {
    uint16_t psp;
    __asm__("movw %%cs, %0" : "=r"(psp));
    uint16_t size = static_cast<uint16_t>(FarPeek(psp - 1, 3) | FarPeek(psp - 1, 4) << 8);
    for (uint16_t segment = psp + kPaintedFrom; segment < psp + size; segment++)
        for (uint16_t i = 0; i < 16; i++) FarPoke(segment, i, kStackPaint);
}

// Keeps the PSP and the hooks, up to __resident_end.
[[noreturn]] void StayResident() {
    uint16_t paragraphs = static_cast<uint16_t>((reinterpret_cast<uintptr_t>(__resident_end) + 15) / 16);
    __asm__ volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x3100)), "d"(paragraphs) : "memory");
    __builtin_unreachable();
}

}  // namespace

extern "C" void WatchMain() {
    uint8_t at = 0;
    const char* option;
    uint8_t length = Word(&at, &option);
    if (length == 2 && option[0] == '/' && (option[1] == 'E' || option[1] == 'e')) {
        const char* digits;
        uint8_t count = Word(&at, &digits);
        ReportExitCode(digits, count);
    }
    if (length == 2 && option[0] == '/' && (option[1] == 'M' || option[1] == 'm')) SetMonochrome();
    while ((InPort(kSerialStatus) & 1) != 0) InPort(kSerialData);
    WatchSda = SwappableDataArea();
    WatchInDos = InDosFlag();
    WatchOriginal13 = GetVector(0x13);
    WatchOriginal16 = GetVector(0x16);
    WatchOriginal21 = GetVector(0x21);
    ClearCounts();
    SetVector(0x13, Here(WatchHook13));
    SetVector(0x16, Here(WatchHook16));
    SetVector(0x21, Here(WatchHook21));
    PaintFreeMemory();
    StayResident();
}
