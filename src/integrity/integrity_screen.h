// The screen that runs the integrity test, and the warning that follows a failed one.
#pragma once
#include <stdint.h>
#include "platform/runtime/text.h"

// Tests ReleaseDir\name; returns when it passed or the user chose to install anyway.
void RunIntegrityTest(Text name, int32_t size);
