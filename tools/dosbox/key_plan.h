// What zu154-dosbox and KEYFEED.COM hand each other through files on a DOSBox drive.
// The plan: the key script as 16-bit words, keystrokes as they are, and three markers.
// The result: one fixed-size record per snapshot and one at the end.
#pragma once
#include <stdint.h>

const uint16_t kPlanWait = 0xFFFF;
const uint16_t kPlanSnap = 0xFFFE;  // followed by the snapshot's number
const uint16_t kPlanEnd = 0xFFFD;

const uint8_t kRecordSnapshot = 'S';    // argument: the snapshot's number
const uint8_t kRecordFinal = 'F';       // argument: the exit code, kFinalScriptEnded added
const uint8_t kRecordExecFailed = 'E';  // argument: the DOS error of EXEC
const uint16_t kFinalScriptEnded = 0x100;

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
    uint8_t keyCount;
    uint16_t keys[kFeederMaxKeys];  // what the BIOS keyboard buffer holds
};
#pragma pack(pop)
