#include "platform/host/dos_listings.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/host/dos_confined.h"
#include "platform/host/dos_paths.h"
#include "platform/host/dos_strings.h"

// A few directories: a path's look-ups go through each directory on the way.
static const int kListingSlots = 4;

// The stat and the path come last, so that the other members are reached with short
// offsets.
struct Listing {
    bool kept;
    int drive;
    char* names;      // the entries' names one after another, each with its NUL
    size_t length;    // bytes of names used
    size_t capacity;
    struct stat st;   // the directory's, when it was read
    char directory[kHostPathMax];
};

static Listing listings[kListingSlots];
static int nextSlot = 0;

static bool AddName(Listing* listing, const char* name) {
    size_t add = StringLength(name) + 1;
    if (listing->length + add > listing->capacity) {
        size_t capacity = (listing->length + add) * 2;
        char* grown = static_cast<char*>(realloc(listing->names, capacity));
        if (grown == nullptr) return false;
        listing->names = grown;
        listing->capacity = capacity;
    }
    memcpy(listing->names + listing->length, name, add);
    listing->length += add;
    return true;
}

static Listing* KeptListing(int drive, const char* relative) {
    for (Listing& listing : listings)
        if (listing.kept && listing.drive == drive && CompareStrings(listing.directory, relative) == 0)
            return &listing;
    return nullptr;
}

// Reads the directory into a slot; null when it cannot be read. The directory is read by
// scandirat, which the search reads directories with, rather than by the readdir calls.
static Listing* ReadListing(int drive, const char* relative) {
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
    bool whole = true;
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

bool DosListedName(int drive, const char* relative, const char* name, char* found) {
    CopyString(found, name);
    Listing* listing = KeptListing(drive, relative);
    if (listing == nullptr) listing = ReadListing(drive, relative);
    if (listing == nullptr) return false;
    bool any = false;
    for (const char* entry = listing->names; entry < listing->names + listing->length;
         entry += StringLength(entry) + 1) {
        if (CompareStrings(entry, name) == 0) {
            CopyString(found, entry);
            return true;
        }
        if (EqualsIgnoringCase(entry, name) && (!any || CompareStrings(entry, found) < 0)) {
            CopyString(found, entry);
            any = true;
        }
    }
    return any;
}

bool DosListedDirectory(int drive, const char* relative, struct stat* st) {
    Listing* listing = KeptListing(drive, relative);
    if (listing != nullptr) *st = listing->st;
    return listing != nullptr;
}

void DosListingsNoteMade(int drive, const char* relative) {
    const char* slash = LastSlash(relative);
    size_t cut = slash != nullptr ? size_t(slash - relative) : 0;
    for (Listing& listing : listings) {
        if (!listing.kept || listing.drive != drive || StringLength(listing.directory) != cut ||
            !StartsWith(relative, listing.directory, cut))
            continue;
        if (!AddName(&listing, slash != nullptr ? slash + 1 : relative)) listing.kept = false;
    }
}

void DosForgetListings() {
    for (Listing& listing : listings) listing.kept = false;
}
