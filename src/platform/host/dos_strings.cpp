/*
 * Measures, copies, joins and compares NUL-terminated strings with plain loops and memcpy, and
 * keeps no state between calls. CopyBounded and JoinHostName test the size before their first
 * write, while AppendCharacters cuts the text short and returns the place where a next append goes
 * on.
 */
#include "platform/host/dos_strings.h"

#include <string.h>

namespace {
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
}  // namespace

size_t StringLength(const char* s) {
    size_t n = 0;
    while (s[n] != 0) n++;
    return n;
}

void CopyString(char* out, const char* s) { memcpy(out, s, StringLength(s) + 1); }

bool CopyBounded(char* out, const char* from, size_t length, size_t size) {
    // Equality is refused too, because the NUL needs a byte: 8 characters need a size of 9.
    if (length >= size) return false;
    memcpy(out, from, length);
    out[length] = 0;
    return true;
}

char* AppendCharacters(char* out, const char* end, const char* s, size_t length) {
    while (length-- > 0 && *s != 0 && out < end) *out++ = *s++;
    return out;
}

bool JoinHostName(char* out, size_t size, const char* directory, const char* name) {
    size_t directoryLength = StringLength(directory);
    size_t nameLength = StringLength(name);
    // The 1 is the slash, and >= keeps room for the NUL: "/srv" and "A.TXT" make 4 + 1 + 5 = 10,
    // so size must be at least 11.
    if (directoryLength + 1 + nameLength >= size) return false;
    memcpy(out, directory, directoryLength);
    out[directoryLength] = '/';
    memcpy(out + directoryLength + 1, name, nameLength + 1);
    return true;
}

int CompareStrings(const char* a, const char* b) {
    for (; *a == *b; a++, b++)
        if (*a == 0) return 0;
    // Compared as unsigned, so bytes from 0x80 up order after ASCII even where char is signed.
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

const char* FindCharacter(const char* s, char c) {
    for (; *s != 0; s++)
        if (*s == c) return s;
    return nullptr;
}

bool HasWildcards(const char* s) {
    for (; *s != 0; s++)
        if (*s == '*' || *s == '?') return true;
    return false;
}

bool IsRefusedInDosNames(unsigned char c) {
    return c < ' ' || FindCharacter("\"*+,/:;<=>?[\\]|", static_cast<char>(c)) != nullptr;
}

const char* LastSlash(const char* s) {
    const char* last = nullptr;
    for (; *s != 0; s++)
        if (*s == '/') last = s;
    return last;
}

bool StartsWith(const char* s, const char* prefix, size_t length) {
    for (size_t i = 0; i < length; i++)
        if (s[i] != prefix[i]) return false;
    return true;
}

bool EqualsIgnoringCase(const char* a, const char* b) {
    // When one string ends first, its NUL differs from the other's character, so neither is read
    // past its end.
    for (; LowerAscii(*a) == LowerAscii(*b); a++, b++)
        if (*a == 0) return true;
    return false;
}
