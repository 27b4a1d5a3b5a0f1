// Entry of the real-mode program. DOS loads it with CS = DS = ES = SS = the PSP segment
// (the header says so) and the image buffer's segment right after the first 64 KB.
// The entry refuses a CPU older than the 386 in 8086 code, then sets a 32-bit clean stack,
// zeroes the zeroed data (DOS does not), points FS at the far segment and calls
// Dos16Main, which copies the environment and program path in, takes over Ctrl-Break and
// critical errors, and runs the installer.
#include "platform/dos16/startup.h"

#include "driver/installer_main.h"
#include "platform/dos16/far_memory.h"

extern "C" [[noreturn]] void Dos16Main();

__asm__(R"(
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    pushfw                        # 8086/186: flag bits 12-15 cannot be cleared
    popw %ax
    movw %ax, %bx
    movw %ax, %cx
    andw $0x0FFF, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je .Lold_cpu
    orw $0xF000, %cx              # 286 in real mode: they cannot be set
    pushw %cx
    popfw
    pushfw
    popw %ax
    testw $0xF000, %ax
    jz .Lold_cpu
    pushw %bx
    popfw
)" ZU_DOS16_CLEAN_START R"(
    movw %cs, %ax
    addw $0x1000, %ax
    movw %ax, %fs
    movw %ax, %es
    xorw %di, %di
    movw $__far_end, %cx
    rep stosb
    movw %ds, %ax
    movw %ax, %es
    calll Dos16Main
.Lold_cpu:
    pushw %bx
    popfw
    movw $.Lold_cpu_line, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4CC8, %ax             # exit code 200, as for every fatal line
    int $0x21

    .globl Dos16BreakHandler
Dos16BreakHandler:                # INT 23h: Ctrl-C and Ctrl-Break are ignored
    iret
    .globl Dos16CriticalErrorHandler
Dos16CriticalErrorHandler:        # INT 24h: fail the call, so DOS returns an error code;
    movb $3, %al                  # where DOS does not allow that (AH bit 3 clear), ignore
    testb $0x08, %ah              # the error if it may be ignored (bit 5), rather than let
    jnz 1f                        # DOS end the program
    testb $0x20, %ah
    jz 1f
    movb $0, %al
1:  iret
    .section .rodata.old_cpu_line,"a",@progbits
.Lold_cpu_line:
    .ascii "This program needs an 80386 processor or later.\r\n$"
    .text
)");

extern "C" char Dos16BreakHandler[];
extern "C" char __env_limit[];  // the end of the room the linker script leaves for it
extern "C" char Dos16CriticalErrorHandler[];

char CopiedProgramPath[128];

namespace {

const uint8_t kBreakVector = 0x23;
const uint8_t kCriticalErrorVector = 0x24;
const uint16_t kPspEnvironmentSegment = 0x2C;
const uint16_t kProgramPathBytes = sizeof(CopiedProgramPath);

struct FarAddress {
    uint16_t offset;
    uint16_t segment;
};
FarAddress savedBreak, savedCriticalError;

FarAddress GetVector(uint8_t vector) {
    FarAddress address;
    uint16_t es;
    __asm__ volatile("movw %%es, %%dx\n\tint $0x21\n\tmovw %%es, %1\n\tmovw %%dx, %%es"
                     : "=b"(address.offset), "=r"(es)
                     : "a"(static_cast<uint16_t>(0x3500 | vector))
                     : "dx", "memory");
    address.segment = es;
    return address;
}

// DS:DX is the handler; DS is restored afterwards, since all our code relies on it.
void SetVector(uint8_t vector, FarAddress address) {
    __asm__ volatile("pushw %%ds\n\tmovw %w2, %%ds\n\tint $0x21\n\tpopw %%ds"
                     :
                     : "a"(static_cast<uint16_t>(0x2500 | vector)), "d"(address.offset), "r"(address.segment)
                     : "memory");
}

uint16_t CodeSegment() {
    uint16_t cs;
    __asm__("movw %%cs, %0" : "=r"(cs));
    return cs;
}

void HookVectors() {
    savedBreak = GetVector(kBreakVector);
    savedCriticalError = GetVector(kCriticalErrorVector);
    uint16_t cs = CodeSegment();
    SetVector(kBreakVector, {static_cast<uint16_t>(reinterpret_cast<uintptr_t>(Dos16BreakHandler)), cs});
    SetVector(kCriticalErrorVector,
              {static_cast<uint16_t>(reinterpret_cast<uintptr_t>(Dos16CriticalErrorHandler)), cs});
}

// Copies whole NAME=VALUE entries while they fit, so a very large environment loses its
// last entries rather than ending in the middle of one; then the program path that
// follows the block (after its empty entry and a word count).
void CopyEnvironment() {
    uint16_t segment = *reinterpret_cast<volatile uint16_t*>(kPspEnvironmentSegment);
    CopiedEnvironment[0] = 0;
    if (segment == 0) return;
    uint16_t capacity = static_cast<uint16_t>(__env_limit - CopiedEnvironment) - 1;
    uint16_t from = 0, kept = 0;
    bool fits = true;
    while (FarPeek(segment, from) != 0) {
        uint16_t start = from;
        while (FarPeek(segment, from) != 0) from++;
        from++;
        if (fits && from <= capacity) {
            for (uint16_t i = start; i < from; i++) CopiedEnvironment[kept++] = FarPeek(segment, i);
        } else {
            fits = false;
        }
    }
    CopiedEnvironment[kept] = 0;
    from += 3;  // the empty entry's NUL and the count of strings that follow
    for (uint16_t i = 0; i + 1 < kProgramPathBytes; i++) {
        CopiedProgramPath[i] = FarPeek(segment, from + i);
        if (CopiedProgramPath[i] == 0) break;
    }
}

}  // namespace

void RestoreInterruptVectors() {
    SetVector(kBreakVector, savedBreak);
    SetVector(kCriticalErrorVector, savedCriticalError);
}

extern "C" void Dos16Main() {
    CopyEnvironment();
    HookVectors();
    InstallerMain();
}
