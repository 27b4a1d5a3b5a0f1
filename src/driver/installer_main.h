// The installer's spine: the start-up checks, the phases in their order, the installation
// steps and the final screen. The state they share lives in driver/run_state.h.
#pragma once

// The whole run, from start-up to the final screen; ends the program.
[[noreturn]] void InstallerMain();
