// What the small real-mode programs of ours share (the sample release's stand-ins and the
// DOSBox harness's PKZIP): their start-up, which calls StandInRun and ends the program with
// the code it returns, console output and the command tail's words.
#pragma once
#include <stdint.h>

// The program's own work, given the PSP's command tail (length byte, characters, CR).
extern "C" uint8_t StandInRun(const uint8_t* commandTail);

// Writes a NUL-terminated text to standard output.
void PrintText(const char* text);

// The length of a NUL-terminated text.
uint16_t TextLength(const char* text);

// True when the two texts are the same, letters a to z taken as A to Z.
bool SameText(const char* a, const char* b);

const int kMaxWordLength = 80;  // with its NUL; a longer word is cut

// The command tail split at blanks and tabs into NUL-terminated words; returns how many,
// at most maxWords (the words past that are neither stored nor counted).
int SplitWords(const uint8_t* commandTail, char words[][kMaxWordLength], int maxWords);
