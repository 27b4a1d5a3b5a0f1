// The release tool's way to fold a block into the four accumulators: the installer's row
// rule with each row's CRC sliced by sixteen and byte-wide advance tables, two to three
// times as fast as the installer's ChecksumBlock, for 13 KB of tables more than the stubs
// can spare.
#pragma once
#include <stdint.h>

// A BlockRun: the row rule (row_rule.h) with the faster step and advances.
void RowChecksumBlock(uint16_t value[4], const uint8_t* block, uint16_t n);
