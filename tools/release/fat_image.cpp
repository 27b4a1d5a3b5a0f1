/*
 * Builds, extends, unpacks and fills up FAT12 and FAT16 disk images, hard disks with one partition
 * and 1.44 MB diskettes. An image is held whole in memory as a Volume, either formatted from
 * nothing or loaded from a file and checked. Host trees are copied into it by recursion, and the
 * reverse recursion writes its folders out. Changes to cluster chains are made in the decoded
 * table Volume::fat, which reaches the image bytes when StoreFat runs, at the start of StoreImage.
 * The byte vector is not resized after formatting or loading, so pointers to directory entries
 * stay valid meanwhile.
 */
#include "fat_image.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <vector>

#include "platform/dos.h"
#include "platform/host/dos_file_info.h"
#include "platform/host/dos_strings.h"
#include "tool_file.h"

namespace {

// The sector size this code writes, and the one ReadVolumeAt accepts.
const uint32_t kSectorBytes = 512;
const uint32_t kEntryBytes = 32;
const uint32_t kPartitionStart = kImageSectorsPerTrack;  // the first sector of cylinder 0, head 1
const uint32_t kPartitionTable = 446;
const uint8_t kActivePartition = 0x80;
const uint8_t kFat16Small = 0x04;  // FAT16 of fewer than 65,536 sectors
const uint8_t kFat16Large = 0x06;
const uint8_t kFat12Partition = 0x01;
const uint8_t kFat16Lba = 0x0E;
const uint32_t kFat12Limit = 4085;   // a volume of fewer clusters is FAT12
const uint32_t kFat16Limit = 65525;  // ... of fewer than this FAT16
const uint32_t kHardDiskRootEntries = 512;
const uint8_t kHardDiskMedia = 0xF8;
const uint8_t kHardDiskDrive = 0x80;
// The 1.44 MB diskette as FORMAT lays it out.
const uint32_t kFloppySectors = 2880;
const uint32_t kFloppySectorsPerTrack = 18;
const uint32_t kFloppyHeads = 2;
const uint32_t kFloppyRootEntries = 224;
// Nine sectors are 4,608 bytes, room for 3,072 entries of 12 bits; the diskette's 2,847 clusters
// and two reserved entries need 2,849.
const uint32_t kFloppyFatSectors = 9;
const uint8_t kFloppyMedia = 0xF0;
const uint8_t kLongNameEntry = 0x0F;
const uint8_t kDeletedEntry = 0xE5;
const uint8_t kDeletedStandIn = 0x05;  // a name whose first byte is 0xE5 stores 0x05
// DOS keeps at most this many characters of a path under a drive's root ("\A\B.TXT").
const size_t kDosPathMax = 64;

const char kNoSystem[] = "This disk holds no system. Press a key to try another.\r\n";

// FAT and partition table numbers are little-endian and may lie at odd offsets, so they are read
// and written byte by byte.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | static_cast<uint32_t>(Get16(p + 2)) << 16; }
// Stores the low 16 bits and drops the rest, which Put32 relies on for its lower half.
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

// A FAT volume held whole in memory, with its first FAT decoded.
struct Volume {
    std::vector<uint8_t> bytes;  // the whole image
    size_t start = 0;            // where the volume's boot sector is
    int fatBits = 0;
    uint32_t sectorsPerCluster = 0;
    uint32_t reservedSectors = 0;
    uint32_t fatCount = 0;
    uint32_t fatSectors = 0;
    uint32_t rootEntries = 0;
    uint32_t clusterCount = 0;  // data clusters, numbered 2 to clusterCount + 1
    // Indexed by cluster number, so it has clusterCount + 2 entries, the first two reserved. Zero
    // means free. Once the volume is read, this table is the one to change: the bytes of the FATs
    // in the image lag behind it until StoreFat.
    std::vector<uint32_t> fat;

