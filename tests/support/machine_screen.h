// The screen of the PC machine in this test program, in the scripted console's snapshot
// form, for unit tests that draw a screen and compare it with a golden one.
#pragma once
#include "support/scenario.h"

namespace zu {

// The active video segment and the cursor, as zu154-sim would snapshot them now.
Screen CurrentScreen();

}  // namespace zu
