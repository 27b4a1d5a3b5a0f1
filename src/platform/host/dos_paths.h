// How a DOS path becomes a host path: '.' and '..' taken by the text of the path, '..'
// stopping at the root; each component looked up case-blind (an exact match first), as
// given when the host has it so, else cut to 8.3 as DOS files it.
#pragma once
#include <stdint.h>
#include <sys/stat.h>

#include "platform/host/dos_drive_table.h"

// The small members first: near the start of the structure they are reached with short
// offsets, which makes every function that looks at them smaller.
struct DosPath {
    int drive;    // 0 = A:
    bool named;   // ends in a name (false for a root, a drive alone, '.' or '..')
    bool exists;  // the thing named exists; st describes it
    struct stat st;
    char host[kHostPathMax];      // the host path, to show; access goes by relative
    char relative[kHostPathMax];  // the same under the drive's root: host names, '/' between
};

// 0 when every directory on the way exists (the last component need not), else
// kDosPathNotFound (also for an unmapped drive), or kDosAccessDenied when the path or the
// name it ends in leads outside the drive.
uint16_t DosResolvePath(const char* dosPath, DosPath* out);
// As DosResolvePath, for a path that must name something that exists: kDosPathNotFound
// when it names no file (a root, '.'), kDosFileNotFound when the name is not there.
uint16_t DosResolveExisting(const char* dosPath, DosPath* out);
// As DosResolvePath, for a path whose name is made when it is not there: also
// kDosPathNotFound when that new name holds a character DOS refuses in names.
uint16_t DosResolveNewName(const char* dosPath, DosPath* out);
// Appends '/' and name to a DosPath::relative path ("" gets no '/'); false when it would
// not fit in kHostPathMax.
bool DosAppendComponent(char* relative, const char* name);
