// Host access that stays inside a drive's folder. Every name below a drive's root is
// opened from a descriptor of that root taken at DosWorldInit, symbolic links followed
// only while they stay below it (openat2 with RESOLVE_BENEATH; where the kernel lacks
// openat2, one component at a time with every link refused). A name that leads outside
// is refused with EACCES, whatever the operation.
#pragma once
#include <stdint.h>
#include <sys/stat.h>

// Opens the root of each mapped drive; closes the ones opened before (at DosWorldInit).
void DosConfinedOpenRoots();
// relative (host names below the drive's root, '/' between; "" is the root) opened with
// flags and O_CLOEXEC; -1 with errno when it cannot be, EACCES when it leads outside.
int DosConfinedOpen(int drive, const char* relative, int flags, int mode);
// What the descriptor is (fstat), asked as the C library itself asks, by fstatat with an
// empty name: the program imports that call already.
int DosStatOfDescriptor(int fd, struct stat* st);
// relative opened O_PATH as DosConfinedOpen does, and what it is into st: the descriptor,
// or -1 with errno.
int DosConfinedOpenPath(int drive, const char* relative, struct stat* st);
// What relative names, links inside the drive followed: 0; kDosAccessDenied when it leads
// outside the drive or may not be looked at; else kDosFileNotFound (it is not there).
uint16_t DosConfinedStat(int drive, const char* relative, struct stat* st);
// The directory holding relative's last name (an O_PATH descriptor for the *at() calls),
// and that name; -1 with errno when it cannot be opened.
int DosConfinedOpenParent(int drive, const char* relative, const char** name);

// The path through which a call that takes a path reaches what fd is (/proc/self/fd/N),
// for the calls that have no descriptor form for an O_PATH descriptor (chmod, xattrs).
struct DosFdPath {
    char text[32];
};
DosFdPath DosFdPathOf(int fd);
