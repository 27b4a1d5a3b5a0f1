// Byte access to memory at any real-mode segment (video memory, the environment block)
// through GS, which the compiler never uses itself.
#pragma once
#include <stdint.h>

static inline uint8_t FarPeek(uint16_t segment, uint16_t offset) {
    uint8_t value;
    __asm__ volatile("movw %w1, %%gs\n\tmovb %%gs:(%k2), %0"
                     : "=q"(value)
                     : "r"(segment), "r"(static_cast<uint32_t>(offset))
                     : "memory");
    return value;
}

static inline void FarPoke(uint16_t segment, uint16_t offset, uint8_t value) {
    __asm__ volatile("movw %w0, %%gs\n\tmovb %2, %%gs:(%k1)"
                     :
                     : "r"(segment), "r"(static_cast<uint32_t>(offset)), "q"(value)
                     : "memory");
}