    // The areas follow each other from start: reserved sectors, the FAT copies, the root folder,
    // then the data clusters. Each offset builds on the one before and counts from the beginning
    // of the image, not of the volume.
    size_t FatOffset() const { return start + static_cast<size_t>(reservedSectors) * kSectorBytes; }
    size_t RootOffset() const {
        return FatOffset() + static_cast<size_t>(fatCount) * fatSectors * kSectorBytes;
    }
    size_t DataOffset() const { return RootOffset() + static_cast<size_t>(rootEntries) * kEntryBytes; }
    size_t ClusterBytes() const { return static_cast<size_t>(sectorsPerCluster) * kSectorBytes; }
    // Cluster numbers begin at 2, so the first data cluster is at DataOffset itself. On the
    // diskette, where data begins at byte 16,896, cluster 5 is at 16,896 + 3 * 512 = 18,432.
    // Numbers below 2 must not get here; IsData tells.
    size_t ClusterOffset(uint32_t c) const {
        return DataOffset() + static_cast<size_t>(c - 2) * ClusterBytes();
    }
    uint32_t EndOfChain() const { return fatBits == 12 ? 0xFFF : 0xFFFF; }
    // Neither free, nor an end mark, nor a data cluster's number: Allocate passes over it and
    // ChainOf refuses a chain that runs into it.
    uint32_t BadCluster() const { return fatBits == 12 ? 0xFF7 : 0xFFF7; }
    // A range of values ends a chain, not just the one that EndOfChain writes; other systems'
    // images may use any of them.
    bool IsEnd(uint32_t value) const { return value >= (fatBits == 12 ? 0xFF8u : 0xFFF8u); }
    bool IsData(uint32_t c) const { return c >= 2 && c < clusterCount + 2; }
};

// The small program in a boot sector that says the disk holds no system, waits for a key
// and asks the BIOS to try the next disk (INT 19h). It starts at `at` in the sector, which
// the BIOS loads at 0000:7C00.
void WriteNoSystemCode(uint8_t* sector, uint32_t at) {
    // The message follows the 34 bytes of code, and its address is the one thing in them that
    // depends on the place: 0x7C22 for an MBR (at 0), 0x7C60 for a volume's boot sector (at 62). A
    // change in the code's length must change the 34 here too.
    uint32_t message = 0x7C00 + at + 34;
    const uint8_t code[34] = {0xFA,
                              0x31,
                              0xC0,
                              0x8E,
                              0xD8,
                              0x8E,
                              0xD0,
                              0xBC,
                              0x00,
                              0x7C,
                              0xFB,  // cli; ds=ss=0; sp; sti
                              0xBE,
                              static_cast<uint8_t>(message),
                              static_cast<uint8_t>(message >> 8),  // mov si, message
                              0xAC,
                              0x84,
                              0xC0,
                              0x74,
                              0x09,  // lodsb; test; jz done
                              0xB4,
                              0x0E,
                              0xBB,
                              0x07,
                              0x00,
                              0xCD,
                              0x10,
                              0xEB,
                              0xF2,  // teletype; loop
                              0x31,
                              0xC0,
                              0xCD,
                              0x16,
                              0xCD,
                              0x19};  // read a key; int 19h
    memcpy(sector + at, code, sizeof code);
    // The copy includes the string's final zero, at which the printing loop stops.
    memcpy(sector + at + sizeof code, kNoSystem, sizeof kNoSystem);
    sector[510] = 0x55;
    sector[511] = 0xAA;
}

uint32_t DivideUp(uint32_t a, uint32_t b) { return (a + b - 1) / b; }

struct Layout {
    uint32_t totalSectors, sectorsPerCluster, rootEntries, fatSectors;
    uint8_t media, drive;
    uint32_t sectorsPerTrack, heads, hiddenSectors;
};

// Writes a boot sector and empty FATs and root folder at v->start, and reads them back as
// the volume.
bool Format(Volume* v, const Layout& l, std::string* error);

bool ReadVolumeAt(Volume* v, size_t start, std::string* error) {
    v->start = start;
    // The boot sector must be there before its fields are read; the size of the whole volume is
    // checked further down, once it is known.
    if (v->bytes.size() < start + kSectorBytes) {
        *error = "the image is too short for a FAT volume";
        return false;
    }
    const uint8_t* b = &v->bytes[start];
    uint32_t sectorBytes = Get16(b + 11);
    v->sectorsPerCluster = b[13];
    v->reservedSectors = Get16(b + 14);
    v->fatCount = b[16];
    v->rootEntries = Get16(b + 17);
    // The 16-bit count is zero when the volume has 65,536 sectors or more, and the 32-bit one
    // holds it instead.
    uint32_t total = Get16(b + 19) != 0 ? Get16(b + 19) : Get32(b + 32);
    v->fatSectors = Get16(b + 22);
    uint32_t spc = v->sectorsPerCluster;
    // Later arithmetic leans on these checks: spc divides below, and a root folder in multiples of
    // 16 entries fills whole sectors, so the data area begins on a sector boundary.
    if (sectorBytes != kSectorBytes || spc == 0 || (spc & (spc - 1)) != 0 || v->reservedSectors == 0 ||
        v->fatCount == 0 || v->fatSectors == 0 || v->rootEntries == 0 ||
        v->rootEntries % (kSectorBytes / kEntryBytes) != 0) {
        *error = "the image holds no FAT12 or FAT16 volume (its boot sector says no such layout)";
        return false;
    }
    // The sectors before the data area. For the diskette: 1 + 2 * 9 + 224 * 32 / 512 = 33.
    uint32_t meta =
        v->reservedSectors + v->fatCount * v->fatSectors + v->rootEntries * kEntryBytes / kSectorBytes;
    if (total <= meta || start + static_cast<size_t>(total) * kSectorBytes > v->bytes.size()) {
        *error = "the image is shorter than the FAT volume its boot sector describes";
        return false;
    }
    // Sectors left over that fill no whole cluster are not used. The diskette has (2880 - 33) / 1
    // = 2,847 clusters.
    v->clusterCount = (total - meta) / spc;
    if (v->clusterCount >= kFat16Limit) {
        *error = "the image's volume is FAT32, which this tool does not handle";
        return false;
    }
    // The cluster count alone decides the FAT's kind; the partition type and the "FAT12" text in
    // the boot sector are not consulted.
    v->fatBits = v->clusterCount < kFat12Limit ? 12 : 16;
    uint32_t entries = v->clusterCount + 2;
    // Counted in bits because FAT12 entries are a byte and a half. This also keeps the decoding
    // loop below inside the first FAT.
    if (static_cast<size_t>(v->fatSectors) * kSectorBytes * 8 < static_cast<size_t>(entries) * v->fatBits) {
        *error = "the image's FAT is too small for its clusters";
        return false;
    }
    v->fat.assign(entries, 0);
    const uint8_t* fat = &v->bytes[v->FatOffset()];
    for (uint32_t n = 0; n < entries; n++) {
        if (v->fatBits == 16) {
            v->fat[n] = Get16(fat + 2 * n);
        } else {
            // Two 12-bit entries share three bytes. Entry 2 starts at byte 3 and is the low 12
            // bits of the pair there; entry 3 starts at byte 4 (9 / 2) and is the high 12 bits.
            uint32_t pair = Get16(fat + n * 3 / 2);
            v->fat[n] = (n & 1) != 0 ? pair >> 4 : pair & 0xFFF;
        }
    }
    return true;
}

// The volume of an image: the whole image when sector 0 is a FAT boot sector, else the
// active (or first) FAT partition of its MBR.
bool ReadVolume(Volume* v, std::string* error) {
    const std::vector<uint8_t>& b = v->bytes;
    if (b.size() < kSectorBytes || b[510] != 0x55 || b[511] != 0xAA) {
        *error = "the image holds no FAT volume (no boot signature in its first sector)";
        return false;
    }
    // An MBR carries the same 0x55 0xAA signature, so a jump instruction at the start and a sector
    // size of 512 in its field are what mark a volume without a partition table.
    bool bootSector = (b[0] == 0xEB || b[0] == 0xE9) && Get16(&b[11]) == kSectorBytes;
    if (bootSector) return ReadVolumeAt(v, 0, error);
    int chosen = -1;
    for (int i = 0; i < 4; i++) {
        const uint8_t* e = &b[kPartitionTable + 16 * i];
        bool fat = e[4] == kFat12Partition || e[4] == kFat16Small || e[4] == kFat16Large || e[4] == kFat16Lba;
        // The first FAT partition is taken, and a later one replaces it only when it is marked
        // active.
        if (fat && (chosen < 0 || e[0] == kActivePartition)) chosen = i;
    }
    if (chosen < 0) {
        *error = "the image's partition table holds no FAT12 or FAT16 partition";
        return false;
    }
    uint32_t first = Get32(&b[kPartitionTable + 16 * chosen + 8]);
    return ReadVolumeAt(v, static_cast<size_t>(first) * kSectorBytes, error);
}

// The decoded FAT into every copy of it.
void StoreFat(Volume* v) {
    for (uint32_t copy = 0; copy < v->fatCount; copy++) {
        uint8_t* fat = &v->bytes[v->FatOffset() + static_cast<size_t>(copy) * v->fatSectors * kSectorBytes];
        for (uint32_t n = 0; n < v->fat.size(); n++) {
            uint32_t value = v->fat[n];
            if (v->fatBits == 16) {
                Put16(fat + 2 * n, value);
            } else if ((n & 1) != 0) {
                uint8_t* p = fat + n * 3 / 2;
                // An odd entry shares its first byte with the entry before it, whose four bits
                // must stay: 0xABC puts 0xC in the high half of p[0] and 0xAB in p[1].
                p[0] = static_cast<uint8_t>((p[0] & 0x0F) | (value << 4));
                p[1] = static_cast<uint8_t>(value >> 4);
            } else {
                uint8_t* p = fat + n * 3 / 2;
                p[0] = static_cast<uint8_t>(value);
                // An even entry shares its second byte with the next one: 0xABC puts 0xBC in p[0]
                // and 0xA in the low half of p[1].
                p[1] = static_cast<uint8_t>((p[1] & 0xF0) | ((value >> 8) & 0x0F));
            }
        }
    }
}

bool Format(Volume* v, const Layout& l, std::string* error) {
    // The caller has already sized v->bytes for the whole disk and set v->start.
    uint8_t* b = &v->bytes[v->start];
    memset(b, 0, kSectorBytes);
    // A short jump over the layout fields: 2 + 0x3C = 62, where WriteNoSystemCode puts the program
    // below. ReadVolume also looks for this first byte.
    b[0] = 0xEB;
    b[1] = 0x3C;
    b[2] = 0x90;
    memcpy(b + 3, "ZU154   ", 8);
    Put16(b + 11, kSectorBytes);
    b[13] = static_cast<uint8_t>(l.sectorsPerCluster);
    Put16(b + 14, 1);  // reserved sectors: the boot sector
    b[16] = 2;
    Put16(b + 17, l.rootEntries);
    if (l.totalSectors < 0x10000)
        Put16(b + 19, l.totalSectors);
    else
        Put32(b + 32, l.totalSectors);
    b[21] = l.media;
    Put16(b + 22, l.fatSectors);
    Put16(b + 24, l.sectorsPerTrack);
    Put16(b + 26, l.heads);
    Put32(b + 28, l.hiddenSectors);
    b[36] = l.drive;
    b[38] = 0x29;  // the serial number, label and type follow
    memcpy(b + 43, "NO NAME    ", 11);
    WriteNoSystemCode(b, 62);
    size_t metaEnd = v->start + (1 + 2 * static_cast<size_t>(l.fatSectors)) * kSectorBytes +
                     static_cast<size_t>(l.rootEntries) * kEntryBytes;
    // Clears both FATs and the root folder, where a zero first byte means that no entry follows.
    memset(b + kSectorBytes, 0, metaEnd - v->start - kSectorBytes);
    // Reading the sector back fills in the Volume and applies the checks a loaded image gets. It
    // must come before the type text and the first two FAT entries, which depend on fatBits.
    if (!ReadVolumeAt(v, v->start, error)) return false;
    memcpy(b + 54, v->fatBits == 12 ? "FAT12   " : "FAT16   ", 8);
    // By FAT's convention entry 0 repeats the media byte under set bits, 0xFF0 for the diskette
    // and 0xFFF8 for the hard disk, and entry 1 holds an end mark.
    v->fat[0] = (v->fatBits == 12 ? 0xF00u : 0xFF00u) | l.media;
    v->fat[1] = v->EndOfChain();
    StoreFat(v);
    return true;
}

// The sector's place in the partition table's cylinder, head and sector fields.
void PutChs(uint8_t* p, uint32_t sector) {
    // Sectors in a track count from 1, cylinders and heads from 0. The cylinder has 10 bits: the
    // low eight go into p[2] and the upper two into bits 6 and 7 of p[1]. Cylinder 300 (0x12C)
    // gives 0x2C in p[2] and 0x40 in p[1].
    uint32_t cylinder = sector / (kImageHeads * kImageSectorsPerTrack);
    uint32_t head = sector / kImageSectorsPerTrack % kImageHeads;
    uint32_t inTrack = sector % kImageSectorsPerTrack + 1;
    p[0] = static_cast<uint8_t>(head);
    p[1] = static_cast<uint8_t>(inTrack | ((cylinder >> 2) & 0xC0));
    p[2] = static_cast<uint8_t>(cylinder);
}

bool FormatHardDisk(Volume* v, int cylinders, std::string* error) {
    if (cylinders < kImageMinCylinders || cylinders > kImageMaxCylinders) {
        *error = "a hard disk has " + std::to_string(kImageMinCylinders) + " to " +
                 std::to_string(kImageMaxCylinders) + " cylinders, not " + std::to_string(cylinders);
        return false;
    }
    uint32_t total = static_cast<uint32_t>(cylinders) * kImageHeads * kImageSectorsPerTrack;
    // The first track holds just the MBR, so the volume is one track shorter than the disk.
    uint32_t sectors = total - kPartitionStart;
    v->bytes.assign(static_cast<size_t>(total) * kSectorBytes, 0);
    uint8_t* mbr = &v->bytes[0];
    WriteNoSystemCode(mbr, 0);
    uint8_t* entry = mbr + kPartitionTable;
    entry[0] = kActivePartition;
    PutChs(entry + 1, kPartitionStart);
    // The same bound decides in Format whether the sector count goes into the 16-bit or the 32-bit
    // field.
    entry[4] = sectors < 0x10000 ? kFat16Small : kFat16Large;
    PutChs(entry + 5, total - 1);
    Put32(entry + 8, kPartitionStart);
    Put32(entry + 12, sectors);
    // The smallest clusters that keep the count below FAT16's limit: on a small disk one
    // sector each, which is what keeps a disk of a few cylinders FAT16 at all.
    uint32_t rootSectors = kHardDiskRootEntries * kEntryBytes / kSectorBytes;
    Layout l = {sectors,
                1,
                kHardDiskRootEntries,
                0,
                kHardDiskMedia,
                kHardDiskDrive,
                static_cast<uint32_t>(kImageSectorsPerTrack),
                static_cast<uint32_t>(kImageHeads),
                kPartitionStart};
    // The FAT is sized before its own sectors are taken off the data area, so it may be slightly
    // too large but not too small. With 100,000 sectors and one-sector clusters it needs 391
    // sectors, leaving 99,185 clusters, too many. Clusters of two sectors need 196 and leave
    // 49,787, and the loop ends.
    for (;; l.sectorsPerCluster *= 2) {
        uint32_t upper = (sectors - 1 - rootSectors) / l.sectorsPerCluster + 2;
        l.fatSectors = DivideUp(upper * 2, kSectorBytes);
        uint32_t clusters = (sectors - 1 - rootSectors - 2 * l.fatSectors) / l.sectorsPerCluster;
        if (clusters < kFat16Limit) break;
    }
    v->start = static_cast<size_t>(kPartitionStart) * kSectorBytes;
    if (!Format(v, l, error)) return false;
    // The partition entry says FAT16, but the cluster count decides, and below 4,085 clusters the
    // volume was read back as FAT12.
    if (v->fatBits != 16) {
        *error = "a hard disk of " + std::to_string(cylinders) + " cylinders is too small for FAT16";
        return false;
    }
    return true;
}

bool FormatFloppy(Volume* v, std::string* error) {
    v->bytes.assign(static_cast<size_t>(kFloppySectors) * kSectorBytes, 0);
    v->start = 0;
    Layout l = {
        kFloppySectors, 1, kFloppyRootEntries, kFloppyFatSectors, kFloppyMedia, 0, kFloppySectorsPerTrack,
        kFloppyHeads,   0};
    return Format(v, l, error);
}

// A serial number that differs between images of different content, the same for the same
// content, so that DOS tells two diskettes apart and a build writes the same image twice.
void PutSerialNumber(Volume* v) {
    // A 32-bit FNV-1a hash of the whole image. It runs after the tree is added, so names, time
    // stamps and file contents all count. Chains made since Format are still only in v->fat and
    // are not part of it.
    uint32_t hash = 2166136261u;
    for (uint8_t byte : v->bytes) hash = (hash ^ byte) * 16777619u;
    Put32(&v->bytes[v->start + 39], hash);
}

// ---- Names ----

bool IsDosNameCharacter(unsigned char c) {
    return c != ' ' && c != '.' && c != 127 && !IsRefusedInDosNames(c);
}

// A host name as the 11 bytes of a directory entry, upper case; false when it is no 8.3
// name (1 to 8 characters, then optionally a dot and 1 to 3).
bool DosNameOf(const std::string& host, uint8_t name[11]) {
    // The blanks pad whatever the loops below leave unset, as a directory entry requires: "a.c"
    // becomes "A", seven blanks, "C" and two blanks.
    memset(name, ' ', 11);
    size_t i = 0;
    size_t base = 0;
    for (; i < host.size() && host[i] != '.'; i++, base++) {
        // The ninth character of the base is refused, not cut off. In the extension a second dot
        // fails the same character test.
        if (base == 8 || !IsDosNameCharacter(static_cast<uint8_t>(host[i]))) return false;
        name[base] = static_cast<uint8_t>(toupper(static_cast<uint8_t>(host[i])));
    }
    if (base == 0) return false;
    if (i < host.size()) {
        size_t extension = 0;
        for (i++; i < host.size(); i++, extension++) {
            if (extension == 3 || !IsDosNameCharacter(static_cast<uint8_t>(host[i]))) return false;
            name[8 + extension] = static_cast<uint8_t>(toupper(static_cast<uint8_t>(host[i])));
        }
        // A name that ends in its dot is refused; it would otherwise get the same entry as the
        // name without the dot.
        if (extension == 0) return false;
    }
    if (name[0] == kDeletedEntry) name[0] = kDeletedStandIn;
    return true;
}

// The entry's name as NAME.EXT; false when it holds what no DOS name does.
bool HostNameOf(const uint8_t* entry, std::string* host) {
    uint8_t name[11];
    memcpy(name, entry, 11);
    if (name[0] == kDeletedStandIn) name[0] = kDeletedEntry;
    host->clear();
    for (int i = 0; i < 8 && name[i] != ' '; i++) *host += static_cast<char>(name[i]);
    if (name[8] != ' ') *host += '.';
    for (int i = 8; i < 11 && name[i] != ' '; i++) *host += static_cast<char>(name[i]);
    // Encoding the result again must give the entry's own bytes. This refuses lower case and
    // blanks inside a name: "A B" is read as far as "A", which encodes differently.
    uint8_t again[11];
    return DosNameOf(*host, again) && memcmp(again, entry, 11) == 0;
}

// ---- Directories and chains ----

// The clusters of the chain from first; false, with the reason, for a chain that does not
// start in the volume's data clusters, leaves them, meets a free cluster or runs in a loop.
bool ChainOf(const Volume& v, uint32_t first, std::vector<uint32_t>* chain, std::string* error) {
    chain->clear();
    if (!v.IsData(first)) {
        *error = "its cluster chain is broken (it starts at cluster " + std::to_string(first) + ")";
        return false;
    }
    // The links are followed through v.fat, and each number is checked before it becomes an index.
    // On failure chain keeps the clusters found up to there, which FreeChain uses.
    for (uint32_t c = first; !v.IsEnd(c); c = v.fat[c]) {
        // A chain cannot have more clusters than the volume, so a longer one must be running in a
        // loop.
        if (!v.IsData(c) || chain->size() > v.clusterCount) {
            *error = "its cluster chain is broken (cluster " + std::to_string(c) + ")";
            return false;
        }
        chain->push_back(c);
    }
    return true;
}

// Where each entry of a folder is (cluster 0 is the root folder).
bool EntriesOf(const Volume& v, uint32_t cluster, std::vector<size_t>* slots, std::string* error) {
    slots->clear();
    // The root folder has a fixed area of its own before the clusters and no chain, so it cannot
    // grow. Zero is also what the ".." entry of a folder directly under the root holds.
    if (cluster == 0) {
        for (uint32_t i = 0; i < v.rootEntries; i++) slots->push_back(v.RootOffset() + i * kEntryBytes);
        return true;
    }
    std::vector<uint32_t> chain;
    if (!ChainOf(v, cluster, &chain, error)) return false;
    for (uint32_t c : chain)
        for (size_t at = 0; at < v.ClusterBytes(); at += kEntryBytes)
            slots->push_back(v.ClusterOffset(c) + at);
    return true;
}

uint32_t FirstCluster(const uint8_t* entry) { return Get16(entry + 26); }

uint32_t FreeClusters(const Volume& v) {
    uint32_t count = 0;
    for (uint32_t c = 2; c < v.clusterCount + 2; c++) count += v.fat[c] == 0;
    return count;
}

// A chain of count free clusters, linked and ended, zeroed; its first cluster (0 for none).
uint32_t Allocate(Volume* v, uint32_t count) {
    uint32_t first = 0;
    uint32_t last = 0;
    // Takes the lowest free clusters first. Each gets an end mark, replaced by a link when the
    // next is found: with 5 and 7 free, a count of 2 leaves 5 pointing to 7 and 7 ended. With too
    // few free clusters the chain comes out shorter than count, so callers check beforehand or ask
    // for one and test for 0.
    for (uint32_t c = 2; count > 0 && c < v->clusterCount + 2; c++) {
        if (v->fat[c] != 0) continue;
        if (last != 0)
            v->fat[last] = c;
        else
            first = c;
        v->fat[c] = v->EndOfChain();
        // New folder clusters must read as empty entries, and the unused end of a file's last
        // cluster must hold nothing of an earlier file.
        memset(&v->bytes[v->ClusterOffset(c)], 0, v->ClusterBytes());
        last = c;
        count--;
    }
    return first;
}

void FreeChain(Volume* v, uint32_t first) {
    std::vector<uint32_t> chain;
    std::string ignored;
    // An empty file's first cluster is 0, which is no data cluster: the chain comes out empty and
    // nothing is freed.
    ChainOf(*v, first, &chain, &ignored);
    for (uint32_t c : chain) v->fat[c] = 0;
}

// The entry of this name in the folder, or a free one (the folder grown by a cluster when
// it has none); null when the root folder is full or the volume has no cluster left.
uint8_t* EntryFor(Volume* v, uint32_t folder, const uint8_t name[11], bool* found, std::string* error) {
    std::vector<size_t> slots;
    if (!EntriesOf(*v, folder, &slots, error)) return nullptr;
    uint8_t* free = nullptr;
    bool ended = false;
    for (size_t at : slots) {
        uint8_t* e = &v->bytes[at];
        // A zero first byte ends the folder, so whatever bytes stand in later slots are not taken
        // for entries.
        if (e[0] == 0) ended = true;
        if (ended || e[0] == kDeletedEntry) {
            // The first free slot is remembered, but the search goes on, since the name may stand
            // further along.
            if (free == nullptr) free = e;
            continue;
        }
        // Long-name parts and the volume label occupy slots without naming a file or folder, so
        // they are neither matched nor reused.
        if (e[11] != kLongNameEntry && (e[11] & kAttrVolume) == 0 && memcmp(e, name, 11) == 0) {
            *found = true;
            return e;
        }
    }
    *found = false;
    if (free != nullptr) return free;
    if (folder == 0) {
        *error = "the root folder is full (" + std::to_string(v->rootEntries) + " entries)";
        return nullptr;
    }
    uint32_t added = Allocate(v, 1);
    if (added == 0) {
        *error = "the image is full";
        return nullptr;
    }
    // EntriesOf has already walked this chain to its end, so the loop stops. Allocate zeroed the
    // new cluster: its first slot is returned and the next one already ends the folder.
    uint32_t last = folder;
    while (!v->IsEnd(v->fat[last])) last = v->fat[last];
    v->fat[last] = added;
    return &v->bytes[v->ClusterOffset(added)];
}

void FillEntry(uint8_t* e, const uint8_t name[11], uint8_t attributes, time_t when, uint32_t cluster,
               uint32_t size) {
    // The entry is rewritten whole, so nothing of a deleted or replaced one remains in fields not
    // set here.
    memset(e, 0, kEntryBytes);
    memcpy(e, name, 11);
    e[11] = attributes;
    uint16_t time, date;
    DosStampOf(when, &time, &date);
    Put16(e + 22, time);
    Put16(e + 24, date);
    Put16(e + 26, cluster);
    Put32(e + 28, size);
}

// ---- Host trees into the volume ----

std::string Reason(const std::string& what, const std::string& why) { return what + ": " + why; }

bool AddTree(Volume* v, const std::string& hostFolder, uint32_t folder, const std::string& dosFolder,
             std::string* error);

// The names in a host folder, sorted, "." and ".." left out.
bool HostNames(const std::string& hostFolder, std::vector<std::string>* names, std::string* error) {
    DIR* dir = opendir(hostFolder.c_str());
    if (dir == nullptr) {
        *error = Reason(hostFolder, strerror(errno));
        return false;
    }
    names->clear();
    while (dirent* d = readdir(dir)) {
        if (strcmp(d->d_name, ".") != 0 && strcmp(d->d_name, "..") != 0) names->push_back(d->d_name);
    }
    closedir(dir);
    // readdir gives no fixed order. Sorting fixes the order of entries and clusters, without which
    // the same tree could give different images.
    std::sort(names->begin(), names->end());
    return true;
}

bool AddFile(Volume* v, const std::string& host, int fd, const struct stat& st, uint8_t* entry,
             const uint8_t name[11], const std::string& dosPath, std::string* error) {
    if (st.st_size > static_cast<int64_t>(0xFFFFFFFFu)) {
        *error = Reason(host, "it is larger than a FAT file can be");
        return false;
    }
    uint32_t size = static_cast<uint32_t>(st.st_size);
    uint32_t clusters = static_cast<uint32_t>(DivideUp(size, static_cast<uint32_t>(v->ClusterBytes())));
    // Checked before Allocate, which would quietly return a shorter chain. When a file is
    // replaced, AddEntry has already freed its old clusters, so they count as free here.
    if (clusters > FreeClusters(*v)) {
        *error = Reason(host, "the tree does not fit: " + dosPath + " needs " +
                                  std::to_string(clusters - FreeClusters(*v)) + " more clusters of " +
                                  std::to_string(v->ClusterBytes()) + " bytes");
        return false;
    }
    uint32_t first = Allocate(v, clusters);
    std::string content(size, '\0');
    ToolFile file;
    file.descriptor = fd;
    file.size = st.st_size;
    if (size > 0 && !ReadToolFileAt(file, 0, &content[0], size)) {
        *error = Reason(host, kReadFailed);
        return false;
    }
    std::vector<uint32_t> chain;
    std::string none;  // an empty file has no chain
    ChainOf(*v, first, &chain, &none);
    for (size_t i = 0; i < chain.size(); i++) {
        size_t at = i * v->ClusterBytes();
        // The last cluster takes only what is left: 1,025 bytes in 512-byte clusters are copied as
        // 512, 512 and 1, and the rest stays zero from Allocate.
        memcpy(&v->bytes[v->ClusterOffset(chain[i])], &content[at], std::min(v->ClusterBytes(), size - at));
    }
    FillEntry(entry, name, DosAttributesOf(fd, &st), st.st_mtime, first, size);
    return true;
}

bool AddFolder(Volume* v, const std::string& host, int fd, const struct stat& st, uint8_t* entry, bool found,
               const uint8_t name[11], uint32_t parent, const std::string& dosPath, std::string* error) {
    // A folder already in the image keeps its cluster, so the host folder's contents are merged
    // into it, while its attributes and time become those of the host folder.
    uint32_t cluster = found ? FirstCluster(entry) : Allocate(v, 1);
    if (cluster == 0) {
        *error = Reason(host, "the tree does not fit: no cluster left for " + dosPath);
        return false;
    }
    FillEntry(entry, name, DosAttributesOf(fd, &st), st.st_mtime, cluster, 0);
    if (!found) {
        // A new folder's first two entries are itself and its parent; a parent in the root is
        // written as cluster 0. A folder that was found has them already.
        uint8_t* dot = &v->bytes[v->ClusterOffset(cluster)];
        uint8_t dotName[11], dotDotName[11];
        memcpy(dotName, ".          ", 11);
        memcpy(dotDotName, "..         ", 11);
        FillEntry(dot, dotName, kAttrDirectory, st.st_mtime, cluster, 0);
        FillEntry(dot + kEntryBytes, dotDotName, kAttrDirectory, st.st_mtime, parent, 0);
    }
    return AddTree(v, host, cluster, dosPath, error);
}

bool AddEntry(Volume* v, const std::string& host, const std::string& dosName, uint32_t folder,
              const std::string& dosPath, std::string* error) {
    uint8_t name[11];
    // The result can be ignored: AddTree derived dosName from a name that DosNameOf accepted.
    DosNameOf(dosName, name);
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. Both are then refused by type, judged from the
    // opened descriptor. Symbolic links are followed.
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        *error = Reason(host, strerror(errno));
        if (fd >= 0) close(fd);
        return false;
    }
    bool ok = false;
    bool found = false;
    // The tests below run in order, and EntryFor comes after those that need no entry because it
    // may add a cluster to the folder. A file never replaces a folder, nor a folder a file. The
    // length limit counts the leading backslash.
    uint8_t* entry = nullptr;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        *error = Reason(host, "it is neither a file nor a folder");
    } else if (dosPath.size() > kDosPathMax) {
        *error = Reason(host, "its DOS path " + dosPath + " is longer than DOS takes (" +
                                  std::to_string(kDosPathMax) + " characters)");
    } else if ((entry = EntryFor(v, folder, name, &found, error)) == nullptr) {
        *error = Reason(host, *error);
    } else if (found && ((entry[11] & kAttrDirectory) != 0) != S_ISDIR(st.st_mode)) {
        *error =
            Reason(host, dosPath + (S_ISDIR(st.st_mode) ? " is a file" : " is a folder") + " in the image");
    } else if (S_ISDIR(st.st_mode)) {
        ok = AddFolder(v, host, fd, st, entry, found, name, folder, dosPath, error);
    } else {
        // The old chain goes first, so that a new version can use its space. If AddFile then
        // fails, the change is in memory only and the caller does not store it.
        if (found) FreeChain(v, FirstCluster(entry));
        ok = AddFile(v, host, fd, st, entry, name, dosPath, error);
    }
    close(fd);
    return ok;
}

