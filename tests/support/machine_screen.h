// The screen of the PC machine in this test program, in the scripted console's snapshot
// form, for unit tests that draw a screen and compare it with a golden one.
#pragma once
#include "platform/host/pc_machine.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/screen_services.h"
#include "support/scenario.h"

namespace zu {

// A fresh PC (colour or monochrome adapter) with the toolkit and the display found, as
// the program's start-up leaves them.
inline void StartScreen(bool monochrome) {
    PcMachineInit(monochrome);
    InitToolkit();
    DetectDisplay();
}

// The active video segment and the cursor, as zu154-sim would snapshot them now.
Screen CurrentScreen();

}  // namespace zu
