// The DOS world's start and reset, the top of the host DOS world: the drive map read into
// the drive table, each drive's root opened, the starting drive and directory taken from
// the host's working directory, and every other unit's state (files, searches, listings,
// the environment, the faults set) put back to its start.
#include "platform/host/dos_world.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "platform/host/dos_confined.h"
#include "platform/host/dos_drive_table.h"
#include "platform/host/dos_faults.h"
#include "platform/host/dos_files.h"
#include "platform/host/dos_listings.h"
#include "platform/host/dos_paths.h"
#include "platform/host/dos_process.h"
#include "platform/host/dos_strings.h"

namespace {
// Why DosWorldInit refused the map: one line naming DOS_DRIVES and the faulty entry.
char mapFault[kHostPathMax + 96];
const char kEntryStart[] = "DOS_DRIVES entry \"";
const char kEntryEnd[] = "\": ";

bool RefuseEntry(const char* entry, size_t length, const char* reason) {
    const char* end = mapFault + sizeof mapFault - 1;
    char* out = AppendCharacters(mapFault, end, kEntryStart, sizeof kEntryStart);
    out = AppendCharacters(out, end, entry, length);
    out = AppendCharacters(out, end, kEntryEnd, sizeof kEntryEnd);
    out = AppendCharacters(out, end, reason, StringLength(reason));
    *out = 0;
    return false;
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Maps the drive onto the folder, its real path kept; 0, or why the folder cannot be a drive.
const char* MapDrive(int drive, const char* hostDir, size_t length) {
    char given[kHostPathMax];
    char* root = dosDrives[drive].root;
    struct stat st;
    bool fits = CopyBounded(given, hostDir, length, sizeof given);
    if (!fits || realpath(given, root) == nullptr)
        return fits && errno == ENOENT ? "no such folder" : "not a folder that can be reached";
    if (fstatat(AT_FDCWD, root, &st, 0) != 0 || !S_ISDIR(st.st_mode)) return "not a folder";
    size_t n = StringLength(root);
    while (n > 0 && root[n - 1] == '/') root[--n] = 0;
    dosDrives[drive].mapped = true;
    dosDrives[drive].directory[0] = 0;
    return nullptr;
}

// One LETTER=FOLDER entry of the map: the drive mapped, or false with the fault described.
bool MapEntry(const char* entry, size_t length) {
    if (length == 0) return RefuseEntry(entry, length, "empty (\";\" twice or first)");
    if (IsBlank(entry[0]) || IsBlank(entry[length - 1]))
        return RefuseEntry(entry, length, "a blank at its start or end");
    if (length < 3 || entry[1] != '=') return RefuseEntry(entry, length, "not LETTER=FOLDER");
    int drive = DosDriveOfLetter(entry[0]);
    if (drive < 0) return RefuseEntry(entry, length, "the drive is not a letter A to Z");
    if (dosDrives[drive].mapped) return RefuseEntry(entry, length, "a second entry for this drive");
    const char* fault = MapDrive(drive, entry + 2, length - 2);
    return fault == nullptr || RefuseEntry(entry, length, fault);
}

// Entries separated by ';', one ';' at the very end allowed. False at the first faulty
// entry, with nothing mapped.
bool ParseDriveMap(const char* map) {
    const char* p = map;
    while (p != nullptr && *p != 0) {
        const char* end = FindCharacter(p, ';');
        size_t length = end != nullptr ? static_cast<size_t>(end - p) : StringLength(p);
        if (!MapEntry(p, length)) {
            DosForgetDrives();
            return false;
        }
        p = end != nullptr ? end + 1 : nullptr;
    }
    return true;
}

int FirstMappedDrive() {
    if (dosDrives[kDriveC].mapped) return kDriveC;
    for (int d = 0; d < kDriveCount; d++)
        if (dosDrives[d].mapped) return d;
    return kDriveC;
}

void StartFromHostDirectory() {
    char cwd[kHostPathMax];
    const char* rest = nullptr;
    // The working directory as realpath gives it, which is what getcwd says, without
    // costing the program another C library function.
    int drive = realpath(".", cwd) != nullptr ? DosDriveOfHostPath(cwd, &rest) : -1;
    if (drive < 0) {
        DosSetCurrentDriveIndex(FirstMappedDrive());
        return;
    }
    DosSetCurrentDriveIndex(drive);
    CopyString(dosDrives[drive].directory, rest);
}
}  // namespace

const char* DosWorldInit(const char* driveMap) {
    DosForgetDrives();
    bool valid = ParseDriveMap(driveMap);
    if (valid && (driveMap == nullptr || driveMap[0] == 0)) MapDrive(kDriveC, "/", 1);
    DosConfinedOpenRoots();
    StartFromHostDirectory();
    DosResetEnvironment();
    DosCloseAllHandles();
    DosForgetSearches();
    DosForgetListings();
    DosClearWriteFault();
    // A file-size limit then fails the write, which DOS reports, instead of ending us
    // (through sigaction, which the program has already, rather than signal).
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, nullptr);
    return valid ? nullptr : mapFault;
}

bool DosWorldSetCurrent(const char* dosPath) {
    DosPath path;
    if (DosResolvePath(dosPath, &path) != 0 || !path.exists || !S_ISDIR(path.st.st_mode)) return false;
    DosSetCurrentDriveIndex(path.drive);
    DosSetDriveDirectory(path.drive, path.relative);
    return true;
}

bool DosWorldHostPath(const char* dosPath, char* hostPath, int size) {
    DosPath path;
    if (DosResolvePath(dosPath, &path) != 0) return false;
    return CopyBounded(hostPath, path.host, StringLength(path.host), static_cast<size_t>(size));
}
