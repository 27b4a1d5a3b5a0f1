// The process side of the DOS world: the environment block, the program path, the
// command tail, running another program (4B00h) and ending (4Ch).
#pragma once

// Builds the environment block again from the host environment (at DosWorldInit).
void DosResetEnvironment();
