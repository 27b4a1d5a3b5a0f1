#include "container/entry_extraction.h"

#include "container/dos_handle.h"
#include "container/release_container.h"
#include "driver/run_state.h"
#include "platform/dos.h"
#include "screen/cell_writer.h"
#include "screen/frames.h"

uint8_t ChunkBuffer[kChunkBytes];

const DateTimeRecord InstallStamp = {1993, 8, 26, 8, 0, 0};

namespace {
// The fatal lines of the unpacking; the entry's name follows.
const char kCreateFailed[] = "Unable to create ";
const char kWriteFailed[] = "Unable to write ";
// The release file gave less than its directory block promised: a read fault, or a file
// cut short or changed since the start.
const char kReadFailed[] = "Unable to read release file";
}  // namespace

uint16_t PackDosDate(DateTimeRecord stamp) {
    return static_cast<uint16_t>((stamp.year - 1980) * 512 + stamp.month * 32 + stamp.day);
}

uint16_t PackDosTime(DateTimeRecord stamp) {
    return static_cast<uint16_t>(stamp.hour * 2048 + stamp.minute * 32 + stamp.second / 2);
}

namespace {
// The bytes entry k can really have: a negative size counts as nothing, and the entry
// never reaches past the end of the release file nor starts outside it. A corrupt
// directory block then gives a short or empty file instead of an overrun or an
// endless loop; a well-formed entry keeps its size.
int32_t ReadableSize(int32_t offset, int32_t size) {
    if (size < 0 || offset < 0 || offset > TotalBytes) return 0;
    int32_t available = TotalBytes - offset;
    return size > available ? available : size;
}

// A counter worked out in 64 bits, held within the 32 bits it is kept in, so that the
// values of a damaged directory block cannot overflow it.
int32_t HeldToLong(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}
}  // namespace

void StartProgress(int32_t releaseSize) {
    TotalBytes = releaseSize;
    RemainingBytes = HeldToLong(static_cast<int64_t>(releaseSize) - EntryOffset(1));
}

// A machine word (eight bytes on a 64-bit host, four in the DOS program) that may stand for
// any bytes (GCC and Clang honour may_alias), so that the chunk is unscrambled a word at a
// time without breaking the aliasing rules.
typedef uintptr_t __attribute__((__may_alias__)) ScrambleWord;
const uintptr_t kWordAlignmentMask = sizeof(ScrambleWord) - 1;
// 01h in every byte of a word.
const ScrambleWord kEveryByteOne = ~static_cast<ScrambleWord>(0) / 0xFF;

void UnscrambleBytes(uint8_t* bytes, uint16_t count, uint8_t key) {
    if (key == 0) return;
    uint16_t i = 0;
    for (; i < count && (reinterpret_cast<uintptr_t>(bytes + i) & kWordAlignmentMask) != 0; i++)
        bytes[i] = static_cast<uint8_t>(bytes[i] ^ key);
    ScrambleWord wordKey = kEveryByteOne * key;
    ScrambleWord* word = reinterpret_cast<ScrambleWord*>(bytes + i);
    uint16_t words = static_cast<uint16_t>((count - i) / sizeof(ScrambleWord));
    // Four words a pass: the loop's own count and jump then cost a quarter as much.
    for (; words >= 4; words = static_cast<uint16_t>(words - 4), word += 4) {
        word[0] ^= wordKey;
        word[1] ^= wordKey;
        word[2] ^= wordKey;
        word[3] ^= wordKey;
    }
    for (; words != 0; words--) *word++ ^= wordKey;
    for (uint8_t* tail = reinterpret_cast<uint8_t*>(word); tail < bytes + count; tail++)
        *tail = static_cast<uint8_t>(*tail ^ key);
}

