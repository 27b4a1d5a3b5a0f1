// The check record in the tail of the release ZIP, its four CRC-based checksums and the
// test that compares them.
#pragma once
#include <stdint.h>
#include "platform/runtime/text.h"

// The record is read from size - 70, where the release tool writes it.
const int32_t kRecordDistance = 70;

// The name of the release ZIP: the installer's name with ZIP in place of its extension.
Text ReleaseZipName();

extern const uint16_t CrcTable[256];
extern uint16_t CrcRegister;

void CrcStep(uint8_t b);
int16_t HexDigitValue16(uint8_t c);
int32_t HexDigitValue32(uint8_t c);
int32_t HexToLong(const Text& s);
uint16_t HexToWord(const Text& s);
uint16_t BlockChecksum(uint16_t acc, uint8_t skip, uint16_t mask, const uint8_t* block, uint16_t n);

// The four accumulators after a checksum run; complete is false when a read failed or
// came back empty before the covered length was reached (the archive changed or broke).
struct Checksums {
    uint16_t value[4];
    bool complete;
};
Checksums ComputeChecksums(int16_t handle, int32_t coveredLength);

// What one test found and computed, for the release tool's report.
struct IntegrityReport {
    bool recordRead;          // the file opened and the 67 bytes were read
    int32_t coveredLength;    // after the window rule
    uint16_t stored[4];       // the check values of the record
    Checksums computed;
};
// The test of the release ZIP at path (a DOS path) of the given size; passed or failed.
bool VerifyReleaseZip(const Text& path, int32_t size);
// The same test, with what it found and computed.
bool VerifyReleaseZipReport(const Text& path, int32_t size, IntegrityReport& report);
