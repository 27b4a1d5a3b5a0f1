#include "integrity/integrity_record.h"

#include "container/dos_handle.h"
#include "container/entry_extraction.h"
#include "container/release_keys.h"
#include "platform/dos.h"
#include "screen/cell_writer.h"
#include "screen/frames.h"

// CRC-16/CCITT, polynomial 0x1021, non-reflected: entry i is the CRC of byte i from a
// zero register.
const uint16_t CrcTable[256] = {
    0x0000, 0x1021, 0x2042, 0x3063, 0x4084, 0x50A5, 0x60C6, 0x70E7,
    0x8108, 0x9129, 0xA14A, 0xB16B, 0xC18C, 0xD1AD, 0xE1CE, 0xF1EF,
    0x1231, 0x0210, 0x3273, 0x2252, 0x52B5, 0x4294, 0x72F7, 0x62D6,
    0x9339, 0x8318, 0xB37B, 0xA35A, 0xD3BD, 0xC39C, 0xF3FF, 0xE3DE,
    0x2462, 0x3443, 0x0420, 0x1401, 0x64E6, 0x74C7, 0x44A4, 0x5485,
    0xA56A, 0xB54B, 0x8528, 0x9509, 0xE5EE, 0xF5CF, 0xC5AC, 0xD58D,
    0x3653, 0x2672, 0x1611, 0x0630, 0x76D7, 0x66F6, 0x5695, 0x46B4,
    0xB75B, 0xA77A, 0x9719, 0x8738, 0xF7DF, 0xE7FE, 0xD79D, 0xC7BC,
    0x48C4, 0x58E5, 0x6886, 0x78A7, 0x0840, 0x1861, 0x2802, 0x3823,
    0xC9CC, 0xD9ED, 0xE98E, 0xF9AF, 0x8948, 0x9969, 0xA90A, 0xB92B,
    0x5AF5, 0x4AD4, 0x7AB7, 0x6A96, 0x1A71, 0x0A50, 0x3A33, 0x2A12,
    0xDBFD, 0xCBDC, 0xFBBF, 0xEB9E, 0x9B79, 0x8B58, 0xBB3B, 0xAB1A,
    0x6CA6, 0x7C87, 0x4CE4, 0x5CC5, 0x2C22, 0x3C03, 0x0C60, 0x1C41,
    0xEDAE, 0xFD8F, 0xCDEC, 0xDDCD, 0xAD2A, 0xBD0B, 0x8D68, 0x9D49,
    0x7E97, 0x6EB6, 0x5ED5, 0x4EF4, 0x3E13, 0x2E32, 0x1E51, 0x0E70,
    0xFF9F, 0xEFBE, 0xDFDD, 0xCFFC, 0xBF1B, 0xAF3A, 0x9F59, 0x8F78,
    0x9188, 0x81A9, 0xB1CA, 0xA1EB, 0xD10C, 0xC12D, 0xF14E, 0xE16F,
    0x1080, 0x00A1, 0x30C2, 0x20E3, 0x5004, 0x4025, 0x7046, 0x6067,
    0x83B9, 0x9398, 0xA3FB, 0xB3DA, 0xC33D, 0xD31C, 0xE37F, 0xF35E,
    0x02B1, 0x1290, 0x22F3, 0x32D2, 0x4235, 0x5214, 0x6277, 0x7256,
    0xB5EA, 0xA5CB, 0x95A8, 0x8589, 0xF56E, 0xE54F, 0xD52C, 0xC50D,
    0x34E2, 0x24C3, 0x14A0, 0x0481, 0x7466, 0x6447, 0x5424, 0x4405,
    0xA7DB, 0xB7FA, 0x8799, 0x97B8, 0xE75F, 0xF77E, 0xC71D, 0xD73C,
    0x26D3, 0x36F2, 0x0691, 0x16B0, 0x6657, 0x7676, 0x4615, 0x5634,
    0xD94C, 0xC96D, 0xF90E, 0xE92F, 0x99C8, 0x89E9, 0xB98A, 0xA9AB,
    0x5844, 0x4865, 0x7806, 0x6827, 0x18C0, 0x08E1, 0x3882, 0x28A3,
    0xCB7D, 0xDB5C, 0xEB3F, 0xFB1E, 0x8BF9, 0x9BD8, 0xABBB, 0xBB9A,
    0x4A75, 0x5A54, 0x6A37, 0x7A16, 0x0AF1, 0x1AD0, 0x2AB3, 0x3A92,
    0xFD2E, 0xED0F, 0xDD6C, 0xCD4D, 0xBDAA, 0xAD8B, 0x9DE8, 0x8DC9,
    0x7C26, 0x6C07, 0x5C64, 0x4C45, 0x3CA2, 0x2C83, 0x1CE0, 0x0CC1,
    0xEF1F, 0xFF3E, 0xCF5D, 0xDF7C, 0xAF9B, 0xBFBA, 0x8FD9, 0x9FF8,
    0x6E17, 0x7E36, 0x4E55, 0x5E74, 0x2E93, 0x3EB2, 0x0ED1, 0x1EF0,
};

