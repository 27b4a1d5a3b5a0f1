#include "integrity/row_checksums.h"

#include "container/release_keys.h"
#include "integrity/integrity_record.h"

// A block is rows of 256 bytes, and each accumulator leaves out exactly one byte of every
// full row, at the row position s of its skip. Over a row from register v it gives
//     Advance255(v) ^ crc(row) ^ Advance(256 - s)(r(s - 1) ^ r(s)),
// where Advance(L) takes a register over L zero bytes, crc(row) is the CRC of the whole
// row from a zero register and r(p) that of its first p bytes: the row without its
// skipped byte is the row with that byte's contribution taken out again. So each row is
// checksummed once for all four accumulators, and the four are joined to it with a few
// table look-ups. Four rows are checksummed side by side, so that their CRC chains overlap.

namespace {

const uint16_t kRowBytes = 256;
const int kGroupRows = 4;
const uint16_t kGroupBytes = kRowBytes * kGroupRows;
// Bytes taken per step of the sliced CRC.
const int kSliceBytes = 8;

// SliceTable[j][x]: the CRC, from a zero register, of byte x followed by j zero bytes.
uint16_t SliceTable[kSliceBytes][256];

// Advance(L) as a linear map of the register's two bytes.
struct ZeroAdvance {
    uint16_t high[256];
    uint16_t low[256];
};
ZeroAdvance RowAdvance;          // over a row less its skipped byte: 255 bytes
ZeroAdvance AfterSkipAdvance[4]; // over the bytes of a row after accumulator k's skip
// The accumulators in the order of their skip positions within a row.
int SkipOrder[4];
// The row rule needs four different skip positions from 1 to 255.
bool rowRuleHolds;
bool prepared;

uint16_t AdvanceBy(const ZeroAdvance& advance, uint16_t reg) {
    return static_cast<uint16_t>(advance.high[reg >> 8] ^ advance.low[reg & 0xFF]);
}

void BuildAdvance(ZeroAdvance& advance, int zeroBytes) {
    uint16_t bitImage[16];  // where each single register bit ends up
    for (int bit = 0; bit < 16; bit++) {
        uint16_t reg = static_cast<uint16_t>(1u << bit);
        for (int i = 0; i < zeroBytes; i++) reg = CrcNext(reg, 0);
        bitImage[bit] = reg;
    }
    for (int x = 0; x < 256; x++) {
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

void OrderBySkipPosition() {
    for (int k = 0; k < 4; k++) SkipOrder[k] = k;
    for (int i = 1; i < 4; i++)
        for (int j = i; j > 0 && kAccumulators[SkipOrder[j]].skipPosition < kAccumulators[SkipOrder[j - 1]].skipPosition; j--) {
            int earlier = SkipOrder[j - 1];
            SkipOrder[j - 1] = SkipOrder[j];
            SkipOrder[j] = earlier;
        }
    rowRuleHolds = kAccumulators[SkipOrder[0]].skipPosition >= 1;
    for (int i = 1; i < 4; i++)
        if (kAccumulators[SkipOrder[i]].skipPosition == kAccumulators[SkipOrder[i - 1]].skipPosition) rowRuleHolds = false;
}

void Prepare() {
    BuildCrcTable();
    for (int x = 0; x < 256; x++) {
        SliceTable[0][x] = CrcTable[x];
        for (int j = 1; j < kSliceBytes; j++) SliceTable[j][x] = CrcNext(SliceTable[j - 1][x], 0);
    }
    BuildAdvance(RowAdvance, kRowBytes - 1);
    for (int k = 0; k < 4; k++) BuildAdvance(AfterSkipAdvance[k], kRowBytes - kAccumulators[k].skipPosition);
    OrderBySkipPosition();
    prepared = true;
}

// A register over the next eight bytes: the register goes into the first two, and each
// byte's share comes from its slice table.
[[gnu::always_inline]] inline uint16_t StepEight(uint16_t reg, const uint8_t* p) {
    return static_cast<uint16_t>(
        SliceTable[7][p[0] ^ (reg >> 8)] ^ SliceTable[6][p[1] ^ (reg & 0xFF)] ^ SliceTable[5][p[2]] ^
        SliceTable[4][p[3]] ^ SliceTable[3][p[4]] ^ SliceTable[2][p[5]] ^ SliceTable[1][p[6]] ^ SliceTable[0][p[7]]);
}

// The registers of a group's four rows over the same n bytes of each row, from bytes in
// the first. The registers in locals, each step written out, so that the four chains overlap.
void StepGroup(uint16_t reg[kGroupRows], const uint8_t* bytes, uint16_t n) {
    uint16_t r1 = reg[0], r2 = reg[1], r3 = reg[2], r4 = reg[3];
    const uint8_t* end = bytes + n;
    for (; end - bytes >= kSliceBytes; bytes += kSliceBytes) {
        r1 = StepEight(r1, bytes);
        r2 = StepEight(r2, bytes + kRowBytes);
        r3 = StepEight(r3, bytes + 2 * kRowBytes);
        r4 = StepEight(r4, bytes + 3 * kRowBytes);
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

// Four full rows into the accumulators by the row rule.
void FoldGroup(uint16_t value[4], const uint8_t* rows) {
    uint16_t reg[kGroupRows] = {0, 0, 0, 0};
    uint16_t skipped[kGroupRows][4];  // per row and accumulator: r(s - 1) ^ r(s)
    uint16_t done = 0;                // row bytes the registers have taken
    for (int i = 0; i < 4; i++) {
        int k = SkipOrder[i];
        uint16_t skip = kAccumulators[k].skipPosition;
        StepGroup(reg, rows + done, static_cast<uint16_t>(skip - 1 - done));
        for (int q = 0; q < kGroupRows; q++) {
            uint16_t before = reg[q];
            reg[q] = CrcNext(reg[q], rows[q * kRowBytes + skip - 1]);
            skipped[q][k] = static_cast<uint16_t>(before ^ reg[q]);
        }
        done = skip;
    }
    StepGroup(reg, rows + done, static_cast<uint16_t>(kRowBytes - done));
    for (int q = 0; q < kGroupRows; q++)
        for (int k = 0; k < 4; k++)
            value[k] = static_cast<uint16_t>(AdvanceBy(RowAdvance, value[k]) ^ reg[q] ^
                                             AdvanceBy(AfterSkipAdvance[k], skipped[q][k]));
}

}  // namespace

void RowChecksumBlock(uint16_t value[4], const uint8_t* block, uint16_t n) {
    if (!prepared) Prepare();
    uint16_t groups = rowRuleHolds ? static_cast<uint16_t>(n / kGroupBytes) : 0;
    for (uint16_t g = 0; g < groups; g++) FoldGroup(value, block + g * kGroupBytes);
    uint16_t grouped = static_cast<uint16_t>(groups * kGroupBytes);
    // What is left starts a row, so its positions count from 1 again.
    StepAccumulators(value, block + grouped, static_cast<uint16_t>(n - grouped));
    ApplyBlockMasks(value);
}
