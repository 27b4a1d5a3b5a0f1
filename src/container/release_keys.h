// The secrets the installer and the release tool must share: where in the stub the
// directory block's mask bytes and the entries' key bytes lie, and the parameters of the
// four checksum accumulators of the release ZIP's check record. A release verifies and
// unpacks only with the values it was built with.
#pragma once
#include <stdint.h>

// A directory byte at file offset x is masked with the stub byte at x - kMaskDistance
// (stub bytes 6,000 to 6,423).
const int32_t kMaskDistance = 40000;

// The stub byte whose value scrambles entry k is at kEntryKeyPositions[k - 1]. The stub
// carries them itself, kEntryKeyBytes in a section of its own (.zu_keys) that the link of
// either stub places at file offset 432: in the Linux stub after the program
// interpreter's name, the first section after the ELF and program headers, 16-byte
// aligned; in the DOS program at 0290h of its segment (its 32-byte header at 00E0h). So
// no key byte is zero in any stub we build, and no entry is stored as it is.
constexpr uint16_t kEntryKeyPositions[20] = {
    432, 433, 434, 435, 436, 437, 438, 439, 440, 441, 442, 443, 444, 445, 446, 447, 448, 449, 450, 451,
};
constexpr uint8_t kEntryKeyBytes[20] = {
    0xA7, 0x3C, 0x91, 0x5E, 0xD2, 0x68, 0x1B, 0xF4, 0x83, 0x2D,
    0xB9, 0x46, 0xCE, 0x71, 0x0D, 0xE5, 0x58, 0x9A, 0x37, 0xC1,
};

// The four checksum accumulators of the integrity record.
struct AccumulatorParameters {
    uint16_t seed;         // the accumulator before the first block
    uint8_t skipPosition;  // block positions (from 1) equal to it modulo 256 are left out
    uint16_t blockMask;    // XOR-ed into the accumulator after each block
};
constexpr AccumulatorParameters kAccumulators[4] = {
    {0x1D0F, 17, 0x5A3C},
    {0xC3E1, 101, 0x0F96},
    {0x7B29, 163, 0xE417},
    {0x4E6D, 229, 0x38B5},
};
