/*
 * Each service copies its Text into a 256-byte stack buffer, just enough for 255 characters and
 * the closing 0, and hands that to the matching DOS call. The open, create and search wrappers
 * pass the DosResult back, while the deleting and renaming ones drop it. DeleteMatching combines
 * the search wrapper with DirectoryPart to work through a pattern.
 */
#include "platform/runtime/dos_names.h"

namespace {
const uint8_t kBackslash = '\\';
}  // namespace

DosResult OpenNamed(const Text& name, uint8_t access) {
    char path[256];
    ToAsciiz(name, path);
    return DosOpen(path, access);
}

DosResult CreateNamed(const Text& name) {
    char path[256];
    ToAsciiz(name, path);
    return DosCreate(path, kAttrArchive);
}

DosResult FindFirstNamed(const Text& pattern, uint16_t attributes, DosFindData* found) {
    char path[256];
    ToAsciiz(pattern, path);
    return DosFindFirst(path, attributes, found);
}

void EraseQuietly(const Text& name) {
    char path[256];
    ToAsciiz(name, path);
    DosDelete(path);
}

void RenameQuietly(const Text& from, const Text& to) {
    char fromPath[256], toPath[256];
    ToAsciiz(from, fromPath);
    ToAsciiz(to, toPath);
    DosRename(fromPath, toPath);
}

void DeleteMatching(const Text& pattern) {
    Text directory = DirectoryPart(pattern);
    DosFindData found;
    DosResult search = FindFirstNamed(pattern, kAttrReadOnly | kAttrArchive, &found);
    char path[256];
    while (!search.failed) {
        // DOS reports a bare file name, so the pattern's directory goes back in front: for
        // C:\OLD\*.TXT a found A.TXT becomes C:\OLD\A.TXT.
        ToAsciiz(Concat(directory, MakeText(found.name)), path);
        // DOS refuses to delete a read-only file, so its attributes are cleared first.
        if (found.attribute & kAttrReadOnly) DosSetAttributes(path, 0);
        DosDelete(path);
        search = DosFindNext(&found);
    }
}

bool FileFound(const Text& name) {
    DosFindData found;
    return !FindFirstNamed(name, kAttrArchive, &found).failed;
}

Text DirectoryPart(const Text& path) {
    int length = path.length;
    while (length > 0 && path.chars[length - 1] != kBackslash) length--;
    return Copy(path, 1, length);
}

Text InDirectory(const Text& directory, const Text& name) {
    // The length test comes first, so an empty directory never reads chars[-1].
    bool endsInBackslash = directory.length > 0 && directory.chars[directory.length - 1] == kBackslash;
    return Concat(endsInBackslash ? directory : AppendChar(directory, kBackslash), name);
}
