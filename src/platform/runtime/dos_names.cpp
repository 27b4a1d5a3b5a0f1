#include "platform/runtime/dos_names.h"

#include "platform/dos.h"

static const uint8_t kBackslash = '\\';

void EraseQuietly(const Text& name) {
    char path[256];
    ToAsciiz(name, path);
    DosDelete(path);
}

void DeleteMatching(const Text& pattern) {
    Text directory = DirectoryPart(pattern);
    char path[256];
    ToAsciiz(pattern, path);
    DosFindData found;
    DosResult search = DosFindFirst(path, kAttrReadOnly | kAttrArchive, &found);
    while (!search.failed) {
        ToAsciiz(Concat(directory, MakeText(found.name)), path);
        if (found.attribute & kAttrReadOnly) DosSetAttributes(path, 0);
        DosDelete(path);
        search = DosFindNext(&found);
    }
}

bool FileFound(const Text& name) {
    char path[256];
    ToAsciiz(name, path);
    DosFindData found;
    return !DosFindFirst(path, kAttrArchive, &found).failed;
}

Text DirectoryPart(const Text& path) {
    int length = path.length;
    while (length > 0 && path.chars[length - 1] != kBackslash) length--;
    return Copy(path, 1, length);
}

Text InDirectory(const Text& directory, const Text& name) {
    bool endsInBackslash = directory.length > 0 && directory.chars[directory.length - 1] == kBackslash;
    return Concat(endsInBackslash ? directory : AppendChar(directory, kBackslash), name);
}
