// FAT disk images of host folders, for running the DOS program on a real DOS kernel in an
// emulator: a FAT16 hard disk with one partition, a 1.44 MB FAT12 diskette, folders added
// to an existing image (a boot diskette keeps its boot sector and system files), and every
// file and folder of an image read back out. Names are DOS 8.3 names; dates, times and
// attributes follow the host DOS world's rules (local time; read-only from the owner's
// write bit, hidden and system from user.DOSATTRIB, archive on files).
#pragma once
#include <stdint.h>

#include <string>

// The hard disk's geometry: 16 heads of 63 sectors, one active FAT16 partition from
// sector 63 to the end of the last cylinder. With more heads FreeDOS calls the partition
// suspect; the cylinders are the caller's choice.
const int kImageHeads = 16;
const int kImageSectorsPerTrack = 63;
const int kImageMinCylinders = 5;        // the least that holds a FAT16 volume
const int kImageMaxCylinders = 1024;     // what the partition table's CHS fields reach
const int kImageDefaultCylinders = 130;  // 64 MB

// Each function writes the image under a temporary name beside it and renames it into place
// only when it is whole; on failure nothing at the path changes and *error says why, naming
// the host file or the DOS path at fault (a name that is no 8.3 name, two host names that
// are one DOS name, a tree that does not fit, an image that is no FAT volume).

// A new hard-disk image of `cylinders` cylinders holding the tree under folder.
bool WriteHardDiskImage(const char* image, const char* folder, int cylinders, std::string* error);
// A new 1.44 MB diskette image holding the tree under folder (not bootable).
bool WriteFloppyImage(const char* image, const char* folder, std::string* error);
// The existing FAT12 or FAT16 image source (a partitioned disk or a diskette) with the tree
// under folder added, as image (which may be source itself): a file of the same name is
// replaced, a folder of the same name filled; every other file keeps its clusters, and the
// boot sector and the partition table stay as they are, so a boot diskette stays bootable.
bool AddFolderToImage(const char* source, const char* image, const char* folder, std::string* error);
// Every file and folder of a FAT12 or FAT16 image (partitioned or not) into folder, which
// is made when absent and must be empty, with mtime, read-only bit and user.DOSATTRIB from
// the entries' dates, times and attributes. Volume labels and long-name entries are skipped;
// a name that is no DOS name or a broken cluster chain is refused.
bool ExtractImage(const char* image, const char* folder, std::string* error);

// The image's free space made exactly bytes, as DOS counts it (free clusters times the
// cluster size), by marking the free clusters beyond that bad, from the last one down;
// refused when bytes is no multiple of the cluster size or more than is free.
bool LimitImageFreeSpace(const char* image, uint64_t bytes, std::string* error);

// `zu154-release image hd|floppy|add|extract ...`: operands after "image"; 0, or a message
// and 1 (2 for a wrong call).
int ImageCommand(int operands, char** operand);
