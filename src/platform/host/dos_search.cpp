// The directory search of the DOS world (4Eh, 4Fh). A pattern with wildcards lists the
// valid 8.3 names of a directory in host-name order, matched the DOS way; one without
// finds the file of that name whatever its length. The search state lives in the DTA's
// reserved bytes: a slot of a small table and that slot's serial number.
#include <dirent.h>
#include <string.h>

#include "platform/dos.h"
#include "platform/host/dos_file_info.h"
#include "platform/host/dos_files.h"
#include "platform/host/dos_paths.h"
#include "platform/host/dos_strings.h"

static const int kSearchSlots = 8;
static const int kMaskLength = 11;
static const int kBaseLength = 8;
static const int kExtensionLength = 3;
static const int kDtaNameLength = 12;
static const uint8_t kExcludingAttributes = kAttrHidden | kAttrSystem | kAttrVolume | kAttrDirectory;
static const uint8_t kDtaMarker = 0xD5;
static const uint8_t kNoSlot = 0xFF;

struct Search {
    uint32_t serial;
    char directory[kHostPathMax];
    char mask[kMaskLength];
    uint8_t attributes;
    char lastName[256];  // the host name returned last; the next is the least one above it
};

static Search searches[kSearchSlots];
static const uint32_t kNoSerial = 0;  // a free slot's; the serials given out start at 1
static uint32_t nextSerial = 1;
static int nextSlot = 0;

static char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// One field of an 11-character mask: '*' fills the rest with '?' and ends the field.
static const char* ExpandField(const char* p, const char* end, char* field, int width) {
    int i = 0;
    for (; p < end && *p != '.'; p++) {
        if (*p == '*') {
            while (i < width) field[i++] = '?';
        } else if (i < width) {
            field[i++] = UpperAscii(*p);
        }
    }
    while (i < width) field[i++] = ' ';
    return p;
}

static void ExpandToMask(const char* name, char* mask) {
    const char* end = name + strlen(name);
    const char* p = ExpandField(name, end, mask, kBaseLength);
    if (*p == '.') p++;
    ExpandField(p, end, mask + kBaseLength, kExtensionLength);
}

static bool IsDosNameCharacter(unsigned char c) {
    return c > ' ' && c != 127 && FindCharacter("\"*+,./:;<=>?[\\]|", char(c)) == nullptr;
}

// NAME.EXT with 1 to 8 and 0 to 3 valid characters (no dot when there is no extension).
static bool IsShortName(const char* name) {
    int base = 0;
    while (IsDosNameCharacter(static_cast<unsigned char>(name[base]))) base++;
    if (base == 0 || base > kBaseLength) return false;
    if (name[base] == 0) return true;
    if (name[base] != '.') return false;
    const char* extension = name + base + 1;
    int length = 0;
    while (IsDosNameCharacter(static_cast<unsigned char>(extension[length]))) length++;
    return length > 0 && length <= kExtensionLength && extension[length] == 0;
}

static bool MaskMatches(const char* mask, const char* name) {
    if (!IsShortName(name)) return false;
    char expanded[kMaskLength];
    ExpandToMask(name, expanded);
    for (int i = 0; i < kMaskLength; i++)
        if (mask[i] != '?' && mask[i] != expanded[i]) return false;
    return true;
}

// Read-only and archive never exclude; hidden, system, volume and directory entries are
// found only when the search attribute asks for them.
static bool AttributesAllowed(uint8_t fileAttributes, uint8_t searchAttributes) {
    return (fileAttributes & kExcludingAttributes & ~searchAttributes) == 0;
}

static void FillDta(DosFindData* dta, const char* hostName, uint8_t attributes,
                    const struct stat* st) {
    dta->attribute = attributes;
    DosStampOf(st->st_mtime, &dta->time, &dta->date);
    dta->size = st->st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : uint32_t(st->st_size);
    int i = 0;
    for (; hostName[i] != 0 && i < kDtaNameLength; i++) dta->name[i] = UpperAscii(hostName[i]);
    dta->name[i] = 0;
}

static void MarkDta(DosFindData* dta, uint8_t slot, uint32_t serial) {
    dta->reserved[0] = kDtaMarker;
    dta->reserved[1] = slot;
    memcpy(dta->reserved + 2, &serial, sizeof serial);
}

