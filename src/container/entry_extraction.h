// Unpacking one entry of the release into the current directory, with the progress bar
// and the fixed date and time of the release.
#pragma once
#include <stdint.h>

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

// Creates EntryName(k) in the current directory from entry k (1 to 20) of the release,
// advancing the progress bar after every chunk, and stamps it with InstallStamp. A file
// that cannot be created or written in full ends the installation with a line naming it
// and exit code 200.
void ExtractEntry(int k);
