#include "integrity/integrity_record.h"

#include "container/dos_handle.h"
#include "container/entry_extraction.h"
#include "container/release_keys.h"
#include "integrity/row_rule.h"
#include "platform/dos.h"
#include "screen/cell_writer.h"
#include "screen/frames.h"

// The CRC's polynomial without its x^16 term, and the top bit of the register.
const uint16_t kCrcPolynomial = 0x1021;
const uint16_t kCrcTopBit = 0x8000;

uint16_t CrcTable[256];
uint16_t CrcRegister;

namespace {
// The installer's own name; the release ZIP is named after its first seven characters.
const char kInstallerName[] = "ZU-154.EXE";
const int kZipNameStemLength = 7;
const char kZipExtension[] = "ZIP";
}  // namespace

// The record bytes read; the last 3 of the 70 are not.
const uint16_t kRecordBytes = 67;
// A covered length below size - 8192 (or above size) means the whole file.
const int32_t kCoverWindow = 8192;
// Record positions (from 1) of N and of the first check value, and the widths of the fields.
const int kCoverFieldStart = 6;
const int kCoverFieldDigits = 5;
const int kCheckFieldStart = 11;
const int kCheckFieldDigits = 4;
// CoveredLength is N minus this.
const int32_t kCoverBias = 2;

Text ReleaseZipName() {
    return Concat(Copy(MakeText(kInstallerName), 1, kZipNameStemLength), MakeText(kZipExtension));
}

void BuildCrcTable() {
    for (int i = 0; i < 256; i++) {
        uint16_t reg = static_cast<uint16_t>(i << 8);
        for (int bit = 0; bit < 8; bit++)
            reg = static_cast<uint16_t>((reg & kCrcTopBit) ? (reg << 1) ^ kCrcPolynomial : reg << 1);
        CrcTable[i] = reg;
    }
}

void CrcStep(uint8_t b) { CrcRegister = CrcNext(CrcRegister, b); }

// Every character has a value: digits and letters their hexadecimal one, anything else
// whatever its code gives (a blank -16, G 16, the colon 3).
int16_t HexDigitValue16(uint8_t c) {
    if (c <= '9') return static_cast<int16_t>(c - '0');
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    return static_cast<int16_t>(c - 'A' + 10);
}

int32_t HexDigitValue32(uint8_t c) { return HexDigitValue16(c); }

// Unsigned arithmetic so that the wrap of a long text is defined; the bits are those of
// the signed sum.
int32_t HexToLong(const Text& s) {
    uint32_t value = 0;
    for (int i = 0; i < s.length; i++)
        value = value * 16u + static_cast<uint32_t>(HexDigitValue32(s.chars[i]));
    return static_cast<int32_t>(value);
}

uint16_t HexToWord(const Text& s) {
    uint16_t value = 0;
    for (int i = 0; i < s.length; i++)
        value = static_cast<uint16_t>(value * 16u + static_cast<uint16_t>(HexDigitValue16(s.chars[i])));
    return value;
}

uint16_t BlockChecksum(uint16_t acc, uint8_t skip, uint16_t mask, const uint8_t* block, uint16_t n) {
    CrcRegister = acc;
    uint8_t position = 0;  // the block position (from 1) modulo 256
    for (uint16_t i = 0; i < n; i++) {
        position++;
        if (position != skip) CrcStep(block[i]);
    }
    return static_cast<uint16_t>(CrcRegister ^ mask);
}

namespace {
// The installer's RowStep takes two bytes a step. Over two bytes b0, b1 the register r
// goes to Z(Z(x)), x = r ^ (b0 << 8 | b1), Z a step over a zero byte; as Z is linear that
// is PairHigh[x >> 8] ^ CrcTable[x & 0xFF] with PairHigh[h] = Z(Z(h << 8)). The register
// is kept with its bytes swapped, so that x is the register xor the two bytes loaded as one
// little-endian word, and both tables are kept swapped to match: a step is a load, a xor
// and two look-ups.
uint16_t SwappedPairHigh[256];
uint16_t SwappedCrc[256];
}  // namespace

[[gnu::always_inline]] inline uint16_t SwapBytes(uint16_t v) {
    return static_cast<uint16_t>(v >> 8 | v << 8);
}

namespace {
void BuildPairTables() {
    for (int i = 0; i < 256; i++) {
        uint16_t high = CrcNext(CrcNext(static_cast<uint16_t>(i << 8), 0), 0);
        SwappedPairHigh[i] = SwapBytes(high);
        SwappedCrc[i] = SwapBytes(CrcTable[i]);
    }
}
}  // namespace

