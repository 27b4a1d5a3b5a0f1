// The file services of the DOS world: handles (create, open, close, read, write, seek,
// date and time) and delete and rename by name, with the DOS rules enforced here because
// the host does not refuse root. A file written to is on the disk when its close reports
// success, as DOS's close commits it: the host's caches are flushed (fsync of the file,
// and of its folder when the name is new), and a rename flushes the folder it changed.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/host/dos_confined.h"
#include "platform/host/dos_errors.h"
#include "platform/host/dos_faults.h"
#include "platform/host/dos_file_info.h"
#include "platform/host/dos_files.h"
#include "platform/host/dos_listings.h"
#include "platform/host/dos_paths.h"
#include "platform/host/dos_strings.h"

namespace {
const uint16_t kFirstHandle = 5;
const int kHandleCount = 15;
const uint8_t kAccessMask = 0x07;
const uint8_t kAccessRead = 0;
const uint8_t kAccessWrite = 1;
const uint8_t kAccessReadWrite = 2;
const uint16_t kDosInvalidAccess = 12;
}  // namespace

struct OpenFile {
    bool used;
    int fd;
    bool mayRead;
    bool mayWrite;
    bool changed;            // written or stamped: close flushes it
    bool stamped;            // 5701h set the date and time: they hold at close, as in DOS
    bool writtenSinceStamp;  // only then must close set them again
    struct timespec stamp;
};

