// How a host program sets up the DOS world over the host file system before the installer
// starts: the drive map, the current directory, the program file and its command line,
// and the free space a drive reports. Nothing starts the world by itself: before
// DosWorldInit no drive is mapped. dos_world.cpp starts and resets the world; the
// free-space figures are set in dos_drives.cpp and the program file and command line in
// dos_process.cpp, each beside the state it sets.
#pragma once
#include <stdint.h>

// Drive map in DOS_DRIVES form ("C=/srv/dos;D=/mnt/cd"); null or empty means "C=/".
// The starting drive and directories follow from the host working directory. A map that
// is set must be valid: entries LETTER=FOLDER separated by ';' (one ';' may end the map),
// the letter A to Z in either case and once only, the folder existing, no blank around an
// entry. Null for a valid map; else nothing is mapped, and the result is one line (without
// a line end) naming DOS_DRIVES and the faulty entry.
const char* DosWorldInit(const char* driveMap);
// Makes a DOS path (such as C:\INSTALL) the current drive and directory; false when
// it does not exist.
bool DosWorldSetCurrent(const char* dosPath);
// The free space a drive reports, in bytes (as `--free` asks); replaces the statvfs figure.
// An amount DOS cannot say (below) is lowered to the nearest one it can.
void DosWorldSetFreeBytes(char driveLetter, uint32_t bytes);
// Whether DOS's free-space figure (sectors per cluster x bytes per sector x free clusters,
// each at most 65,535, and at most 65,535 clusters of 32,768 bytes in all) says exactly
// bytes; when not, the nearest amounts it says below and above (above 0 when none is).
bool DosWorldFreeBytesExact(uint32_t bytes, uint32_t* below, uint32_t* above);
// The host file the program runs from; DosProgramPath is it seen through the drive map.
// Null when a mapped drive holds it; else a line (without a line end) saying that it lies
// outside every drive of DOS_DRIVES.
const char* DosWorldSetProgramFile(const char* hostPath);
// The words of the command line, joined by blanks into the PSP command tail.
void DosWorldSetCommandLine(int count, char** words);
// The host path of a DOS path (for tools and tests); false when no drive maps it.
bool DosWorldHostPath(const char* dosPath, char* hostPath, int size);
