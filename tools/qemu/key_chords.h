// The keys to hold down together on a PC keyboard (QEMU's key names, for QMP's send-key)
// to type a keystroke of the key script, as the BIOS then stores it: a character, a control
// key, an extended key with character 0, Ctrl-Break (keystroke 0), or a character from 128
// on through Alt and the keypad's digits.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

// The chord for keystroke (scan code << 8 | character); empty when a keyboard cannot
// type it.
std::vector<std::string> KeyChord(uint16_t keystroke);
