// The key-script notation: a list of keystrokes (any key codes 1 to 255) written in the
// script's notation reads back as the same list, with no error.
//
// Input: the key codes, one byte each (0 is skipped: no key has it).
#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include "tools/harness/key_script.h"

namespace {

// The longest token one keystroke can need: a named key (<Ctrl-Break>, 12 bytes, is the
// longest), <NNN>, or a glyph of up to three UTF-8 bytes with its escape, plus the blank or
// quotes around it.
const int kNotationBytesPerKey = 13;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint16_t> typed;
    for (size_t i = 0; i < size; i++)
        if (data[i] != 0) typed.push_back(KeystrokeOfKeyCode(data[i]));
    std::vector<char> script(typed.size() * kNotationBytesPerKey + 2);
    int length = KeyScriptNotation(typed.data(), static_cast<int>(typed.size()), script.data(),
                                   static_cast<int>(script.size()));
    if (length >= static_cast<int>(script.size()) - 1)
        abort();  // the notation did not fit: the bound is wrong

    std::vector<uint16_t> read;
    KeyScriptReader reader;
    KeyScriptStart(&reader, script.data(), static_cast<size_t>(length));
    for (;;) {
        KeyScriptStep step = KeyScriptNext(&reader);
        if (step.kind == kStepEnd) break;
        if (step.kind != kStepKey) abort();  // an error, a wait or a snap that nobody wrote
        read.push_back(step.keystroke);
    }
    if (read != typed) abort();
    return 0;
}
