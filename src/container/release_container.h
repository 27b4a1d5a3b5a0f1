// The layout of the installer's own file (stub, masked directory block, scrambled
// entries), the built-in entry names and the validation at start-up.
#pragma once
#include <stdint.h>
#include "platform/far.h"
#include "platform/runtime/text.h"

const int32_t kStubBytes = 46000;
const int32_t kDirectoryBytes = 424;
const int32_t kFirstEntryOffset = kStubBytes + kDirectoryBytes;
const int kEntryCount = 20;
const int kNameSlotBytes = 13;

// Offsets within the directory block.
const int kDirectoryTotal = 0;
const int kDirectoryNames = 4;
const int kDirectorySizes = 264;
const int kDirectoryOffsets = 344;

// How the directory block holds its values, for the installer reading its own file and
// the release tool reading any: a number as 32 bits, little-endian, at p; and the length
// of a slot's name, its length byte held to the room of the slot.
inline int32_t DirectoryLong(const uint8_t ZU_FAR* p) {
    uint32_t value = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(value);
}
inline int SlotNameLength(const uint8_t* slot) {
    return slot[0] < kNameSlotBytes ? slot[0] : kNameSlotBytes - 1;
}

// The entry names in directory-slot form: a length byte, the name, zero fill.
extern const uint8_t EntryNames[kEntryCount][kNameSlotBytes];

// Reads the stub and directory block into ImageBuffer, unmasks the block and checks the
// stored total against fileSize; a failed check writes its line and ends with code 200.
void LoadReleaseDirectory(int32_t fileSize);

// After LoadReleaseDirectory, k from 1 to 20.
int32_t DirectoryTotal();
int32_t EntrySize(int k);
int32_t EntryOffset(int k);
uint8_t EntryKey(int k);
Text EntryName(int k);
