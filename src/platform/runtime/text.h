// The one string type of the program: a length byte and up to 255 characters of
// code page 437, a value (functions that only read one take it as const Text&), with the
// few primitives a Pascal-style runtime has.
#pragma once
#include <stdint.h>

struct Text {
    uint8_t length;
    uint8_t chars[255];
};

// A text from a NUL-terminated string, cut at 255 characters.
Text MakeText(const char* s);
// a followed by b, cut at 255 characters.
Text Concat(const Text& a, const Text& b);
// t with one character appended (unchanged when t is already 255 long).
Text AppendChar(const Text& t, uint8_t c);
// count characters from 1-based position start; positions past the end give fewer.
Text Copy(const Text& t, int start, int count);
bool TextEquals(const Text& a, const Text& b);
// 1-based position of the first occurrence of needle in haystack, 0 when absent.
int TextPos(const Text& needle, const Text& haystack);
// t as a NUL-terminated string in out (256 bytes), as DOS takes file names.
void ToAsciiz(const Text& t, char* out);
