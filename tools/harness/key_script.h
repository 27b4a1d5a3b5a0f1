// The scripted console's key script: a reader that turns its tokens into keystrokes,
// waits and snapshots, and the same notation written back for a keyboard buffer.
#pragma once
#include <stddef.h>
#include <stdint.h>

const int kKeyScriptNameMax = 64;  // a snapshot name or a reported token, with its NUL

enum KeyScriptStepKind { kStepKey, kStepWait, kStepSnap, kStepEnd, kStepError };

struct KeyScriptStep {
    KeyScriptStepKind kind;
    uint16_t keystroke;            // kStepKey: scan code << 8 | character
    char text[kKeyScriptNameMax];  // kStepSnap: the name; kStepError: the bad token
    const char* problem;           // kStepError: what is wrong with it
    int line;                      // where the token starts, from 1
};

struct KeyScriptReader {
    const char* text;
    size_t length;
    size_t pos;
    int line;
    bool inQuote;       // between the quotes of a "text" token
    size_t tokenStart;  // of the token being read, for reporting
    int tokenLine;
    bool failed;  // a bad token stopped the reader; failure says which
    KeyScriptStep failure;
    bool typedSinceWait;  // a key since the start or the last wait
    bool snapPending;     // a snap after typed keys, given after the wait put before it
    KeyScriptStep pendingSnap;
};

void KeyScriptStart(KeyScriptReader* reader, const char* text, size_t length);
// The next step; after kStepEnd or kStepError it keeps returning the same kind. A snap
// after keys typed since the last wait comes after a wait of its own, so that the
// snapshot shows those keys processed: "x" snap A reads as "x" wait snap A.
KeyScriptStep KeyScriptNext(KeyScriptReader* reader);

// The keystroke of a key code: a character with scan code 0, or from 128 on an
// extended key (character 0, scan code = code - 128).
uint16_t KeystrokeOfKeyCode(uint8_t code);

// The keystrokes in the script's notation, tokens separated by blanks, ending in a
// newline unless there are none; NUL-terminated, cut to fit size. Returns the length.
// A character from 128 on is written as its code page 437 glyph inside quotes, since
// <NNN> from 128 on is an extended key; read back, every keystroke is the same again.
int KeyScriptNotation(const uint16_t* keystrokes, int count, char* out, int size);
