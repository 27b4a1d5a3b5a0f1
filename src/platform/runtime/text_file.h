// Reading text files line by line, as the language runtime's text files do: a line ends
// at a carriage return (a line feed right after it is skipped), at a character 26 or at
// the physical end; at most 255 characters of a line are kept.
#pragma once
#include <stdint.h>
#include "platform/runtime/text.h"

struct TextFile {
    uint16_t handle;
    uint16_t position;  // next unread byte of the buffer
    uint16_t filled;    // bytes in the buffer
    bool physicalEnd;   // the file has no more bytes after the buffer
    uint8_t buffer[128];
};

// Opens an existing file for reading (read-only access); false when DOS refuses.
bool OpenTextFile(TextFile& file, const Text& path);
// True at a character 26 or at the physical end.
bool TextFileAtEnd(TextFile& file);
// The next line without its line end; the rest of a line past 255 characters is skipped.
Text ReadTextLine(TextFile& file);
void CloseTextFile(TextFile& file);
