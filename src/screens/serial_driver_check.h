// The warning shown when CONFIG.SYS loads the serial driver as a device driver.
#pragma once
#include "platform/runtime/text.h"

// Scans CONFIG.SYS and, when a line loads the serial driver as a device, shows the warning
// and waits for a key.
void CheckSerialDriver();
// The CONFIG.SYS the check reads: the first three characters of COMSPEC, blanks removed
// and upper-cased (its drive and root, as C:\), then CONFIG.SYS.
Text ConfigSysPath();
// True when a line of CONFIG.SYS (as read from the file) loads the serial driver as a device.
bool LoadsSerialDriver(const Text& line);
// True when CONFIG.SYS can be read and one of its lines loads the serial driver.
bool SerialDriverInConfig();
// The warning screen, drawn with the cursor hidden; does not wait.
void DrawSerialDriverWarning();
