#include "platform/runtime/text_file.h"

#include "platform/dos.h"
#include "platform/runtime/dos_names.h"

namespace {
const uint8_t kEndOfFileMark = 26;
const uint8_t kCarriageReturn = 13;
const uint8_t kLineFeed = 10;
}  // namespace

bool OpenTextFile(TextFile& file, const Text& path) {
    DosResult r = OpenNamed(path, kOpenReadOnly);
    if (r.failed) return false;
    file.handle = r.value;
    file.position = 0;
    file.filled = 0;
    file.consumed = 0;
    file.physicalEnd = false;
    return true;
}

namespace {
// The next chunk of the file into the buffer, no further than the read limit: its
// length, 0 at the end, at the limit or when the read fails.
uint16_t ReadChunk(TextFile& file) {
    uint32_t left = kTextFileReadLimit - file.consumed;
    uint16_t wanted = left < sizeof file.buffer ? static_cast<uint16_t>(left) : sizeof file.buffer;
    if (wanted == 0) return 0;
    DosResult r = DosRead(file.handle, file.buffer, wanted);
    return r.failed ? 0 : r.value;
}

// The buffer refilled from the file once it has been read through: true when it holds a
// byte again.
bool Refill(TextFile& file) {
    if (file.physicalEnd) return false;
    file.position = 0;
    file.filled = ReadChunk(file);
    file.consumed += file.filled;
    if (file.filled == 0) file.physicalEnd = true;
    return file.filled > 0;
}
}  // namespace

// True when a byte is ready at file.position, refilling the buffer as needed; the test of
// the buffer is made where the bytes are read, so that a byte costs no call.
[[gnu::always_inline]] inline bool ByteReady(TextFile& file) {
    return file.position < file.filled || Refill(file);
}

bool TextFileAtEnd(TextFile& file) {
    return !ByteReady(file) || file.buffer[file.position] == kEndOfFileMark;
}

// An ordinary byte (above 26) costs one comparison; only the others are looked at again.
Text ReadTextLine(TextFile& file) {
    Text line;
    line.length = 0;
    while (ByteReady(file)) {
        uint8_t c = file.buffer[file.position];
        if (c <= kEndOfFileMark) {
            if (c == kEndOfFileMark) return line;  // the mark stays: the end is reached
            file.position++;
            if (c == kLineFeed) return line;
            if (c == kCarriageReturn) {
                if (ByteReady(file) && file.buffer[file.position] == kLineFeed) file.position++;
                return line;
            }
        } else {
            file.position++;
        }
        if (line.length < 255) line.chars[line.length++] = c;
    }
    return line;
}

void CloseTextFile(TextFile& file) { DosClose(file.handle); }
