/*
 * Answers the DOS calls about drives and directories: free space, the current drive, and making or
 * changing directories. Free space comes either from a figure set in the drive's record or from
 * the host file system, and both are cut down to what 16-bit registers can carry. Directory calls
 * resolve the DOS path first, then act on the host through descriptors confined to the drive, or
 * only update the drive table.
 */
#include "platform/host/dos_drives.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/host/dos_confined.h"
#include "platform/host/dos_errors.h"
#include "platform/host/dos_listings.h"
#include "platform/host/dos_paths.h"
#include "platform/host/dos_world.h"

namespace {
// What the 16-bit registers can say: at most 65,535 clusters of 64 sectors of 512 bytes.
const uint16_t kMaxRegister = 0xFFFF;
const uint16_t kSectorBytes = 512;
const uint16_t kClusterSectors = 64;
const uint32_t kClusterBytes = static_cast<uint32_t>(kSectorBytes) * kClusterSectors;
// 65,535 x 32,768 = 2,147,450,880 bytes, just under 2 GB, so it fits in 32 bits.
const uint32_t kMaxFreeBytes = static_cast<uint32_t>(kMaxRegister) * kClusterBytes;
const int kLastDriveMinimum = 5;  // DOS reports at least A: to E:
const int kDirectoryBufferSize = 64;

// bytes as sectors per cluster x bytes per sector x clusters, each at most 65,535, when
// it can be said exactly; false when it cannot.
bool SplitExactly(uint32_t bytes, uint16_t* sectorsPerCluster, uint16_t* bytesPerSector, uint16_t* clusters) {
    // Every cluster count divides 0, so the loop below would answer with 0 sectors per cluster;
    // zero free clusters of normal size are reported instead.
    if (bytes == 0) {
        *sectorsPerCluster = kClusterSectors;
        *bytesPerSector = kSectorBytes;
        *clusters = 0;
        return true;
    }
    // The largest cluster count that divides bytes is tried first: 1,000,000 gives 62,500 clusters
    // of 16 bytes, said as one 16-byte sector each. 65,537 is prime and too large for a single
    // factor, so it has no split.
    for (uint32_t c = kMaxRegister; c >= 1; c--) {
        if (bytes % c != 0) continue;
        uint32_t cluster = bytes / c;
        // Prefer 512-byte sectors, else the first split that fits.
        if (cluster % kSectorBytes == 0 && cluster / kSectorBytes <= kMaxRegister) {
            *sectorsPerCluster = static_cast<uint16_t>(cluster / kSectorBytes);
            *bytesPerSector = kSectorBytes;
            *clusters = static_cast<uint16_t>(c);
            return true;
        }
        // Rounded up, this is the fewest sectors that keep the sector size within 65,535.
        uint32_t first = cluster / kMaxRegister + (cluster % kMaxRegister != 0 ? 1 : 0);
        for (uint32_t s = first == 0 ? 1 : first; s <= kMaxRegister; s++) {
            if (cluster % s != 0) continue;
            *sectorsPerCluster = static_cast<uint16_t>(s);
            *bytesPerSector = static_cast<uint16_t>(cluster / s);
            *clusters = static_cast<uint16_t>(c);
            return true;
        }
    }
    return false;
}
}  // namespace

void DosSplitFreeBytes(uint32_t bytes, uint16_t* sectorsPerCluster, uint16_t* bytesPerSector,
                       uint16_t* freeClusters) {
    // After the cap, the loop steps down to the nearest figure that splits, so 65,537 becomes
    // 65,536. It ends at the latest at 0, which has a split.
    if (bytes > kMaxFreeBytes) bytes = kMaxFreeBytes;
    while (!SplitExactly(bytes, sectorsPerCluster, bytesPerSector, freeClusters)) bytes--;
}

// below and above are written only when the answer is false. For 65,537 they become 65,536 and
// 65,538; above stays 0 when bytes is over the maximum.
bool DosWorldFreeBytesExact(uint32_t bytes, uint32_t* below, uint32_t* above) {
    uint16_t sectors, sectorBytes, clusters;
    if (bytes <= kMaxFreeBytes && SplitExactly(bytes, &sectors, &sectorBytes, &clusters)) return true;
    // bytes - 1 cannot wrap, because 0 splits exactly and has already returned.
    uint32_t down = bytes > kMaxFreeBytes ? kMaxFreeBytes : bytes - 1;
    while (!SplitExactly(down, &sectors, &sectorBytes, &clusters)) down--;
    *below = down;
    *above = 0;
    for (uint32_t up = bytes + 1; bytes < kMaxFreeBytes && up <= kMaxFreeBytes; up++) {
        if (!SplitExactly(up, &sectors, &sectorBytes, &clusters)) continue;
        *above = up;
        break;
    }
    return false;
}

