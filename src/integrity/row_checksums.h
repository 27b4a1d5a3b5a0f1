// The release tool's way to fold a block into the four accumulators: the same values as
// the installer's ChecksumBlock, several times faster, for about 1.5 KB of code and 9 KB
// of tables built at the first call, more than the stubs can spare.
#pragma once
#include <stdint.h>

// A BlockRun: whole groups of four 256-byte rows by the row rule, the rest as the installer
// does it, then the masks.
void RowChecksumBlock(uint16_t value[4], const uint8_t* block, uint16_t n);