bool AddTree(Volume* v, const std::string& hostFolder, uint32_t folder, const std::string& dosFolder,
             std::string* error) {
    std::vector<std::string> names;
    if (!HostNames(hostFolder, &names, error)) return false;
    // The DOS names met so far in this host folder. "a.txt" and "A.TXT" are two host files but one
    // DOS name; without the set the second would silently replace the first. A name already in the
    // image is no such clash and is replaced or merged.
    std::set<std::string> dosNames;
    for (const std::string& n : names) {
        std::string host = hostFolder + "/" + n;
        uint8_t name[11];
        if (!DosNameOf(n, name)) {
            *error = Reason(host, "its name is no DOS 8.3 name");
            return false;
        }
        std::string dosName;
        HostNameOf(name, &dosName);
        if (!dosNames.insert(dosName).second) {
            *error = Reason(host, "another name in its folder is the same DOS name, " + dosName);
            return false;
        }
        // AddEntry calls back here for folders. Each level adds at least two characters to the DOS
        // path, so the 64-character limit ends the recursion after 32 levels, even when a symbolic
        // link leads back up the tree.
        if (!AddEntry(v, host, dosName, folder, dosFolder + "\\" + dosName, error)) return false;
    }
    return true;
}

// ---- The volume back into host files ----

bool SetStamp(const std::string& host, const uint8_t* e, std::string* error) {
    uint16_t time = Get16(e + 22);
    uint16_t date = Get16(e + 24);
    if (((date >> 5) & 15) == 0 || (date & 31) == 0) date = (1 << 5) | 1;  // no date: 1 January 1980
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = DosTimeOfStamp(time, date);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    if (utimensat(AT_FDCWD, host.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0) return true;
    *error = Reason(host, strerror(errno));
    return false;
}

bool SetAttributes(const std::string& host, uint8_t attributes, std::string* error) {
    int fd = open(host.c_str(), O_PATH | O_CLOEXEC | O_NOFOLLOW);
    struct stat st;
    uint16_t failed = fd < 0 || fstat(fd, &st) != 0 ? 1 : DosApplyAttributes(fd, &st, attributes);
    // Saved at once, because close may change errno before the message is made.
    int fault = errno;
    if (fd >= 0) close(fd);
    if (failed == 0) return true;
    *error = Reason(host, std::string("its attributes could not be set: ") + strerror(fault));
    return false;
}

bool ExtractFolder(const Volume& v, uint32_t folder, const std::string& hostFolder,
                   const std::string& dosFolder, std::set<uint32_t>* seen, std::string* error);

bool ExtractFile(const Volume& v, const uint8_t* e, const std::string& host, const std::string& dosPath,
                 std::string* error) {
    uint32_t size = Get32(e + 28);
    std::vector<uint32_t> chain;
    std::string why;
    // An empty file needs no chain, so its first cluster is not looked at.
    if (size > 0 && !ChainOf(v, FirstCluster(e), &chain, &why)) {
        *error = dosPath + ": " + why;
        return false;
    }
    // With this check the writing loop cannot index past the end of chain. A chain longer than the
    // size needs is accepted, and its surplus is ignored.
    if (static_cast<size_t>(chain.size()) * v.ClusterBytes() < size) {
        *error = dosPath + ": its clusters hold fewer bytes than its size";
        return false;
    }
    // O_EXCL makes an existing name an error, so two entries of the same name in one folder cannot
    // overwrite each other.
    int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        *error = Reason(host, strerror(errno));
        return false;
    }
    ToolFile file;
    file.descriptor = fd;
    bool written = true;
    for (size_t i = 0; written && static_cast<size_t>(i) * v.ClusterBytes() < size; i++) {
        size_t at = i * v.ClusterBytes();
        written = WriteToolFileAt(file, static_cast<int64_t>(at), &v.bytes[v.ClusterOffset(chain[i])],
                                  std::min(v.ClusterBytes(), size - at));
    }
    if (!FinishToolFile(&file)) written = false;
    if (!written) {
        *error = Reason(host, strerror(errno));
        return false;
    }
    return SetAttributes(host, e[11], error) && SetStamp(host, e, error);
}

