// PKZIP.EXE of the DOSBox harness: a stand-in for the archiver the installer runs on an
// upgrade, so that its backup can be seen in DOSBox. It stores the files that match the
// patterns (DOS find first and next, wildcards as DOS reads them; hidden and system files
// not taken, each file once) uncompressed in a new ZIP archive: a local header and the
// data for each, then the central directory and its end record, with each file's CRC-32,
// DOS date and time and attributes. Names are stored without their directory.
//   PKZIP ARCHIVE PATTERN...
// Exit codes, as PKZIP's error levels: 0 written; 4 more files than its table holds;
// 12 nothing matched (no archive made); 14 the archive cannot be written, or exists
// already (this stand-in makes new archives only, so a caller replacing a backup deletes
// it first); 16 no archive or no pattern; 18 a matched file cannot be read. A failed
// archive is removed. It says a line only when it fails.
#include "platform/dos.h"
#include "tools/sample_programs/stand_in.h"

namespace {

const uint8_t kExitDone = 0;
const uint8_t kExitOutOfMemory = 4;
const uint8_t kExitNothingToDo = 12;
const uint8_t kExitCannotWrite = 14;
const uint8_t kExitBadParameters = 16;
const uint8_t kExitCannotRead = 18;

const int kMaxWords = 64;  // a command tail of 126 characters holds at most 63
const int kMaxEntries = 256;
const uint16_t kSearchNormalFiles = 0;  // normal, read-only and archive files
const uint16_t kChunkBytes = 8192;
const int kMaxPathLength = kMaxWordLength + sizeof(DosFindData::name);

const uint32_t kLocalSignature = 0x04034B50;
const uint32_t kCentralSignature = 0x02014B50;
const uint32_t kEndSignature = 0x06054B50;
const uint16_t kVersionNeeded = 10;  // 1.0: stored entries
const uint16_t kVersionMadeBy = 20;  // 2.0, the upper byte 0: MS-DOS attributes
const uint16_t kMethodStored = 0;
const uint32_t kCrcPolynomial = 0xEDB88320;  // CRC-32, reflected

#pragma pack(push, 1)
struct LocalHeader {
    uint32_t signature;
    uint16_t versionNeeded, flags, method, time, date;
    uint32_t crc, compressedSize, size;
    uint16_t nameLength, extraLength;
};
struct CentralHeader {
    uint32_t signature;
    uint16_t versionMadeBy, versionNeeded, flags, method, time, date;
    uint32_t crc, compressedSize, size;
    uint16_t nameLength, extraLength, commentLength, disk, internalAttributes;
    uint32_t externalAttributes, localOffset;
};
struct EndRecord {
    uint32_t signature;
    uint16_t disk, centralDisk, diskEntries, entries;
    uint32_t centralSize, centralOffset;
    uint16_t commentLength;
};
#pragma pack(pop)

// A matched file: the pattern it came from (its directory), and what goes into the archive.
struct Entry {
    uint8_t pattern;
    char name[sizeof(DosFindData::name)];
    uint8_t attribute;
    uint16_t time, date;
    uint32_t crc, size, offset;
};

char words[kMaxWords][kMaxWordLength];
Entry entries[kMaxEntries];
int entryCount;
uint8_t chunk[kChunkBytes];
uint32_t archiveBytes;

// The directory part of a pattern, through its last backslash or colon.
int DirectoryLength(const char* pattern) {
    int length = 0;
    for (int i = 0; pattern[i] != '\0'; i++)
        if (pattern[i] == '\\' || pattern[i] == ':') length = i + 1;
    return length;
}

void EntryPath(const Entry& entry, char* path) {
    const char* pattern = words[entry.pattern];
    int at = 0;
    for (int length = DirectoryLength(pattern); at < length; at++) path[at] = pattern[at];
    for (int i = 0; entry.name[i] != '\0'; i++) path[at++] = entry.name[i];
    path[at] = '\0';
}

bool AlreadyTaken(const Entry& candidate) {
    char path[kMaxPathLength], other[kMaxPathLength];
    EntryPath(candidate, path);
    for (int i = 0; i < entryCount; i++) {
        EntryPath(entries[i], other);
        if (SameText(path, other)) return true;
    }
    return false;
}

// The files of every pattern, in the order DOS finds them; false when there are more than
// the table holds.
bool CollectEntries(int patternCount) {
    for (int pattern = 1; pattern <= patternCount; pattern++) {
        DosFindData found;
        for (DosResult step = DosFindFirst(words[pattern], kSearchNormalFiles, &found); !step.failed;
             step = DosFindNext(&found)) {
            Entry& entry = entries[entryCount];
            entry.pattern = static_cast<uint8_t>(pattern);
            for (uint16_t i = 0; i < sizeof entry.name; i++) entry.name[i] = found.name[i];
            entry.attribute = found.attribute;
            entry.time = found.time;
            entry.date = found.date;
            if (AlreadyTaken(entry)) continue;
            if (entryCount == kMaxEntries) return false;
            entryCount++;
        }
    }
    return true;
}

uint32_t CrcUpdate(uint32_t crc, const uint8_t* bytes, uint16_t count) {
    for (uint16_t i = 0; i < count; i++) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; bit++) crc = crc & 1 ? (crc >> 1) ^ kCrcPolynomial : crc >> 1;
    }
    return crc;
}

