// Code page 437 as Unicode code points, encoded to UTF-8 once on first use.
#include "platform/host/pc_cp437.h"

namespace {

const uint8_t kFirstHighCode = 128;
const uint8_t kDeleteCode = 127;
const uint16_t kDeleteGlyph = 0x2302;
const uint8_t kFirstPrintable = 32;

// Codes 0 to 31 as the adapter shows them (0 as a blank).
const uint16_t kLowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Codes 128 to 255.
const uint16_t kHighGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248
};

// The nearest ASCII characters of codes 0 to 31, 127 (last) and 128 to 255.
const char kAsciiLow[] = " @@*****#o#oodd*><|!PS-|^v><L-^v^";
// Sixteen codes to a row, indexed by code - 128, so each row must keep its length or all later
// codes shift. Code 130 takes index 2, 'e'.
const char kAsciiHigh[] =
    "CueaaaaceeeiiiAA"   // 128
    "EaAooouuyOUcLYPf"   // 144
    "aiounNao?--//!<>"   // 160
    ":%#|++++++|+++++"   // 176
    "++++-++++++++=++"   // 192
    "+++++++++++#_||\""  // 208
    "aBGpSsutFOOd8fen"   // 224
    "=+><()/~o..vn2# ";  // 240

// The VT100 line-drawing characters of the shaded blocks, box lines and full block, codes
// 176 to 219; the others are drawn in ASCII.
const uint8_t kFirstLineDrawn = 176;
const char kLineDrawing[] =
    "aaaxuuukkuxkjjjk"  // 176
    "mvwtqnttmlvwtqnv"  // 192
    "vwwmmllnnjl0";     // 208

// Every glyph fits three UTF-8 bytes and a NUL.
char glyphs[256][4];
// Starts false as static storage and is set once the whole table is filled; glyphs does not change
// after that.
bool glyphsEncoded;

// Takes 0 to 255 only, since a larger code would index past kHighGlyphs. Codes 32 to 126 match no
// test and are their own code points; 130 gives kHighGlyphs[2], 0x00E9.
uint16_t CodePoint(int code) {
    if (code < kFirstPrintable) return kLowGlyphs[code];
    if (code == kDeleteCode) return kDeleteGlyph;
    if (code >= kFirstHighCode) return kHighGlyphs[code - kFirstHighCode];
    return static_cast<uint16_t>(code);
}

// Writes one to three bytes and a NUL; 16 bits never need a fourth byte. 0x00E9 becomes C3 A9, and
// 0x2592 becomes E2 96 92.
void EncodeUtf8(uint16_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        out[1] = 0;
    } else if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        out[2] = 0;
    } else {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        out[3] = 0;
    }
}

}  // namespace

const char* Cp437Glyph(uint8_t code) {
    if (!glyphsEncoded) {
        // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would
        // never end.
        for (int i = 0; i < 256; i++) EncodeUtf8(CodePoint(i), glyphs[i]);
        glyphsEncoded = true;
    }
    // Points into the static table, so the text stays valid for the whole run and the caller frees
    // nothing.
    return glyphs[code];
}

// Searches only the high table, by exact value: 0x20A7 sits at index 30 and gives 158, while
// 0x263A, found only among the low glyphs, gives -1. Look-alikes do not match either: 0x00B5 gives
// 230, but the Greek letter 0x03BC gives -1. The key decoder sends no keystroke for -1.
int Utf8ToCp437(uint32_t codepoint) {
    if (codepoint < kFirstHighCode) return static_cast<int>(codepoint);
    for (int i = 0; i < 128; i++)
        if (kHighGlyphs[i] == codepoint) return kFirstHighCode + i;
    return -1;
}

char Cp437Ascii(uint8_t code) {
    if (code < kFirstPrintable) return kAsciiLow[code];
    // kAsciiLow has 33 characters: indexes 0 to 31 are the control codes, and index 32 holds the
    // one for code 127.
    if (code == kDeleteCode) return kAsciiLow[kFirstPrintable];
    if (code >= kFirstHighCode) return kAsciiHigh[code - kFirstHighCode];
    return static_cast<char>(code);
}

char Cp437LineDrawing(uint8_t code) {
    // sizeof counts the closing NUL, hence the - 1: 44 characters cover 176 to 219, and 220 is the
    // first code above them to return 0. The lower test comes first and keeps the index below from
    // going negative.
    if (code < kFirstLineDrawn || code >= kFirstLineDrawn + sizeof kLineDrawing - 1) return 0;
    return kLineDrawing[code - kFirstLineDrawn];
}
