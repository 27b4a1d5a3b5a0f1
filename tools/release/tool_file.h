// The files the release tool takes and makes: opened only when they are regular files (a
// directory, a FIFO or a device is refused with a reason instead of aborting or blocking),
// and read in pieces at given offsets so that a large file costs no more memory than a
// small one.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

struct ToolFile {
    int descriptor = -1;
    int64_t size = 0;
};

// Opens path for reading, or for reading and writing, when it is a regular file. False
// with the reason in *reason ("it is a directory, not a regular file", or the system's
// word for a failed open) otherwise.
bool OpenToolFile(const char* path, bool forWriting, ToolFile* file, std::string* reason);
// Creates path for writing, or empties it, when it is or will be a regular file; false
// with the reason as above. What the path held stays until it is known to be a file.
bool CreateToolFile(const char* path, ToolFile* file, std::string* reason);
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