static Search* SearchOfDta(const DosFindData* dta) {
    uint32_t serial;
    memcpy(&serial, dta->reserved + 2, sizeof serial);
    uint8_t slot = dta->reserved[1];
    if (dta->reserved[0] != kDtaMarker || slot >= kSearchSlots) return nullptr;
    Search* search = &searches[slot];
    return search->serial == serial ? search : nullptr;
}

// The least matching, allowed host name above the last one returned, into the DTA. Each
// better entry found on the way is written there, so the last one written is the least.
static bool FindNextEntry(Search* search, DosFindData* dta) {
    DIR* dir = opendir(search->directory);
    if (dir == nullptr) return false;
    char best[256] = "";
    char path[kHostPathMax];
    while (struct dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        // "." and ".." are no valid short names, so the mask never lets them through.
        if (CompareStrings(name, search->lastName) <= 0) continue;
        if (best[0] != 0 && CompareStrings(name, best) >= 0) continue;
        if (!MaskMatches(search->mask, name)) continue;
        struct stat st;
        if (!JoinHostName(path, sizeof path, search->directory, name) || stat(path, &st) != 0)
            continue;
        uint8_t attributes = DosAttributesOf(path, &st);
        if (!AttributesAllowed(attributes, search->attributes)) continue;
        CopyString(best, name);
        FillDta(dta, best, attributes, &st);
    }
    closedir(dir);
    if (best[0] == 0) return false;
    CopyString(search->lastName, best);
    return true;
}

// The pattern's directory part ("" or a drive alone for the current directory) and its
// name part.
static const char* SplitPattern(const char* pattern, char* directory) {
    const char* name = pattern;
    for (const char* p = pattern; *p != 0; p++)
        if (*p == '\\' || *p == '/' || (p == pattern + 1 && *p == ':')) name = p + 1;
    size_t length = size_t(name - pattern);
    if (length >= size_t(kHostPathMax)) length = 0;
    memcpy(directory, pattern, length);
    directory[length] = 0;  // "" and "C:" stand for the current directory, as "." does
    return name;
}

static DosResult FindExactName(const char* pattern, uint8_t attributes, DosFindData* dta) {
    DosPath p;
    uint16_t error = DosResolvePath(pattern, &p);
    if (error != 0) return {true, error};
    MarkDta(dta, kNoSlot, 0);
    if (!p.named || !p.exists) return {true, kDosNoMoreFiles};
    uint8_t fileAttributes = DosAttributesOf(p.host, &p.st);
    if (!AttributesAllowed(fileAttributes, attributes)) return {true, kDosNoMoreFiles};
    const char* slash = LastSlash(p.relative);
    FillDta(dta, slash != nullptr ? slash + 1 : p.relative, fileAttributes, &p.st);
    return {false, 0};
}

DosResult DosFindFirst(const char* pattern, uint16_t attributes, DosFindData* dta) {
    char directoryPart[kHostPathMax];
    const char* name = SplitPattern(pattern, directoryPart);
    if (!HasWildcards(name)) return FindExactName(pattern, uint8_t(attributes), dta);
    DosPath directory;
    uint16_t error = DosResolvePath(directoryPart, &directory);
    if (error == 0 && (!directory.exists || !S_ISDIR(directory.st.st_mode))) error = kDosPathNotFound;
    if (error != 0) return {true, error};
    int slot = nextSlot;
    nextSlot = (nextSlot + 1) % kSearchSlots;
    Search* search = &searches[slot];
    search->serial = nextSerial++;
    CopyString(search->directory, directory.host);
    ExpandToMask(name, search->mask);
    search->attributes = uint8_t(attributes);
    search->lastName[0] = 0;
    MarkDta(dta, uint8_t(slot), search->serial);
    return DosFindNext(dta);
}

DosResult DosFindNext(DosFindData* dta) {
    Search* search = SearchOfDta(dta);
    if (search == nullptr || !FindNextEntry(search, dta)) return {true, kDosNoMoreFiles};
    return {false, 0};
}

void DosForgetSearches() {
    for (Search& search : searches) search.serial = kNoSerial;
}
