#include "platform/host/dos_file_info.h"

#include <errno.h>
#include <string.h>
#include <sys/xattr.h>

#include "platform/dos.h"
#include "platform/host/dos_paths.h"

static const char kDosAttributeName[] = "user.DOSATTRIB";
static const uint8_t kHiddenAndSystem = kAttrHidden | kAttrSystem;
static const uint16_t kDosInvalidFunction = 1;

static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The hidden and system bits of the "0x.." text (anything after the digits is ignored,
// as Samba appends binary data after a NUL).
static uint8_t StoredHiddenAndSystem(const char* hostPath) {
    char text[16];
    ssize_t n = getxattr(hostPath, kDosAttributeName, text, sizeof text - 1);
    if (n < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return 0;
    text[n] = 0;
    unsigned value = 0;
    for (int i = 2; HexDigit(text[i]) >= 0; i++) value = value * 16 + unsigned(HexDigit(text[i]));
    return uint8_t(value) & kHiddenAndSystem;
}

bool DosIsReadOnly(const struct stat* st) {
    return S_ISREG(st->st_mode) && (st->st_mode & S_IWUSR) == 0;
}

uint8_t DosAttributesOf(const char* hostPath, const struct stat* st) {
    uint8_t attributes = StoredHiddenAndSystem(hostPath);
    if (S_ISDIR(st->st_mode)) return attributes | kAttrDirectory;
    attributes |= kAttrArchive;
    if (DosIsReadOnly(st)) attributes |= kAttrReadOnly;
    return attributes;
}

static uint16_t StoreHiddenAndSystem(const char* hostPath, uint8_t bits) {
    if (bits == 0) {
        if (removexattr(hostPath, kDosAttributeName) != 0 && errno != ENODATA &&
            errno != ENOTSUP)
            return DosErrorOfErrno(errno);
        return 0;
    }
    char text[5] = {'0', 'x', "0123456789abcdef"[bits], 0, 0};
    if (setxattr(hostPath, kDosAttributeName, text, 3, 0) != 0) return DosErrorOfErrno(errno);
    return 0;
}

uint16_t DosApplyAttributes(const char* hostPath, const struct stat* st, uint8_t attributes) {
    if (S_ISREG(st->st_mode)) {
        mode_t mode = st->st_mode & 07777;
        mode_t wanted = (attributes & kAttrReadOnly) != 0 ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
        if (wanted != mode && chmod(hostPath, wanted) != 0) return DosErrorOfErrno(errno);
    }
    return StoreHiddenAndSystem(hostPath, attributes & kHiddenAndSystem);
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
    *time = uint16_t(t.tm_hour * 2048 + t.tm_min * 32 + t.tm_sec / 2);
    *date = uint16_t(year * 512 + (t.tm_mon + 1) * 32 + t.tm_mday);
}

time_t DosTimeOfStamp(uint16_t time, uint16_t date) {
    struct tm t;
    memset(&t, 0, sizeof t);
    t.tm_year = 80 + (date >> 9);
    t.tm_mon = ((date >> 5) & 15) - 1;
    t.tm_mday = date & 31;
    t.tm_hour = time >> 11;
    t.tm_min = (time >> 5) & 63;
    t.tm_sec = (time & 31) * 2;
    t.tm_isdst = -1;
    return mktime(&t);
}

uint16_t DosErrorOfErrno(int error) {
    switch (error) {
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: return kDosPathNotFound;
    case EMFILE: case ENFILE: return kDosTooManyOpenFiles;
    case EBADF: return kDosInvalidHandle;
    case EXDEV: return kDosNotSameDevice;
    case EINVAL: return kDosInvalidFunction;
    default: return kDosAccessDenied;
    }
}

DosResult DosGetAttributes(const char* path) {
    DosPath p;
    uint16_t error = DosResolvePath(path, &p);
    if (error == 0 && !p.named) error = kDosPathNotFound;
    if (error == 0 && !p.exists) error = kDosFileNotFound;
    if (error != 0) return {true, error};
    return {false, DosAttributesOf(p.host, &p.st)};
}

DosResult DosSetAttributes(const char* path, uint16_t attributes) {
    DosPath p;
    uint16_t error = DosResolvePath(path, &p);
    if (error == 0 && !p.named) error = kDosPathNotFound;
    if (error == 0 && !p.exists) error = kDosFileNotFound;
    if (error == 0 && (attributes & (kAttrVolume | kAttrDirectory)) != 0) error = kDosAccessDenied;
    if (error == 0) error = DosApplyAttributes(p.host, &p.st, uint8_t(attributes));
    if (error != 0) return {true, error};
    return {false, 0};
}
