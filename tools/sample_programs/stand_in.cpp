// The stand-in programs' entry: a clean stack and zeroed data, then StandInRun, then DOS
// function 4Ch with its result; and the helpers they share.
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

uint16_t TextLength(const char* text) {
    uint16_t length = 0;
    while (text[length] != '\0') length++;
    return length;
}

void PrintText(const char* text) {
    const uint16_t kStandardOutput = 1;
    DosWrite(kStandardOutput, text, TextLength(text));
}

namespace {
char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

bool SameText(const char* a, const char* b) {
    for (; *a != '\0' && UpperLetter(*a) == UpperLetter(*b); a++, b++) {}
    return UpperLetter(*a) == UpperLetter(*b);
}

int SplitWords(const uint8_t* commandTail, char words[][kMaxWordLength], int maxWords) {
    int count = 0, length = 0;
    for (int i = 1; i <= commandTail[0]; i++) {
        char c = static_cast<char>(commandTail[i]);
        bool blank = c == ' ' || c == '\t';
        if (!blank && count < maxWords && length < kMaxWordLength - 1) {
            words[count][length++] = c;
            words[count][length] = '\0';
        }
        if (blank && length > 0) {
            count++;
            length = 0;
        }
    }
    return length > 0 ? count + 1 : count;
}

extern "C" void StandInMain() { DosExit(StandInRun(DosCommandTail())); }
