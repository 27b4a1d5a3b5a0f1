#include "platform/runtime/text_file.h"

#include "platform/dos.h"

static const uint8_t kEndOfFileMark = 26;
static const uint8_t kCarriageReturn = 13;
static const uint8_t kLineFeed = 10;

bool OpenTextFile(TextFile& file, const Text& path) {
    char name[256];
    ToAsciiz(path, name);
    DosResult r = DosOpen(name, kOpenReadOnly);
    if (r.failed) return false;
    file.handle = r.value;
    file.position = 0;
    file.filled = 0;
    file.physicalEnd = false;
    return true;
}

// True when a byte is ready at file.position, refilling the buffer as needed.
static bool ByteReady(TextFile& file) {
    if (file.position < file.filled) return true;
    if (file.physicalEnd) return false;
    DosResult r = DosRead(file.handle, file.buffer, sizeof file.buffer);
    file.position = 0;
    file.filled = r.failed ? 0 : r.value;
    if (file.filled == 0) file.physicalEnd = true;
    return file.filled > 0;
}

bool TextFileAtEnd(TextFile& file) {
    return !ByteReady(file) || file.buffer[file.position] == kEndOfFileMark;
}

Text ReadTextLine(TextFile& file) {
    Text line;
    line.length = 0;
    while (ByteReady(file)) {
        uint8_t c = file.buffer[file.position];
        if (c == kEndOfFileMark) return line;  // the mark stays: the end is reached
        file.position++;
        if (c == kCarriageReturn) {
            if (ByteReady(file) && file.buffer[file.position] == kLineFeed) file.position++;
            return line;
        }
        if (line.length < 255) line.chars[line.length++] = c;
    }
    return line;
}

void CloseTextFile(TextFile& file) { DosClose(file.handle); }
