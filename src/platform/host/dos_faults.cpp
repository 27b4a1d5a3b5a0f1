#include "platform/host/dos_faults.h"

// A write fault a test asked for: which write it hits, and how.
struct WriteFault {
    int countdown;  // writes until it hits (1 = the next); 0 when none is set
    int hostErrno;
    uint16_t written;
    bool lasting;
    bool hit;  // it has hit and lasts: every later write gets nothing written
};

namespace {
WriteFault writeFault;
int closeCountdown;  // closes of changed files until the close fault hits; 0 for none
}  // namespace

void DosWorldSetWriteFault(int nth, int hostErrno, uint16_t written, bool lasting) {
    writeFault = {nth > 0 ? nth : 0, hostErrno, written, lasting, false};
}

void DosWorldSetCloseFault(int nth) { closeCountdown = nth > 0 ? nth : 0; }

void DosClearWriteFault() {
    DosWorldSetWriteFault(0, 0, 0, false);
    DosWorldSetCloseFault(0);
}

int DosFaultedWrite(uint16_t count, int* hostErrno) {
    *hostErrno = writeFault.hostErrno;
    if (writeFault.hit) return 0;
    if (writeFault.countdown == 0 || --writeFault.countdown > 0) return -1;
    writeFault.hit = writeFault.lasting;
    return writeFault.written < count ? writeFault.written : count;
}

bool DosCloseFaulted() { return closeCountdown != 0 && --closeCountdown == 0; }
