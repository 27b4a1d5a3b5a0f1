// Unpacking one entry of the release into the current directory, with the progress bar
// and the fixed date and time of the release.
#pragma once
#include <stdint.h>
#include "platform/runtime/text.h"

const uint16_t kChunkBytes = 16384;

// The one buffer that serves the extraction and the checksum run.
extern uint8_t ChunkBuffer[kChunkBytes];

// A date and time as six fields, and its packed DOS date and time words.
struct DateTimeRecord {
    uint16_t year, month, day, hour, minute, second;
};
// 26 August 1993, 08:00:00: the date and time every unpacked file gets.
extern const DateTimeRecord InstallStamp;
uint16_t PackDosDate(DateTimeRecord stamp);
uint16_t PackDosTime(DateTimeRecord stamp);

// Sets the progress counters from the size of the release file: TotalBytes is that
// size, RemainingBytes the bytes from entry 1's offset to the end (the entry bytes still
// to write), held within 32 bits whatever the offset. After LoadReleaseDirectory.
void StartProgress(int32_t releaseSize);

// XORs count bytes with key, a machine word at a time where they are aligned: what the
// extraction does to every chunk. A key of 0 leaves the bytes as they are.
void UnscrambleBytes(uint8_t* bytes, uint16_t count, uint8_t key);

// The file entry k is unpacked into: EntryName(k), but QV.EXE, whose presence makes a
// directory an installation, waits as QV.$$$ until PlaceInstallationMark.
Text UnpackedName(int k);
// Creates UnpackedName(k) in the current directory from entry k (1 to 20) of the release,
// advancing the progress bar after every chunk, and stamps it with InstallStamp; entry 1
// first removes an old QV.EXE. A file that cannot be created or written in full, or that
// the release file cannot supply in full, ends the installation with a line naming it (or
// "Unable to read release file") and exit code 200, the partly written file and a waiting
// QV.EXE removed.
void ExtractEntry(int k);
// After the last entry: the waiting QV.EXE takes its name. When it cannot, the installation
// ends with "Unable to create QV.EXE" and exit code 200.
void PlaceInstallationMark();
