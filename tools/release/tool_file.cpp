/*
 * Wraps POSIX descriptors so that the tool works on regular files only. Both ways of opening pass
 * through OpenRegularFile, which fills the ToolFile only on success and records the size at that
 * moment; later writes and cuts do not update it. Reads and writes carry their own offsets, so
 * they share no file position. A descriptor of -1 means closed.
 */
#include "tool_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

const char kReadFailed[] = "it could not be read to its end (it changed, or the device failed)";

// Why a file of this type is refused.
static std::string RefusalOf(mode_t mode) {
    const char* kind = "something other than a file";
    if (S_ISDIR(mode)) kind = "a directory";
    if (S_ISFIFO(mode)) kind = "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) kind = "a device";
    if (S_ISSOCK(mode)) kind = "a socket";
    return std::string("it is ") + kind + ", not a regular file";
}

// Opens path with these access flags when it is a regular file. Without O_NONBLOCK opening
// a FIFO waits for the other end; the type is known only once it is open.
static bool OpenRegularFile(const char* path, int access, ToolFile* file, std::string* reason) {
    // The mode 0644 counts only when O_CREAT makes the file, and the umask still applies.
    int descriptor = open(path, access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    struct stat info;
    if (descriptor < 0) {
        // A directory opened for writing, or a FIFO without a reader, fails before it can
        // be looked at.
        int fault = errno;
        *reason = stat(path, &info) == 0 && !S_ISREG(info.st_mode) ? RefusalOf(info.st_mode) : strerror(fault);
        return false;
    }
    // The open descriptor is examined, not the path, which could name another file by now.
    if (fstat(descriptor, &info) != 0) {
        *reason = strerror(errno);
        // The reason is taken before close, which may change errno.
        close(descriptor);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        *reason = RefusalOf(info.st_mode);
        close(descriptor);
        return false;
    }
    // Only O_NONBLOCK is cleared; the other status flags are read back and kept.
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    file->descriptor = descriptor;
    file->size = static_cast<int64_t>(info.st_size);
    return true;
}

bool OpenToolFile(const char* path, bool forWriting, ToolFile* file, std::string* reason) {
    return OpenRegularFile(path, forWriting ? O_RDWR : O_RDONLY, file, reason);
}

bool CreateToolFile(const char* path, ToolFile* file, std::string* reason) {
    // Emptying is a separate step after the type check, so O_TRUNC is not among the flags.
    if (!OpenRegularFile(path, O_WRONLY | O_CREAT, file, reason)) return false;
    if (TruncateToolFile(*file, 0)) return true;
    *reason = strerror(errno);
    CloseToolFile(file);
    return false;
}

// Expects an open descriptor, and gives it up even when close fails, so it is not closed twice.
bool FinishToolFile(ToolFile* file) {
    bool closed = close(file->descriptor) == 0;
    file->descriptor = -1;
    return closed;
}

// Does nothing on a file already closed.
void CloseToolFile(ToolFile* file) {
    if (file->descriptor >= 0) close(file->descriptor);
    file->descriptor = -1;
}

bool ReadToolFileAt(const ToolFile& file, int64_t offset, void* buffer, size_t count) {
    char* into = static_cast<char*>(buffer);
    // One pread may deliver less than asked: if 6 of 10 bytes arrive, the next call asks for 4 at
    // offset + 6.
    while (count > 0) {
        ssize_t got = pread(file.descriptor, into, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        // Zero means the file ended early; errno is not set then, which is why callers report
        // kReadFailed.
        if (got <= 0) return false;
        into += got;
        offset += got;
        count -= static_cast<size_t>(got);
    }
    return true;
}

bool WriteToolFileAt(const ToolFile& file, int64_t offset, const void* buffer, size_t count) {
    const char* from = static_cast<const char*>(buffer);
    while (count > 0) {
        ssize_t put = pwrite(file.descriptor, from, count, static_cast<off_t>(offset));
        // An interrupted call wrote nothing and is repeated with the same offset and count.
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        from += put;
        offset += put;
        count -= static_cast<size_t>(put);
    }
    return true;
}

bool TruncateToolFile(const ToolFile& file, int64_t size) {
    return ftruncate(file.descriptor, static_cast<off_t>(size)) == 0;
}

bool ReadWholeToolFile(const char* path, std::string* content, std::string* reason) {
    ToolFile file;
    if (!OpenToolFile(path, false, &file, reason)) return false;
    // The length is fixed at opening, so bytes appended later are not read. An empty file succeeds
    // without a single pread.
    content->assign(static_cast<size_t>(file.size), '\0');
    bool read = ReadToolFileAt(file, 0, &(*content)[0], content->size());
    if (!read) *reason = kReadFailed;
    CloseToolFile(&file);
    return read;
}
