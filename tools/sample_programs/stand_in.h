// What the sample release's stand-in programs share: their start-up, which calls
// StandInRun and ends the program with the code it returns, and console output.
#pragma once
#include <stdint.h>

// The program's own work, given the PSP's command tail (length byte, characters, CR).
extern "C" uint8_t StandInRun(const uint8_t* commandTail);

// Writes a NUL-terminated text to standard output.
void PrintText(const char* text);
