#include "platform/host/dos_file_info.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/host/dos_confined.h"
#include "platform/host/dos_errors.h"
#include "platform/host/dos_listings.h"
#include "platform/host/dos_paths.h"

namespace {
const char kDosAttributeName[] = "user.DOSATTRIB";
const uint8_t kHiddenAndSystem = kAttrHidden | kAttrSystem;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The hidden and system bits of the "0x.." text (anything after the digits is ignored,
// as Samba appends binary data after a NUL).
uint8_t StoredHiddenAndSystem(int fd) {
    char text[16];
    ssize_t n = getxattr(DosFdPathOf(fd).text, kDosAttributeName, text, sizeof text - 1);
    if (n < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return 0;
    text[n] = 0;
    unsigned value = 0;
    for (int i = 2; HexDigit(text[i]) >= 0; i++)
        value = value * 16 + static_cast<unsigned>(HexDigit(text[i]));
    return static_cast<uint8_t>(value) & kHiddenAndSystem;
}
}  // namespace

bool DosIsReadOnly(const struct stat* st) { return S_ISREG(st->st_mode) && (st->st_mode & S_IWUSR) == 0; }

uint8_t DosAttributesOf(int fd, const struct stat* st) {
    uint8_t attributes = StoredHiddenAndSystem(fd);
    if (S_ISDIR(st->st_mode)) return attributes | kAttrDirectory;
    attributes |= kAttrArchive;
    if (DosIsReadOnly(st)) attributes |= kAttrReadOnly;
    return attributes;
}

uint16_t DosAttributesAt(int drive, const char* relative, struct stat* st, uint8_t* attributes) {
    int fd = DosConfinedOpenPath(drive, relative, st);
    if (fd < 0) return DosOpenError(fd);
    *attributes = DosAttributesOf(fd, st);
    close(fd);
    return 0;
}

namespace {
uint16_t StoreHiddenAndSystem(const char* hostPath, uint8_t bits) {
    if (bits == 0) {
        if (removexattr(hostPath, kDosAttributeName) != 0 && errno != ENODATA && errno != ENOTSUP)
            return DosLastError();
        return 0;
    }
    char text[5] = {'0', 'x', "0123456789abcdef"[bits], 0, 0};
    if (setxattr(hostPath, kDosAttributeName, text, 3, 0) != 0) return DosLastError();
    return 0;
}
}  // namespace

// Only root may change the attribute text of a file without the owner's write bit: a
// read-only file is made writable while its text changes, and the mode asked for comes
// after (read-only set last, cleared first).
uint16_t DosApplyAttributes(int fd, const struct stat* st, uint8_t attributes) {
    DosFdPath path = DosFdPathOf(fd);
    const char* hostPath = path.text;
    uint8_t bits = attributes & kHiddenAndSystem;
    bool textChanges = StoredHiddenAndSystem(fd) != bits;
    if (!S_ISREG(st->st_mode)) return textChanges ? StoreHiddenAndSystem(hostPath, bits) : 0;
    mode_t mode = st->st_mode & 07777;
    mode_t wanted =
        (attributes & kAttrReadOnly) != 0 ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
    mode_t during = textChanges ? (mode | S_IWUSR) : mode;
    if (during != mode && chmod(hostPath, during) != 0) return DosLastError();
    uint16_t error = textChanges ? StoreHiddenAndSystem(hostPath, bits) : 0;
    mode_t after = error == 0 ? wanted : mode;
    if (after != during && chmod(hostPath, after) != 0 && error == 0) error = DosLastError();
    return error;
}

void DosStampOf(time_t when, uint16_t* time, uint16_t* date) {
    struct tm t;
    if (localtime_r(&when, &t) == nullptr || t.tm_year < 80) {
        *time = 0;
        *date = (1 << 5) | 1;  // 1 January 1980
        return;
    }
    int year = t.tm_year - 80;
    if (year > 127) year = 127;
    *time = static_cast<uint16_t>(t.tm_hour * 2048 + t.tm_min * 32 + t.tm_sec / 2);
    *date = static_cast<uint16_t>(year * 512 + (t.tm_mon + 1) * 32 + t.tm_mday);
}

time_t DosTimeOfStamp(uint16_t time, uint16_t date) {
    struct tm t;
    memset(&t, 0, sizeof t);
    t.tm_year = 80 + (date >> 9);
    // mktime normalises out-of-range fields: a date word of 0 gives month -1 and day 0, which is
    // 30 November 1979.
    t.tm_mon = ((date >> 5) & 15) - 1;
    t.tm_mday = date & 31;
    t.tm_hour = time >> 11;
    t.tm_min = (time >> 5) & 63;
    t.tm_sec = (time & 31) * 2;
    // Leaves it to mktime to decide whether daylight saving applied at that local time.
    t.tm_isdst = -1;
    return mktime(&t);
}

namespace {
// The file a path names, opened O_PATH inside its drive, and fstat of it; or the DOS error.
uint16_t OpenNamedFile(const char* path, int* fd, struct stat* st) {
    DosPath p;
    uint16_t error = DosResolveExisting(path, &p);
    if (error != 0) return error;
    *fd = DosConfinedOpenPath(p.drive, p.relative, st);
    return *fd < 0 ? DosOpenError(*fd) : 0;
}
}  // namespace

DosResult DosGetAttributes(const char* path) {
    DosPath p;
    uint16_t error = DosResolveExisting(path, &p);
    struct stat st;
    uint8_t attributes = 0;
    if (error == 0) error = DosAttributesAt(p.drive, p.relative, &st, &attributes);
    // What no DOS disk holds (a FIFO, a device, a socket) is refused, as every file service
    // refuses it.
    if (error == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) error = kDosAccessDenied;
    if (error != 0) return {true, error};
    return {false, attributes};
}

DosResult DosSetAttributes(const char* path, uint16_t attributes) {
    int fd;
    struct stat st;
    uint16_t error = OpenNamedFile(path, &fd, &st);
    if (error != 0) return {true, error};
    // A FIFO or a device is no DOS file; and a file with more links than this name (DOS has
    // none) would have its mode changed under every other name too, outside the drive as
    // well: neither is changed.
    if ((attributes & (kAttrVolume | kAttrDirectory)) != 0 ||
        (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) || (S_ISREG(st.st_mode) && st.st_nlink > 1))
        error = kDosAccessDenied;
    if (error == 0) error = DosApplyAttributes(fd, &st, static_cast<uint8_t>(attributes));
    close(fd);
    if (S_ISDIR(st.st_mode)) DosForgetListings();  // its kept stat has changed
    if (error != 0) return {true, error};
    return {false, 0};
}
