// The few C-string operations the DOS world needs on host names and paths, each a few
// lines of our own: the program then imports that many fewer C library functions.
#pragma once
#include <stddef.h>

// The characters of s before its NUL.
size_t StringLength(const char* s);
// s with its terminating NUL into out, which has room for it.
void CopyString(char* out, const char* s);
// The length characters at from and a NUL into out (size bytes); false, out unchanged,
// when they do not fit.
bool CopyBounded(char* out, const char* from, size_t length, size_t size);
// Up to length characters of s (fewer when its NUL comes first) into out, stopping before
// end; returns where the copy stopped. Adds no NUL.
char* AppendCharacters(char* out, const char* end, const char* s, size_t length);
// directory, '/' and name into out (size bytes); false, out undefined, when it does not fit.
bool JoinHostName(char* out, size_t size, const char* directory, const char* name);
// Less than, equal to or greater than 0 as a orders before, with or after b, byte by byte.
int CompareStrings(const char* a, const char* b);
// The first c in s, or null when there is none (c is not NUL).
const char* FindCharacter(const char* s, char c);
// True when the name has a '*' or a '?'.
bool HasWildcards(const char* s);
// True for what DOS never takes in a name: a control character, a separator or wildcard,
// or one of " + , ; < = > [ ] |.
bool IsRefusedInDosNames(unsigned char c);
// The last '/' in s, or null when there is none.
const char* LastSlash(const char* s);
// True when the first length characters of s are those of prefix.
bool StartsWith(const char* s, const char* prefix, size_t length);
// True when a and b are equal but for the case of the letters A to Z.
bool EqualsIgnoringCase(const char* a, const char* b);
