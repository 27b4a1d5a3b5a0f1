// The files the release tool takes and makes: opened only when they are regular files (a
// directory, a FIFO or a device is refused with a reason instead of aborting or blocking),
// and read in pieces at given offsets so that a large file costs no more memory than a
// small one.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <string>

struct ToolFile {
    int descriptor = -1;
    int64_t size = 0;
};

// Opens path for reading, or for reading and writing, when it is a regular file. False
// with the reason in *reason ("it is a directory, not a regular file", or the system's
// word for a failed open) otherwise.
bool OpenToolFile(const char* path, bool forWriting, ToolFile* file, std::string* reason);
// A file that takes the place of path only once it is whole: written under a temporary
// name beside it, flushed to the disk and renamed over it, so that a full disk, a size
// limit or an interruption leaves what path held as it was.
struct ReplacementFile {
    ToolFile file;
    std::string target;     // path, or the file a symbolic link there leads to
    std::string temporary;  // beside the target
};
// Starts the file that will replace path, with these mode bits (as given, not masked). False with the reason
// when path is something other than a regular file (a directory, a FIFO, a device) or the
// temporary file cannot be made.
bool BeginReplacement(const char* path, mode_t mode, ReplacementFile* replacement, std::string* reason);
// Flushes the new file, closes it and renames it over the target; false with the reason,
// and the temporary file removed, when any of it fails.
bool CommitReplacement(ReplacementFile* replacement, std::string* reason);
// Closes and removes the temporary file: the target stays as it was.
void AbandonReplacement(ReplacementFile* replacement);

// Closes a file written to; false when the close reports that a write failed.
bool FinishToolFile(ToolFile* file);
void CloseToolFile(ToolFile* file);

// Why a read of an open file did not get its bytes, for the message.
extern const char kReadFailed[];
// count bytes from offset; false when the file holds fewer or the read fails.
bool ReadToolFileAt(const ToolFile& file, int64_t offset, void* buffer, size_t count);
// count bytes to offset; false when not all of them were written.
bool WriteToolFileAt(const ToolFile& file, int64_t offset, const void* buffer, size_t count);

// Cuts or extends the file to size bytes; false when it cannot.
bool TruncateToolFile(const ToolFile& file, int64_t size);

// The whole of a regular file, for the pieces of a release that the packer holds anyway.
bool ReadWholeToolFile(const char* path, std::string* content, std::string* reason);
