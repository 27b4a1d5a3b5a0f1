// The release file as the tool builds and reads it: the entry table of 1.54, the plain
// directory block, its masking against the stub, and the limits a release must keep.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "container/release_container.h"
#include "screen/frames.h"

// The sizes of the 20 entries of release 1.54, entry 1 first.
extern const int32_t kEntryTableSizes[kEntryCount];

// The largest release file the installer handles: the file's size, the directory's total
// and every entry's offset and size are signed 32-bit values (the progress arithmetic
// forms its products in 64 bits and reaches this far too).
const int64_t kReleaseLimit = INT32_MAX;

// Why a release of kFirstEntryOffset + entryBytes bytes cannot be built, or "" when it can.
std::string ReleaseSizeFault(int64_t entryBytes);

// The name of entry k (1 to 20) as the installer writes it.
std::string EntryFileName(int k);

// The highest stub position the installer reads a mask or key byte from; a stub must be
// longer than this.
int32_t HighestSecretPosition();

struct DirectoryBlock {
    int32_t total = 0;
    uint8_t names[kEntryCount][kNameSlotBytes] = {};
    int32_t sizes[kEntryCount] = {};
    int32_t offsets[kEntryCount] = {};
};

// The 424 plain bytes of a block, and a block read back from them.
std::vector<uint8_t> EncodeDirectory(const DirectoryBlock& block);
DirectoryBlock DecodeDirectory(const uint8_t* bytes);

// The block for entries of these sizes, packed back to back from the first entry offset.
DirectoryBlock DirectoryForSizes(const std::vector<int32_t>& sizes);

// image holds at least the stub and the directory block of a release file (46,424 bytes).
// Masking and unmasking are the same XOR with the stub bytes kMaskDistance before.
void MaskDirectory(std::vector<uint8_t>& image);
// The key byte of entry k taken from the stub bytes in image.
uint8_t EntryKeyIn(const std::vector<uint8_t>& image, int k);
// The name held in a directory slot.
std::string SlotName(const uint8_t* slot);
