#include "row_checksums.h"

#include "integrity/integrity_record.h"
#include "integrity/row_rule.h"

// The installer's row rule with each row's CRC taken sixteen bytes a step (slicing by
// sixteen) instead of one, and each advance by two byte tables instead of four nibble tables.

namespace {

const int kSliceBytes = 16;
const int kByteValues = 256;

// SliceTable[j][x]: the CRC, from a zero register, of byte x followed by j zero bytes.
uint16_t SliceTable[kSliceBytes][kByteValues];

// An advance as a linear map of the register's two bytes.
struct ByteAdvance {
    uint16_t high[kByteValues];
    uint16_t low[kByteValues];
};
ByteAdvance Advances[kRowAdvance + 1];
bool prepared;

void BuildAdvance(ByteAdvance& advance, uint16_t zeroBytes) {
    uint16_t bitImage[16];  // where each single register bit ends up
    for (int bit = 0; bit < 16; bit++) {
        uint16_t reg = static_cast<uint16_t>(1u << bit);
        for (uint16_t i = 0; i < zeroBytes; i++) reg = CrcNext(reg, 0);
        bitImage[bit] = reg;
    }
    for (int x = 0; x < kByteValues; x++) {
        uint16_t high = 0, low = 0;
        for (int bit = 0; bit < 8; bit++) {
            if (((x >> bit) & 1) == 0) continue;
            high = static_cast<uint16_t>(high ^ bitImage[bit + 8]);
            low = static_cast<uint16_t>(low ^ bitImage[bit]);
        }
        advance.high[x] = high;
        advance.low[x] = low;
    }
}

void Prepare() {
    PrepareChecksumTables();
    for (int x = 0; x < kByteValues; x++) {
        SliceTable[0][x] = CrcTable[x];
        for (int j = 1; j < kSliceBytes; j++) SliceTable[j][x] = CrcNext(SliceTable[j - 1][x], 0);
    }
    for (int which = 0; which <= kRowAdvance; which++)
        BuildAdvance(Advances[which], ZeroAdvanceLength(which));
    prepared = true;
}

uint16_t AdvanceByBytes(int which, uint16_t reg) {
    return static_cast<uint16_t>(Advances[which].high[reg >> 8] ^ Advances[which].low[reg & 0xFF]);
}

void JoinByBytes(uint16_t value[4], const uint16_t rowCrc[kGroupRows],
                 const uint16_t skipped[4][kGroupRows]) {
    for (int q = 0; q < kGroupRows; q++)
        for (int k = 0; k < 4; k++)
            value[k] = static_cast<uint16_t>(AdvanceByBytes(kRowAdvance, value[k]) ^ rowCrc[q] ^
                                             AdvanceByBytes(k, skipped[k][q]));
}

// Four bytes as one word, the first in its lowest byte: loaded at once, and taken apart
// again by shifts, which leaves the loads to the table look-ups.
[[gnu::always_inline]] inline uint32_t FourBytes(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The shares of four bytes taken as a word (the first in its lowest byte), the first
// byte's from slice table top and each next one's from the table below.
[[gnu::always_inline]] inline uint16_t FourShares(uint32_t word, int top) {
    return static_cast<uint16_t>(SliceTable[top][word & 0xFF] ^ SliceTable[top - 1][word >> 8 & 0xFF] ^
                                 SliceTable[top - 2][word >> 16 & 0xFF] ^ SliceTable[top - 3][word >> 24]);
}

// The first four bytes of a step with the register in its first two.
[[gnu::always_inline]] inline uint32_t FirstFour(uint16_t reg, const uint8_t* p) {
    return FourBytes(p) ^ static_cast<uint32_t>(reg >> 8 | (reg & 0xFF) << 8);
}

// A register over the next sixteen bytes, or eight: each byte's share from its slice table.
[[gnu::always_inline]] inline uint16_t StepSixteen(uint16_t reg, const uint8_t* p) {
    return static_cast<uint16_t>(FourShares(FirstFour(reg, p), 15) ^ FourShares(FourBytes(p + 4), 11) ^
                                 FourShares(FourBytes(p + 8), 7) ^ FourShares(FourBytes(p + 12), 3));
}
[[gnu::always_inline]] inline uint16_t StepEight(uint16_t reg, const uint8_t* p) {
    return static_cast<uint16_t>(FourShares(FirstFour(reg, p), 7) ^ FourShares(FourBytes(p + 4), 3));
}

// The release tool's RowStep: sixteen bytes a step, then eight, the rest one at a time.
void StepRowsSliced(uint16_t reg[kGroupRows], const uint8_t* bytes, uint16_t n) {
    uint16_t r1 = reg[0], r2 = reg[1], r3 = reg[2], r4 = reg[3];
    const uint8_t* end = bytes + n;
    for (; end - bytes >= kSliceBytes; bytes += kSliceBytes) {
        r1 = StepSixteen(r1, bytes);
        r2 = StepSixteen(r2, bytes + kRowBytes);
        r3 = StepSixteen(r3, bytes + 2 * kRowBytes);
        r4 = StepSixteen(r4, bytes + 3 * kRowBytes);
    }
    if (end - bytes >= kSliceBytes / 2) {
        r1 = StepEight(r1, bytes);
        r2 = StepEight(r2, bytes + kRowBytes);
        r3 = StepEight(r3, bytes + 2 * kRowBytes);
        r4 = StepEight(r4, bytes + 3 * kRowBytes);
        bytes += kSliceBytes / 2;
    }
    for (; bytes != end; bytes++) {
        r1 = CrcNext(r1, bytes[0]);
        r2 = CrcNext(r2, bytes[kRowBytes]);
        r3 = CrcNext(r3, bytes[2 * kRowBytes]);
        r4 = CrcNext(r4, bytes[3 * kRowBytes]);
    }
    reg[0] = r1;
    reg[1] = r2;
    reg[2] = r3;
    reg[3] = r4;
}

}  // namespace

void RowChecksumBlock(uint16_t value[4], const uint8_t* block, uint16_t n) {
    if (!prepared) Prepare();
    FoldBlockByRows(value, block, n, StepRowsSliced, JoinByBytes);
}
