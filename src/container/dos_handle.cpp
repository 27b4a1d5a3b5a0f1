/*
 * Wraps the DOS file calls for the installer, folding each result into one value: a signed handle,
 * a count or a success flag.
 */
#include "container/dos_handle.h"

#include "platform/dos.h"
#include "platform/runtime/dos_names.h"

namespace {
// A DOS call's result as a signed handle: the handle, or the negated error code.
int16_t HandleOrError(DosResult result) {
    // Error 2 becomes -2 while handle 5 stays 5, so callers such as ExtractEntry need only test
    // for a value below 0.
    return result.failed ? static_cast<int16_t>(-static_cast<int16_t>(result.value))
                         : static_cast<int16_t>(result.value);
}
}  // namespace

int16_t HandleOpen(const Text& name) { return HandleOrError(OpenNamed(name, kOpenReadOnly)); }

int16_t HandleOpenReadWrite(const Text& name) { return HandleOrError(OpenNamed(name, kOpenReadWrite)); }

int16_t HandleCreate(const Text& name) { return HandleOrError(CreateNamed(name)); }

bool HandleClose(int16_t handle) { return !DosClose(static_cast<uint16_t>(handle)).failed; }

void HandleSeek(int16_t handle, int32_t position) {
    // DOS takes the position as two 16-bit halves: 70000 (11170h) goes as 0001h and 1170h.
    uint32_t bits = static_cast<uint32_t>(position);
    DosSeek(static_cast<uint16_t>(handle), kSeekFromStart, static_cast<uint16_t>(bits >> 16),
            static_cast<uint16_t>(bits & 0xFFFFu));
}

// An error code looks like a small count here, so the result means success only when compared with
// the full count.
uint16_t HandleRead(int16_t handle, uint16_t count, void* buffer) {
    return DosRead(static_cast<uint16_t>(handle), buffer, count).value;
}

bool HandleReadAll(int16_t handle, uint16_t count, void* buffer) {
    DosResult result = DosRead(static_cast<uint16_t>(handle), buffer, count);
    return !result.failed && result.value == count;
}

uint16_t HandleReadFar(int16_t handle, uint16_t count, uint8_t ZU_FAR* buffer) {
    return DosReadFar(static_cast<uint16_t>(handle), buffer, count).value;
}

uint16_t HandleWrite(int16_t handle, uint16_t count, const void* buffer) {
    return DosWrite(static_cast<uint16_t>(handle), buffer, count).value;
}

bool HandleWriteAll(int16_t handle, uint16_t count, const void* buffer) {
    // A count of 0 passes when DOS reports 0 without failing; CopyEntry needs this for an empty
    // entry.
    DosResult result = DosWrite(static_cast<uint16_t>(handle), buffer, count);
    return !result.failed && result.value == count;
}
