// The DOS file services the installer uses on names held as its Text: each takes the
// name as the program has it and turns it into the 0-ended path DOS takes here, once.
// Relative names work in the current directory.
#pragma once
#include "platform/dos.h"
#include "platform/runtime/text.h"

// DosOpen, DosCreate (of a normal file: archive only) and DosFindFirst on a name held as a
// Text; they answer as those do.
DosResult OpenNamed(const Text& name, uint8_t access);
DosResult CreateNamed(const Text& name);
DosResult FindFirstNamed(const Text& pattern, uint16_t attributes, DosFindData* found);

// Deletes one file; every failure is ignored.
void EraseQuietly(const Text& name);
// True when the directory search (archive attribute) finds the file: a normal or
// read-only file, not a hidden or system file and not a directory.
bool FileFound(const Text& name);
// Deletes every normal or read-only file matching the pattern; failures are ignored.
void DeleteMatching(const Text& pattern);
// Renames a file; a failure is ignored.
void RenameQuietly(const Text& from, const Text& to);
// The path up to and including its last backslash, or the empty text.
Text DirectoryPart(const Text& path);
// The file name joined to a directory with one backslash: none is added after a directory
// that ends in one (a root such as C:\), and an empty directory gives \name, the root.
Text InDirectory(const Text& directory, const Text& name);
