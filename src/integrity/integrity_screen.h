// The screen that runs the integrity test, and the warning that follows a failed one.
#pragma once
#include <stdint.h>
#include "platform/runtime/text.h"

// Tests ReleaseDir\name; returns when it passed or the user chose to install anyway.
void RunIntegrityTest(Text name, int32_t size);

// The screen the test runs on, with the empty progress bar; no key is read.
void DrawIntegrityTestScreen();
// The warning after a failed test, with its question.
void DrawIntegrityFailureScreen();
