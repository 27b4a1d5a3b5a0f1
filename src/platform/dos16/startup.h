// The real-mode program's start-up and its end: what DOS hands the program is set up
// here, and everything the start-up hooked is given back before DOS ends it.
#pragma once
#include <stdint.h>

// The environment block and the program path, copied into the program's own segment at
// start-up (DOS keeps them below the program, where near pointers do not reach).
extern char CopiedEnvironment[];
extern char CopiedProgramPath[];

// The first steps of every real-mode program here, in assembly: a stack at __stack_top
// with the upper half of ESP clear (the compiler's code addresses through ESP), the
// direction flag cleared, and __bss_start to __bss_end zeroed (DOS does not).
#define ZU_DOS16_CLEAN_START    \
    "movl $__stack_top, %esp\n" \
    "xorl %ebp, %ebp\n"         \
    "cld\n"                     \
    "movw $__bss_start, %di\n"  \
    "movw $__bss_end, %cx\n"    \
    "subw %di, %cx\n"           \
    "xorb %al, %al\n"           \
    "rep stosb\n"

// Puts back the Ctrl-Break and critical-error vectors the start-up replaced.
void RestoreInterruptVectors();