bool ExtractFolder(const Volume& v, uint32_t folder, const std::string& hostFolder,
                   const std::string& dosFolder, std::set<uint32_t>* seen, std::string* error) {
    std::vector<size_t> slots;
    std::string why;
    if (!EntriesOf(v, folder, &slots, &why)) {
        *error = (dosFolder.empty() ? std::string("\\") : dosFolder) + ": " + why;
        return false;
    }
    for (size_t at : slots) {
        const uint8_t* e = &v.bytes[at];
        if (e[0] == 0) break;
        // The "." and ".." entries must be passed over, or the recursion would go back into this
        // folder and its parent.
        if (e[0] == kDeletedEntry || e[0] == '.' || e[11] == kLongNameEntry || (e[11] & kAttrVolume) != 0)
            continue;
        std::string name;
        if (!HostNameOf(e, &name)) {
            *error = (dosFolder.empty() ? std::string("\\") : dosFolder) +
                     " holds an entry whose name is no DOS name";
            return false;
        }
        std::string host = hostFolder + "/" + name;
        std::string dosPath = dosFolder + "\\" + name;
        bool ok;
        if ((e[11] & kAttrDirectory) != 0) {
            uint32_t cluster = FirstCluster(e);
            // The set is shared by the whole extraction. A folder whose cluster was met before
            // would be unpacked twice or, if it contains itself, without end. The root's cluster 0
            // fails IsData, so an entry leading back there is refused as well.
            if (!v.IsData(cluster) || !seen->insert(cluster).second) {
                *error = dosPath + ": the folder's cluster is outside the volume or another folder's";
                return false;
            }
            ok = mkdir(host.c_str(), 0755) == 0;
            if (!ok) *error = Reason(host, strerror(errno));
            // The contents come first, because creating files in the folder changes its
            // modification time; the stamp has to be the last step.
            ok = ok && ExtractFolder(v, cluster, host, dosPath, seen, error) &&
                 SetAttributes(host, e[11], error) && SetStamp(host, e, error);
        } else {
            ok = ExtractFile(v, e, host, dosPath, error);
        }
        if (!ok) return false;
    }
    return true;
}