void DosWorldSetFreeBytes(char driveLetter, uint32_t bytes) {
    // Setting bit 0x20 folds upper case to lower, so C and c both give 2; other characters fall
    // outside 0 to 25 and are ignored.
    int drive = (driveLetter | 0x20) - 'a';
    if (drive < 0 || drive >= kDriveCount) return;
    DosDiskFree* figure = &dosDrives[drive].freeBytes;
    DosSplitFreeBytes(bytes, &figure->sectorsPerCluster, &figure->bytesPerSector, &figure->freeClusters);
    // With the total at its maximum, the free clusters can never exceed it.
    figure->totalClusters = kMaxRegister;
    dosDrives[drive].freeBytesSet = true;
}

namespace {
uint16_t ClustersOf(unsigned long long bytes) {
    // Rounds down to whole 32 KB clusters; a larger disk is reported as 65,535 of them.
    unsigned long long clusters = bytes / kClusterBytes;
    return clusters > kMaxRegister ? kMaxRegister : static_cast<uint16_t>(clusters);
}

// 0 = the current drive, 1 = A:; -1 when the drive is not mapped.
int DriveOfNumber(uint8_t drive) {
    int index = drive == 0 ? DosCurrentDriveIndex() : drive - 1;
    return DosDriveMapped(index) ? index : -1;
}

// The file system that holds a mapped drive's folder; false when it cannot be read.
bool DriveFileSystem(int index, struct statvfs* vfs) {
    int root = DosConfinedOpen(index, "", O_PATH | O_DIRECTORY, 0);
    bool known = root >= 0 && fstatvfs(root, vfs) == 0;
    if (root >= 0) close(root);
    return known;
}
}  // namespace

DosDiskFree DosGetDiskFree(uint8_t drive) {
    // 0xFFFF sectors per cluster marks failure, both for an unmapped drive and for a file system
    // that cannot be read.
    DosDiskFree result = {kMaxRegister, 0, 0, 0};
    int index = DriveOfNumber(drive);
    if (index < 0) return result;
    if (dosDrives[index].freeBytesSet) return dosDrives[index].freeBytes;
    struct statvfs vfs;
    if (!DriveFileSystem(index, &vfs)) return result;
    result.sectorsPerCluster = kClusterSectors;
    result.bytesPerSector = kSectorBytes;
    // Widened before multiplying, so the byte count does not overflow where the host's fields are
    // 32-bit.
    result.freeClusters = ClustersOf(static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize);
    result.totalClusters = ClustersOf(static_cast<unsigned long long>(vfs.f_blocks) * vfs.f_frsize);
    return result;
}

// A mounted CD or a read-only mount, where every write fails with EROFS (access denied).
bool DosIsReadOnlyMedium(uint8_t drive) {
    struct statvfs vfs;
    // Here 0 is A:, unlike DosGetDiskFree, where 0 is the current drive.
    return DosDriveMapped(drive) && DriveFileSystem(drive, &vfs) && (vfs.f_flag & ST_RDONLY) != 0;
}

uint8_t DosGetCurrentDrive() { return static_cast<uint8_t>(DosCurrentDriveIndex()); }

uint8_t DosSelectDrive(uint8_t drive) {
    // An unmapped drive leaves the current one unchanged, and the caller still gets the drive
    // count; with H: as the highest mapped drive that is 8.
    DosSetCurrentDriveIndex(drive);
    int last = kLastDriveMinimum;
    for (int d = 0; d < kDriveCount; d++)
        if (DosDriveMapped(d) && d + 1 > last) last = d + 1;
    return static_cast<uint8_t>(last);
}

DosResult DosGetCurrentDirectory(uint8_t drive, char* buffer) {
    int index = DriveOfNumber(drive);
    if (index < 0) return {true, kDosInvalidDrive};
    // The buffer needs room for 64 bytes; a longer directory is cut to 63 characters.
    DosShownPath(DosDriveDirectory(index), buffer, kDirectoryBufferSize);
    return {false, 0};
}

DosResult DosMakeDirectory(const char* path) {
    DosPath p;
    uint16_t error = DosResolveNewName(path, &p);
    if (error != 0) return {true, error};
    if (!p.named || p.exists) return {true, kDosAccessDenied};
    const char* name;
    int parent = DosConfinedOpenParent(p.drive, p.relative, &name);
    if (parent < 0) return {true, DosOpenError(parent)};
    // errno is saved before close, which may overwrite it.
    int result = mkdirat(parent, name, 0777);
    int failure = errno;
    close(parent);
    if (result != 0) return {true, DosErrorOfErrno(failure)};
    DosListingsNoteMade(p.drive, p.relative);
    return {false, 0};
}

DosResult DosChangeDirectory(const char* path) {
    DosPath p;
    uint16_t error = DosResolvePath(path, &p);
    if (error == kDosAccessDenied) return {true, error};  // it leads outside the drive
    // Apart from access denied, every failure is reported as path not found, including an empty
    // path or one that names a file.
    if (error != 0 || !p.exists || !S_ISDIR(p.st.st_mode) || path[0] == 0) return {true, kDosPathNotFound};
    // Changes the directory of the drive in the path; the current drive stays as it was.
    DosSetDriveDirectory(p.drive, p.relative);
    return {false, 0};
}
