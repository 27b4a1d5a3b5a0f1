// Host access that stays inside a drive's folder. Every name below a drive's root is
// opened from a descriptor of that root taken at DosWorldInit, symbolic links followed
// only while they stay below it (openat2 with RESOLVE_BENEATH; where the kernel lacks
// openat2, one component at a time with every link refused). A name that leads outside
// is refused as access denied, whatever the operation.
#pragma once
#include <stdint.h>
#include <sys/stat.h>

// Opens the root of each mapped drive; closes the ones opened before (at DosWorldInit).
void DosConfinedOpenRoots();
// The two failures of an open that the file services handle apart, under DOS's names: an
// exclusive create that finds the name there (made meanwhile), and a running program's
// file opened for writing (it opens for reading).
const uint16_t kDosFileExists = 80;
const uint16_t kDosSharingViolation = 32;
// The opens below answer with the descriptor, or with minus the DOS error code when they
// fail (below 0, as the host's failed open is); DosOpenError turns that into the code.
inline uint16_t DosOpenError(int opened) { return static_cast<uint16_t>(-opened); }

// relative (host names below the drive's root, '/' between; "" is the root) opened with
// flags and O_CLOEXEC; kDosAccessDenied when it leads outside.
int DosConfinedOpen(int drive, const char* relative, int flags, int mode);
// What the descriptor is (fstat), asked as the C library itself asks, by fstatat with an
// empty name: the program imports that call already. 0 or the DOS error code.
uint16_t DosStatOfDescriptor(int fd, struct stat* st);
// relative opened O_PATH as DosConfinedOpen does, and what it is into st.
int DosConfinedOpenPath(int drive, const char* relative, struct stat* st);
// What relative names, links inside the drive followed: 0; kDosAccessDenied when it leads
// outside the drive or may not be looked at; else kDosFileNotFound (it is not there).
uint16_t DosConfinedStat(int drive, const char* relative, struct stat* st);
// The directory holding relative's last name (an O_PATH descriptor for the *at() calls),
// and that name.
int DosConfinedOpenParent(int drive, const char* relative, const char** name);

// The path through which a call that takes a path reaches what fd is (/proc/self/fd/N),
// for the calls that have no descriptor form for an O_PATH descriptor (chmod, xattrs).
struct DosFdPath {
    char text[32];
};
DosFdPath DosFdPathOf(int fd);
