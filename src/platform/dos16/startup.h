// The real-mode program's start-up and its end: what DOS hands the program is set up
// here, and everything the start-up hooked is given back before DOS ends it.
#pragma once
#include <stdint.h>

// The environment block and the program path, copied into the program's own segment at
// start-up (DOS keeps them below the program, where near pointers do not reach).
extern char CopiedEnvironment[];
extern char CopiedProgramPath[];

// Puts back the Ctrl-Break and critical-error vectors the start-up replaced.
void RestoreInterruptVectors();
