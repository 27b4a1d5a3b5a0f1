// What zu154-dosbox and KEYFEED.COM hand each other through files on a DOSBox drive.
// The plan: the key script as 16-bit words, keystrokes as they are, and three markers.
// The result: one fixed-size record per snapshot, one at the end, and with /S one of the
// command interpreter's screen after the program.
#pragma once
#include <stdint.h>

const uint16_t kPlanWait = 0xFFFF;
const uint16_t kPlanSnap = 0xFFFE;  // followed by the snapshot's number
const uint16_t kPlanEnd = 0xFFFD;

const uint8_t kRecordSnapshot = 'S';    // argument: the snapshot's number
const uint8_t kRecordFinal = 'F';       // argument: the exit code, kFinalScriptEnded added
const uint8_t kRecordExecFailed = 'E';  // argument: the DOS error of EXEC
const uint8_t kRecordShell = 'A';       // after the program: the shell waits for a key
const uint16_t kFinalScriptEnded = 0x100;

// The DOS program's stack lies below the top of its PSP's 64 KB, above this offset (the
// linker script's 6,144-byte reserve); the feeder paints free memory before the run and
// reports how much of the reserve the run wrote.
const uint16_t kStackTop = 0xFFFC;
const uint16_t kStackBottom = 0x10000 - 6144;
const uint8_t kStackPaint = 0xA5;

const uint8_t kFeederExitNoPlan = 1;
const uint8_t kFeederExitNoProgram = 2;
const uint16_t kFeederMaxKeys = 16;
const uint16_t kFeederVideoBytes = 4000;

#pragma pack(push, 1)
struct FeederRecord {
    uint8_t kind;
    uint16_t argument;
    uint8_t video[kFeederVideoBytes];
    uint8_t cursorRow, cursorColumn, cursorStart, cursorEnd;
    uint8_t mono;
    uint16_t stackBytes;  // final record: bytes of the stack reserve the program wrote
    uint8_t keyCount;
    uint16_t keys[kFeederMaxKeys];  // what the BIOS keyboard buffer holds
};
#pragma pack(pop)
