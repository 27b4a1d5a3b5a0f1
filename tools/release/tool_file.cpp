/*
 * Opens, reads and writes regular files by descriptor, and replaces a file by way of a temporary
 * one beside it. Reads and writes name their offset, so no file position is shared between calls.
 * A replacement starts with BeginReplacement, is filled through its file member and ends with
 * either CommitReplacement or AbandonReplacement, both of which close the descriptor. Failures
 * come back as false, with the cause in *reason or, from the plain read and write calls, at most
 * in errno.
 */
#include "tool_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// One text serves a failed read and an early end of file, because pread returns 0 at the end and
// sets no errno to describe.
const char kReadFailed[] = "it could not be read to its end (it changed, or the device failed)";

namespace {
// Why a file of this type is refused.
std::string RefusalOf(mode_t mode) {
    const char* kind = "something other than a file";
    if (S_ISDIR(mode)) kind = "a directory";
    if (S_ISFIFO(mode)) kind = "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) kind = "a device";
    if (S_ISSOCK(mode)) kind = "a socket";
    return std::string("it is ") + kind + ", not a regular file";
}

// Opens path with these access flags when it is a regular file. Without O_NONBLOCK opening
// a FIFO waits for the other end; the type is known only once it is open.
bool OpenRegularFile(const char* path, int access, ToolFile* file, std::string* reason) {
    int descriptor = open(path, access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    struct stat info;
    // The errno of open is saved first, since stat may overwrite it. A directory opened for
    // writing is thus named as a directory, while a missing file keeps the system's own message.
    if (descriptor < 0) {
        // A directory opened for writing, or a FIFO without a reader, fails before it can
        // be looked at.
        int fault = errno;
        *reason =
            stat(path, &info) == 0 && !S_ISREG(info.st_mode) ? RefusalOf(info.st_mode) : strerror(fault);
        return false;
    }
    if (fstat(descriptor, &info) != 0) {
        *reason = strerror(errno);
        close(descriptor);
        return false;
    }
    // The type is taken from the open descriptor, so it belongs to the very file that will be
    // read, even if the path has since come to name another.
    if (!S_ISREG(info.st_mode)) {
        *reason = RefusalOf(info.st_mode);
        close(descriptor);
        return false;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    file->descriptor = descriptor;
    // This is the size at opening; a file that shrinks afterwards makes a read of that many bytes
    // fail.
    file->size = static_cast<int64_t>(info.st_size);
    return true;
}
}  // namespace

bool OpenToolFile(const char* path, bool forWriting, ToolFile* file, std::string* reason) {
    return OpenRegularFile(path, forWriting ? O_RDWR : O_RDONLY, file, reason);
}

namespace {
// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // For "/name" the part before the slash would be empty, so the root is returned by name.
    return slash == 0 ? "/" : path.substr(0, slash);
}
}  // namespace

bool BeginReplacement(const char* path, mode_t mode, ReplacementFile* replacement, std::string* reason) {
    // A link is kept and the file it leads to replaced, as a write through it would.
    char* resolved = realpath(path, nullptr);
    replacement->target = resolved != nullptr ? resolved : path;
    free(resolved);
    struct stat info;
    // A failed stat is no error here, as the target need not exist yet.
    if (stat(replacement->target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        *reason = RefusalOf(info.st_mode);
        return false;
    }
    // Being in the target's folder keeps the temporary file on the same file system, which rename
    // requires. mkostemp overwrites the six X in place, so the string then holds the real name.
    replacement->temporary = replacement->target + ".XXXXXX";
    int descriptor = mkostemp(&replacement->temporary[0], O_CLOEXEC);
    if (descriptor < 0) {
        *reason = strerror(errno);
        return false;
    }
    replacement->file.descriptor = descriptor;
    replacement->file.size = 0;
    // mkostemp creates the file for its owner alone. fchmod ignores the process's file mode mask,
    // so the caller must already have taken it out of mode, as SampleCommand does.
    if (fchmod(descriptor, mode) == 0) return true;
    *reason = strerror(errno);
    AbandonReplacement(replacement);
    return false;
}

bool CommitReplacement(ReplacementFile* replacement, std::string* reason) {
    // The data is flushed before the rename, so that after a crash the target's name does not lead
    // to contents that never reached the disk. The file is closed even when the flush fails, and
    // fault keeps the error of the first step that failed.
    bool synced = fsync(replacement->file.descriptor) == 0;
    int fault = errno;
    bool closed = FinishToolFile(&replacement->file);
    if (synced && !closed) fault = errno;
    if (synced && closed && rename(replacement->temporary.c_str(), replacement->target.c_str()) == 0) {
        // The new name on the disk too: the folder is flushed.
        int folder = open(FolderOf(replacement->target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        bool flushed = folder >= 0 && fsync(folder) == 0;
        if (folder >= 0) close(folder);
        if (flushed) return true;
        *reason = strerror(errno);
        return false;
    }
    // With flush and close both done, it was the rename that failed; its errno is saved before
    // unlink can change it.
    if (synced && closed) fault = errno;
    unlink(replacement->temporary.c_str());
    *reason = strerror(fault);
    return false;
}

// Closing and unlinking can change errno, so a caller that wants to report it must read it before
// this call.
void AbandonReplacement(ReplacementFile* replacement) {
    CloseToolFile(&replacement->file);
    unlink(replacement->temporary.c_str());
}

// For written files: some file systems report a failed write only at close, so the result matters.
// The descriptor is given up even on failure, since closing it again could hit a file opened
// meanwhile under the same number.
bool FinishToolFile(ToolFile* file) {
    bool closed = close(file->descriptor) == 0;
    file->descriptor = -1;
    return closed;
}

// Does nothing on a file already closed, whose descriptor is -1, and drops the result of close.
void CloseToolFile(ToolFile* file) {
    if (file->descriptor >= 0) close(file->descriptor);
    file->descriptor = -1;
}

bool ReadToolFileAt(const ToolFile& file, int64_t offset, void* buffer, size_t count) {
    char* into = static_cast<char*>(buffer);
    while (count > 0) {
        // A call may deliver less than asked: if 40000 of 46424 bytes arrive, the next one asks
        // for 6424 at offset 40000. Only an interrupted call is repeated unchanged.
        ssize_t got = pread(file.descriptor, into, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        into += got;
        offset += got;
        count -= static_cast<size_t>(got);
    }
    return true;
}

// On failure the bytes before the fault may already be in the file. file.size is not updated, here
// or in TruncateToolFile.
bool WriteToolFileAt(const ToolFile& file, int64_t offset, const void* buffer, size_t count) {
    const char* from = static_cast<const char*>(buffer);
    while (count > 0) {
        ssize_t put = pwrite(file.descriptor, from, count, static_cast<off_t>(offset));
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
    // Sized in advance so the read can fill it directly; after a failed read it still has the full
    // length, with zero bytes where nothing arrived.
    content->assign(static_cast<size_t>(file.size), '\0');
    bool read = ReadToolFileAt(file, 0, &(*content)[0], content->size());
    if (!read) *reason = kReadFailed;
    CloseToolFile(&file);
    return read;
}
