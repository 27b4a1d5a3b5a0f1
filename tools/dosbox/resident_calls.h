// The machine and DOS calls both resident harness programs make (KEYFEED.COM under
// zu154-dosbox, WATCH.COM under zu154-qemu): port I/O, and interrupt vectors read with
// 35h and set with 25h. Each program is one object, so they are inline here.
#pragma once
#include <stdint.h>

inline uint8_t InPort(uint16_t port) {
    uint8_t value;
    __asm__ volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

inline void OutPort(uint16_t port, uint8_t value) {
    __asm__ volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

// The handler a vector leads to, as segment << 16 | offset.
inline uint32_t GetVector(uint8_t vector) {
    uint16_t offset, segment;
    __asm__ volatile("int $0x21\n\tmovw %%es, %1\n\tpushw %%ds\n\tpopw %%es"
                     : "=b"(offset), "=r"(segment)
                     : "a"(static_cast<uint16_t>(0x3500 | vector))
                     : "memory");
    return static_cast<uint32_t>(segment) << 16 | offset;
}

// Points a vector at address (segment << 16 | offset).
inline void SetVector(uint8_t vector, uint32_t address) {
    __asm__ volatile("pushw %%ds\n\tmovw %w2, %%ds\n\tint $0x21\n\tpopw %%ds"
                     :
                     : "a"(static_cast<uint16_t>(0x2500 | vector)), "d"(static_cast<uint16_t>(address)),
                       "r"(static_cast<uint16_t>(address >> 16))
                     : "memory");
}

// The far address of a label in this program's code segment.
inline uint32_t Here(const char* label) {
    uint16_t cs;
    __asm__("movw %%cs, %0" : "=r"(cs));
    return static_cast<uint32_t>(cs) << 16 | static_cast<uint16_t>(reinterpret_cast<uintptr_t>(label));
}
