// The DOS services the program uses, one function per INT 21h service, and MSCDEX's
// drive check. Each returns what DOS returns: on success the value DOS leaves in AX, on
// failure (carry set) the DOS error code. Paths are NUL-terminated DOS paths.
#pragma once
#include <stdint.h>
#include "platform/far.h"

struct DosResult {
    bool failed;     // carry flag
    uint16_t value;  // AX: the result, or the error code when failed
};

const uint16_t kDosFileNotFound = 2;
const uint16_t kDosPathNotFound = 3;
const uint16_t kDosTooManyOpenFiles = 4;
const uint16_t kDosAccessDenied = 5;
const uint16_t kDosInvalidHandle = 6;
const uint16_t kDosInvalidDrive = 15;
const uint16_t kDosNotSameDevice = 17;
const uint16_t kDosNoMoreFiles = 18;
const uint16_t kDosWriteFault = 29;

// File attribute bits.
const uint8_t kAttrReadOnly = 0x01;
const uint8_t kAttrHidden = 0x02;
const uint8_t kAttrSystem = 0x04;
const uint8_t kAttrVolume = 0x08;
const uint8_t kAttrDirectory = 0x10;
const uint8_t kAttrArchive = 0x20;

// Open access modes (3Dh, AL).
const uint8_t kOpenReadOnly = 0x40;   // read only, deny none
const uint8_t kOpenReadWrite = 0x42;  // read and write, deny none

// Seek origins (42h, AL).
const uint8_t kSeekFromStart = 0;
const uint8_t kSeekFromCurrent = 1;
const uint8_t kSeekFromEnd = 2;

DosResult DosCreate(const char* path, uint16_t attributes);        // 3Ch: AX handle
DosResult DosOpen(const char* path, uint8_t access);               // 3Dh: AX handle
DosResult DosClose(uint16_t handle);                               // 3Eh
DosResult DosRead(uint16_t handle, void* buffer, uint16_t count);  // 3Fh: AX bytes read
// 3Fh into far memory (the release image buffer): AX bytes read.
DosResult DosReadFar(uint16_t handle, uint8_t ZU_FAR* buffer, uint16_t count);
DosResult DosWrite(uint16_t handle, const void* buffer, uint16_t count);  // 40h: AX bytes written
// 42h: CX:DX is the distance; on success DX:AX the new position (value is AX).
DosResult DosSeek(uint16_t handle, uint8_t origin, uint16_t high, uint16_t low);
DosResult DosDelete(const char* path);                                          // 41h
DosResult DosRename(const char* from, const char* to);                          // 56h
DosResult DosGetAttributes(const char* path);                                   // 4300h: AX = CX attributes
DosResult DosSetAttributes(const char* path, uint16_t attributes);              // 4301h
DosResult DosGetFileDateTime(uint16_t handle, uint16_t* time, uint16_t* date);  // 5700h
DosResult DosSetFileDateTime(uint16_t handle, uint16_t time, uint16_t date);    // 5701h

// The disk transfer area of a directory search, byte for byte as DOS lays it out.
#pragma pack(push, 1)
struct DosFindData {
    uint8_t reserved[21];  // the search state DOS keeps between find-first and find-next
    uint8_t attribute;     // +15h
    uint16_t time;         // +16h
    uint16_t date;         // +18h
    uint32_t size;         // +1Ah
    char name[13];         // +1Eh: NAME.EXT, NUL-terminated
};
#pragma pack(pop)

// 4Eh / 4Fh with the DTA given (as 1Ah would set it). No match: error 18.
DosResult DosFindFirst(const char* pattern, uint16_t attributes, DosFindData* dta);
DosResult DosFindNext(DosFindData* dta);

// 36h: free space of a drive (0 = default, 1 = A:). An invalid drive gives
// sectorsPerCluster = FFFFh.
struct DosDiskFree {
    uint16_t sectorsPerCluster;  // AX
    uint16_t freeClusters;       // BX
    uint16_t bytesPerSector;     // CX
    uint16_t totalClusters;      // DX
};
DosDiskFree DosGetDiskFree(uint8_t drive);

// INT 2Fh AX=150Bh, MSCDEX's drive check (CX drive, 0 = A:): true for a read-only medium,
// a drive that MSCDEX says is a CD-ROM (BX = ADADh, AX nonzero); false without MSCDEX. It
// reports no free space and takes no writes. On the host: a drive whose folder lies on a
// read-only file system.
bool DosIsReadOnlyMedium(uint8_t drive);

uint8_t DosGetCurrentDrive();           // 19h: 0 = A:
uint8_t DosSelectDrive(uint8_t drive);  // 0Eh: returns the number of drives
// 47h: drive 0 = default; 64-byte buffer, upper case, no drive, no leading backslash.
DosResult DosGetCurrentDirectory(uint8_t drive, char* buffer);
DosResult DosMakeDirectory(const char* path);    // 39h
DosResult DosChangeDirectory(const char* path);  // 3Bh

// The environment block: NAME=VALUE strings, each NUL-terminated, then an empty one.
const char* DosEnvironment();
// The program's own file as a full DOS path (DOS 3.0 and later), from the environment segment.
const char* DosProgramPath();
// The command tail of the PSP (offset 80h): a length byte, the characters, a CR.
const uint8_t* DosCommandTail();

// 4B00h: runs a program with a command tail (length byte, at most 126 characters, CR),
// passing on the environment, and waits for it.
DosResult DosExec(const char* program, const uint8_t* commandTail);

// 07h: one character from the keyboard, no echo; an extended key gives 0, then its scan code.
uint8_t DosConsoleInput();

// 4Ch: ends the program with an exit code.
[[noreturn]] void DosExit(uint8_t code);
