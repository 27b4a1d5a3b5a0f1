// The record of each drive of the DOS world, one table owned here: the host folder the
// drive maps, the descriptor of that folder, the drive's current directory and the free
// space a test set for it; and the current drive. The other units of the world take a
// drive's record from here instead of keeping arrays of their own, as DOS keeps one
// current directory structure per drive.
#pragma once
#include <limits.h>
#include <stdint.h>

#include "platform/dos.h"

const int kDriveCount = 26;
const int kDriveC = 2;  // current at the start, and mapped to "/" by an empty map
const int kHostPathMax = PATH_MAX;

// The small members first: near the start of the structure they are reached with short
// offsets, which makes every function that looks at them smaller.
struct DosDrive {
    bool mapped;
    bool rootIsHostRoot;  // the host's "/": nothing lies outside it, links are followed freely
    bool freeBytesSet;    // freeBytes stands in for the host's figure
    int rootFd;           // the folder opened O_PATH at DosWorldInit (dos_confined), or -1
    DosDiskFree freeBytes;
    char root[kHostPathMax];       // the folder's real path, without a trailing '/' ("" for "/")
    char directory[kHostPathMax];  // the current directory under root, as DosPath::relative
};

// Drive 0 is A:. DosWorldInit fills the table; every member is 0 before it.
extern DosDrive dosDrives[kDriveCount];

// Every drive unmapped, with no current directory and no free space set, and C: current.
// The roots' descriptors stay as they are: DosConfinedOpenRoots closes and opens them.
void DosForgetDrives();
// The drive a letter names in either case (0 for A), or -1 for a character that is no letter.
int DosDriveOfLetter(char letter);
bool DosDriveMapped(int drive);
int DosCurrentDriveIndex();
// Makes a mapped drive the current one; an unmapped one is ignored.
void DosSetCurrentDriveIndex(int drive);
// The directory under the drive's root, as DosPath::relative has it ("" at the root).
const char* DosDriveDirectory(int drive);
void DosSetDriveDirectory(int drive, const char* relative);
// The drive whose host directory holds hostPath (longest match), and the rest of the path
// after that directory ("" or "a/b"); -1 when none does.
int DosDriveOfHostPath(const char* hostPath, const char** rest);
// A host path below a drive's root as DOS shows it: upper case, '\\' between names; at
// most size - 1 characters.
void DosShownPath(const char* relative, char* out, int size);
// The host path of a drive's root joined with a relative path, into out (kHostPathMax).
bool DosJoinHostPath(int drive, const char* relative, char* out);
