/*
 * Maps host errno values to DOS error codes through one switch, for an errno saved earlier or the
 * current one.
 */
#include "platform/host/dos_errors.h"

#include <errno.h>

#include "platform/dos.h"

namespace {
const uint16_t kDosInvalidFunction = 1;
}  // namespace

uint16_t DosErrorOfErrno(int error) {
    switch (error) {
        case ENOENT:
            return kDosFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
            return kDosPathNotFound;
        case EMFILE:
        case ENFILE:
            return kDosTooManyOpenFiles;
        case EBADF:
            return kDosInvalidHandle;
        case EXDEV:
            return kDosNotSameDevice;
        case EINVAL:
            return kDosInvalidFunction;
        // An errno of 0 lands here too, so ask only after a failure.
        default:
            return kDosAccessDenied;
    }
}

// Call it before a cleanup such as close can overwrite errno.
uint16_t DosLastError() { return DosErrorOfErrno(errno); }
