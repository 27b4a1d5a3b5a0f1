// Unpacking one entry of the release into the current directory, with the progress bar
// and the fixed date and time of the release.
#pragma once
#include <stdint.h>

const uint16_t kChunkBytes = 16384;

// The one buffer that serves the extraction and the checksum run.
extern uint8_t ChunkBuffer[kChunkBytes];

void ExtractEntry(int k);
