#include "zip_record.h"

#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "container/dos_handle.h"
#include "integrity/integrity_record.h"
#include "platform/host/dos_world.h"
#include "platform/host/pc_machine.h"
#include "row_checksums.h"
#include "tool_file.h"

namespace {

// The end-of-central-directory record: its signature, its fixed length, where its
// comment length lies, and how far back from the end of the file it can start.
const uint32_t kEndSignature = 0x06054B50;
const size_t kEndRecordBytes = 22;
const size_t kCommentLengthOffset = 20;
const size_t kCommentLengthBytes = 2;
const size_t kLongestComment = 0xFFFF;
// The end record lies in this many last bytes of an archive, its longest comment included.
const size_t kEndSearchBytes = kEndRecordBytes + kLongestComment;

// The record is the whole comment; N, its offset, is five hexadecimal digits.
const size_t kCommentBytes = kRecordDistance;
const int64_t kLargestCoverOffset = 0xFFFFF;
const char kRecordTag[] = "ZU154";
const char kRecordNote[] = " Q'Varlin 1.54 release integrity record";
// The stamped copy is made in pieces of this size.
const size_t kCopyBlockBytes = 65536;

// The DOS drive the tool maps the archive's directory to.
const char kToolDrive = 'C';

uint32_t ReadLe32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

uint16_t ReadLe16(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The last bytes of a file, up to count of them, and where they start.
bool ReadTail(const ToolFile& file, size_t count, std::vector<uint8_t>& tail, int64_t& tailStart) {
    tailStart = file.size > static_cast<int64_t>(count) ? file.size - static_cast<int64_t>(count) : 0;
    tail.resize(static_cast<size_t>(file.size - tailStart));
    return ReadToolFileAt(file, tailStart, tail.data(), tail.size());
}

// The offset of the end record within tail, the last bytes of the archive: the last
// signature whose comment reaches exactly to the end of the file, else the last one
// whose fixed part fits. -1 when there is none.
int64_t FindEndRecord(const std::vector<uint8_t>& tail) {
    if (tail.size() < kEndRecordBytes) return -1;
    size_t last = tail.size() - kEndRecordBytes;
    size_t first = last > kLongestComment ? last - kLongestComment : 0;
    int64_t fallback = -1;
    for (size_t at = last + 1; at-- > first;) {
        if (ReadLe32(tail, at) != kEndSignature) continue;
        if (at + kEndRecordBytes + ReadLe16(tail, at + kCommentLengthOffset) == tail.size())
            return static_cast<int64_t>(at);
        if (fallback < 0) fallback = static_cast<int64_t>(at);
    }
    return fallback;
}

// Splits a host path into its directory (absolute) and its file name.
bool SplitHostPath(const char* zipPath, std::string& directory, std::string& name) {
    char* resolved = realpath(zipPath, nullptr);
    if (resolved == nullptr) return false;
    std::string full(resolved);
    free(resolved);
    size_t slash = full.rfind('/');
    directory = slash == 0 ? "/" : full.substr(0, slash);
    name = full.substr(slash + 1);
    return true;
}

// Maps the archive's directory to drive C: and gives the archive's DOS path there.
bool EnterDosWorld(const char* zipPath, Text& dosPath) {
    std::string directory, name;
    if (!SplitHostPath(zipPath, directory, name)) return false;
    std::string drives = std::string(1, kToolDrive) + "=" + directory;
    std::string path = std::string(1, kToolDrive) + ":\\" + name;
    if (path.size() > 255 || directory.find(';') != std::string::npos) return false;
    if (DosWorldInit(drives.c_str()) != nullptr) return false;  // a folder that cannot be a drive
    PcMachineInit(false);
    dosPath = MakeText(path.c_str());
    return true;
}

std::string Hex(uint32_t value, int digits) {
    char text[16];
    snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// The 70 bytes of the record: tag, N, the four check values, the note padded with blanks.
std::string RecordFor(int64_t coverOffset, const Checksums& sums) {
    std::string record = kRecordTag + Hex(static_cast<uint32_t>(coverOffset), 5);
    for (uint16_t value : sums.value) record += Hex(value, 4);
    record += kRecordNote;
    record.resize(kCommentBytes, ' ');
    return record;
}

// The installer's checksum run over the first coveredLength bytes of the archive.
bool ChecksumsOf(const Text& dosPath, int32_t coveredLength, Checksums& sums) {
    int16_t handle = HandleOpen(dosPath);
    if (handle <= 0) return false;
    sums = ComputeChecksums(handle, coveredLength, RowChecksumBlock);
    HandleClose(handle);
    return sums.complete;
}

// The stamped archive: the bytes up to the end record's comment length copied from the
// archive, then the record's length and the record, into a new file beside the archive
// that takes its name once it is whole and on the disk. A full disk, a size limit or an
// interruption thus leaves the archive as it was. False with the reason otherwise.
bool WriteStampedCopy(const char* zipPath, const ToolFile& archive, int64_t end, const std::string& record,
                      std::string* reason) {
    struct stat info;
    mode_t mode = fstat(archive.descriptor, &info) == 0 ? info.st_mode & 07777 : 0644;
    ReplacementFile copy;
    if (!BeginReplacement(zipPath, mode, &copy, reason)) return false;
    const uint8_t length[kCommentLengthBytes] = {static_cast<uint8_t>(record.size() & 0xFF),
                                                 static_cast<uint8_t>(record.size() >> 8)};
    int64_t lengthAt = end + static_cast<int64_t>(kCommentLengthOffset);
    std::vector<uint8_t> block(kCopyBlockBytes);
    bool whole = true;
    for (int64_t at = 0; whole && at < lengthAt; at += static_cast<int64_t>(block.size())) {
        size_t count =
            static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(block.size()), lengthAt - at));
        if (!ReadToolFileAt(archive, at, block.data(), count)) {
            *reason = kReadFailed;
            AbandonReplacement(&copy);
            return false;
        }
        whole = WriteToolFileAt(copy.file, at, block.data(), count);
    }
    whole = whole && WriteToolFileAt(copy.file, lengthAt, length, sizeof length) &&
            WriteToolFileAt(copy.file, lengthAt + static_cast<int64_t>(sizeof length), record.data(),
                            record.size());
    if (!whole) {
        *reason = strerror(errno);
        AbandonReplacement(&copy);
        return false;
    }
    return CommitReplacement(&copy, reason);
}

// The stamp of an open archive: its tail read, the end record found, the covered bytes
// checksummed as the installer does, the record written. 0, or a message and 1.
int StampOpenArchive(const char* zipPath, const ToolFile& file) {
    std::vector<uint8_t> tail;
    int64_t tailStart = 0;
    if (!ReadTail(file, kEndSearchBytes, tail, tailStart)) {
        fprintf(stderr, "zu154-release stamp: cannot read %s: %s\n", zipPath, kReadFailed);
        return 1;
    }
    int64_t found = FindEndRecord(tail);
    if (found < 0) {
        fprintf(stderr, "zu154-release stamp: %s is not a ZIP archive (no end-of-central-directory record)\n",
                zipPath);
        return 1;
    }
    int64_t end = tailStart + found;
    int64_t coverOffset = end + static_cast<int64_t>(kEndRecordBytes);  // N: where the comment starts
    int64_t covered = coverOffset - static_cast<int64_t>(kCommentLengthBytes);
    if (coverOffset > kLargestCoverOffset) {
        fprintf(
            stderr,
            "zu154-release stamp: %s is too long for the integrity record: its comment would start at %lld, "
            "past the record's limit of %lld\n",
            zipPath, static_cast<long long>(coverOffset), static_cast<long long>(kLargestCoverOffset));
        return 1;
    }
    // The covered bytes end before the comment-length field, so they are the same in the
    // archive as it is and as it will be stamped.
    Text dosPath;
    if (!EnterDosWorld(zipPath, dosPath)) {
        fprintf(stderr,
                "zu154-release stamp: %s has no DOS path (too long, a ';' in its directory, or a blank at "
                "the start or end of its folder's name)\n",
                zipPath);
        return 1;
    }
    Checksums sums;
    if (!ChecksumsOf(dosPath, static_cast<int32_t>(covered), sums)) {
        fprintf(stderr, "zu154-release stamp: cannot read %s through the DOS world\n", zipPath);
        return 1;
    }
    std::string reason;
    if (!WriteStampedCopy(zipPath, file, end, RecordFor(coverOffset, sums), &reason)) {
        fprintf(stderr, "zu154-release stamp: cannot write %s: %s\n", zipPath, reason.c_str());
        return 1;
    }
    printf("%s: covered length %lld, check values %s %s %s %s\n", zipPath, static_cast<long long>(covered),
           Hex(sums.value[0], 4).c_str(), Hex(sums.value[1], 4).c_str(), Hex(sums.value[2], 4).c_str(),
           Hex(sums.value[3], 4).c_str());
    return 0;
}

// Whether the file ends in a record as stamp writes it: the tag at the record's start.
bool EndsInRecord(const std::vector<uint8_t>& tail) {
    size_t tagBytes = sizeof kRecordTag - 1;
    return tail.size() >= kCommentBytes &&
           memcmp(&tail[tail.size() - kCommentBytes], kRecordTag, tagBytes) == 0;
}

void PrintReport(long long size, const IntegrityReport& report) {
    printf("size       %lld\n", size);
    printf("covered    %ld\n", static_cast<long>(report.coveredLength));
    printf("stored    ");
    for (uint16_t value : report.stored) printf(" %s", Hex(value, 4).c_str());
    printf("\ncomputed  ");
    for (uint16_t value : report.computed.value) printf(" %s", Hex(value, 4).c_str());
    printf("\n");
}

// The part the record vouches for must reach up to it: all bytes but the comment length
// (as stamp writes it: 70) and the record itself are covered, so nothing can be spliced
// in between unchecked, although the installer's window lets up to 8 KB pass. The
// reasons it does not, one line each; none when it does.
std::vector<std::string> CoverageFaults(long long size, int32_t coveredLength,
                                        const std::vector<uint8_t>& tail) {
    std::vector<std::string> faults;
    long long lengthField = size - static_cast<long long>(kCommentBytes + kCommentLengthBytes);
    if (coveredLength != lengthField)
        faults.push_back("the covered part ends at " + std::to_string(coveredLength) + ", not at " +
                         std::to_string(lengthField) + " where the record's comment length starts");
    if (tail.size() < kCommentBytes + kCommentLengthBytes ||
        ReadLe16(tail, tail.size() - kCommentBytes - kCommentLengthBytes) != kCommentBytes)
        faults.push_back("the comment length before the record is not " + std::to_string(kCommentBytes));
    return faults;
}

}  // namespace

