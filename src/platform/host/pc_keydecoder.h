// Turns the bytes a terminal sends for keys into PC keystrokes (scan << 8 | character):
// the xterm, application-cursor, VT220, Linux console and tmux forms of the function,
// cursor and editing keys, and UTF-8 characters as their code page 437 codes.
#pragma once
#include <stdint.h>

// Receives each decoded keystroke in order.
typedef void (*KeystrokeSink)(uint16_t keystroke);

// The longest escape sequence kept; a longer one is swallowed up to its final byte.
const int kKeySequenceLimit = 16;

struct KeyDecoder {
    KeystrokeSink sink;
    bool lineFeedIsEnter;  // input that is not a terminal: LF (and CR LF) is one Enter
    bool afterCarriageReturn;
    bool overlong;         // the held escape sequence outgrew the buffer
    int heldCount;         // bytes of an escape sequence or UTF-8 character not yet complete
    uint8_t held[kKeySequenceLimit];
};

void KeyDecoderInit(KeyDecoder* decoder, KeystrokeSink sink, bool lineFeedIsEnter);
// Decodes bytes as they arrive; a sequence may be split across calls.
void KeyDecoderFeed(KeyDecoder* decoder, const uint8_t* bytes, int count);
// True while the start of a sequence waits for its next byte (the caller times the gap).
bool KeyDecoderHolding(const KeyDecoder* decoder);
// No byte followed for the quiet gap: a lone Esc is the Esc key, anything else held is
// an incomplete sequence and is dropped.
void KeyDecoderQuietGap(KeyDecoder* decoder);
