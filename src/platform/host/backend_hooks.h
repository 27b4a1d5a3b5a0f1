// The hooks the host DOS world and PC call and each program's backend supplies. Which
// program links which backend:
//   zu154 (the installer)        the terminal, terminal_backend.cpp
//   zu154-sim                    the scripted console, src/platform/sim/sim_console.cpp
//   zu154-release, unit tests,   the headless backend, headless_backend.cpp (the runners
//   zu154-dosbox, zu154-qemu     only read snapshots there; no installer code runs in them)
//   libFuzzer targets            the fuzz backend, fuzz/fuzz_support.cpp
// The choice is made at link time (CMakeLists.txt), not by dispatch.
#pragma once
#include <stdint.h>

// The program waits for a key and none is typed: show the screen and bring in input
// (type it with PcMachineType). Called repeatedly while the wait lasts.
void BackendAwaitInput();
// Bring in any input already there without waiting (called on every keyboard poll).
void BackendPollInput();
// Video memory or the cursor changed while the program works.
void BackendScreenChanged();
// An outside program is about to run / has ended: hand over and take back the terminal.
void BackendExecBegin();
void BackendExecEnd();
// The program ends with this exit code: restore and report, before the process exits.
void BackendShutdown(uint8_t code);
