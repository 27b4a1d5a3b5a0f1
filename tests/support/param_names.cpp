/*
 * Turns text into names a parameterised test can carry: one way folds punctuation together, the
 * other spells it out.
 */
#include "support/param_names.h"

#include <ctype.h>

namespace zu {

std::string ParamNameOf(const std::string& shown) {
    std::string name;
    bool gap = false;
    for (char c : shown) {
        if (!isalnum(static_cast<unsigned char>(c))) {
            // The '_' waits for the next kept character, so punctuation at either end leaves none:
            // " a, b!" gives "a_b".
            gap = !name.empty();
            continue;
        }
        if (gap) name += '_';
        gap = false;
        name += c;
        if (name.size() >= kParamNameMax) break;
    }
    return name.empty() ? "empty" : name;
}

std::string SpelledName(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string name;
    bool word = false;
    for (char c : text) {
        unsigned char code = static_cast<unsigned char>(c);
        bool letter = isalnum(code) != 0;
        // Only two neighbouring letters or digits stay unseparated: "C:\\" gives "C_x3A_x5C".
        if (!name.empty() && !(letter && word)) name += '_';
        if (letter)
            name += c;
        else
            name += std::string("x") + kHex[code >> 4] + kHex[code & 15];
        word = letter;
    }
    return name.empty() ? "empty" : name;
}

}  // namespace zu
