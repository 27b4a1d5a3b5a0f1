// Keystrokes as chords of QEMU key names, US layout.
#include "tools/qemu/key_chords.h"

#include <string.h>

namespace {

// The unshifted and shifted characters of the keys that have both, by key name.
struct CharacterKey {
    char plain, shifted;
    const char* name;
};
const CharacterKey kCharacterKeys[] = {
    {'1', '!', "1"},
    {'2', '@', "2"},
    {'3', '#', "3"},
    {'4', '$', "4"},
    {'5', '%', "5"},
    {'6', '^', "6"},
    {'7', '&', "7"},
    {'8', '*', "8"},
    {'9', '(', "9"},
    {'0', ')', "0"},
    {'-', '_', "minus"},
    {'=', '+', "equal"},
    {'[', '{', "bracket_left"},
    {']', '}', "bracket_right"},
    {';', ':', "semicolon"},
    {'\'', '"', "apostrophe"},
    {'`', '~', "grave_accent"},
    {'\\', '|', "backslash"},
    {',', '<', "comma"},
    {'.', '>', "dot"},
    {'/', '?', "slash"},
    {' ', ' ', "spc"},
};

// Extended keys by scan code. The cursor block's keys are typed on the keypad (NumLock is
// off), whose keystrokes have character 0 as the key script's have; the grey keys give E0h.
struct ExtendedKey {
    uint8_t scan;
    const char* name;
};
const ExtendedKey kExtendedKeys[] = {
    {0x3B, "f1"},   {0x3C, "f2"},   {0x3D, "f3"},   {0x3E, "f4"},         {0x3F, "f5"},   {0x40, "f6"},
    {0x41, "f7"},   {0x42, "f8"},   {0x43, "f9"},   {0x44, "f10"},        {0x85, "f11"},  {0x86, "f12"},
    {0x47, "kp_7"}, {0x48, "kp_8"}, {0x49, "kp_9"}, {0x4B, "kp_4"},       {0x4D, "kp_6"}, {0x4F, "kp_1"},
    {0x50, "kp_2"}, {0x51, "kp_3"}, {0x52, "kp_0"}, {0x53, "kp_decimal"},
};

// Alt with a letter gives character 0 and the letter key's scan code.
const char kLetterRows[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
const uint8_t kFirstLetterScan = 0x10;

const uint16_t kCtrlBreak = 0;  // the BIOS stores keystroke 0 for Ctrl-Break
const uint8_t kBackspace = 8, kTab = 9, kEnter = 13, kEscape = 27;
const uint8_t kShiftTabScan = 0x0F;

std::vector<std::string> ExtendedChord(uint8_t scan) {
    for (const ExtendedKey& key : kExtendedKeys)
        if (key.scan == scan) return {key.name};
    if (scan == kShiftTabScan) return {"shift", "tab"};
    unsigned at = scan - kFirstLetterScan;
    if (scan >= kFirstLetterScan && at < sizeof kLetterRows - 1 && kLetterRows[at] != 0)
        return {"alt", std::string(1, kLetterRows[at])};
    return {};
}

// Alt held while the keypad's digits of the code are pressed: the BIOS stores the code
// with scan code 0 when Alt is let go, which send-key does last.
std::vector<std::string> AltKeypadChord(uint8_t code) {
    std::string digits = std::to_string(code);
    std::vector<std::string> chord = {"alt"};
    for (char digit : digits) chord.push_back(std::string("kp_") + digit);
    return chord;
}

}  // namespace

std::vector<std::string> KeyChord(uint16_t keystroke) {
    uint8_t character = keystroke & 0xFF, scan = keystroke >> 8;
    if (keystroke == kCtrlBreak) return {"ctrl", "pause"};
    if (character == 0) return ExtendedChord(scan);
    if (character == kEnter) return {"ret"};
    if (character == kEscape) return {"esc"};
    if (character == kBackspace) return {"backspace"};
    if (character == kTab) return {"tab"};
    if (character >= 1 && character <= 26)
        return {"ctrl", std::string(1, static_cast<char>('a' + character - 1))};
    if (character >= 'a' && character <= 'z') return {std::string(1, static_cast<char>(character))};
    if (character >= 'A' && character <= 'Z')
        return {"shift", std::string(1, static_cast<char>(character - 'A' + 'a'))};
    for (const CharacterKey& key : kCharacterKeys) {
        if (character == static_cast<uint8_t>(key.plain)) return {key.name};
        if (character == static_cast<uint8_t>(key.shifted)) return {"shift", key.name};
    }
    if (character >= 128) return AltKeypadChord(character);
    return {};
}
