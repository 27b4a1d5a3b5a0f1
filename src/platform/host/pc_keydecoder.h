// Turns the bytes a terminal sends for keys into PC keystrokes (scan << 8 | character):
// the xterm, application-cursor, VT220, Linux console and tmux forms of the function,
// cursor and editing keys, UTF-8 characters as their code page 437 codes, and the Alt
// keys a terminal sends as Esc and the key.
#pragma once
#include <stdint.h>

// Receives each decoded keystroke in order.
typedef void (*KeystrokeSink)(uint16_t keystroke);
// Milliseconds of a monotonic clock: the decoder times the gap between bytes with it.
typedef int64_t (*DecoderClock)();

// Bytes that arrive up to this far apart still form one key (a slow link splits a
// sequence); after this much quiet a lone Esc is the Esc key.
const int kKeySequenceGapMs = 100;
// An Alt key: an extended key whose scan code is past any the BIOS gives, which the
// program reads as key code 0 and ignores everywhere.
const uint16_t kAltKeystroke = 0xFF00;

// The longest escape sequence kept; a longer one is swallowed up to its final byte.
const int kKeySequenceLimit = 16;

struct KeyDecoder {
    KeystrokeSink sink;
    DecoderClock clock;
    int64_t lastByteMs;    // when the last byte was fed
    bool lineFeedIsEnter;  // input that is not a terminal: LF (and CR LF) is one Enter
    bool afterCarriageReturn;
    bool overlong;      // the held escape sequence outgrew the buffer
    bool altCharacter;  // the held UTF-8 character came after an Esc: an Alt key
    int heldCount;      // bytes of an escape sequence or UTF-8 character not yet complete
    uint8_t held[kKeySequenceLimit];
};

void KeyDecoderInit(KeyDecoder* decoder, KeystrokeSink sink, bool lineFeedIsEnter, DecoderClock clock);
// Decodes bytes as they arrive; a sequence may be split across calls.
void KeyDecoderFeed(KeyDecoder* decoder, const uint8_t* bytes, int count);
// Milliseconds until what is held counts as ended (0 when that is due); -1 when nothing is.
int KeyDecoderGapLeftMs(const KeyDecoder* decoder);
// Ends what is held once kKeySequenceGapMs have passed since the last byte; call it after
// taking the input that is there, so bytes that waited unread are not taken for a gap.
void KeyDecoderEndQuietSequence(KeyDecoder* decoder);
// Ends what is held now (the input ended): a lone Esc is the Esc key, Esc with '[' or 'O'
// the Alt key of that character, anything else an incomplete sequence that is dropped.
void KeyDecoderQuietGap(KeyDecoder* decoder);
