#include "platform/host/dos_paths.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/host/dos_confined.h"
#include "platform/host/dos_drives.h"
#include "platform/host/dos_files.h"
#include "platform/host/dos_listings.h"
#include "platform/host/dos_process.h"
#include "platform/host/dos_strings.h"
#include "platform/host/dos_world.h"

// A drive's root is kept without a trailing '/', so the host root "/" is "".
static char driveRoot[kDriveCount][kHostPathMax];
static bool driveMapped[kDriveCount];
static char driveDirectory[kDriveCount][kHostPathMax];
static int currentDrive = 2;
static bool worldReady = false;

static const int kDriveC = 2;

static bool IsSeparator(char c) { return c == '\\' || c == '/'; }

static int DriveIndexOfLetter(char letter) {
    if (letter >= 'a' && letter <= 'z') return letter - 'a';
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    return -1;
}

static bool CopyBounded(char* out, const char* from, size_t length, size_t size) {
    if (length >= size) return false;
    memcpy(out, from, length);
    out[length] = 0;
    return true;
}

// Why DosWorldInit refused the map: one line naming DOS_DRIVES and the faulty entry.
static char mapFault[kHostPathMax + 96];
static const char kEntryStart[] = "DOS_DRIVES entry \"";
static const char kEntryEnd[] = "\": ";

static bool RefuseEntry(const char* entry, size_t length, const char* reason) {
    const char* end = mapFault + sizeof mapFault - 1;
    char* out = AppendCharacters(mapFault, end, kEntryStart, sizeof kEntryStart);
    out = AppendCharacters(out, end, entry, length);
    out = AppendCharacters(out, end, kEntryEnd, sizeof kEntryEnd);
    out = AppendCharacters(out, end, reason, StringLength(reason));
    *out = 0;
    return false;
}

static bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Maps the drive onto the folder, its real path kept; 0, or why the folder cannot be a drive.
static const char* MapDrive(int drive, const char* hostDir, size_t length) {
    char given[kHostPathMax];
    char* root = driveRoot[drive];
    struct stat st;
    bool fits = CopyBounded(given, hostDir, length, sizeof given);
    if (!fits || realpath(given, root) == nullptr)
        return fits && errno == ENOENT ? "no such folder" : "not a folder that can be reached";
    if (fstatat(AT_FDCWD, root, &st, 0) != 0 || !S_ISDIR(st.st_mode)) return "not a folder";
    size_t n = StringLength(root);
    while (n > 0 && root[n - 1] == '/') root[--n] = 0;
    driveMapped[drive] = true;
    driveDirectory[drive][0] = 0;
    return nullptr;
}

// One LETTER=FOLDER entry of the map: the drive mapped, or false with the fault described.
static bool MapEntry(const char* entry, size_t length) {
    if (length == 0) return RefuseEntry(entry, length, "empty (\";\" twice or first)");
    if (IsBlank(entry[0]) || IsBlank(entry[length - 1]))
        return RefuseEntry(entry, length, "a blank at its start or end");
    if (length < 3 || entry[1] != '=') return RefuseEntry(entry, length, "not LETTER=FOLDER");
    int drive = DriveIndexOfLetter(entry[0]);
    if (drive < 0) return RefuseEntry(entry, length, "the drive is not a letter A to Z");
    if (driveMapped[drive]) return RefuseEntry(entry, length, "a second entry for this drive");
    const char* fault = MapDrive(drive, entry + 2, length - 2);
    return fault == nullptr || RefuseEntry(entry, length, fault);
}

// Entries separated by ';', one ';' at the very end allowed. False at the first faulty
// entry, with nothing mapped.
static bool ParseDriveMap(const char* map) {
    const char* p = map;
    while (p != nullptr && *p != 0) {
        const char* end = FindCharacter(p, ';');
        size_t length = end != nullptr ? size_t(end - p) : StringLength(p);
        if (!MapEntry(p, length)) {
            for (int d = 0; d < kDriveCount; d++) driveMapped[d] = false;
            return false;
        }
        p = end != nullptr ? end + 1 : nullptr;
    }
    return true;
}

static int FirstMappedDrive() {
    if (driveMapped[kDriveC]) return kDriveC;
    for (int d = 0; d < kDriveCount; d++)
        if (driveMapped[d]) return d;
    return kDriveC;
}

static void StartFromHostDirectory() {
    char cwd[kHostPathMax];
    const char* rest = nullptr;
    // The working directory as realpath gives it, which is what getcwd says, without
    // costing the program another C library function.
    int drive = realpath(".", cwd) != nullptr ? DosDriveOfHostPath(cwd, &rest) : -1;
    if (drive < 0) {
        currentDrive = FirstMappedDrive();
        return;
    }
    currentDrive = drive;
    CopyString(driveDirectory[drive], rest);
}

