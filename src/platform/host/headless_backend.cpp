// The backend of the release tool and the unit tests: no display, and only the keys that
// were typed before. A program that waits for a key when none is left has run out of
// script, which ends it with exit code 3 as the scripted console does.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include "platform/host/backend_hooks.h"
#include "platform/host/headless_backend.h"

void BackendAwaitInput() {
    fprintf(stderr, "%s: the program waits for a key and none is typed\n", program_invocation_short_name);
    exit(3);
}
void BackendPollInput() {}
void BackendScreenChanged() {}
void (*HeadlessExecObserver)() = nullptr;

void BackendExecBegin() {
    if (HeadlessExecObserver != nullptr) HeadlessExecObserver();
}
void BackendExecEnd() {}
void BackendShutdown(uint8_t) {}