bool WriteAll(uint16_t archive, const void* data, uint16_t count) {
    DosResult written = DosWrite(archive, data, count);
    archiveBytes += count;
    return !written.failed && written.value == count;
}

// The file's CRC-32 and size from a first pass over it.
bool MeasureFile(uint16_t file, Entry* entry) {
    uint32_t crc = 0xFFFFFFFF, size = 0;
    for (;;) {
        DosResult read = DosRead(file, chunk, kChunkBytes);
        if (read.failed) return false;
        if (read.value == 0) break;
        crc = CrcUpdate(crc, chunk, read.value);
        size += read.value;
    }
    entry->crc = ~crc;
    entry->size = size;
    return true;
}

// The local header, then the file's bytes again from its start; the exit code.
uint8_t StoreFile(uint16_t archive, Entry* entry) {
    char path[kMaxPathLength];
    EntryPath(*entry, path);
    DosResult file = DosOpen(path, kOpenReadOnly);
    if (file.failed) return kExitCannotRead;
    uint8_t code = kExitDone;
    if (!MeasureFile(file.value, entry) || DosSeek(file.value, kSeekFromStart, 0, 0).failed)
        code = kExitCannotRead;
    entry->offset = archiveBytes;
    uint16_t nameLength = TextLength(entry->name);
    LocalHeader header = {kLocalSignature, kVersionNeeded, 0,          kMethodStored,
                          entry->time,     entry->date,    entry->crc, entry->size,
                          entry->size,     nameLength,     0};
    if (code == kExitDone &&
        (!WriteAll(archive, &header, sizeof header) || !WriteAll(archive, entry->name, nameLength)))
        code = kExitCannotWrite;
    uint32_t copied = 0;
    while (code == kExitDone) {
        DosResult read = DosRead(file.value, chunk, kChunkBytes);
        if (read.failed) code = kExitCannotRead;
        if (read.failed || read.value == 0) break;
        if (!WriteAll(archive, chunk, read.value)) code = kExitCannotWrite;
        copied += read.value;
    }
    if (code == kExitDone && copied != entry->size) code = kExitCannotRead;  // changed between the passes
    DosClose(file.value);
    return code;
}

bool WriteDirectory(uint16_t archive) {
    uint32_t start = archiveBytes;
    for (int i = 0; i < entryCount; i++) {
        const Entry& entry = entries[i];
        uint16_t nameLength = TextLength(entry.name);
        CentralHeader header = {kCentralSignature,
                                kVersionMadeBy,
                                kVersionNeeded,
                                0,
                                kMethodStored,
                                entry.time,
                                entry.date,
                                entry.crc,
                                entry.size,
                                entry.size,
                                nameLength,
                                0,
                                0,
                                0,
                                0,
                                entry.attribute,
                                entry.offset};
        if (!WriteAll(archive, &header, sizeof header) || !WriteAll(archive, entry.name, nameLength))
            return false;
    }
    uint16_t count = static_cast<uint16_t>(entryCount);
    EndRecord end = {kEndSignature, 0, 0, count, count, archiveBytes - start, start, 0};
    return WriteAll(archive, &end, sizeof end);
}

uint8_t WriteArchive(const char* path) {
    DosResult archive = DosCreate(path, 0);
    if (archive.failed) return kExitCannotWrite;
    uint8_t code = kExitDone;
    for (int i = 0; i < entryCount && code == kExitDone; i++) code = StoreFile(archive.value, &entries[i]);
    if (code == kExitDone && !WriteDirectory(archive.value)) code = kExitCannotWrite;
    if (DosClose(archive.value).failed && code == kExitDone) code = kExitCannotWrite;
    if (code != kExitDone) DosDelete(path);
    return code;
}

uint8_t Failure(uint8_t code, const char* line) {
    PrintText(line);
    return code;
}

}  // namespace

extern "C" uint8_t StandInRun(const uint8_t* commandTail) {
    int count = SplitWords(commandTail, words, kMaxWords);
    if (count < 2) return Failure(kExitBadParameters, "Usage: PKZIP ARCHIVE PATTERN...\r\n");
    const char* archive = words[0];
    if (!DosGetAttributes(archive).failed)
        return Failure(kExitCannotWrite, "PKZIP: the archive exists; this stand-in makes new ones only.\r\n");
    if (!CollectEntries(count - 1)) return Failure(kExitOutOfMemory, "PKZIP: more files than it takes.\r\n");
    if (entryCount == 0) return Failure(kExitNothingToDo, "PKZIP: nothing to do.\r\n");
    uint8_t code = WriteArchive(archive);
    if (code == kExitCannotRead) PrintText("PKZIP: a file could not be read; no archive.\r\n");
    if (code == kExitCannotWrite) PrintText("PKZIP: the archive could not be written.\r\n");
    return code;
}
