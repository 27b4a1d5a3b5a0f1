/*
 * Loads the start of the release file into ImageBuffer, unmasks its directory block in place and
 * checks the stored total against the file's real size. The size, offset and key lookups then read
 * straight from that buffer, so they hold only after LoadReleaseDirectory. Names come from the
 * built-in table instead, and k is not range-checked anywhere.
 */
#include "container/release_container.h"

#include "container/dos_handle.h"
#include "container/release_keys.h"
#include "driver/run_state.h"

const uint8_t EntryNames[kEntryCount][kNameSlotBytes] = {
    {6, 'Q', 'V', '.', 'E', 'X', 'E'},
    {10, 'R', 'O', 'R', 'O', 'V', 'E', '.', 'E', 'X', 'E'},
    {8, 'Q', 'V', '0', '1', '.', '1', '5', '4'},
    {8, 'Q', 'V', '0', '2', '.', '1', '5', '4'},
    {8, 'Q', 'V', '0', '3', '.', '1', '5', '4'},
    {8, 'Q', 'V', '0', '4', '.', '1', '5', '4'},
    {8, 'Q', 'V', '0', '5', '.', '1', '5', '4'},
    {7, 'X', '0', '0', '.', 'E', 'X', 'E'},
    {11, 'M', 'C', 'F', 'I', 'L', 'E', 'S', '.', 'Z', 'I', 'P'},
    {11, 'M', 'C', 'F', 'I', 'L', 'E', 'S', '.', 'L', 'S', 'T'},
    {11, 'P', 'C', 'F', 'I', 'L', 'E', 'S', '.', 'Z', 'I', 'P'},
    {11, 'P', 'C', 'F', 'I', 'L', 'E', 'S', '.', 'L', 'S', 'T'},
    {12, 'U', 'S', 'A', '-', 'E', 'A', 'S', 'T', '.', 'C', 'O', 'S'},
    {10, 'Q', 'V', '-', 'U', 'S', 'A', '.', 'T', 'X', 'T'},
    {10, 'Q', 'V', '-', 'E', 'U', 'R', '.', 'T', 'X', 'T'},
    {10, 'Q', 'V', '-', 'A', 'U', 'S', '.', 'T', 'X', 'T'},
    {10, 'Q', 'V', '-', 'L', 'I', 'C', '.', 'T', 'X', 'T'},
    {9, 'Q', 'V', 'N', 'E', 'T', '.', '2', '3', '9'},
    {10, 'Q', 'V', 'H', 'E', 'L', 'P', '.', 'T', 'X', 'T'},
    {10, 'Q', 'V', 'H', 'E', 'L', 'P', '.', 'I', 'D', 'X'},
};

namespace {
// The 32-bit little-endian integer at a file offset inside ImageBuffer.
int32_t ImageLong(int32_t fileOffset) { return DirectoryLong(&ImageBuffer[fileOffset]); }

void UnmaskDirectory() {
    // The mask bytes lie below kStubBytes, where this loop never writes: 46000 uses 6000. A second
    // pass over the same image would mask the block again.
    for (int32_t x = kStubBytes; x < kFirstEntryOffset; x++)
        ImageBuffer[x] = static_cast<uint8_t>(ImageBuffer[x] ^ ImageBuffer[x - kMaskDistance]);
}
}  // namespace

void LoadReleaseDirectory(int32_t fileSize) {
    if (ReleaseHandle < 0) FailWithLine(MakeText("Unable to open release file"));
    // A failed read yields an error code instead of the full count, so it ends here too.
    if (HandleReadFar(ReleaseHandle, kImageBytes, ImageBuffer) != kImageBytes)
        FailWithLine(MakeText("Release file empty"));
    UnmaskDirectory();
    // The total is itself masked, so this must follow UnmaskDirectory.
    if (DirectoryTotal() != fileSize) FailWithLine(MakeText("Release file invalid"));
}

int32_t DirectoryTotal() { return ImageLong(kStubBytes + kDirectoryTotal); }

// Entry 1's size is at 264 and entry 20's at 340, ending where the offsets begin. The value is
// unchecked; CopyEntry limits it through ReadableSize.
int32_t EntrySize(int k) { return ImageLong(kStubBytes + kDirectorySizes + 4 * (k - 1)); }

int32_t EntryOffset(int k) { return ImageLong(kStubBytes + kDirectoryOffsets + 4 * (k - 1)); }

// The key bytes as the stub carries them, where its link puts the section (see
// release_keys.h); kept although nothing refers to them by name.
extern const uint8_t kEntryKeyBlock[20];
// Offset 432 is 27 times 16, so it satisfies this alignment.
__attribute__((section(".zu_keys"), used, aligned(16))) const uint8_t kEntryKeyBlock[20] = {
    kEntryKeyBytes[0],  kEntryKeyBytes[1],  kEntryKeyBytes[2],  kEntryKeyBytes[3],  kEntryKeyBytes[4],
    kEntryKeyBytes[5],  kEntryKeyBytes[6],  kEntryKeyBytes[7],  kEntryKeyBytes[8],  kEntryKeyBytes[9],
    kEntryKeyBytes[10], kEntryKeyBytes[11], kEntryKeyBytes[12], kEntryKeyBytes[13], kEntryKeyBytes[14],
    kEntryKeyBytes[15], kEntryKeyBytes[16], kEntryKeyBytes[17], kEntryKeyBytes[18], kEntryKeyBytes[19],
};

// The key is taken from the loaded stub, in bytes that unmasking leaves alone.
uint8_t EntryKey(int k) { return ImageBuffer[kEntryKeyPositions[k - 1]]; }

Text EntryName(int k) {
    const uint8_t* slot = EntryNames[k - 1];
    Text name;
    // Held to 12, so the copy ends at slot[12], the slot's last byte.
    name.length = static_cast<uint8_t>(SlotNameLength(slot));
    for (int i = 0; i < name.length; i++) name.chars[i] = slot[1 + i];
    return name;
}
