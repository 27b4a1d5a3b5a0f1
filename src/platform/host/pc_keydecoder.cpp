// Key decoding as a small state machine over the held bytes: held[0] is Esc for an escape
// sequence or a UTF-8 lead byte for a character still missing continuation bytes.
// A terminal sends Alt and a key as Esc and the key; only a byte that cannot follow an
// Alt (Esc again, a control byte) leaves the Esc on its own as the Esc key.
#include "platform/host/pc_keydecoder.h"

#include "platform/host/pc_cp437.h"

namespace {

const uint8_t kEsc = 0x1B;
const uint8_t kBackspace = 8;
const uint8_t kDelete = 127;
const uint8_t kCarriageReturn = 13;
const uint8_t kLineFeed = 10;

// BIOS scan codes of the extended keys.
const uint8_t kScanF1 = 59;
const uint8_t kScanF6 = 64;
const uint8_t kScanHome = 71;
const uint8_t kScanUp = 72;
const uint8_t kScanPgUp = 73;
const uint8_t kScanLeft = 75;
const uint8_t kScanRight = 77;
const uint8_t kScanEnd = 79;
const uint8_t kScanDown = 80;
const uint8_t kScanPgDn = 81;
const uint8_t kScanIns = 82;
const uint8_t kScanDel = 83;
const uint8_t kNoKey = 0;

// The smallest code point each UTF-8 length may carry.
const uint32_t kUtf8Smallest[5] = {0, 0, 0x80, 0x800, 0x10000};

bool IsFinalByte(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool IsParameterByte(uint8_t b) { return b >= 0x20 && b <= 0x3F; }
bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }
bool IsContinuationByte(uint8_t b) { return (b & 0xC0) == 0x80; }
// Printable ASCII, and DEL for Alt+Backspace.
bool IsAltAscii(uint8_t b) { return b >= 0x20 && b <= kDelete; }

void EmitCharacter(KeyDecoder* d, uint8_t character) { d->sink(character); }
void EmitExtended(KeyDecoder* d, uint8_t scan) {
    if (scan != kNoKey) d->sink(static_cast<uint16_t>(scan << 8));
}

// Total length of the UTF-8 character a lead byte starts; 0 for a byte that starts none.
int Utf8Length(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The letter keys common to CSI and SS3: cursor keys, Home, End and F1-F4.
const char kLetterFinals[] = "ABCDHFPQRS";
const uint8_t kLetterScans[] = {kScanUp,  kScanDown, kScanRight,  kScanLeft,   kScanHome,
                                kScanEnd, kScanF1,   kScanF1 + 1, kScanF1 + 2, kScanF1 + 3};

uint8_t LetterKey(uint8_t final) {
    for (int i = 0; kLetterFinals[i] != 0; i++)
        if (kLetterFinals[i] == final) return kLetterScans[i];
    return kNoKey;
}

// ESC [ n ~ and ESC [ n ; m ~ (the modifier is ignored), by n.
const uint8_t kTildeScans[] = {
    kNoKey,   kScanHome, kScanIns,    kScanDel,    kScanEnd,    kScanPgUp,   kScanPgDn,   kScanHome,
    kScanEnd, kNoKey,    kNoKey,      kScanF1,     kScanF1 + 1, kScanF1 + 2, kScanF1 + 3, kScanF1 + 4,
    kNoKey,   kScanF6,   kScanF6 + 1, kScanF6 + 2, kScanF6 + 3, kScanF6 + 4,
};

uint8_t TildeKey(int n) { return n < static_cast<int>(sizeof kTildeScans) ? kTildeScans[n] : kNoKey; }

// A complete CSI sequence: held[2..heldCount) are its parameter bytes.
uint8_t CsiKey(const KeyDecoder* d, uint8_t final) {
    int n = 0;
    for (int i = 2; i < d->heldCount; i++) {
        uint8_t b = d->held[i];
        if (b == ';') break;
        if (!IsDigit(b)) return kNoKey;  // private forms (?, <, >) are reports, not keys
        if (n < 1000) n = n * 10 + (b - '0');
    }
    if (final == '~') return TildeKey(n);
    return LetterKey(final);
}

// ESC [ [ A .. E: the Linux console's F1-F5.
uint8_t LinuxConsoleKey(uint8_t final) {
    if (final >= 'A' && final <= 'E') return kScanF1 + (final - 'A');
    return kNoKey;
}

void Hold(KeyDecoder* d, uint8_t b) {
    if (d->heldCount < kKeySequenceLimit)
        d->held[d->heldCount++] = b;
    else
        d->overlong = true;
}

void Release(KeyDecoder* d) {
    d->heldCount = 0;
    d->overlong = false;
    d->altCharacter = false;
}

void DecodeByte(KeyDecoder* d, uint8_t b);

// A byte that cannot continue the held sequence ends it unrecognised and starts afresh.
void AbandonAndRedo(KeyDecoder* d, uint8_t b) {
    Release(d);
    DecodeByte(d, b);
}

void ContinueEscape(KeyDecoder* d, uint8_t b) {
    if (d->heldCount == 1) {
        if (b == '[' || b == 'O') {
            Hold(d, b);
            return;
        }
        Release(d);
        if (IsAltAscii(b)) {
            d->sink(kAltKeystroke);
        } else if (Utf8Length(b) > 0) {
            d->altCharacter = true;  // the character that follows is the Alt key's
            Hold(d, b);
        } else {
            // Esc followed by a byte no Alt key sends: the Esc key, then that byte on its own.
            EmitCharacter(d, kEsc);
            DecodeByte(d, b);
        }
        return;
    }
    if (d->held[1] == 'O') {
        if (IsDigit(b) || b == ';') {
            Hold(d, b);
        } else if (IsFinalByte(b)) {
            Release(d);
            EmitExtended(d, LetterKey(b));
        } else {
            AbandonAndRedo(d, b);
        }
        return;
    }
    // CSI.
    if (d->heldCount == 2 && b == '[') {
        Hold(d, b);
        return;
    }
    if (d->heldCount == 3 && d->held[2] == '[') {
        if (!IsFinalByte(b)) {
            AbandonAndRedo(d, b);
            return;
        }
        Release(d);
        EmitExtended(d, LinuxConsoleKey(b));
        return;
    }
    if (IsParameterByte(b)) {
        Hold(d, b);
    } else if (IsFinalByte(b)) {
        uint8_t scan = d->overlong ? kNoKey : CsiKey(d, b);
        Release(d);
        EmitExtended(d, scan);
    } else {
        AbandonAndRedo(d, b);
    }
}

void ContinueUtf8(KeyDecoder* d, uint8_t b) {
    if (!IsContinuationByte(b)) {
        AbandonAndRedo(d, b);
        return;
    }
    Hold(d, b);
    int length = Utf8Length(d->held[0]);
    if (d->heldCount < length) return;
    uint32_t codepoint = d->held[0] & (0x7F >> length);
    for (int i = 1; i < length; i++) codepoint = codepoint << 6 | (d->held[i] & 0x3F);
    bool alt = d->altCharacter;
    Release(d);
    if (codepoint < kUtf8Smallest[length]) return;  // an overlong form
    if (alt) {
        d->sink(kAltKeystroke);
        return;
    }
    int code = Utf8ToCp437(codepoint);
    if (code > 0) EmitCharacter(d, static_cast<uint8_t>(code));
}

void DecodeSingleByte(KeyDecoder* d, uint8_t b) {
    bool afterCarriageReturn = d->afterCarriageReturn;
    d->afterCarriageReturn = false;
    if (b == kEsc) {
        Hold(d, b);
    } else if (b >= 0x80) {
        if (Utf8Length(b) > 0) Hold(d, b);  // stray continuation and invalid bytes are dropped
    } else if (b == kDelete || b == kBackspace) {
        EmitCharacter(d, kBackspace);
    } else if (b == kCarriageReturn) {
        d->afterCarriageReturn = d->lineFeedIsEnter;
        EmitCharacter(d, kCarriageReturn);
    } else if (b == kLineFeed && d->lineFeedIsEnter) {
        if (!afterCarriageReturn) EmitCharacter(d, kCarriageReturn);
    } else if (b != 0) {  // NUL would read as an extended key
        EmitCharacter(d, b);
    }
}

void DecodeByte(KeyDecoder* d, uint8_t b) {
    if (d->heldCount == 0)
        DecodeSingleByte(d, b);
    else if (d->held[0] == kEsc)
        ContinueEscape(d, b);
    else
        ContinueUtf8(d, b);
}

}  // namespace

void KeyDecoderInit(KeyDecoder* decoder, KeystrokeSink sink, bool lineFeedIsEnter, DecoderClock clock) {
    decoder->sink = sink;
    decoder->clock = clock;
    decoder->lastByteMs = 0;
    decoder->lineFeedIsEnter = lineFeedIsEnter;
    decoder->afterCarriageReturn = false;
    Release(decoder);
}

void KeyDecoderFeed(KeyDecoder* decoder, const uint8_t* bytes, int count) {
    if (count > 0) decoder->lastByteMs = decoder->clock();
    for (int i = 0; i < count; i++) DecodeByte(decoder, bytes[i]);
}

int KeyDecoderGapLeftMs(const KeyDecoder* decoder) {
    if (decoder->heldCount == 0) return -1;
    int64_t left = kKeySequenceGapMs - (decoder->clock() - decoder->lastByteMs);
    return left < 0 ? 0 : static_cast<int>(left);
}

void KeyDecoderEndQuietSequence(KeyDecoder* decoder) {
    if (KeyDecoderGapLeftMs(decoder) == 0) KeyDecoderQuietGap(decoder);
}

void KeyDecoderQuietGap(KeyDecoder* decoder) {
    const uint8_t* held = decoder->held;
    bool loneEsc = decoder->heldCount == 1 && held[0] == kEsc;
    // Alt+[ and Alt+O look like the start of a sequence until the gap tells them apart.
    bool altOfIntroducer = decoder->heldCount == 2 && held[0] == kEsc && (held[1] == '[' || held[1] == 'O');
    Release(decoder);
    if (loneEsc) EmitCharacter(decoder, kEsc);
    if (altOfIntroducer) decoder->sink(kAltKeystroke);
}
