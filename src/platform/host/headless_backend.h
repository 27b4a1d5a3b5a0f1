// The backend of the release tool and the unit tests: no display, and only the keys that
// were typed before. A program that waits for a key when none is left has run out of
// script, which ends it with exit code 3 as the scripted console does.
#pragma once

// Called when an outside program is about to run, when set; lets a test look at the
// screen at that moment.
extern void (*HeadlessExecObserver)();
