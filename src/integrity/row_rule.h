// The row rule, the fast way to fold a block into the four accumulators that the
// installer's ChecksumBlock and the release tool's RowChecksumBlock share. A block is rows
// of 256 bytes, and each accumulator leaves out exactly one byte of every full row. Over a
// row from register v, the accumulator with skip position s gives
//     Advance255(v) ^ crc(row) ^ Advance(256 - s)(r(s - 1) ^ r(s)),
// where Advance(L) takes a register over L zero bytes, crc(row) is the CRC of the whole row
// from a zero register and r(p) that of its first p bytes: the row without its skipped byte
// is the row with that byte's contribution taken out again. So each row is checksummed
// once for all four accumulators, four rows side by side so that their CRC chains overlap.
// Each way brings its own step over the rows and its own advances, and folds with
// FoldBlockByRows, which is inlined into it so that both are called directly.
#pragma once
#include <stdint.h>

#include "container/release_keys.h"
#include "integrity/integrity_record.h"

static_assert(kAccumulators[0].skipPosition >= 1 &&
                  kAccumulators[0].skipPosition < kAccumulators[1].skipPosition &&
                  kAccumulators[1].skipPosition < kAccumulators[2].skipPosition &&
                  kAccumulators[2].skipPosition < kAccumulators[3].skipPosition,
              "the row rule takes the skip positions in ascending order, within a row");

const uint16_t kRowBytes = 256;
const int kGroupRows = 4;
const uint16_t kGroupBytes = kRowBytes * kGroupRows;

// Takes the registers of a group's four rows over the same n bytes of each row, from bytes
// in the first row (the others kRowBytes apart).
typedef void (*RowStep)(uint16_t reg[kGroupRows], const uint8_t* bytes, uint16_t n);

// The zero bytes a register is taken over: for k from 0 to 3, the bytes of a row after
// accumulator k's skip; for kRowAdvance, a row less its skipped byte.
const int kRowAdvance = 4;
inline uint16_t ZeroAdvanceLength(int which) {
    return static_cast<uint16_t>(kRowBytes - (which == kRowAdvance ? 1 : kAccumulators[which].skipPosition));
}

// Joins a group's rows to the accumulators: for each row q in turn and each accumulator k,
//     value[k] := Advance(kRowAdvance)(value[k]) ^ rowCrc[q] ^ Advance(k)(skipped[k][q]).
typedef void (*GroupJoin)(uint16_t value[4], const uint16_t rowCrc[kGroupRows],
                          const uint16_t skipped[4][kGroupRows]);

// Four full rows: their CRCs, and per accumulator and row what the skipped byte added.
[[gnu::always_inline]] inline void FoldRowGroup(uint16_t value[4], const uint8_t* rows, RowStep step,
                                                GroupJoin join) {
    uint16_t reg[kGroupRows] = {0, 0, 0, 0};
    uint16_t skipped[4][kGroupRows];  // r(s - 1) ^ r(s)
    uint16_t done = 0;                // row bytes the registers have taken
    for (int k = 0; k < 4; k++) {
        uint16_t skip = kAccumulators[k].skipPosition;
        step(reg, rows + done, static_cast<uint16_t>(skip - 1 - done));
        for (int q = 0; q < kGroupRows; q++) {
            uint16_t before = reg[q];
            reg[q] = CrcNext(before, rows[q * kRowBytes + skip - 1]);
            skipped[k][q] = static_cast<uint16_t>(before ^ reg[q]);
        }
        done = skip;
    }
    step(reg, rows + done, static_cast<uint16_t>(kRowBytes - done));
    join(value, reg, skipped);
}

// A block by the row rule: its whole groups of rows, then the rest by BlockChecksum, masks
// included.
[[gnu::always_inline]] inline void FoldBlockByRows(uint16_t value[4], const uint8_t* block, uint16_t n,
                                                   RowStep step, GroupJoin join) {
    uint16_t grouped = static_cast<uint16_t>(n - n % kGroupBytes);
    for (uint16_t at = 0; at != grouped; at = static_cast<uint16_t>(at + kGroupBytes))
        FoldRowGroup(value, block + at, step, join);
    // What is left (only in the last block of a run) starts a row, so its positions count
    // from 1 again; it is short, so each accumulator takes it byte by byte.
    for (int k = 0; k < 4; k++) {
        const AccumulatorParameters& a = kAccumulators[k];
        value[k] = BlockChecksum(value[k], a.skipPosition, a.blockMask, block + grouped,
                                 static_cast<uint16_t>(n - grouped));
    }
}