int StampCommand(const char* zipPath) {
    ToolFile file;
    std::string reason;
    if (!OpenToolFile(zipPath, true, &file, &reason)) {
        fprintf(stderr, "zu154-release stamp: cannot open %s: %s\n", zipPath, reason.c_str());
        return 1;
    }
    int status = StampOpenArchive(zipPath, file);
    CloseToolFile(&file);
    return status;
}

int VerifyCommand(const char* zipPath) {
    ToolFile file;
    std::string reason;
    if (!OpenToolFile(zipPath, false, &file, &reason)) {
        fprintf(stderr, "zu154-release verify: cannot read %s: %s\n", zipPath, reason.c_str());
        return 1;
    }
    std::vector<uint8_t> tail;  // the record and the comment length before it
    int64_t tailStart = 0;
    bool read = ReadTail(file, kCommentBytes + kCommentLengthBytes, tail, tailStart);
    long long size = file.size;
    CloseToolFile(&file);
    if (!read) {
        fprintf(stderr, "zu154-release verify: cannot read %s: %s\n", zipPath, kReadFailed);
        return 1;
    }
    if (!EndsInRecord(tail)) {
        printf(
            "%s: no integrity record: the file does not end in the %zu-byte record that stamp writes "
            "(starting \"%s\")\n",
            zipPath, kCommentBytes, kRecordTag);
        printf("FAILED\n");
        return 1;
    }
    Text dosPath;
    if (size > INT32_MAX || !EnterDosWorld(zipPath, dosPath)) {
        fprintf(stderr, "zu154-release verify: %s cannot be tested\n", zipPath);
        return 1;
    }
    IntegrityReport report;
    bool passed = VerifyReleaseZipReport(dosPath, static_cast<int32_t>(size), report, RowChecksumBlock);
    if (!report.recordRead) {
        printf("%s: no record read (the DOS world cannot open the file)\n", zipPath);
        printf("FAILED\n");
        return 1;
    }
    PrintReport(size, report);
    if (!report.computed.complete)
        printf("the archive ended before the covered length\n");
    else if (!passed)
        printf("the installer's test fails: the check values differ\n");
    std::vector<std::string> faults = CoverageFaults(size, report.coveredLength, tail);
    for (const std::string& fault : faults) printf("%s\n", fault.c_str());
    passed = passed && faults.empty();
    printf(passed ? "passed\n" : "FAILED\n");
    return passed ? 0 : 1;
}
