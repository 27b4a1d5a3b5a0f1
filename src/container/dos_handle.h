// The six file operations on DOS handles, each a single DOS call.
#pragma once
#include <stdint.h>
#include "platform/far.h"
#include "platform/runtime/text.h"

// Read access, deny none: the handle, or the negated DOS error code. The release file
// and the release ZIP are only ever read, so a read-only copy (from a CD) opens too.
int16_t HandleOpen(const Text& name);
// Read and write access, deny none, for changing an existing file (its date and time):
// the handle, or the negated DOS error code.
int16_t HandleOpenReadWrite(const Text& name);
// Created with the archive attribute, truncating an existing file: the handle, or the
// negated DOS error code.
int16_t HandleCreate(const Text& name);
// False when DOS reports that the close failed: for a file written to, that its data or
// its name could not be put on the disk, which is a failed write.
bool HandleClose(int16_t handle);
void HandleSeek(int16_t handle, int32_t position);
// The count DOS reports, or its error code unchanged when it fails.
uint16_t HandleRead(int16_t handle, uint16_t count, void* buffer);
uint16_t HandleReadFar(int16_t handle, uint16_t count, uint8_t ZU_FAR* buffer);
// Reads count bytes; true only when DOS read all of them. A failed read and a short count
// (the file ended early) are both false.
bool HandleReadAll(int16_t handle, uint16_t count, void* buffer);
uint16_t HandleWrite(int16_t handle, uint16_t count, const void* buffer);
// Writes count bytes; true only when DOS wrote all of them. A failed write and the short
// count DOS reports for a full disk or a file-size limit are both false.
bool HandleWriteAll(int16_t handle, uint16_t count, const void* buffer);
