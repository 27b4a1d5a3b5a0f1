// The state file that remembers both directories between runs, and the removal of what
// an older installation leaves behind. Everything works in the current directory.
#pragma once
#include "platform/runtime/text.h"

void ReadStateFile();
void WriteStateFile();
// Deletes one file; every failure is ignored.
void EraseQuietly(const Text& name);
// True when the directory search (archive attribute) finds the file: a normal or
// read-only file, not a hidden or system file and not a directory.
bool FileFound(const Text& name);
// Deletes every normal or read-only file matching the pattern; failures are ignored.
void DeleteMatching(const Text& pattern);
// The path up to and including its last backslash, or the empty text.
Text DirectoryPart(const Text& path);
// The file name joined to a directory with one backslash: none is added after a directory
// that ends in one (a root such as C:\), and an empty directory gives \name, the root.
Text InDirectory(const Text& directory, const Text& name);
// Upgrade only, before unpacking: the old program files and the old version families.
void RemoveOldProgramFiles();
// Renames NODELIST.AUT to QVNL.AUT when it can, or asks for it to be deleted; a note line
// says which.
void ApplyNodelistRule();
// After unpacking: the release executable and the obsolete data and order files.
void RemoveObsoleteFiles();