// ---- Image files ----

bool LoadImage(const char* path, Volume* v, std::string* error) {
    std::string content;
    std::string why;
    if (!ReadWholeToolFile(path, &content, &why)) {
        *error = Reason(path, why);
        return false;
    }
    v->bytes.assign(content.begin(), content.end());
    if (ReadVolume(v, &why)) return true;
    *error = Reason(path, why);
    return false;
}

// The volume's bytes into path through a temporary file beside it, renamed into place once
// whole and synced; blocks of zeros are left as holes.
bool StoreImage(Volume* v, const char* path, std::string* error) {
    // Without this the file would hold the new data and folder entries but the old cluster chains.
    StoreFat(v);
    std::string temporary = std::string(path) + ".XXXXXX";
    int fd = mkstemp(&temporary[0]);
    if (fd < 0) {
        *error = Reason(path, strerror(errno));
        return false;
    }
    // umask can be read only by setting it, hence the two calls. mkstemp creates the file for its
    // owner alone, so fchmod below gives it the mode a newly created file would have: 0644 under a
    // mask of 022.
    mode_t mask = umask(0);
    umask(mask);
    ToolFile file;
    file.descriptor = fd;
    // The full length is set first, so the zero blocks skipped below, also at the very end, still
    // read as zeros.
    bool ok = fchmod(fd, 0666 & ~mask) == 0 && TruncateToolFile(file, static_cast<int64_t>(v->bytes.size()));
    const size_t kBlock = 4096;
    static const uint8_t kZeros[kBlock] = {};
    for (size_t at = 0; ok && at < v->bytes.size(); at += kBlock) {
        size_t count = std::min(kBlock, v->bytes.size() - at);
        if (memcmp(&v->bytes[at], kZeros, count) != 0)
            ok = WriteToolFileAt(file, static_cast<int64_t>(at), &v->bytes[at], count);
    }
    // Synced before the rename, so that after a crash the final name does not stand for data that
    // never reached the disk.
    ok = ok && fsync(fd) == 0;
    // errno is kept after each step that can fail, since FinishToolFile and unlink may overwrite
    // it before the message is made. If any step fails, the temporary file is removed and a file
    // already at path stays as it was.
    int fault = errno;
    if (!FinishToolFile(&file)) ok = false, fault = errno;
    if (ok && rename(temporary.c_str(), path) == 0) return true;
    if (ok) fault = errno;
    unlink(temporary.c_str());
    *error = Reason(path, strerror(fault));
    return false;
}

