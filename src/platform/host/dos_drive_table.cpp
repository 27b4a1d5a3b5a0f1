/*
 * Keeps the state of the DOS drives and translates between host paths and drive paths.
 * DosForgetDrives clears the records, DosWorldInit then fills dosDrives, and the functions here
 * read that table. Lookups go both ways: from a host path to the drive that holds it, and from a
 * drive and relative path back to a host path.
 */
#include "platform/host/dos_drive_table.h"

#include "platform/host/dos_strings.h"

DosDrive dosDrives[kDriveCount];
namespace {
int currentDrive = kDriveC;
}  // namespace

void DosForgetDrives() {
    for (int d = 0; d < kDriveCount; d++) {
        DosDrive* drive = &dosDrives[d];
        drive->mapped = false;
        drive->rootIsHostRoot = false;
        drive->freeBytesSet = false;
        drive->root[0] = 0;
        drive->directory[0] = 0;
    }
    currentDrive = kDriveC;
}

int DosDriveOfLetter(char letter) {
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    return -1;
}

bool DosDriveMapped(int drive) { return drive >= 0 && drive < kDriveCount && dosDrives[drive].mapped; }

int DosCurrentDriveIndex() { return currentDrive; }

void DosSetCurrentDriveIndex(int drive) {
    if (DosDriveMapped(drive)) currentDrive = drive;
}

// The index is not checked, so callers pass 0 to 25.
const char* DosDriveDirectory(int drive) { return dosDrives[drive].directory; }

void DosSetDriveDirectory(int drive, const char* relative) {
    CopyBounded(dosDrives[drive].directory, relative, StringLength(relative), kHostPathMax);
}

int DosDriveOfHostPath(const char* hostPath, const char** rest) {
    int best = -1;
    size_t bestLength = 0;
    for (int d = 0; d < kDriveCount; d++) {
        if (!dosDrives[d].mapped) continue;
        size_t n = StringLength(dosDrives[d].root);
        // The match must end at a name boundary: the root /mnt/d holds /mnt/d/x but not /mnt/data.
        bool inside = StartsWith(hostPath, dosDrives[d].root, n) && (hostPath[n] == 0 || hostPath[n] == '/');
        // The host's / is stored as "" with length 0, so a first match counts whatever its length.
        // With C: on / and D: on /mnt/d, /mnt/d/x goes to D: since 6 > 0; of equal roots the
        // lowest letter wins.
        if (inside && (best < 0 || n > bestLength)) {
            best = d;
            bestLength = n;
        }
    }
    if (best >= 0) {
        const char* r = hostPath + bestLength;
        while (*r == '/') r++;
        *rest = r;
    }
    return best;
}

void DosShownPath(const char* relative, char* out, int size) {
    int i = 0;
    for (; relative[i] != 0 && i < size - 1; i++) {
        char c = relative[i];
        out[i] = c == '/' ? '\\' : (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
    out[i] = 0;
}

bool DosJoinHostPath(int drive, const char* relative, char* out) {
    const char* root = dosDrives[drive].root;
    if (!JoinHostName(out, kHostPathMax, root, relative)) return false;
    // A drive's root itself is its host directory without a '/' after it, but "/" stays.
    if (relative[0] == 0 && root[0] != 0) out[StringLength(root)] = 0;
    return true;
}