// Two bytes as one word, the first in its lowest byte (one load on a little-endian machine).
[[gnu::always_inline]] inline uint16_t TwoBytes(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// A swapped register over the next two bytes.
[[gnu::always_inline]] inline uint16_t StepPair(uint16_t swapped, const uint8_t* p) {
    uint16_t x = static_cast<uint16_t>(swapped ^ TwoBytes(p));
    return static_cast<uint16_t>(SwappedPairHigh[x & 0xFF] ^ SwappedCrc[x >> 8]);
}

// Two rows' registers (kRowBytes apart) over pairs pairs of bytes.
[[gnu::noinline]] static void StepTwoRows(uint16_t reg[2], const uint8_t* bytes, uint16_t pairs) {
    uint16_t r1 = SwapBytes(reg[0]), r2 = SwapBytes(reg[1]);
    for (const uint8_t* end = bytes + 2 * pairs; bytes != end; bytes += 2) {
        r1 = StepPair(r1, bytes);
        r2 = StepPair(r2, bytes + kRowBytes);
    }
    reg[0] = SwapBytes(r1);
    reg[1] = SwapBytes(r2);
}

namespace {
// An odd byte first, one CRC step for each row; then the rows two at a time, two bytes a
// step (two registers are what the 16-bit machine holds beside the pointers and indexes).
void StepRows(uint16_t reg[kGroupRows], const uint8_t* bytes, uint16_t n) {
    if (n % 2 != 0) {
        for (int q = 0; q < kGroupRows; q++) reg[q] = CrcNext(reg[q], bytes[q * kRowBytes]);
        bytes++;
    }
    StepTwoRows(reg, bytes, n / 2);
    StepTwoRows(reg + 2, bytes + 2 * kRowBytes, n / 2);
}
}  // namespace

// The installer's advances of the row rule as linear maps of the register:
// NibbleAdvances[which][16 * j + x] is where the value x of its nibble j (from the lowest)
// ends up over ZeroAdvanceLength(which) zero bytes.
const int kNibbleBits = 4;
const int kNibbleValues = 16;
const int kNibbleImages = 4 * kNibbleValues;
// The advance over a whole group of rows (kGroupRows row advances), for the join below.
const int kGroupAdvance = kRowAdvance + 1;
namespace {
uint16_t NibbleAdvances[kGroupAdvance + 1][kNibbleImages];
bool tablesBuilt;

// The four look-ups written out: a loop over them costs its count and jump again on each.
uint16_t AdvanceByNibbles(int which, uint16_t reg) {
    const uint16_t* images = NibbleAdvances[which];
    return static_cast<uint16_t>(images[reg & 0xF] ^ images[kNibbleValues + (reg >> 4 & 0xF)] ^
                                 images[2 * kNibbleValues + (reg >> 8 & 0xF)] ^
                                 images[3 * kNibbleValues + (reg >> 12)]);
}

// The values of the group's four rows, each taken over the rows after its own (Horner's
// rule with the row advance).
uint16_t FoldRows(const uint16_t perRow[kGroupRows]) {
    uint16_t folded = perRow[0];
    for (int q = 1; q < kGroupRows; q++)
        folded = static_cast<uint16_t>(AdvanceByNibbles(kRowAdvance, folded) ^ perRow[q]);
    return folded;
}

// The row-by-row join (row_rule.h) of all four rows at once: the advances are powers of
// one step and commute, so accumulator k goes to the group advance of its value, xor the
// rows' CRCs folded, xor its own advance of its skipped bytes' shares folded: 23 advances
// a group instead of 32.
void JoinByNibbles(uint16_t value[4], const uint16_t rowCrc[kGroupRows],
                   const uint16_t skipped[4][kGroupRows]) {
    uint16_t crcs = FoldRows(rowCrc);
    for (int k = 0; k < 4; k++)
        value[k] = static_cast<uint16_t>(AdvanceByNibbles(kGroupAdvance, value[k]) ^ crcs ^
                                         AdvanceByNibbles(k, FoldRows(skipped[k])));
}
}  // namespace

void PrepareChecksumTables() {
    if (tablesBuilt) return;
    BuildCrcTable();
    BuildPairTables();
    // The advance is linear: only the images of single bits are taken over the zero bytes
    // (16 of the 64 entries; all 64 were most of the time the test of a small archive took
    // on a 386), each other value's image being its lowest bit's xor that of the rest.
    for (int which = 0; which <= kGroupAdvance; which++) {
        uint16_t* images = NibbleAdvances[which];
        for (int i = 0; i < kNibbleImages; i++) {
            int x = i % kNibbleValues, lowest = x & -x;
            uint16_t reg = static_cast<uint16_t>(images[i - x + lowest] ^ images[i - lowest]);
            if (x == lowest) {
                reg = static_cast<uint16_t>(x << (i / kNibbleValues * kNibbleBits));
                if (which == kGroupAdvance) {
                    for (int q = 0; q < kGroupRows; q++) reg = AdvanceByNibbles(kRowAdvance, reg);
                } else {
                    for (uint16_t z = ZeroAdvanceLength(which); z != 0; z--) reg = CrcNext(reg, 0);
                }
            }
            images[i] = reg;
        }
    }
    tablesBuilt = true;
}

void ChecksumBlock(uint16_t value[4], const uint8_t* block, uint16_t n) {
    FoldBlockByRows(value, block, n, StepRows, JoinByNibbles);
}

namespace {
// One block of the archive into ChunkBuffer; 0 when the read fails. HandleRead cannot
// tell an error code from a count, so the block read asks DOS directly.
uint16_t ReadBlock(int16_t handle, uint16_t request) {
    DosResult result = DosRead(static_cast<uint16_t>(handle), ChunkBuffer, request);
    return result.failed ? 0 : result.value;
}
}  // namespace

Checksums ComputeChecksums(int16_t handle, int32_t coveredLength, BlockRun run) {
    PrepareChecksumTables();
    Checksums sums;
    sums.complete = true;
    int32_t total = coveredLength;
    int32_t remaining = coveredLength;
    HandleSeek(handle, 0);
    for (int k = 0; k < 4; k++) sums.value[k] = kAccumulators[k].seed;
    while (remaining > 0) {
        uint16_t request = remaining > kChunkBytes ? kChunkBytes : static_cast<uint16_t>(remaining);
        uint16_t n = ReadBlock(handle, request);
        if (n == 0) {  // the archive ended early or broke: the run cannot cover it
            sums.complete = false;
            break;
        }
        run(sums.value, ChunkBuffer, n);
        remaining -= n;
        RestyleCells(ProgressCells(total, remaining), kProgressRow, kProgressColumn, StyleInverse);
    }
    return sums;
}

namespace {
// The 67 record bytes as a text, so that fields are taken with Copy by record position.
Text RecordText(const uint8_t* bytes) {
    Text record;
    record.length = static_cast<uint8_t>(kRecordBytes);
    for (int i = 0; i < kRecordBytes; i++) record.chars[i] = bytes[i];
    return record;
}

// A stored N outside the window of the last kCoverWindow bytes means the whole file.
int32_t CoveredLengthInWindow(int32_t covered, int32_t size) {
    if (covered < size - kCoverWindow || covered > size) return size;
    return covered;
}
}  // namespace

bool VerifyReleaseZipReport(const Text& path, int32_t size, IntegrityReport& report, BlockRun run) {
    report.recordRead = false;
    report.coveredLength = 0;
    for (int k = 0; k < 4; k++) {
        report.stored[k] = 0;
        report.computed.value[k] = 0;
    }
    report.computed.complete = false;

    int16_t handle = HandleOpen(path);
    if (handle <= 0) return false;
    // A file shorter than the record's distance has no record; the seek would go before
    // the start of the file.
    if (size < kRecordDistance) {
        HandleClose(handle);
        return false;
    }
    uint8_t bytes[kRecordBytes];
    HandleSeek(handle, size - kRecordDistance);
    if (HandleRead(handle, kRecordBytes, bytes) != kRecordBytes) {
        HandleClose(handle);
        return false;
    }
    report.recordRead = true;
    Text record = RecordText(bytes);
    int32_t covered = HexToLong(Copy(record, kCoverFieldStart, kCoverFieldDigits)) - kCoverBias;
    report.coveredLength = CoveredLengthInWindow(covered, size);
    report.computed = ComputeChecksums(handle, report.coveredLength, run);
    HandleClose(handle);

    for (int k = 0; k < 4; k++)
        report.stored[k] =
            HexToWord(Copy(record, kCheckFieldStart + k * kCheckFieldDigits, kCheckFieldDigits));
    if (!report.computed.complete) return false;
    for (int k = 0; k < 4; k++)
        if (report.stored[k] != report.computed.value[k]) return false;
    return true;
}

bool VerifyReleaseZip(const Text& path, int32_t size) {
    IntegrityReport report;
    return VerifyReleaseZipReport(path, size, report);
}