namespace {
// Set on the handle the entry was written through: DOS keeps them at its close.
void StampFile(int16_t handle) {
    DosSetFileDateTime(static_cast<uint16_t>(handle), PackDosTime(InstallStamp), PackDosDate(InstallStamp));
}

// An old file of the entry's name that is read-only (files copied from a CD keep the
// attribute) is replaced like any other: DOS refuses to create over it, so the attribute
// goes first. A failure here shows as the failed create.
void ClearReadOnly(const char* path) {
    DosResult attributes = DosGetAttributes(path);
    if (attributes.failed || (attributes.value & (kAttrReadOnly | kAttrDirectory)) != kAttrReadOnly) return;
    DosSetAttributes(path, static_cast<uint16_t>(attributes.value & ~kAttrReadOnly));
}

// Entry 1, QV.EXE, is what makes a directory an installation (the install-directory prompt
// looks for it): it is unpacked under another name and takes its own only once every entry
// is in place, so that an unpacking cut short (a full disk, a kill, a power loss) leaves no
// QV.EXE, and a new run goes on as a new installation instead of running a half-written
// program as the old one's export.
const int kMarkEntry = 1;
const char kWaitingMark[] = "QV.$$$";
}  // namespace

Text UnpackedName(int k) { return k == kMarkEntry ? MakeText(kWaitingMark) : EntryName(k); }

// What stopped the unpacking of an entry.
enum UnpackFault { kNoFault, kCannotCreate, kCannotWrite, kCannotRead };

// The unpacking of entry k cannot go on: the partly written file (null when none was made)
// and a waiting QV.EXE are removed, so that nothing half-made is left, and the fault's line
// ends the run.
[[noreturn]] static void AbandonUnpacking(int k, const char* partial, UnpackFault fault) {
    if (partial != nullptr) DosDelete(partial);
    DosDelete(kWaitingMark);
    if (fault == kCannotRead) FailWithLine(MakeText(kReadFailed));
    FailWithLine(Concat(MakeText(fault == kCannotCreate ? kCreateFailed : kWriteFailed), EntryName(k)));
}

namespace {
// Entry k's bytes, unscrambled chunk by chunk into output, the bar advanced after each;
// what stopped it, or kNoFault.
UnpackFault CopyEntry(int k, int16_t output) {
    int32_t offset = EntryOffset(k);
    HandleSeek(ReleaseHandle, offset);
    int32_t left = ReadableSize(offset, EntrySize(k));
    uint8_t key = EntryKey(k);
    do {
        uint16_t chunk = left > kChunkBytes ? kChunkBytes : static_cast<uint16_t>(left);
        left -= chunk;
        if (!HandleReadAll(ReleaseHandle, chunk, ChunkBuffer)) return kCannotRead;
        UnscrambleBytes(ChunkBuffer, chunk, key);
        if (!HandleWriteAll(output, chunk, ChunkBuffer)) return kCannotWrite;
        RemainingBytes = HeldToLong(static_cast<int64_t>(RemainingBytes) - chunk);
        RestyleCells(ProgressCells(TotalBytes, RemainingBytes), kProgressRow, kProgressColumn, StyleInverse);
    } while (left != 0);
    return kNoFault;
}
}  // namespace

void ExtractEntry(int k) {
    char path[kNameSlotBytes];
    if (k == kMarkEntry) {
        // The old QV.EXE goes as the new one begins (its content would be overwritten there
        // anyway); one that cannot be removed ends the installation as a failed create.
        ToAsciiz(EntryName(k), path);
        ClearReadOnly(path);
        DosDelete(path);
        if (!DosGetAttributes(path).failed) AbandonUnpacking(k, nullptr, kCannotCreate);
    }
    Text file = UnpackedName(k);
    ToAsciiz(file, path);
    ClearReadOnly(path);
    int16_t output = HandleCreate(file);
    if (output < 0) AbandonUnpacking(k, nullptr, kCannotCreate);
    UnpackFault fault = CopyEntry(k, output);
    if (fault == kNoFault) StampFile(output);
    // A close that cannot put the file on the disk leaves it no more whole than a failed write.
    if (!HandleClose(output) && fault == kNoFault) fault = kCannotWrite;
    if (fault != kNoFault) AbandonUnpacking(k, path, fault);
}

void PlaceInstallationMark() {
    char path[kNameSlotBytes];
    ToAsciiz(EntryName(kMarkEntry), path);
    if (DosRename(kWaitingMark, path).failed) AbandonUnpacking(kMarkEntry, nullptr, kCannotCreate);
}
