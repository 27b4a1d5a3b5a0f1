#include "zip_record.h"

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "container/dos_handle.h"
#include "integrity/integrity_record.h"
#include "platform/host/host_world.h"

namespace {

// The end-of-central-directory record: its signature, its fixed length, where its
// comment length lies, and how far back from the end of the file it can start.
const uint32_t kEndSignature = 0x06054B50;
const size_t kEndRecordBytes = 22;
const size_t kCommentLengthOffset = 20;
const size_t kLongestComment = 0xFFFF;

// The record is the whole comment; N, its offset, is five hexadecimal digits.
const size_t kCommentBytes = kRecordDistance;
const int64_t kLargestCoverOffset = 0xFFFFF;
const char kRecordTag[] = "ZU154";
const char kRecordNote[] = " Q'Varlin 1.54 release integrity record";

// The DOS drive the tool maps the archive's directory to.
const char kToolDrive = 'C';

uint32_t ReadLe32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

uint16_t ReadLe16(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The offset of the end record: the last signature whose comment reaches exactly to the
// end of the file, else the last one whose fixed part fits. -1 when there is none.
int64_t FindEndRecord(const std::vector<uint8_t>& zip) {
    if (zip.size() < kEndRecordBytes) return -1;
    size_t last = zip.size() - kEndRecordBytes;
    size_t first = last > kLongestComment ? last - kLongestComment : 0;
    int64_t fallback = -1;
    for (size_t at = last + 1; at-- > first;) {
        if (ReadLe32(zip, at) != kEndSignature) continue;
        if (at + kEndRecordBytes + ReadLe16(zip, at + kCommentLengthOffset) == zip.size())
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
    DosWorldInit(drives.c_str());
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
    sums = ComputeChecksums(handle, coveredLength);
    HandleClose(handle);
    return sums.complete;
}

}  // namespace

int StampCommand(const char* zipPath) {
    std::vector<uint8_t> zip;
    if (!ReadWholeFile(zipPath, zip)) {
        fprintf(stderr, "stamp: cannot read %s\n", zipPath);
        return 1;
    }
    int64_t end = FindEndRecord(zip);
    if (end < 0) {
        fprintf(stderr, "stamp: %s is not a ZIP archive (no end-of-central-directory record)\n", zipPath);
        return 1;
    }
    int64_t coverOffset = end + static_cast<int64_t>(kEndRecordBytes);  // N: where the comment starts
    if (coverOffset > kLargestCoverOffset) {
        fprintf(stderr,
                "stamp: %s is too long for the integrity record: its comment would start at %lld, "
                "past the record's limit of %lld\n",
                zipPath, static_cast<long long>(coverOffset), static_cast<long long>(kLargestCoverOffset));
        return 1;
    }
    // The covered bytes end before the comment-length field, so they are the same in the
    // archive as it is and as it will be stamped.
    Text dosPath;
    if (!EnterDosWorld(zipPath, dosPath)) {
        fprintf(stderr, "stamp: %s has no DOS path (too long, or a ';' in its directory)\n", zipPath);
        return 1;
    }
    Checksums sums;
    if (!ChecksumsOf(dosPath, static_cast<int32_t>(coverOffset - 2), sums)) {
        fprintf(stderr, "stamp: cannot open %s for reading and writing\n", zipPath);
        return 1;
    }
    std::string record = RecordFor(coverOffset, sums);
    zip.resize(static_cast<size_t>(coverOffset));
    zip[end + kCommentLengthOffset] = static_cast<uint8_t>(kCommentBytes & 0xFF);
    zip[end + kCommentLengthOffset + 1] = static_cast<uint8_t>(kCommentBytes >> 8);
    zip.insert(zip.end(), record.begin(), record.end());
    // The stamped archive goes to a file beside it first, so a failed write (a full disk)
    // leaves the archive as it was.
    std::string stamped = std::string(zipPath) + ".stamping";
    std::ofstream out(stamped, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
    out.close();
    if (!out || rename(stamped.c_str(), zipPath) != 0) {
        remove(stamped.c_str());
        fprintf(stderr, "stamp: cannot write %s\n", zipPath);
        return 1;
    }
    printf("%s: covered length %lld, check values %s %s %s %s\n", zipPath,
           static_cast<long long>(coverOffset - 2), Hex(sums.value[0], 4).c_str(), Hex(sums.value[1], 4).c_str(),
           Hex(sums.value[2], 4).c_str(), Hex(sums.value[3], 4).c_str());
    return 0;
}

int VerifyCommand(const char* zipPath) {
    std::ifstream in(zipPath, std::ios::binary | std::ios::ate);
    if (!in) {
        fprintf(stderr, "verify: cannot read %s\n", zipPath);
        return 1;
    }
    long long size = static_cast<long long>(in.tellg());
    in.close();
    Text dosPath;
    if (size > INT32_MAX || !EnterDosWorld(zipPath, dosPath)) {
        fprintf(stderr, "verify: %s cannot be tested\n", zipPath);
        return 1;
    }
    IntegrityReport report;
    bool passed = VerifyReleaseZipReport(dosPath, static_cast<int32_t>(size), report);
    if (!report.recordRead) {
        printf("%s: no record read (the file cannot be opened for reading and writing, or is too short)\n",
               zipPath);
        printf("FAILED\n");
        return 1;
    }
    printf("size       %lld\n", size);
    printf("covered    %ld\n", static_cast<long>(report.coveredLength));
    printf("stored    ");
    for (uint16_t value : report.stored) printf(" %s", Hex(value, 4).c_str());
    printf("\ncomputed  ");
    for (uint16_t value : report.computed.value) printf(" %s", Hex(value, 4).c_str());
    printf("\n");
    if (!report.computed.complete) printf("the archive ended before the covered length\n");
    printf(passed ? "passed\n" : "FAILED\n");
    return passed ? 0 : 1;
}
