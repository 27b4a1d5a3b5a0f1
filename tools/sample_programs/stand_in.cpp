// The stand-in programs' entry: a clean stack and zeroed data, then StandInRun, then DOS
// function 4Ch with its result.
#include "tools/sample_programs/stand_in.h"

#include "platform/dos.h"
#include "platform/dos16/startup.h"

extern "C" [[noreturn]] void StandInMain();

__asm__(R"(
    .section .text.start,"ax",@progbits
    .globl _start
_start:
)" ZU_DOS16_CLEAN_START R"(
    calll StandInMain
)");

// dos_services.cpp, shared with the installer, asks for these; the stand-ins take over no
// vectors and copy nothing in.
char CopiedEnvironment[1];
char CopiedProgramPath[1];
void RestoreInterruptVectors() {}

static uint16_t TextLength(const char* text) {
    uint16_t length = 0;
    while (text[length] != '\0') length++;
    return length;
}

void PrintText(const char* text) {
    const uint16_t kStandardOutput = 1;
    DosWrite(kStandardOutput, text, TextLength(text));
}

extern "C" void StandInMain() { DosExit(StandInRun(DosCommandTail())); }
