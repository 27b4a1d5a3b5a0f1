// The secrets the installer and the release tool must share: where in the stub the
// directory block's mask bytes and the entries' key bytes lie, and the parameters of the
// four checksum accumulators of the release ZIP's check record. A release verifies and
// unpacks only with the values it was built with.
#pragma once
#include <stdint.h>

// A directory byte at file offset x is masked with the stub byte at x - kMaskDistance
// (stub bytes 6,000 to 6,423).
const int32_t kMaskDistance = 40000;

// The stub byte whose value scrambles entry k is at kEntryKeyPositions[k - 1]; all lie in
// the program bytes of every build of the stub (16 bits hold any offset in the stub).
constexpr uint16_t kEntryKeyPositions[20] = {
    6871, 7229, 7544, 7919, 8263, 8602, 8957, 9311, 9650, 9998,
    10343, 10687, 11021, 11372, 11719, 12058, 12401, 12749, 13093, 13437,
};

// The four checksum accumulators of the integrity record.
struct AccumulatorParameters {
    uint16_t seed;          // the accumulator before the first block
    uint8_t skipPosition;   // block positions (from 1) equal to it modulo 256 are left out
    uint16_t blockMask;     // XOR-ed into the accumulator after each block
};
constexpr AccumulatorParameters kAccumulators[4] = {
    {0x1D0F, 17, 0x5A3C},
    {0xC3E1, 101, 0x0F96},
    {0x7B29, 163, 0xE417},
    {0x4E6D, 229, 0x38B5},
};
