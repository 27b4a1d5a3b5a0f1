// What WATCH.COM, the resident DOS program of zu154-qemu, counts in the BIOS data area's
// inter-application bytes (0040:00F0 to 00FF), which zu154-qemu reads through QEMU's
// monitor to tell when the program under test waits for a key; and what it tells the host
// on QEMU's debug port.
#pragma once
#include <stdint.h>

const uint16_t kWatchSegment = 0x40;
const uint16_t kWatchEmptyPolls = 0xF0;   // word: INT 16h checks (01h, 11h) that found no key,
                                          // a program's or DOS's in a console read
const uint16_t kWatchReads = 0xF2;        // word: INT 16h reads (00h, 10h) ended
const uint16_t kWatchInRead = 0xF4;       // byte: 1 while an INT 16h read waits
const uint16_t kWatchLastDosCall = 0xF5;  // byte: the function (AH) of the last INT 21h call
const uint16_t kWatchDiskBegun = 0xF6;    // word: INT 13h calls begun
const uint16_t kWatchDiskEnded = 0xF8;    // word: INT 13h calls ended
const uint16_t kWatchExecBegun = 0xFA;    // word: EXEC (INT 21h 4Bh) calls begun
const uint16_t kWatchExecEnded = 0xFC;    // word: EXEC calls returned (the program ended)
const uint16_t kWatchProgramPsp = 0xFE;   // word: PSP of the program one EXEC deep

// The byte zu154-qemu sends on the first serial port to end the program one EXEC deep at
// its next keyboard call (exit code 3, when the key script has ended while it waits), or
// to let WATCH /E return to the command interpreter.
const uint8_t kWatchEndProgram = 'Q';
const uint8_t kWatchGoOn = 'G';

// WATCH /E N writes "exit N\n" on the debug port; WATCH /S then "shell\n" when it returns.
const uint16_t kDebugPort = 0xE9;
