// The check record in the tail of the release ZIP, its four CRC-based checksums and the
// test that compares them.
#pragma once
#include <stdint.h>
#include "platform/runtime/text.h"

// The record is read from size - 70, where the release tool writes it.
const int32_t kRecordDistance = 70;

// The name of the release ZIP: the installer's name with ZIP in place of its extension.
Text ReleaseZipName();

// CRC-16/CCITT, polynomial 0x1021, non-reflected: entry i is the CRC of byte i from a zero
// register. Made by BuildCrcTable, which the first checksum run calls: the loop that makes
// it costs the stub less than the table's 512 bytes would.
extern uint16_t CrcTable[256];
extern uint16_t CrcRegister;

void BuildCrcTable();
void CrcStep(uint8_t b);
// The table-driven step of a register by byte b; always inlined, so that steps of
// independent registers overlap instead of each waiting on a call.
[[gnu::always_inline]] inline uint16_t CrcNext(uint16_t reg, uint8_t b) {
    return static_cast<uint16_t>(CrcTable[static_cast<uint8_t>((reg >> 8) ^ b)] ^
                                 static_cast<uint16_t>(reg << 8));
}
int16_t HexDigitValue16(uint8_t c);
int32_t HexDigitValue32(uint8_t c);
int32_t HexToLong(const Text& s);
uint16_t HexToWord(const Text& s);
uint16_t BlockChecksum(uint16_t acc, uint8_t skip, uint16_t mask, const uint8_t* block, uint16_t n);

// A way to fold one block of n bytes into the four accumulators, masks included; every one
// gives the values that BlockChecksum gives accumulator by accumulator.
typedef void (*BlockRun)(uint16_t value[4], const uint8_t* block, uint16_t n);

// CrcTable and the installer's advance tables, built at the first call.
void PrepareChecksumTables();
// The installer's: the row rule (row_rule.h) with StepRows, two bytes a step, and advances
// by nibble tables, about four times as fast as stepping the four accumulators over every
// byte, for 700 bytes of code and 1,664 of tables.
void ChecksumBlock(uint16_t value[4], const uint8_t* block, uint16_t n);

// The four accumulators after a checksum run; complete is false when a read failed or
// came back empty before the covered length was reached (the archive changed or broke).
struct Checksums {
    uint16_t value[4];
    bool complete;
};
// The run over the first coveredLength bytes of the open archive, each block folded by run.
Checksums ComputeChecksums(int16_t handle, int32_t coveredLength, BlockRun run = ChecksumBlock);

// What one test found and computed, for the release tool's report.
struct IntegrityReport {
    bool recordRead;        // the file opened and the 67 bytes were read
    int32_t coveredLength;  // after the window rule
    uint16_t stored[4];     // the check values of the record
    Checksums computed;
};
// The test of the release ZIP at path (a DOS path) of the given size; passed or failed.
bool VerifyReleaseZip(const Text& path, int32_t size);
// The same test, with what it found and computed, its blocks folded by run.
bool VerifyReleaseZipReport(const Text& path, int32_t size, IntegrityReport& report,
                            BlockRun run = ChecksumBlock);
