// The terminal's charset from the locale and the compiled terminfo entry, read as curses
// reads it: the legacy format (16-bit numbers) and the extended one (32-bit numbers).
#include "platform/host/terminal_charset.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

const int kMaxEntryBytes = 32768;
const int kPathMax = 1024;
const int kHeaderBytes = 12;
const int kLegacyMagic = 0432;
const int kExtendedMagic = 01036;
// Positions of the string capabilities in a compiled entry.
const int kEnterLineDrawing = 25;   // smacs
const int kExitLineDrawing = 38;    // rmacs
const int kLineDrawingPairs = 146;  // acsc

const char kSystemFolders[] = "/etc/terminfo:/lib/terminfo:/usr/share/terminfo";

uint8_t entry[kMaxEntryBytes];

bool SameText(const char* a, const char* b) {
    while (*a != 0 && *a == *b) a++, b++;
    return *a == *b;
}

// The entry of term in the first folder of the ':'-separated list that has one (as
// FOLDER/T/TERM, T its first character), read into entry; its size, 0 when none has it.
int ReadEntry(const char* folders, const char* term) {
    for (const char* start = folders; *start != 0;) {
        char path[kPathMax];
        int length = 0;
        const char* end = start;
        while (*end != 0 && *end != ':' && length < kPathMax - 4) path[length++] = *end++;
        path[length++] = '/';
        path[length++] = term[0];
        path[length++] = '/';
        for (const char* c = term; *c != 0 && length < kPathMax - 1; c++) path[length++] = *c;
        path[length] = 0;
        int size = 0;
        int file = end == start ? -1 : open(path, O_RDONLY | O_CLOEXEC);
        if (file >= 0) {
            for (ssize_t got;
                 size < kMaxEntryBytes && (got = read(file, entry + size, kMaxEntryBytes - size)) > 0;)
                size += static_cast<int>(got);
            close(file);
        }
        if (size > 0) return size;
        start = *end == 0 ? end : end + 1;
    }
    return 0;
}

int Short(int at) { return entry[at] | entry[at + 1] << 8; }

// String capability number index of the entry, copied into out (at most room - 1
// characters); left empty when the entry lacks it. table and strings locate the entry's
// string table and its count of string capabilities.
void CopyCapability(int offsets, int strings, int table, int tableBytes, int index, char* out, int room) {
    out[0] = 0;
    if (index >= strings) return;
    int offset = Short(offsets + index * 2);
    if (offset >= tableBytes) return;  // absent (FFFFh), cancelled (FFFEh) or outside the table
    int length = 0;
    for (const uint8_t* c = entry + table + offset;
         *c != 0 && length < room - 1 && c < entry + table + tableBytes; c++)
        out[length++] = static_cast<char>(*c);
    out[length] = 0;
}

}  // namespace

// The locale's name says its character set after the dot: "en_US.UTF-8", "C.utf8".
bool LocaleIsUtf8() {
    static const char* const kVariables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    const char* name = nullptr;
    for (const char* variable : kVariables) {
        name = getenv(variable);
        if (name != nullptr && name[0] != 0) break;
    }
    if (name == nullptr) return false;
    while (*name != 0 && *name != '.') name++;
    if (*name == 0) return false;
    const char* set = name + 1;
    char folded[8];
    int length = 0;
    for (; *set != 0 && *set != '@' && length < 7; set++)
        if (*set != '-') folded[length++] = static_cast<char>(*set | 0x20);
    folded[length] = 0;
    return SameText(folded, "utf8");
}

void TerminfoLineDrawing(const char* term, RenderCharset* charset) {
    char pairs[256];
    pairs[0] = charset->enterLineDrawing[0] = charset->exitLineDrawing[0] = 0;
    for (char& drawn : charset->lineDrawing) drawn = 0;
    if (term == nullptr || term[0] == 0) return;
    for (const char* c = term; *c != 0; c++)
        if (*c == '/') return;
    const char* own = getenv("TERMINFO");
    int size = ReadEntry(own != nullptr && own[0] != 0 ? own : kSystemFolders, term);
    int magic = Short(0);
    int numberBytes = magic == kLegacyMagic ? 2 : magic == kExtendedMagic ? 4 : 0;
    if (size < kHeaderBytes || numberBytes == 0) return;
    int offsets = kHeaderBytes + Short(2) + Short(4);
    offsets += offsets % 2 + Short(6) * numberBytes;
    int strings = Short(8), tableBytes = Short(10);
    int table = offsets + strings * 2;
    if (table + tableBytes > size) return;
    CopyCapability(offsets, strings, table, tableBytes, kLineDrawingPairs, pairs, sizeof pairs);
    CopyCapability(offsets, strings, table, tableBytes, kEnterLineDrawing, charset->enterLineDrawing,
                   kRenderModeLength);
    CopyCapability(offsets, strings, table, tableBytes, kExitLineDrawing, charset->exitLineDrawing,
                   kRenderModeLength);
    if (pairs[0] == 0 || charset->exitLineDrawing[0] == 0) pairs[0] = charset->enterLineDrawing[0] = 0;
    if (charset->enterLineDrawing[0] == 0) return;
    for (int i = 0; pairs[i] != 0 && pairs[i + 1] != 0; i += 2) {
        uint8_t vt100 = static_cast<uint8_t>(pairs[i]);
        if (vt100 < 128) charset->lineDrawing[vt100] = pairs[i + 1];
    }
}

void TerminalCharsetFind(const char* term, RenderCharset* charset) {
    charset->utf8 = LocaleIsUtf8();
    TerminfoLineDrawing(charset->utf8 ? nullptr : term, charset);
}
