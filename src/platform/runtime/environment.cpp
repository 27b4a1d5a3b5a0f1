/*
 * Walks the DOS environment, a run of NAME=value strings each ended by 0 and closed by an empty
 * string, and copies the command tail into a Text.
 */
#include "platform/runtime/environment.h"

#include "platform/dos.h"

namespace {
uint8_t UpperLetter(uint8_t c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
}  // namespace

Text GetEnv(const Text& name) {
    const char* entry = DosEnvironment();
    while (*entry != 0) {
        int i = 0;
        while (i < name.length && entry[i] != 0 &&
               UpperLetter(static_cast<uint8_t>(entry[i])) == UpperLetter(name.chars[i]))
            i++;
        // Requiring = here rejects longer names: TEMP does not match TEMPDIR=.
        if (i == name.length && entry[i] == '=') return MakeText(entry + i + 1);
        while (*entry != 0) entry++;
        entry++;
    }
    return MakeText("");
}

Text CommandTail() {
    const uint8_t* tail = DosCommandTail();
    Text t;
    // The PSP has room for 127 bytes after the length byte.
    t.length = tail[0] > 127 ? 127 : tail[0];
    for (int i = 0; i < t.length; i++) t.chars[i] = tail[1 + i];
    return t;
}
