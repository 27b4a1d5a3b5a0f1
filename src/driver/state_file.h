// The state file that remembers both directories between runs, and the removal of what
// an older installation leaves behind. Everything works in the current directory.
#pragma once
#include "platform/runtime/text.h"

void ReadStateFile();
void WriteStateFile();
// Upgrade only, before unpacking: the old program files and the old version families.
void RemoveOldProgramFiles();
// Renames NODELIST.AUT to QVNL.AUT when it can, or asks for it to be deleted; a note line
// says which.
void ApplyNodelistRule();
// After unpacking: the release executable and the obsolete data and order files.
void RemoveObsoleteFiles();