bool IsFolder(const char* path, std::string* error) {
    struct stat st;
    if (stat(path, &st) != 0) {
        *error = Reason(path, strerror(errno));
        return false;
    }
    if (S_ISDIR(st.st_mode)) return true;
    *error = Reason(path, "it is not a folder");
    return false;
}

}  // namespace

bool WriteHardDiskImage(const char* image, const char* folder, int cylinders, std::string* error) {
    Volume v;
    if (!IsFolder(folder, error) || !FormatHardDisk(&v, cylinders, error)) return false;
    if (!AddTree(&v, folder, 0, "", error)) return false;
    // After AddTree, because the number is computed from the contents, and before StoreImage,
    // which writes it out with the rest.
    PutSerialNumber(&v);
    return StoreImage(&v, image, error);
}

bool WriteFloppyImage(const char* image, const char* folder, std::string* error) {
    Volume v;
    if (!IsFolder(folder, error) || !FormatFloppy(&v, error)) return false;
    if (!AddTree(&v, folder, 0, "", error)) return false;
    PutSerialNumber(&v);
    return StoreImage(&v, image, error);
}

bool AddFolderToImage(const char* source, const char* image, const char* folder, std::string* error) {
    Volume v;
    if (!IsFolder(folder, error) || !LoadImage(source, &v, error)) return false;
    // The source is wholly in memory by now, so source and image may be the same path. The boot
    // sector and serial number are left as they were, which keeps a system diskette's own boot
    // code.
    return AddTree(&v, folder, 0, "", error) && StoreImage(&v, image, error);
}