uint16_t CrcRegister;

// The installer's own name; the release ZIP is named after its first seven characters.
static const char kInstallerName[] = "ZU-154.EXE";
static const int kZipNameStemLength = 7;
static const char kZipExtension[] = "ZIP";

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

void CrcStep(uint8_t b) {
    uint8_t index = static_cast<uint8_t>((CrcRegister >> 8) ^ b);
    CrcRegister = static_cast<uint16_t>(CrcTable[index] ^ static_cast<uint16_t>(CrcRegister << 8));
}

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

// One block of the archive into ChunkBuffer; 0 when the read fails. HandleRead cannot
// tell an error code from a count, so the block read asks DOS directly.
static uint16_t ReadBlock(int16_t handle, uint16_t request) {
    DosResult result = DosRead(static_cast<uint16_t>(handle), ChunkBuffer, request);
    return result.failed ? 0 : result.value;
}

// Cells of the bar for done of total bytes; the product is formed in 64 bits so that an
// archive of any size keeps the bar within its cells.
static uint8_t BarCells(int32_t done, int32_t total) {
    return static_cast<uint8_t>(static_cast<int64_t>(done) * kProgressCells / total);
}

Checksums ComputeChecksums(int16_t handle, int32_t coveredLength) {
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
        for (int k = 0; k < 4; k++)
            sums.value[k] = BlockChecksum(sums.value[k], kAccumulators[k].skipPosition,
                                          kAccumulators[k].blockMask, ChunkBuffer, n);
        remaining -= n;
        RestyleCells(BarCells(total - remaining, total), kProgressRow, kProgressColumn, StyleInverse);
    }
    return sums;
}

// The 67 record bytes as a text, so that fields are taken with Copy by record position.
static Text RecordText(const uint8_t* bytes) {
    Text record;
    record.length = static_cast<uint8_t>(kRecordBytes);
    for (int i = 0; i < kRecordBytes; i++) record.chars[i] = bytes[i];
    return record;
}

// A stored N outside the window of the last kCoverWindow bytes means the whole file.
static int32_t CoveredLengthInWindow(int32_t covered, int32_t size) {
    if (covered < size - kCoverWindow || covered > size) return size;
    return covered;
}

bool VerifyReleaseZipReport(const Text& path, int32_t size, IntegrityReport& report) {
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
    report.computed = ComputeChecksums(handle, report.coveredLength);
    HandleClose(handle);

    for (int k = 0; k < 4; k++)
        report.stored[k] = HexToWord(Copy(record, kCheckFieldStart + k * kCheckFieldDigits, kCheckFieldDigits));
    if (!report.computed.complete) return false;
    for (int k = 0; k < 4; k++)
        if (report.stored[k] != report.computed.value[k]) return false;
    return true;
}

bool VerifyReleaseZip(const Text& path, int32_t size) {
    IntegrityReport report;
    return VerifyReleaseZipReport(path, size, report);
}
