// Test hooks of the host DOS world: writes and closes that fail as a full disk or a
// quota does, and name resolution without openat2;
// and what the file services ask of the faults set. The program as it ships links
// shipped_faults.cpp in place of dos_faults.cpp: no fault is ever set there, and none of
// the hooks' code is in it.
#pragma once
#include <stdint.h>

// Test hook: the write to a file numbered nth from now on (1 = the next) goes wrong: only
// `written` of its bytes reach the file, and hostErrno (ENOSPC, EIO, EFBIG; 0 for a plain
// short count) is what stopped it. With lasting, every later write fails the same way with
// nothing written (a full disk stays full). nth 0 turns it off. Writes of 0 bytes, which
// set the end of the file, are not counted. hostErrno kWriteFaultKill kills the process
// (SIGKILL) once `written` bytes are in the file, as a power loss or kill -9 ends a run.
const int kWriteFaultKill = -1;
void DosWorldSetWriteFault(int nth, int hostErrno, uint16_t written, bool lasting);
// Test hook: the close of a changed file (written, created or stamped) numbered nth from now
// on (1 = the next) fails as a close that NFS or a disk quota reports a full disk at: the
// file is closed, and DOS gets error 29 (write fault). nth 0 turns it off.
void DosWorldSetCloseFault(int nth);
// Test hook: names are resolved as on a kernel without openat2, one component at a time
// with every symbolic link refused. DosWorldInit turns it off.
void DosWorldResolveWithoutOpenat2(bool on);

// Forgets a write fault and a close fault set for a test, and flushes at close again (at
// DosWorldInit).
void DosClearWriteFault();

// What the file services ask. How many of count bytes a write fault lets through this
// write (*hostErrno then says what stopped it: an errno, 0 for a plain short count, or
// kWriteFaultKill), or -1 when no fault touches this write.
int DosFaultedWrite(uint16_t count, int* hostErrno);
// Whether a close fault hits this close of a changed file.
bool DosCloseFaulted();
