/*
 * Builds, cuts and searches length-prefixed strings by value. Only the characters below length
 * have meaning, so comparing and searching go by length and never look at the bytes after it.
 */
#include "platform/runtime/text.h"

Text MakeText(const char* s) {
    Text t;
    t.length = 0;
    // The length is one byte: without the limit it would wrap from 255 to 0.
    while (s[t.length] != 0 && t.length < 255) {
        t.chars[t.length] = static_cast<uint8_t>(s[t.length]);
        t.length++;
    }
    return t;
}

Text Concat(const Text& a, const Text& b) {
    Text r = a;
    for (int i = 0; i < b.length && r.length < 255; i++) r.chars[r.length++] = b.chars[i];
    return r;
}

Text AppendChar(const Text& t, uint8_t c) {
    Text r = t;
    if (r.length < 255) r.chars[r.length++] = c;
    return r;
}

Text Copy(const Text& t, int start, int count) {
    Text r;
    r.length = 0;
    if (start < 1) start = 1;
    // Copying 2 characters of INSTALL from position 3 takes indexes 2 and 3, giving ST. A count of
    // zero or less gives the empty text.
    for (int i = start - 1; i < t.length && r.length < count; i++) r.chars[r.length++] = t.chars[i];
    return r;
}

bool TextEquals(const Text& a, const Text& b) {
    if (a.length != b.length) return false;
    for (int i = 0; i < a.length; i++)
        if (a.chars[i] != b.chars[i]) return false;
    return true;
}

int TextPos(const Text& needle, const Text& haystack) {
    if (needle.length == 0) return 0;
    // A needle longer than the haystack fails this test at once and gives 0.
    for (int i = 0; i + needle.length <= haystack.length; i++) {
        int j = 0;
        while (j < needle.length && haystack.chars[i + j] == needle.chars[j]) j++;
        if (j == needle.length) return i + 1;
    }
    return 0;
}

void ToAsciiz(const Text& t, char* out) {
    for (int i = 0; i < t.length; i++) out[i] = static_cast<char>(t.chars[i]);
    out[t.length] = 0;
}
