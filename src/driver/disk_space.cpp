#include "driver/disk_space.h"

#include "driver/run_state.h"
#include "platform/dos.h"
#include "platform/toolkit/screen_toolkit.h"
#include "screen/screen_services.h"

namespace {
// Old files the installation takes over, credited with the size of the first match each.
const char* const kReclaimList[] = {
    "QV.EXE",   "VEVIDAVA.EXE", "VEVIDAVA.OVR", "VOVAZE.EXE", "VOVAZE.OVR",
    "QV01*.1*", "QV03*.1*",     "QV04*.1*",     "QV05*.1*",
};

const int32_t kMarginBytes = 65536;
const int32_t kBytesPerK = 1024;
const uint16_t kInvalidDrive = 0xFFFF;
const uint8_t kDefaultDrive = 0;

const char kShortageStart[] = "Insufficient disk space, an additional ";
const char kShortageEnd[] = "k is required.";

// a + b for a non-negative b, held at INT32_MAX instead of wrapping round to a negative
// figure: free space near the 2 GB that DOS can report plus a credit must not turn into
// a shortage.
int32_t SaturatingAdd(int32_t a, int32_t b) {
    if (a > INT32_MAX - b) return INT32_MAX;
    return a + b;
}

// A byte count that DOS gives unsigned, held at INT32_MAX: a file or a free space of
// 2 GB or more is then as large as the check can count, never a negative figure.
int32_t AsByteCount(uint64_t bytes) {
    return bytes > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(bytes);
}

// Free bytes of the current drive. The current drive is never one that DOS does not have:
// when the call answers "invalid drive" (FFFFh), the free space could not be read (the
// medium failed, the critical error answered with "fail"; on Linux a failed statfs). No
// shortage is then made up from a figure nobody measured: the space counts as the most
// there can be, and a disk that is in truth full shows as a failed write, reported and
// cleaned up as any other.
int32_t FreeSpace() {
    DosDiskFree disk = DosGetDiskFree(kDefaultDrive);
    if (disk.sectorsPerCluster == kInvalidDrive) return INT32_MAX;
    return AsByteCount(static_cast<uint64_t>(disk.freeClusters) * disk.sectorsPerCluster *
                       disk.bytesPerSector);
}

// Size of the first file DOS finds for the name, 0 when there is none.
int32_t FirstMatchSize(const char* name) {
    DosFindData found;
    if (DosFindFirst(name, kAttrArchive, &found).failed) return 0;
    return AsByteCount(found.size);
}

// The shortage in kilobytes: the needed kilobytes less the available ones, both counts
// truncated. At least 1: the check has failed, so a shortage inside one kilobyte (or a
// second look that finds the space there after all) still asks for 1k, never 0k.
int32_t MissingKilobytes(int32_t needed, int32_t available) {
    int32_t missing = needed / kBytesPerK - available / kBytesPerK;
    return missing > 0 ? missing : 1;
}

// The number in decimal, without leading blanks or zeros.
Text DecimalText(int32_t number) {
    uint8_t digits[11];
    int count = 0;
    bool negative = number < 0;
    // Work on the negative side so that INT32_MIN has no positive counterpart to overflow.
    int32_t rest = negative ? number : -number;
    do {
        digits[count++] = static_cast<uint8_t>('0' - rest % 10);
        rest /= 10;
    } while (rest != 0);
    Text text;
    text.length = 0;
    if (negative) text.chars[text.length++] = '-';
    while (count > 0) text.chars[text.length++] = digits[--count];
    return text;
}
}  // namespace

int32_t ReleaseFileSize() { return FirstMatchSize(DosProgramPath()); }

void CountReclaimable() {
    ReclaimableBytes = 0;
    for (const char* name : kReclaimList)
        ReclaimableBytes = SaturatingAdd(ReclaimableBytes, FirstMatchSize(name));
}

void CheckDiskSpace(bool clearFirst) {
    int32_t needed = SaturatingAdd(TotalBytes, kMarginBytes);
    int32_t available = SaturatingAdd(FreeSpace(), ReclaimableBytes);
    if (needed <= available) return;
    if (clearFirst) {
        ClearWindow();
        ShowCursor();
    }
    available = SaturatingAdd(FreeSpace(), ReclaimableBytes);
    int32_t missingK = MissingKilobytes(needed, available);
    FailWithLine(Concat(Concat(MakeText(kShortageStart), DecimalText(missingK)), MakeText(kShortageEnd)));
}