bool ExtractImage(const char* image, const char* folder, std::string* error) {
    Volume v;
    if (!LoadImage(image, &v, error)) return false;
    // A folder that already exists is accepted, provided the listing below finds it empty. The
    // image has been loaded and checked by then, so a bad one creates no folder.
    if (mkdir(folder, 0755) != 0 && errno != EEXIST) {
        *error = Reason(folder, strerror(errno));
        return false;
    }
    std::vector<std::string> names;
    if (!HostNames(folder, &names, error)) return false;
    if (!names.empty()) {
        *error = Reason(folder, "it is not empty");
        return false;
    }
    std::set<uint32_t> seen;
    return ExtractFolder(v, 0, folder, "", &seen, error);
}

bool LimitImageFreeSpace(const char* image, uint64_t bytes, std::string* error) {
    Volume v;
    if (!LoadImage(image, &v, error)) return false;
    uint64_t clusterBytes = v.ClusterBytes();
    uint32_t free = FreeClusters(v);
    // The space asked for must be a whole number of clusters and no more than is free now, since
    // this can only take space away.
    if (bytes % clusterBytes != 0 || bytes / clusterBytes > free) {
        *error = Reason(image, "its clusters are of " + std::to_string(clusterBytes) + " bytes, " +
                                   std::to_string(static_cast<uint64_t>(free) * clusterBytes) + " free");
        return false;
    }
    uint32_t excess = free - static_cast<uint32_t>(bytes / clusterBytes);
    // Free clusters are marked bad from the top down, so the ones left are the lowest. With 100
    // free clusters of 2,048 bytes and 8,192 bytes asked for, 4 stay free and 96 are marked. Files
    // are not touched.
    for (uint32_t c = v.clusterCount + 1; excess > 0 && c >= 2; c--)
        if (v.fat[c] == 0) {
            v.fat[c] = v.BadCluster();
            excess--;
        }
    return StoreImage(&v, image, error);
}

