// The warning shown when CONFIG.SYS loads the serial driver as a device driver.
#pragma once

void CheckSerialDriver();
