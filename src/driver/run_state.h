// The state the whole run shares, and the two ways a run ends before its completion: the
// unit below every phase, so that the phases depend on it and not on the spine that calls them.
#pragma once
#include <stdint.h>
#include "container/release_container.h"
#include "platform/far.h"
#include "platform/runtime/text.h"

const uint8_t kExitDone = 0;
const uint8_t kExitFatal = 200;

const uint16_t kImageBytes = kFirstEntryOffset;  // the stub and the directory block

// The two values of InstallMode.
const char kModeNew = '0';
const char kModeUpgrade = '1';

extern Text ReleaseDir;        // directory that holds the release ZIP
extern Text InstallDir;        // installation directory
extern char InstallMode;       // kModeNew or kModeUpgrade
extern int16_t ReleaseHandle;  // handle of the installer's own file, or the negated DOS error
extern uint8_t ZU_FAR ImageBuffer[kImageBytes];  // far on the real-mode build
extern int32_t ReclaimableBytes;
extern int32_t TotalBytes;
extern int32_t RemainingBytes;

// Puts the shared state back as a run starts with it: empty directories, no mode, no
// handle (-1), the image buffer and the byte counts 0. For tests that run parts of the
// installer one after another in one process.
void ResetRunState();

// Clears the window, shows the cursor, writes the cancellation line, exit code 0.
[[noreturn]] void CancelInstallation();
// Writes one line through the toolkit's text output, the cursor shown when a screen had
// hidden it, and ends with exit code 200.
[[noreturn]] void FailWithLine(const Text& line);