// ---- The command ----

namespace {
// Each line begins with the tool's name, as every line it writes on stderr does.
const char kImageUsage[] =
    "zu154-release: usage: zu154-release image hd OUT DIR [--cylinders N]\n"
    "zu154-release:        zu154-release image floppy OUT DIR [--boot DISKETTE]\n"
    "zu154-release:        zu154-release image add IMG DIR\n"
    "zu154-release:        zu154-release image extract IMG DIR\n";

int ImageUsage() {
    fputs(kImageUsage, stderr);
    return 2;
}

// error is a reference, so it shows the text set by the call that stands beside it in the same
// argument list. The exit code is 0 for success and 1 for failure, against 2 from ImageUsage.
int Finish(bool ok, const std::string& error) {
    if (ok) return 0;
    fprintf(stderr, "zu154-release image: %s\n", error.c_str());
    return 1;
}
}  // namespace

int ImageCommand(int operands, char** operand) {
    if (operands < 3) return ImageUsage();
    std::string kind = operand[0];
    const char* image = operand[1];
    const char* folder = operand[2];
    std::string error;
    if (kind == "hd" && (operands == 3 || operands == 5)) {
        int cylinders = kImageDefaultCylinders;
        if (operands == 5) {
            char* end = nullptr;
            long n = strtol(operand[4], &end, 10);
            // Refuses an empty number and one with anything after its digits. The range here is
            // wider than the real one, so a count slightly out of bounds reaches FormatHardDisk,
            // whose message names the limits.
            if (strcmp(operand[3], "--cylinders") != 0 || *operand[4] == 0 || *end != 0 || n < 0 ||
                n > kImageMaxCylinders * 2)
                return ImageUsage();
            cylinders = static_cast<int>(n);
        }
        return Finish(WriteHardDiskImage(image, folder, cylinders, &error), error);
    }
    if (kind == "floppy" && operands == 3) return Finish(WriteFloppyImage(image, folder, &error), error);
    // The diskette named after --boot is only read: its contents plus the folder's go to the new
    // image.
    if (kind == "floppy" && operands == 5 && strcmp(operand[3], "--boot") == 0)
        return Finish(AddFolderToImage(operand[4], image, folder, &error), error);
    if (kind == "add" && operands == 3) return Finish(AddFolderToImage(image, image, folder, &error), error);
    if (kind == "extract" && operands == 3) return Finish(ExtractImage(image, folder, &error), error);
    return ImageUsage();
}
