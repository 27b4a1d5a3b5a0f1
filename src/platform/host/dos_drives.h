// The drive and directory services of the DOS world: current and selected drive, the
// current directory, making and changing directories, and free space (19h, 0Eh, 47h,
// 39h, 3Bh, 36h).
#pragma once
#include <stdint.h>

// A free-space figure of exactly `bytes` (or the nearest lower one DOS can say):
// sectors per cluster, bytes per sector and free clusters, each at most 65,535.
void DosSplitFreeBytes(uint32_t bytes, uint16_t* sectorsPerCluster, uint16_t* bytesPerSector,
                       uint16_t* freeClusters);
