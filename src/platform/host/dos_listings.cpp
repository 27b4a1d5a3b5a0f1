#include "platform/host/dos_listings.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/host/dos_confined.h"
#include "platform/host/dos_drive_table.h"
#include "platform/host/dos_strings.h"

namespace {
// A few directories: a path's look-ups go through each directory on the way.
const int kListingSlots = 4;

// The index of a listing is a table of open addressing over the names' case-blind hash,
// so that a look-up, a made name and a deleted one each cost the same in a folder of ten
// names and in one of twenty thousand. A slot holds where its name starts in names plus
// one; 0 is a slot never used, kRemovedName one whose name was deleted (the look-ups that
// passed it on their way must still go on past it).
const uint32_t kFreeSlot = 0;
const uint32_t kRemovedName = UINT32_MAX;
const uint32_t kFewestSlots = 16;
const uint32_t kMostNames = 1u << 28;
const uint32_t kNoSlot = UINT32_MAX;  // what a look-up gives for a name not listed
}  // namespace

// The stat and the path come last, so that the other members are reached with short
// offsets.
struct Listing {
    bool kept;
    int drive;
    char* names;    // the entries' names one after another, each with its NUL
    size_t length;  // bytes of names used (a deleted name's bytes stay till the next read)
    size_t capacity;
    uint32_t* slots;  // the index, a power of two of them
    uint32_t slotCount;
    uint32_t used;   // slots not free: names and removed ones
    struct stat st;  // the directory's, when it was read
    char directory[kHostPathMax];
};

namespace {
Listing listings[kListingSlots];
int nextSlot = 0;

// FNV-1a over the name with bit 5 of every byte set, which takes A to Z as a to z, so that
// names equal ignoring case share their hash (a few other bytes share theirs as well,
// which the comparison then tells apart).
const uint8_t kCaseBit = 0x20;
uint32_t CaseBlindHash(const char* name) {
    uint32_t hash = 2166136261u;
    for (; *name != 0; name++) hash = (hash ^ (static_cast<uint8_t>(*name) | kCaseBit)) * 16777619u;
    return hash;
}

const char* NameOfSlot(const Listing* listing, uint32_t slot) {
    return listing->names + (listing->slots[slot] - 1);
}

bool HoldsName(const Listing* listing, uint32_t slot) {
    return listing->slots[slot] != kFreeSlot && listing->slots[slot] != kRemovedName;
}

// Puts the name at offset into the first slot of its probe that holds none.
void PlaceName(Listing* listing, uint32_t offset) {
    uint32_t mask = listing->slotCount - 1;
    uint32_t slot = CaseBlindHash(listing->names + offset) & mask;
    while (HoldsName(listing, slot)) slot = (slot + 1) & mask;
    if (listing->slots[slot] == kFreeSlot) listing->used++;
    listing->slots[slot] = offset + 1;
}

// An empty index for a directory of names names, with room for half as many again made
// after it was read: one made beyond that drops the listing, and the next look-up reads
// the directory again into a larger index.
bool MakeIndex(Listing* listing, uint32_t names) {
    if (names > kMostNames) return false;  // the count below would wrap round
    uint32_t count = kFewestSlots;
    while (count < (names + names / 2) * 2) count *= 2;
    uint32_t* slots = static_cast<uint32_t*>(realloc(listing->slots, count * sizeof *slots));
    if (slots == nullptr) return false;
    for (uint32_t i = 0; i < count; i++) slots[i] = kFreeSlot;
    listing->slots = slots;
    listing->slotCount = count;
    listing->used = 0;
    return true;
}

bool AddName(Listing* listing, const char* name) {
    size_t add = StringLength(name) + 1;
    if (listing->length + add > listing->capacity) {
        size_t capacity = (listing->length + add) * 2;
        char* grown = static_cast<char*>(realloc(listing->names, capacity));
        if (grown == nullptr) return false;
        listing->names = grown;
        listing->capacity = capacity;
    }
    // At most half the slots in use, so that a probe soon meets a free one.
    if ((listing->used + 1) * 2 > listing->slotCount) return false;
    memcpy(listing->names + listing->length, name, add);
    PlaceName(listing, static_cast<uint32_t>(listing->length));
    listing->length += add;
    return true;
}

// The slot of the name itself when the listing holds it, else of the first (by byte
// order) that equals it ignoring case; kNoSlot when none does.
uint32_t SlotOfName(const Listing* listing, const char* name) {
    uint32_t found = kNoSlot;
    uint32_t mask = listing->slotCount - 1;
    for (uint32_t slot = CaseBlindHash(name) & mask; listing->slots[slot] != kFreeSlot;
         slot = (slot + 1) & mask) {
        if (!HoldsName(listing, slot)) continue;
        const char* entry = NameOfSlot(listing, slot);
        if (CompareStrings(entry, name) == 0) return slot;
        if (EqualsIgnoringCase(entry, name) &&
            (found == kNoSlot || CompareStrings(entry, NameOfSlot(listing, found)) < 0))
            found = slot;
    }
    return found;
}

Listing* KeptListing(int drive, const char* relative) {
    for (Listing& listing : listings)
        if (listing.kept && listing.drive == drive && CompareStrings(listing.directory, relative) == 0)
            return &listing;
    return nullptr;
}

// Reads the directory into a slot; null when it cannot be read. The directory is read by
// scandirat, which the search reads directories with, rather than by the readdir calls.
Listing* ReadListing(int drive, const char* relative) {
    Listing* listing = &listings[nextSlot];
    int fd = DosConfinedOpenPath(drive, relative, &listing->st);
    if (fd < 0) return nullptr;
    struct dirent** entries;
    int count = S_ISDIR(listing->st.st_mode) ? scandirat(fd, ".", &entries, nullptr, nullptr) : -1;
    close(fd);
    if (count < 0) return nullptr;
    nextSlot = (nextSlot + 1) % kListingSlots;
    listing->kept = false;
    listing->length = 0;
    bool whole = MakeIndex(listing, static_cast<uint32_t>(count));
    for (int i = 0; i < count; i++) {
        const char* name = entries[i]->d_name;
        if (CompareStrings(name, ".") != 0 && CompareStrings(name, "..") != 0)
            whole = whole && AddName(listing, name);
        free(entries[i]);
    }
    free(entries);
    if (!whole) return nullptr;
    listing->kept = true;
    listing->drive = drive;
    CopyString(listing->directory, relative);
    return listing;
}
}  // namespace

