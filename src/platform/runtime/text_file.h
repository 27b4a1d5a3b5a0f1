// Reading text files line by line: a line ends at a carriage return and line feed, at a
// carriage return alone or at a line feed alone, at a character 26 or at the physical
// end; at most 255 characters of a line are kept. Reading is bounded: it stops at the
// first failed read and after kTextFileReadLimit bytes, so a file that never ends or a
// read that keeps failing cannot hold the program.
#pragma once
#include <stdint.h>
#include "platform/runtime/text.h"

// 64 KB: far more than any CONFIG.SYS or the two lines of the state file hold, and what
// one segment holds.
const uint32_t kTextFileReadLimit = 65536;

struct TextFile {
    uint16_t handle;
    uint16_t position;  // next unread byte of the buffer
    uint16_t filled;    // bytes in the buffer
    uint32_t consumed;  // bytes read from the file so far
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
