// What zu154-dosbox and KEYFEED.COM hand each other through files on a DOSBox drive.
// The plan: the key script as 16-bit words, keystrokes as they are, and three markers.
// The result: one fixed-size record just before the program starts, one per snapshot, one
// at the end, and with /S one of the command interpreter's screen after the program.
// Each record carries the machine's clock when it was made: the BIOS tick count and the
// timer's count within the tick (channel 0 set to count down once a tick, mode 2, at
// 1,193,182 a second), so that a run's phases are timed in the machine's own time, which
// DOSBox with a fixed cycle count keeps in step with the instructions run.
#pragma once
#include <stdint.h>

const uint16_t kPlanWait = 0xFFFF;
const uint16_t kPlanSnap = 0xFFFE;  // followed by the snapshot's number
const uint16_t kPlanEnd = 0xFFFD;

const uint8_t kRecordSnapshot = 'S';    // argument: the snapshot's number
const uint8_t kRecordFinal = 'F';       // argument: the exit code, kFinalScriptEnded added
const uint8_t kRecordExecFailed = 'E';  // argument: the DOS error of EXEC
const uint8_t kRecordShell = 'A';       // after the program: the shell waits for a key
const uint8_t kRecordStart = 'B';       // just before the program starts
const uint16_t kFinalScriptEnded = 0x100;

// The DOS program's stack lies below the top of its PSP's 64 KB, above this offset (the
// linker script's 6,144-byte reserve); the feeder paints free memory before the run and
// reports how much of the reserve the run wrote.
const uint16_t kStackTop = 0xFFFC;
const uint16_t kStackBottom = 0x10000 - 6144;
const uint8_t kStackPaint = 0xA5;

// While the program first waits for a key, the feeder calls its Ctrl-Break handler (INT
// 23h), which must return rather than end the program, and its critical-error handler (INT
// 24h) with these AH values: a disk write error where "fail" is allowed, and one where only
// "ignore" is (DOS 3.0 and 3.1 allow no fail on some devices).
const uint8_t kCriticalFailAllowed = 0x39;    // write, retry, fail and ignore allowed
const uint8_t kCriticalIgnoreAllowed = 0x31;  // write, retry and ignore allowed
const uint8_t kCriticalAnswerIgnore = 0, kCriticalAnswerFail = 3;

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
    // Final record: whether the handlers were checked (the program waited for a key), both
    // vectors led into the program then, its Ctrl-Break handler returned, its answers to
    // the two critical errors, and how many of the 256 vectors still lead into the
    // program's memory after it has ended.
    uint8_t handlersChecked, handlersOwned, breakReturned;
    uint8_t failAllowedAnswer, ignoreAllowedAnswer;
    uint16_t vectorsLeftInProgram;
    uint8_t firstVectorLeft;  // the lowest of those, when there are any
    uint8_t keyCount;
    uint16_t keys[kFeederMaxKeys];  // what the BIOS keyboard buffer holds
    uint32_t clockTicks;            // the clock when the record was made
    uint16_t clockCount;
    // The clock when the program began to wait for a key (the first of the key checks that
    // found the buffer empty and the screen unchanged, or the read that found it empty):
    // for a snapshot the wait it was taken at; for the final record the program's first.
    uint32_t waitTicks;
    uint16_t waitCount;
    uint32_t startTicks;  // final record: the clock just before the program was started
    uint16_t startCount;
};
const uint32_t kClockCountsPerSecond = 1193182;
const uint32_t kClockCountsPerTick = 65536;
#pragma pack(pop)
