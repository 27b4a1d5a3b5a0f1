// The block copy and fill the compiler calls on its own, compiled for real mode with the
// program (the toolchain's own copies are 32-bit code). Built without builtins, so the
// loop below is never turned back into a call to these.
#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memcpy(void* to, const void* from, size_t count) {
    void* result = to;
    __asm__ volatile("rep movsb (%%esi), %%es:(%%edi)" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
    return result;
}

void* memmove(void* to, const void* from, size_t count) {
    uint8_t* t = static_cast<uint8_t*>(to);
    const uint8_t* f = static_cast<const uint8_t*>(from);
    if (t <= f || t >= f + count) return memcpy(to, from, count);
    while (count > 0) {
        count--;
        t[count] = f[count];
    }
    return to;
}

void* memset(void* to, int value, size_t count) {
    void* result = to;
    __asm__ volatile("rep stosb %%al, %%es:(%%edi)" : "+D"(to), "+c"(count) : "a"(value) : "memory");
    return result;
}

}  // extern "C"