namespace {
OpenFile openFiles[kHandleCount];

DosResult Failure(uint16_t error) { return {true, error}; }
DosResult Success(uint16_t value) { return {false, value}; }

// A failed open of a file as the handle services answer it: a running program's file,
// which no write reaches, is refused as any file that may not be written.
DosResult OpenFailure(int opened) {
    uint16_t error = DosOpenError(opened);
    return Failure(error == kDosSharingViolation ? kDosAccessDenied : error);
}

OpenFile* FileOfHandle(uint16_t handle) {
    if (handle < kFirstHandle || handle >= kFirstHandle + kHandleCount) return nullptr;
    OpenFile* file = &openFiles[handle - kFirstHandle];
    return file->used ? file : nullptr;
}

int FreeSlot() {
    for (int i = 0; i < kHandleCount; i++)
        if (!openFiles[i].used) return i;
    return -1;
}

DosResult AttachHandle(int slot, int fd, bool mayRead, bool mayWrite) {
    OpenFile* file = &openFiles[slot];
    file->used = true;
    file->fd = fd;
    file->mayRead = mayRead;
    file->mayWrite = mayWrite;
    file->changed = false;
    file->stamped = false;
    return Success(static_cast<uint16_t>(kFirstHandle + slot));
}

// Only a regular file opens as a file: a directory, and a FIFO, a device or a socket (none
// of which a DOS disk holds), is refused before it is opened, so that nothing blocks or acts
// on the open. The file p names, opened with flags inside its drive without blocking, is
// kept only when it is a regular file (the name may have changed since it was looked at),
// then blocks as usual.
int OpenRegularFile(const DosPath* p, int flags, struct stat* st) {
    int fd = DosConfinedOpen(p->drive, p->relative, flags | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) return fd;
    if (DosStatOfDescriptor(fd, st) != 0 || !S_ISREG(st->st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(fd);
        return -kDosAccessDenied;
    }
    return fd;
}

// Flushes a folder (an O_PATH descriptor of it): every name made or renamed there stays
// after a power loss. 0, or -1 when it could not be flushed.
int FlushFolder(int parent) {
    // fsync takes no O_PATH descriptor: the folder is opened again for reading.
    int folder = openat(parent, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flushed = folder >= 0 ? fsync(folder) : -1;
    if (folder >= 0) close(folder);
    return flushed;
}

// A name made exclusively is a new empty regular file, which nothing can block on: it
// needs neither the look at what it is nor the flags set back (kDosFileExists when the
// name is there after all).
int MakeNewFile(const DosPath* p) {
    return DosConfinedOpen(p->drive, p->relative, O_RDWR | O_CREAT | O_EXCL | O_NOCTTY, 0666);
}
}  // namespace

DosResult DosCreate(const char* path, uint16_t attributes) {
    DosPath p;
    uint16_t error = DosResolveNewName(path, &p);
    if (error != 0) return Failure(error);
    if (!p.named || (p.exists && (!S_ISREG(p.st.st_mode) || DosIsReadOnly(&p.st))))
        return Failure(kDosAccessDenied);
    int slot = FreeSlot();
    if (slot < 0) return Failure(kDosTooManyOpenFiles);
    struct stat st;
    // A new name is made exclusively, so that the kept listing of its folder learns exactly
    // the name made; when it is there after all (a link that leads nowhere yet, or a name
    // made meanwhile) the file may be made elsewhere, and every listing goes.
    int flags = O_RDWR | O_CREAT | O_TRUNC;
    // A name that shares its file with other links (DOS has none) is removed and made anew,
    // never truncated in place: what the other names lead to, inside the drive or outside
    // it, stays as it was.
    if (p.exists && p.st.st_nlink > 1) {
        if (DosDelete(path).failed) return Failure(kDosAccessDenied);
        p.exists = false;
    }
    bool made = !p.exists;
    int fd = made ? MakeNewFile(&p) : OpenRegularFile(&p, flags, &st);
    if (fd == -kDosFileExists && made) {
        DosForgetListings();
        made = false;
        fd = OpenRegularFile(&p, flags, &st);
    } else if (fd >= 0 && made) {
        DosListingsNoteMade(p.drive, p.relative);
    }
    if (fd < 0) return OpenFailure(fd);
    uint8_t wanted = static_cast<uint8_t>(attributes) & (kAttrReadOnly | kAttrHidden | kAttrSystem);
    if (wanted != 0 && (!made || fstat(fd, &st) == 0)) DosApplyAttributes(fd, &st, wanted);
    DosResult handle = AttachHandle(slot, fd, true, true);
    // A file truncated by the create is changed even when nothing is written to it: its
    // truncation must reach the disk too.
    openFiles[slot].changed = !made;
    return handle;
}

DosResult DosOpen(const char* path, uint8_t access) {
    uint8_t mode = access & kAccessMask;
    if (mode != kAccessRead && mode != kAccessWrite && mode != kAccessReadWrite)
        return Failure(kDosInvalidAccess);
    DosPath p;
    uint16_t error = DosResolveExisting(path, &p);
    if (error != 0) return Failure(error);
    bool mayRead = mode != kAccessWrite;
    bool mayWrite = mode != kAccessRead;
    if (!S_ISREG(p.st.st_mode) || (mayWrite && DosIsReadOnly(&p.st))) return Failure(kDosAccessDenied);
    int slot = FreeSlot();
    if (slot < 0) return Failure(kDosTooManyOpenFiles);
    int flags = mode == kAccessRead ? O_RDONLY : mode == kAccessWrite ? O_WRONLY : O_RDWR;
    struct stat st;
    int fd = OpenRegularFile(&p, flags, &st);
    if (fd == -kDosSharingViolation && mode == kAccessReadWrite) {
        // A running program's file: readable, and a write to it is refused.
        fd = OpenRegularFile(&p, O_RDONLY, &st);
        mayWrite = false;
    }
    if (fd < 0) return OpenFailure(fd);
    return AttachHandle(slot, fd, mayRead, mayWrite);
}

DosResult DosClose(uint16_t handle) {
    OpenFile* file = FileOfHandle(handle);
    if (file == nullptr) return Failure(kDosInvalidHandle);
    if (file->stamped && file->writtenSinceStamp) {
        struct timespec times[2] = {{0, UTIME_OMIT}, file->stamp};
        futimens(file->fd, times);
    }
    // A changed file that could not be put on the disk is a failed write (NFS and disk
    // quotas report a full disk only here): a write fault, as DOS reports a failed commit.
    bool failed = file->changed && (fsync(file->fd) != 0 || DosCloseFaulted());
    if (close(file->fd) != 0 && errno != EINTR) failed = true;
    file->used = false;
    if (failed) return Failure(kDosWriteFault);
    return Success(0);
}

void DosCloseAllHandles() {
    for (int slot = 0; slot < kHandleCount; slot++) DosClose(static_cast<uint16_t>(kFirstHandle + slot));
}

DosResult DosRead(uint16_t handle, void* buffer, uint16_t count) {
    OpenFile* file = FileOfHandle(handle);
    if (file == nullptr) return Failure(kDosInvalidHandle);
    if (!file->mayRead) return Failure(kDosAccessDenied);
    uint16_t done = 0;
    while (done < count) {
        ssize_t n = read(file->fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Failure(DosLastError());
        if (n == 0) break;
        done = static_cast<uint16_t>(done + n);
    }
    return Success(done);
}

// The host has one memory: far is near.
DosResult DosReadFar(uint16_t handle, uint8_t* buffer, uint16_t count) {
    return DosRead(handle, buffer, count);
}

namespace {
// The bytes written before the host stopped with error (0 when it did not), as DOS says it:
// a full disk or a file-size limit is a short count, 0 included; an I/O error is a write fault.
DosResult ReportedWrite(uint16_t done, int error) {
    if (error == 0 || error == ENOSPC || error == EFBIG) return Success(done);
    if (error == EIO) return Failure(kDosWriteFault);
    if (done > 0) return Success(done);
    return Failure(DosErrorOfErrno(error));
}

// Writes up to count bytes; the errno that stopped it short, or 0.
int WriteAll(int fd, const void* buffer, uint16_t count, uint16_t* done) {
    *done = 0;
    while (*done < count) {
        ssize_t n = write(fd, static_cast<const char*>(buffer) + *done, count - *done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        *done = static_cast<uint16_t>(*done + n);
    }
    return 0;
}
}  // namespace

DosResult DosWrite(uint16_t handle, const void* buffer, uint16_t count) {
    OpenFile* file = FileOfHandle(handle);
    if (file == nullptr) return Failure(kDosInvalidHandle);
    if (!file->mayWrite) return Failure(kDosAccessDenied);
    file->writtenSinceStamp = true;
    file->changed = true;
    if (count == 0) {
        // DOS truncates (or extends) the file at the file pointer.
        off_t at = lseek(file->fd, 0, SEEK_CUR);
        if (at < 0 || ftruncate(file->fd, at) != 0) return Failure(DosLastError());
        return Success(0);
    }
    uint16_t done = 0;
    int faultErrno;
    int faulted = DosFaultedWrite(count, &faultErrno);
    if (faulted >= 0) {
        int error = WriteAll(file->fd, buffer, static_cast<uint16_t>(faulted), &done);
        // What a power loss or kill -9 leaves: the bytes that reached the file, nothing after.
        if (faultErrno == kWriteFaultKill) raise(SIGKILL);
        return ReportedWrite(done, error != 0 ? error : faultErrno);
    }
    int error = WriteAll(file->fd, buffer, count, &done);
    return ReportedWrite(done, error);
}

DosResult DosSeek(uint16_t handle, uint8_t origin, uint16_t high, uint16_t low) {
    OpenFile* file = FileOfHandle(handle);
    if (file == nullptr) return Failure(kDosInvalidHandle);
    int whence = origin == kSeekFromStart     ? SEEK_SET
                 : origin == kSeekFromCurrent ? SEEK_CUR
                 : origin == kSeekFromEnd     ? SEEK_END
                                              : -1;
    if (whence < 0) return Failure(DosErrorOfErrno(EINVAL));
    // From the start CX:DX is unsigned; from the current position or the end, signed.
    uint32_t distance = static_cast<uint32_t>(high) << 16 | low;
    off_t offset = whence == SEEK_SET ? static_cast<off_t>(distance)
                                      : static_cast<off_t>(static_cast<int32_t>(distance));
    off_t at = lseek(file->fd, offset, whence);
    if (at < 0) return Failure(DosLastError());
    return Success(static_cast<uint16_t>(at & 0xFFFF));
}

DosResult DosGetFileDateTime(uint16_t handle, uint16_t* time, uint16_t* date) {
    OpenFile* file = FileOfHandle(handle);
    if (file == nullptr) return Failure(kDosInvalidHandle);
    struct stat st;
    uint16_t error = DosStatOfDescriptor(file->fd, &st);
    if (error != 0) return Failure(error);
    DosStampOf(st.st_mtime, time, date);
    return Success(0);
}

DosResult DosSetFileDateTime(uint16_t handle, uint16_t time, uint16_t date) {
    OpenFile* file = FileOfHandle(handle);
    if (file == nullptr) return Failure(kDosInvalidHandle);
    file->stamp.tv_sec = DosTimeOfStamp(time, date);
    file->stamp.tv_nsec = 0;
    struct timespec times[2] = {{0, UTIME_OMIT}, file->stamp};
    if (futimens(file->fd, times) != 0) return Failure(DosLastError());
    file->changed = true;
    file->stamped = true;
    file->writtenSinceStamp = false;
    return Success(0);
}

DosResult DosDelete(const char* path) {
    DosPath p;
    uint16_t error = DosResolveExisting(path, &p);
    if (error != 0) return Failure(error);
    // Neither a directory nor what no DOS disk holds (a FIFO, a device) is deleted as a file.
    if (!S_ISREG(p.st.st_mode) || DosIsReadOnly(&p.st)) return Failure(kDosAccessDenied);
    const char* name;
    int parent = DosConfinedOpenParent(p.drive, p.relative, &name);
    if (parent < 0) return Failure(DosOpenError(parent));
    int result = unlinkat(parent, name, 0);
    int failure = errno;
    close(parent);
    if (result != 0) {
        DosForgetListings();  // the name may have gone meanwhile
        return Failure(DosErrorOfErrno(failure));
    }
    DosListingsNoteRemoved(p.drive, p.relative);
    return Success(0);
}

DosResult DosRename(const char* from, const char* to) {
    DosPath source;
    uint16_t error = DosResolveExisting(from, &source);
    if (error != 0) return Failure(error);
    DosPath target;
    error = DosResolveNewName(to, &target);
    if (error != 0) return Failure(error);
    if (target.drive != source.drive) return Failure(kDosNotSameDevice);
    if (!S_ISREG(source.st.st_mode) && !S_ISDIR(source.st.st_mode)) return Failure(kDosAccessDenied);
    // A read-only file is renamed as any other, as DOS does: the attribute guards the
    // file's content and its removal, not its name.
    if (!target.named || target.exists) return Failure(kDosAccessDenied);
    const char* sourceName;
    const char* targetName;
    int sourceParent = DosConfinedOpenParent(source.drive, source.relative, &sourceName);
    int targetParent = DosConfinedOpenParent(target.drive, target.relative, &targetName);
    error = targetParent < 0 ? DosOpenError(targetParent) : sourceParent < 0 ? DosOpenError(sourceParent) : 0;
    if (error == 0 && renameat(sourceParent, sourceName, targetParent, targetName) != 0)
        error = DosLastError();
    // The new name is on the disk before the rename reports success.
    bool flushed = error != 0 || FlushFolder(targetParent) == 0;
    DosForgetListings();
    if (sourceParent >= 0) close(sourceParent);
    if (targetParent >= 0) close(targetParent);
    if (error != 0) return Failure(error);
    if (!flushed) return Failure(kDosWriteFault);
    return Success(0);
}
