// The disk-space check: free space plus the old files the installation replaces,
// against the size of the installer's own file plus a margin.
#pragma once
#include <stdint.h>

// Sets ReclaimableBytes from the old program files in the current directory.
void CountReclaimable();
// Returns when there is room for the release (TotalBytes, its size as start-up found it)
// and its margin; otherwise writes the shortage line and ends with exit code 200, first
// clearing the window and showing the cursor when clearFirst is true.
void CheckDiskSpace(bool clearFirst);
// The size of the installer's own file as the directory search reports it, held at
// INT32_MAX for a file of 2 GB or more; 0 when the search finds nothing. Start-up looks it
// up once: the one figure it validates is the one every later step uses.
int32_t ReleaseFileSize();
