// The terminal key decoder: the same bytes fed at once or split at arbitrary points give
// the same keystrokes, as long as no gap between the pieces is long enough to end a key.
//
// Input: a flag byte (bit 0: line feed is Enter), then pairs of a piece length and that
// many bytes, the last piece taking what is left.
#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include "platform/host/pc_keydecoder.h"

namespace {

std::vector<uint16_t>* keys;

void Collect(uint16_t keystroke) { keys->push_back(keystroke); }
int64_t StoppedClock() { return 0; }  // no time passes between the pieces

std::vector<uint16_t> Decode(bool lineFeedIsEnter, const std::vector<std::vector<uint8_t>>& pieces) {
    std::vector<uint16_t> decoded;
    keys = &decoded;
    KeyDecoder decoder;
    KeyDecoderInit(&decoder, Collect, lineFeedIsEnter, StoppedClock);
    for (const std::vector<uint8_t>& piece : pieces) {
        KeyDecoderFeed(&decoder, piece.data(), static_cast<int>(piece.size()));
        KeyDecoderEndQuietSequence(&decoder);  // as the terminal does after each read
    }
    KeyDecoderQuietGap(&decoder);  // the input ends
    return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    bool lineFeedIsEnter = data[0] & 1;
    std::vector<std::vector<uint8_t>> pieces;
    std::vector<uint8_t> whole;
    for (size_t at = 1; at < size;) {
        size_t length = data[at++];
        if (length > size - at) length = size - at;
        pieces.emplace_back(data + at, data + at + length);
        whole.insert(whole.end(), data + at, data + at + length);
        at += length;
    }
    if (Decode(lineFeedIsEnter, {whole}) != Decode(lineFeedIsEnter, pieces)) abort();
    return 0;
}
