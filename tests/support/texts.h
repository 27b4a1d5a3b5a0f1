// Texts to and from std::string in tests, byte for byte (NUL and codes above 127 included).
#pragma once
#include <stddef.h>

#include <string>

#include "platform/runtime/text.h"

namespace zu {

// The first 255 bytes of s as a text.
inline Text T(const std::string& s) {
    Text t;
    t.length = static_cast<uint8_t>(s.size() < 255 ? s.size() : 255);
    for (size_t i = 0; i < t.length; i++) t.chars[i] = static_cast<uint8_t>(s[i]);
    return t;
}

inline std::string S(const Text& t) { return std::string(reinterpret_cast<const char*>(t.chars), t.length); }

}  // namespace zu
