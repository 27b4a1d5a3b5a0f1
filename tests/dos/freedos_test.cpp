// The real-mode DOS program on FreeDOS (kernel build 2040, FreeCOM 0.82pl3) in QEMU against
// the scripted console: the DOSBox cases again, cell for cell, and what only a real DOS
// kernel on a real BIOS shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos_scenarios.h"
#include "support/param_names.h"
#include "support/scenario.h"

namespace zu {
namespace {

class FreeDosRun : public DosScenarioRun {};

TEST_P(FreeDosRun, ShowsWhatTheScriptedConsoleShows) { ExpectRunAsTheScriptedConsole(ZU_QEMU_PATH, true); }

INSTANTIATE_TEST_SUITE_P(FreeDos, FreeDosRun, ::testing::ValuesIn(DosScenarios()), PrintedName());

}  // namespace
}  // namespace zu
