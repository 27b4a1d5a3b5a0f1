// The start of an installer unit test: the run's shared state as a run starts with it
// (ResetRunState), a fresh temporary folder as drive C: with its root current, and the
// PC's screen and toolkit started. The fixtures of the installer's units derive from it
// and add what their unit needs.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "driver/run_state.h"
#include "platform/host/dos_world.h"
#include "support/machine_screen.h"
#include "support/scenario.h"

namespace zu {

class InstallerTest : public ::testing::Test {
protected:
    TempDir drive;

    void SetUp() override { StartRun(false); }

    // The start again: fresh run state, the DOS world over drive (and the map's further
    // drives, as ";D=/folder"), C:\ current, the screen in colour or monochrome.
    void StartRun(bool monochrome, const std::string& furtherDrives = "") {
        ResetRunState();
        DosWorldInit(("C=" + drive.path() + furtherDrives).c_str());
        ASSERT_TRUE(DosWorldSetCurrent("C:\\"));
        StartScreen(monochrome);
    }
};

}  // namespace zu
