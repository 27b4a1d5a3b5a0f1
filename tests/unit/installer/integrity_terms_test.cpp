// The terms screen drops keys typed before it: the agreement word must be typed on it.
// (Whole runs cannot show this: the attract screen drops type-ahead as well.)
#include "integrity/terms_release_prompt.h"

#include <gtest/gtest.h>

#include "driver/run_state.h"
#include "platform/host/dos_world.h"
#include "platform/host/pc_machine.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/screen_services.h"
#include "support/machine_screen.h"
#include "support/scenario.h"

namespace {

// BIOS keystrokes: scan code and character.
const uint16_t kTypedAhead[] = {0x1E41, 0x2247, 0x1352, 0x1245, 0x1245, 0x1C0D,  // AGREE Enter
                                0x011B};                                         // Esc

TEST(TermsScreen, DropsTheWordTypedBeforeIt) {
    zu::TempDir drive;
    DosWorldInit(("C=" + drive.path()).c_str());
    zu::StartScreen(false);
    ReleaseDir = MakeText("C:");
    for (uint16_t key : kTypedAhead) PcMachineType(key);
    // Kept, the keys would agree and then skip the test, and the phase would return.
    EXPECT_EXIT(AskTermsAndReleaseDir(), ::testing::ExitedWithCode(3), "waits for a key");
}

}  // namespace
