/*
 * Converts the directory block between its fields in memory and its bytes in the release file, and
 * works out the offsets and the size limit that go with it. For writing, DirectoryForSizes fills a
 * block, EncodeDirectory lays it out plain and MaskDirectory masks it within the image; reading
 * goes the other way, MaskDirectory before DecodeDirectory. A decoded block is not checked here,
 * so its sizes and offsets can hold any value, negative ones included.
 */
#include "release_layout.h"

#include "container/release_keys.h"

// The lower bound keeps the mask position of the last directory byte below kStubBytes, the upper
// one keeps that of the first from falling below 0.
static_assert(kMaskDistance >= kDirectoryBytes && kMaskDistance <= kStubBytes,
              "every mask byte must lie in the stub");

const int32_t kEntryTableSizes[kEntryCount] = {
    5824, 42592, 99456, 10706, 919542, 42832, 227643, 16607, 76901,  3933,
    531,  124,   28551, 10799, 21480,  14251, 8899,   27771, 456371, 1792,
};

std::string EntryFileName(int k) { return SlotName(EntryNames[k - 1]); }

int32_t HighestSecretPosition() {
    int32_t highest = kStubBytes + kDirectoryBytes - 1 - kMaskDistance;
    for (int32_t position : kEntryKeyPositions)
        if (position > highest) highest = position;
    return highest;
}

namespace {
// Stores the value low byte first: 919542 is 0x000E07F6 and becomes F6 07 0E 00.
void PutLong(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; i++) bytes[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}
}  // namespace

std::vector<uint8_t> EncodeDirectory(const DirectoryBlock& block) {
    std::vector<uint8_t> bytes(kDirectoryBytes, 0);
    PutLong(bytes, kDirectoryTotal, block.total);
    for (int i = 0; i < kEntryCount; i++) {
        for (int j = 0; j < kNameSlotBytes; j++)
            bytes[kDirectoryNames + i * kNameSlotBytes + j] = block.names[i][j];
        PutLong(bytes, kDirectorySizes + 4 * i, block.sizes[i]);
        PutLong(bytes, kDirectoryOffsets + 4 * i, block.offsets[i]);
    }
    return bytes;
}

DirectoryBlock DecodeDirectory(const uint8_t* bytes) {
    DirectoryBlock block;
    block.total = DirectoryLong(bytes + kDirectoryTotal);
    for (int i = 0; i < kEntryCount; i++) {
        for (int j = 0; j < kNameSlotBytes; j++)
            block.names[i][j] = bytes[kDirectoryNames + i * kNameSlotBytes + j];
        block.sizes[i] = DirectoryLong(bytes + kDirectorySizes + 4 * i);
        block.offsets[i] = DirectoryLong(bytes + kDirectoryOffsets + 4 * i);
    }
    return block;
}

DirectoryBlock DirectoryForSizes(const std::vector<int32_t>& sizes) {
    DirectoryBlock block;
    // Summed in 64 bits but stored in 32, so the sizes must first pass ReleaseSizeFault. With the
    // 1.54 sizes entry 1 starts at 46424 and entry 2 at 46424 + 5824 = 52248; the sum after the
    // last entry is the file's size.
    int64_t offset = kFirstEntryOffset;
    for (int i = 0; i < kEntryCount; i++) {
        for (int j = 0; j < kNameSlotBytes; j++) block.names[i][j] = EntryNames[i][j];
        block.sizes[i] = sizes[i];
        block.offsets[i] = static_cast<int32_t>(offset);
        offset += sizes[i];
    }
    block.total = static_cast<int32_t>(offset);
    return block;
}

void MaskDirectory(std::vector<uint8_t>& image) {
    // Masks are read from the stub alone and only directory bytes change, which is why a second
    // call restores the block.
    for (int32_t x = kStubBytes; x < kFirstEntryOffset; x++) image[x] ^= image[x - kMaskDistance];
}

uint8_t EntryKeyIn(const std::vector<uint8_t>& image, int k) { return image[kEntryKeyPositions[k - 1]]; }

std::string SlotName(const uint8_t* slot) {
    return std::string(reinterpret_cast<const char*>(slot + 1), SlotNameLength(slot));
}

std::string ReleaseSizeFault(int64_t entryBytes) {
    if (kFirstEntryOffset + entryBytes <= kReleaseLimit) return "";
    return "the release would be " + std::to_string(kFirstEntryOffset + entryBytes) + " bytes, past " +
           std::to_string(kReleaseLimit) + ", the limit of its 32-bit offsets and sizes";
}
