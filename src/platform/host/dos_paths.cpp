#include "platform/host/dos_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/host/dos_confined.h"
#include "platform/host/dos_listings.h"
#include "platform/host/dos_strings.h"

namespace {
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

void DropLastComponent(char* relative) {
    const char* slash = LastSlash(relative);
    relative[slash != nullptr ? slash - relative : 0] = 0;
}
}  // namespace

bool DosAppendComponent(char* relative, const char* name) {
    size_t n = StringLength(relative);
    size_t add = StringLength(name);
    if (n + add + 2 > static_cast<size_t>(kHostPathMax)) return false;
    if (n > 0) relative[n++] = '/';
    memcpy(relative + n, name, add + 1);
    return true;
}

namespace {
// Joins and looks at what the path names so far: 0, kDosPathNotFound when the host path
// is too long, kDosAccessDenied when it leads outside the drive.
uint16_t LookAt(DosPath* out) {
    if (!DosJoinHostPath(out->drive, out->relative, out->host)) return kDosPathNotFound;
    out->exists = DosListedDirectory(out->drive, out->relative, &out->st);
    if (out->exists) return 0;
    uint16_t error = DosConfinedStat(out->drive, out->relative, &out->st);
    out->exists = error == 0;
    return error == kDosAccessDenied ? kDosAccessDenied : 0;
}

const size_t kHostNameMax = 256;  // a host name and its 0

// Appends the host name that the DOS name stands for in out's directory and looks at it. A
// listing that said otherwise than the look (a listed name gone, an unlisted one there) is
// stale: the directory is read again once.
uint16_t LookUpComponent(DosPath* out, const char* name) {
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
size_t ComponentLength(const char* s) {
    size_t n = 0;
    while (s[n] != 0 && !IsSeparator(s[n])) n++;
    return n;
}

// The last of the 0-ended names that fill names up to used.
const char* LastNameBefore(const char* names, size_t used) {
    size_t start = used - 1;
    while (start > 0 && names[start - 1] != 0) start--;
    return names + start;
}

const size_t kDosBaseNameMax = 8;
const size_t kDosExtensionMax = 3;

// The name as DOS files it: the base name cut to 8 characters and the extension to 3, a
// dot with nothing after it dropped ("QV." is QV). False for a second dot, which no DOS
// name holds.
bool CutToDosName(char* name) {
    const char* dot = FindCharacter(name, '.');
    size_t base = dot != nullptr ? static_cast<size_t>(dot - name) : StringLength(name);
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
uint16_t LookUpDosName(DosPath* out, const char* given) {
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
bool CanonicalComponents(const char* p, char* names, size_t size, int* count, int* upward) {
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
}  // namespace

uint16_t DosResolvePath(const char* dosPath, DosPath* out) {
    if (StringLength(dosPath) >= static_cast<size_t>(kHostPathMax)) return kDosPathNotFound;
    const char* p = dosPath;
    out->drive = DosCurrentDriveIndex();
    if (p[0] != 0 && p[1] == ':') {
        out->drive = DosDriveOfLetter(p[0]);
        p += 2;
    }
    if (!DosDriveMapped(out->drive)) return kDosPathNotFound;
    char names[kHostPathMax];
    int count, upward;
    if (!CanonicalComponents(p, names, sizeof names, &count, &upward)) return kDosPathNotFound;
    CopyString(out->relative, IsSeparator(*p) ? "" : DosDriveDirectory(out->drive));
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
