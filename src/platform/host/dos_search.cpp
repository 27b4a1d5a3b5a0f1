// The directory search of the DOS world (4Eh, 4Fh). A pattern with wildcards lists the
// valid 8.3 names of a directory in host-name order, matched the DOS way; one without
// finds the file of that name whatever its length. Only regular files and directories are
// found, and no name that leads outside the drive. The search state lives in the DTA's
// reserved bytes: a slot of a small table and that slot's serial number.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/host/dos_confined.h"
#include "platform/host/dos_file_info.h"
#include "platform/host/dos_files.h"
#include "platform/host/dos_paths.h"
#include "platform/host/dos_strings.h"

namespace {
const int kSearchSlots = 8;
const int kMaskLength = 11;
const int kBaseLength = 8;
const int kExtensionLength = 3;
const int kDtaNameLength = 12;
const uint8_t kExcludingAttributes = kAttrHidden | kAttrSystem | kAttrVolume | kAttrDirectory;
const uint8_t kDtaMarker = 0xD5;
const uint8_t kNoSlot = 0xFF;
}  // namespace

// The directory is read once, at find-first: find-next walks the names that matched then
// and looks at each as it returns it. The path comes last, so that the other members are
// reached with short offsets.
struct Search {
    uint32_t serial;
    int drive;
    uint8_t attributes;
    struct dirent** names;  // the matching names in host-name order (from scandirat)
    int count;
    int next;                      // the next of them to return
    char directory[kHostPathMax];  // below the drive's root, as DosPath::relative
};

