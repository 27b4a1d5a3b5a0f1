// The shipped program's side of dos_faults.h: no test ever sets a fault in it, so every
// write and close is as the host does it.
#include "platform/host/dos_faults.h"

void DosClearWriteFault() {}

int DosFaultedWrite(uint16_t, int*) { return -1; }

bool DosCloseFaulted() { return false; }
