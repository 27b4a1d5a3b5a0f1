// The integrity test screen: its drawing against the golden screen, a pass that leaves
// typed keys alone, and a failure that drops them before the question.
#include "integrity/integrity_screen.h"

#include <stdio.h>

#include <string>

#include <gtest/gtest.h>

#include "container/dos_handle.h"
#include "driver/run_state.h"
#include "integrity/integrity_record.h"
#include "platform/host/dos_world.h"
#include "platform/host/pc_machine.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/cell_writer.h"
#include "screen/screen_services.h"
#include "support/installer_test.h"
#include "support/machine_screen.h"
#include "support/scenario.h"

namespace {

const uint16_t kKeyF10 = 0x4400;
const uint16_t kKeyX = 0x2D78;

// Drive C: over a fresh folder holding ZU-154.ZIP, and a cleared colour screen.
class IntegrityScreenTest : public zu::InstallerTest {
protected:
    void SetUp() override {
        InstallerTest::SetUp();
        ClearWindow();
        ReleaseDir = MakeText("C:");
    }
    // An archive of three blocks and a bit whose record holds the values the installer
    // computes for it; damaged, one covered byte changes afterwards.
    int32_t PutArchive(bool damaged) {
        std::string body(3 * 16384 + 1000, '\0');
        for (size_t i = 0; i < body.size(); i++) body[i] = static_cast<char>(i * 7 + i / 251);
        zu::WriteFile(drive / "ZU-154.ZIP", body);
        int16_t handle = HandleOpen(MakeText("C:\\ZU-154.ZIP"));
        EXPECT_GT(handle, 0);
        Checksums sums = ComputeChecksums(handle, static_cast<int32_t>(body.size()));
        HandleClose(handle);
        char record[71];
        snprintf(record, sizeof record, "ZU154%05X%04X%04X%04X%04X%-44s",
                 static_cast<unsigned>(body.size() + 2), sums.value[0], sums.value[1], sums.value[2],
                 sums.value[3], "");
        if (damaged) body[100] ^= 1;
        zu::WriteFile(drive / "ZU-154.ZIP", body + record);
        ClearWindow();
        return static_cast<int32_t>(body.size() + 70);
    }
};

TEST_F(IntegrityScreenTest, TestScreen) {
    DrawIntegrityTestScreen();
    zu::Screen screen = zu::CurrentScreen();
    zu::ExpectGolden(screen, "integrity_test_screen");
    // The bar's marks stand under the labels of the scale.
    for (int column : {12, 26, 40, 54, 68}) EXPECT_EQ("■", screen.Text(15, column, 1)) << column;
    EXPECT_EQ("0%", screen.Text(14, 12, 2));
    EXPECT_EQ("50%", screen.Text(14, 39, 3));
    EXPECT_EQ("100%", screen.Text(14, 65, 4));
}

TEST_F(IntegrityScreenTest, APassClearsTheScreenAndLeavesTypedKeysWaiting) {
    int32_t size = PutArchive(false);
    PcMachineType(kKeyX);
    PcMachineType(kKeyF10);
    RunIntegrityTest(MakeText("ZU-154.ZIP"), size);
    EXPECT_EQ(2, PcMachineBufferCount() + PcMachinePendingCount());
    zu::Screen screen = zu::CurrentScreen();
    for (int row = 0; row < 25; row++) EXPECT_EQ("", screen.Row(row)) << "row " << row;
    EXPECT_FALSE(screen.cursorShown);
}

TEST_F(IntegrityScreenTest, AFailureDropsKeysTypedDuringTheTestAndWaitsAtTheQuestion) {
    int32_t size = PutArchive(true);
    // Had the F10 been kept, the question would take it and return.
    PcMachineType(kKeyF10);
    EXPECT_EXIT(RunIntegrityTest(MakeText("ZU-154.ZIP"), size), ::testing::ExitedWithCode(3),
                "waits for a key");
}

}  // namespace