const char* DosWorldInit(const char* driveMap) {
    worldReady = true;
    for (int d = 0; d < kDriveCount; d++) driveMapped[d] = false;
    bool valid = ParseDriveMap(driveMap);
    if (valid && (driveMap == nullptr || driveMap[0] == 0)) MapDrive(kDriveC, "/", 1);
    DosConfinedOpenRoots();
    StartFromHostDirectory();
    DosResetFreeSpace();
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

static void EnsureWorld() {
    if (!worldReady) DosWorldInit(nullptr);
}

bool DosDriveMapped(int drive) {
    EnsureWorld();
    return drive >= 0 && drive < kDriveCount && driveMapped[drive];
}

int DosCurrentDriveIndex() {
    EnsureWorld();
    return currentDrive;
}

void DosSetCurrentDriveIndex(int drive) {
    if (DosDriveMapped(drive)) currentDrive = drive;
}

const char* DosDriveDirectory(int drive) { return driveDirectory[drive]; }

void DosSetDriveDirectory(int drive, const char* relative) {
    CopyBounded(driveDirectory[drive], relative, StringLength(relative), kHostPathMax);
}

int DosDriveOfHostPath(const char* hostPath, const char** rest) {
    EnsureWorld();
    int best = -1;
    size_t bestLength = 0;
    for (int d = 0; d < kDriveCount; d++) {
        if (!driveMapped[d]) continue;
        size_t n = StringLength(driveRoot[d]);
        bool inside = StartsWith(hostPath, driveRoot[d], n) &&
                      (hostPath[n] == 0 || hostPath[n] == '/');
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
        out[i] = c == '/' ? '\\' : (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    }
    out[i] = 0;
}

bool DosJoinHostPath(int drive, const char* relative, char* out) {
    const char* root = driveRoot[drive];
    if (!JoinHostName(out, kHostPathMax, root, relative)) return false;
    // A drive's root itself is its host directory without a '/' after it, but "/" stays.
    if (relative[0] == 0 && root[0] != 0) out[StringLength(root)] = 0;
    return true;
}

static void DropLastComponent(char* relative) {
    const char* slash = LastSlash(relative);
    relative[slash != nullptr ? slash - relative : 0] = 0;
}

bool DosAppendComponent(char* relative, const char* name) {
    size_t n = StringLength(relative);
    size_t add = StringLength(name);
    if (n + add + 2 > size_t(kHostPathMax)) return false;
    if (n > 0) relative[n++] = '/';
    memcpy(relative + n, name, add + 1);
    return true;
}

// Joins and looks at what the path names so far: 0, kDosPathNotFound when the host path
// is too long, kDosAccessDenied when it leads outside the drive.
static uint16_t LookAt(DosPath* out) {
    if (!DosJoinHostPath(out->drive, out->relative, out->host)) return kDosPathNotFound;
    out->exists = DosListedDirectory(out->drive, out->relative, &out->st);
    if (out->exists) return 0;
    int error = DosConfinedStat(out->drive, out->relative, &out->st);
    out->exists = error == 0;
    return error == EACCES ? kDosAccessDenied : 0;
}

static const size_t kHostNameMax = 256;  // a host name and its 0

// Appends the host name that the DOS name stands for in out's directory and looks at it. A
// listing that said otherwise than the look (a listed name gone, an unlisted one there) is
// stale: the directory is read again once.
static uint16_t LookUpComponent(DosPath* out, const char* name) {
    size_t directoryLength = StringLength(out->relative);
    for (int attempt = 0;; attempt++) {
        char found[kHostNameMax];
        bool listed = DosListedName(out->drive, out->relative, name, found);
        if (!DosAppendComponent(out->relative, found)) return kDosPathNotFound;
        out->named = true;
        uint16_t error = LookAt(out);
        if (error != 0 || listed == out->exists || attempt == 1) return error;
        DosForgetListings();
        out->relative[directoryLength] = 0;
    }
}

// The characters of the path component at s, up to the next separator or the end.
static size_t ComponentLength(const char* s) {
    size_t n = 0;
    while (s[n] != 0 && !IsSeparator(s[n])) n++;
    return n;
}

// The last of the 0-ended names that fill names up to used.
static const char* LastNameBefore(const char* names, size_t used) {
    size_t start = used - 1;
    while (start > 0 && names[start - 1] != 0) start--;
    return names + start;
}

static const size_t kDosBaseNameMax = 8;
static const size_t kDosExtensionMax = 3;

// The name as DOS files it: the base name cut to 8 characters and the extension to 3, a
// dot with nothing after it dropped ("QV." is QV). False for a second dot, which no DOS
// name holds.
static bool CutToDosName(char* name) {
    const char* dot = FindCharacter(name, '.');
    size_t base = dot != nullptr ? size_t(dot - name) : StringLength(name);
    if (dot == nullptr) {
        if (base > kDosBaseNameMax) name[kDosBaseNameMax] = 0;
        return true;
    }
    if (FindCharacter(dot + 1, '.') != nullptr) return false;
    size_t extension = StringLength(dot + 1);
    if (extension > kDosExtensionMax) extension = kDosExtensionMax;
    if (base > kDosBaseNameMax) base = kDosBaseNameMax;
    memmove(name + base + 1, dot + 1, extension);
    name[base] = '.';
    name[extension > 0 ? base + 1 + extension : base] = 0;
    return true;
}

// Appends the host name for a DOS name: a host name as given (case-blind) when one is
// there, a longer one included; else the name as DOS files it, cut to 8.3 ("LONGDIRNAME"
// is LONGDIRN), or kDosPathNotFound for a name with a second dot, which DOS refuses.
static uint16_t LookUpDosName(DosPath* out, const char* given) {
    size_t directoryLength = StringLength(out->relative);
    uint16_t error = LookUpComponent(out, given);
    if (error != 0 || out->exists) return error;
    char name[kHostNameMax];
    CopyString(name, given);
    if (!CutToDosName(name)) return kDosPathNotFound;
    if (CompareStrings(name, given) == 0) return 0;
    out->relative[directoryLength] = 0;
    return LookUpComponent(out, name);
}

// The components of a path after the drive, as DOS's canonical form of it has them: '.'
// gone and '..' taking away the name before it by the text alone ("X\\..\\QV" is QV
// whether X exists or not). The names go into names, one after the other with a 0 after
// each; *upward counts the '..' that reach above the first name. False for a name too
// long for the host.
static bool CanonicalComponents(const char* p, char* names, size_t size, int* count, int* upward) {
    size_t used = 0;
    *count = 0;
    *upward = 0;
    for (;;) {
        while (IsSeparator(*p)) p++;
        if (*p == 0) return true;
        size_t length = ComponentLength(p);
        char* name = names + used;
        if (length >= kHostNameMax || !CopyBounded(name, p, length, size - used)) return false;
        p += length;
        if (CompareStrings(name, ".") == 0) continue;
        if (CompareStrings(name, "..") == 0) {
            if (*count == 0) {
                ++*upward;
                continue;
            }
            used -= StringLength(LastNameBefore(names, used)) + 1;
            --*count;
            continue;
        }
        used += StringLength(name) + 1;
        ++*count;
    }
}

uint16_t DosResolvePath(const char* dosPath, DosPath* out) {
    EnsureWorld();
    if (StringLength(dosPath) >= size_t(kHostPathMax)) return kDosPathNotFound;
    const char* p = dosPath;
    out->drive = currentDrive;
    if (p[0] != 0 && p[1] == ':') {
        out->drive = DriveIndexOfLetter(p[0]);
        p += 2;
    }
    if (!DosDriveMapped(out->drive)) return kDosPathNotFound;
    char names[kHostPathMax];
    int count, upward;
    if (!CanonicalComponents(p, names, sizeof names, &count, &upward)) return kDosPathNotFound;
    CopyString(out->relative, IsSeparator(*p) ? "" : driveDirectory[out->drive]);
    for (int i = 0; i < upward; i++) DropLastComponent(out->relative);
    out->named = false;
    // The starting directory may have gone since it was entered.
    uint16_t error = LookAt(out);
    if (error != 0) return error;
    const char* name = names;
    for (int i = 0; i < count; i++, name += StringLength(name) + 1) {
        // Only a directory that exists has anything below it.
        if (!out->exists || !S_ISDIR(out->st.st_mode) || HasWildcards(name)) return kDosPathNotFound;
        error = LookUpDosName(out, name);
        if (error != 0) return error;
    }
    return out->exists || out->named ? 0 : kDosPathNotFound;
}

uint16_t DosResolveExisting(const char* dosPath, DosPath* out) {
    uint16_t error = DosResolvePath(dosPath, out);
    if (error != 0) return error;
    if (!out->named) return kDosPathNotFound;
    if (!out->exists) return kDosFileNotFound;
    return 0;
}

uint16_t DosResolveNewName(const char* dosPath, DosPath* out) {
    uint16_t error = DosResolvePath(dosPath, out);
    if (error != 0 || !out->named || out->exists) return error;
    const char* slash = LastSlash(out->relative);
    for (const char* c = slash != nullptr ? slash + 1 : out->relative; *c != 0; c++)
        if (IsRefusedInDosNames(static_cast<unsigned char>(*c))) return kDosPathNotFound;
    return 0;
}

bool DosWorldSetCurrent(const char* dosPath) {
    DosPath path;
    if (DosResolvePath(dosPath, &path) != 0 || !path.exists || !S_ISDIR(path.st.st_mode))
        return false;
    currentDrive = path.drive;
    DosSetDriveDirectory(path.drive, path.relative);
    return true;
}

bool DosWorldHostPath(const char* dosPath, char* hostPath, int size) {
    DosPath path;
    if (DosResolvePath(dosPath, &path) != 0) return false;
    return CopyBounded(hostPath, path.host, StringLength(path.host), size_t(size));
}