bool DosListedName(int drive, const char* relative, const char* name, char* found) {
    CopyString(found, name);
    Listing* listing = KeptListing(drive, relative);
    if (listing == nullptr) listing = ReadListing(drive, relative);
    if (listing == nullptr) return false;
    uint32_t slot = SlotOfName(listing, name);
    if (slot == kNoSlot) return false;
    CopyString(found, NameOfSlot(listing, slot));
    return true;
}

bool DosListedDirectory(int drive, const char* relative, struct stat* st) {
    Listing* listing = KeptListing(drive, relative);
    if (listing != nullptr) *st = listing->st;
    return listing != nullptr;
}

namespace {
// The kept listing of the directory that holds relative's last name, and that name.
Listing* ListingOfParent(int drive, const char* relative, const char** name) {
    const char* slash = LastSlash(relative);
    size_t cut = slash != nullptr ? static_cast<size_t>(slash - relative) : 0;
    *name = slash != nullptr ? slash + 1 : relative;
    for (Listing& listing : listings)
        if (listing.kept && listing.drive == drive && StringLength(listing.directory) == cut &&
            StartsWith(relative, listing.directory, cut))
            return &listing;
    return nullptr;
}
}  // namespace

void DosListingsNoteMade(int drive, const char* relative) {
    const char* name;
    Listing* listing = ListingOfParent(drive, relative, &name);
    if (listing != nullptr && !AddName(listing, name)) listing->kept = false;
}

void DosListingsNoteRemoved(int drive, const char* relative) {
    const char* name;
    Listing* listing = ListingOfParent(drive, relative, &name);
    uint32_t slot = listing != nullptr ? SlotOfName(listing, name) : kNoSlot;
    if (slot != kNoSlot && CompareStrings(NameOfSlot(listing, slot), name) == 0)
        listing->slots[slot] = kRemovedName;
}

void DosForgetListings() {
    for (Listing& listing : listings) listing.kept = false;
}