namespace {
Search searches[kSearchSlots];
const uint32_t kNoSerial = 0;  // a free slot's; the serials given out start at 1
uint32_t nextSerial = 1;
int nextSlot = 0;

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// One field of an 11-character mask: '*' fills the rest with '?' and ends the field.
const char* ExpandField(const char* p, const char* end, char* field, int width) {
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

void ExpandToMask(const char* name, char* mask) {
    const char* end = name + StringLength(name);
    const char* p = ExpandField(name, end, mask, kBaseLength);
    if (*p == '.') p++;
    ExpandField(p, end, mask + kBaseLength, kExtensionLength);
}

bool IsDosNameCharacter(unsigned char c) {
    return c != ' ' && c != '.' && c != 127 && !IsRefusedInDosNames(c);
}

// NAME.EXT with 1 to 8 and 0 to 3 valid characters (no dot when there is no extension).
bool IsShortName(const char* name) {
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

bool MaskMatches(const char* mask, const char* name) {
    if (!IsShortName(name)) return false;
    char expanded[kMaskLength];
    ExpandToMask(name, expanded);
    for (int i = 0; i < kMaskLength; i++)
        if (mask[i] != '?' && mask[i] != expanded[i]) return false;
    return true;
}

// Read-only and archive never exclude; hidden, system, volume and directory entries are
// found only when the search attribute asks for them.
bool AttributesAllowed(uint8_t fileAttributes, uint8_t searchAttributes) {
    return (fileAttributes & kExcludingAttributes & ~searchAttributes) == 0;
}

void FillDta(DosFindData* dta, const char* hostName, uint8_t attributes, const struct stat* st) {
    dta->attribute = attributes;
    DosStampOf(st->st_mtime, &dta->time, &dta->date);
    dta->size = st->st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st->st_size);
    int i = 0;
    for (; hostName[i] != 0 && i < kDtaNameLength; i++) dta->name[i] = UpperAscii(hostName[i]);
    dta->name[i] = 0;
}

void MarkDta(DosFindData* dta, uint8_t slot, uint32_t serial) {
    dta->reserved[0] = kDtaMarker;
    dta->reserved[1] = slot;
    memcpy(dta->reserved + 2, &serial, sizeof serial);
}

Search* SearchOfDta(const DosFindData* dta) {
    uint32_t serial;
    memcpy(&serial, dta->reserved + 2, sizeof serial);
    uint8_t slot = dta->reserved[1];
    if (dta->reserved[0] != kDtaMarker || slot >= kSearchSlots) return nullptr;
    Search* search = &searches[slot];
    return search->serial == serial ? search : nullptr;
}

void ReleaseNames(Search* search) {
    for (int i = 0; i < search->count; i++) free(search->names[i]);
    free(search->names);
    search->names = nullptr;
    search->count = 0;
    search->next = 0;
}

// What scandirat's filter and order see: the mask of the search being started.
const char* listingMask;
int MatchesListingMask(const struct dirent* entry) {
    // "." and ".." are no valid short names, so the mask never lets them through.
    return MaskMatches(listingMask, entry->d_name);
}
int ByHostName(const struct dirent** a, const struct dirent** b) {
    return CompareStrings((*a)->d_name, (*b)->d_name);
}

// The names of the search's directory that match the mask, in host-name order.
void ListMatchingNames(Search* search, const char* mask) {
    int fd = DosConfinedOpen(search->drive, search->directory, O_PATH | O_DIRECTORY, 0);
    if (fd < 0) return;
    listingMask = mask;
    int count = scandirat(fd, ".", &search->names, MatchesListingMask, ByHostName);
    close(fd);
    search->count = count > 0 ? count : 0;
    if (count < 0) search->names = nullptr;
}

// The file or directory the name stands for now, with its attributes: false when it has
// gone, is something else or leads outside the drive.
bool LookAtEntry(int drive, const char* relative, struct stat* st, uint8_t* attributes) {
    return DosAttributesAt(drive, relative, st, attributes) == 0 &&
           (S_ISREG(st->st_mode) || S_ISDIR(st->st_mode));
}

// The next listed name that is still there and allowed, into the DTA.
bool FindNextEntry(Search* search, DosFindData* dta) {
    while (search->next < search->count) {
        const char* name = search->names[search->next++]->d_name;
        char relative[kHostPathMax];
        CopyString(relative, search->directory);
        bool joined = DosAppendComponent(relative, name);
        struct stat st;
        uint8_t attributes;
        if (!joined || !LookAtEntry(search->drive, relative, &st, &attributes) ||
            !AttributesAllowed(attributes, search->attributes))
            continue;
        FillDta(dta, name, attributes, &st);
        return true;
    }
    ReleaseNames(search);
    return false;
}

// The pattern's directory part ("" or a drive alone for the current directory) and its
// name part.
const char* SplitPattern(const char* pattern, char* directory) {
    const char* name = pattern;
    for (const char* p = pattern; *p != 0; p++)
        if (*p == '\\' || *p == '/' || (p == pattern + 1 && *p == ':')) name = p + 1;
    size_t length = static_cast<size_t>(name - pattern);
    if (length >= static_cast<size_t>(kHostPathMax)) length = 0;
    memcpy(directory, pattern, length);
    directory[length] = 0;  // "" and "C:" stand for the current directory, as "." does
    return name;
}

DosResult FindExactName(const char* pattern, uint8_t attributes, DosFindData* dta) {
    DosPath p;
    uint16_t error = DosResolvePath(pattern, &p);
    MarkDta(dta, kNoSlot, 0);
    if (error == kDosAccessDenied) return {true, kDosNoMoreFiles};  // it leads outside the drive
    if (error != 0) return {true, error};
    struct stat st;
    uint8_t fileAttributes;
    if (!p.named || !LookAtEntry(p.drive, p.relative, &st, &fileAttributes) ||
        !AttributesAllowed(fileAttributes, attributes))
        return {true, kDosNoMoreFiles};
    const char* slash = LastSlash(p.relative);
    FillDta(dta, slash != nullptr ? slash + 1 : p.relative, fileAttributes, &st);
    return {false, 0};
}
}  // namespace

DosResult DosFindFirst(const char* pattern, uint16_t attributes, DosFindData* dta) {
    char directoryPart[kHostPathMax];
    const char* name = SplitPattern(pattern, directoryPart);
    if (!HasWildcards(name)) return FindExactName(pattern, static_cast<uint8_t>(attributes), dta);
    DosPath directory;
    uint16_t error = DosResolvePath(directoryPart, &directory);
    if (error == 0 && (!directory.exists || !S_ISDIR(directory.st.st_mode))) error = kDosPathNotFound;
    if (error != 0) return {true, error};
    int slot = nextSlot;
    nextSlot = (nextSlot + 1) % kSearchSlots;
    Search* search = &searches[slot];
    ReleaseNames(search);
    search->serial = nextSerial++;
    search->drive = directory.drive;
    CopyString(search->directory, directory.relative);
    search->attributes = static_cast<uint8_t>(attributes);
    char mask[kMaskLength];
    ExpandToMask(name, mask);
    ListMatchingNames(search, mask);
    MarkDta(dta, static_cast<uint8_t>(slot), search->serial);
    return DosFindNext(dta);
}

DosResult DosFindNext(DosFindData* dta) {
    Search* search = SearchOfDta(dta);
    if (search == nullptr || !FindNextEntry(search, dta)) return {true, kDosNoMoreFiles};
    return {false, 0};
}

void DosForgetSearches() {
    for (Search& search : searches) {
        search.serial = kNoSerial;
        ReleaseNames(&search);
    }
}
