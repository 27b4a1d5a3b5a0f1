// The 64-bit division the compiler calls on its own (the integrity test's progress
// product), compiled for real mode with the program: the toolchain's own copies are 32-bit
// code. Plain C++, so the unit tests run it on the host too.
#include <stdint.h>

namespace {
uint64_t Magnitude(int64_t value) {
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}
}  // namespace

extern "C" {

// Shift and subtract, one quotient bit per step; only constant shifts, which the
// compiler does inline.
uint64_t __udivmoddi4(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
    uint64_t quotient = 0, rest = 0;
    for (int bit = 0; bit < 64; bit++) {
        rest = (rest << 1) | (dividend >> 63);
        dividend <<= 1;
        quotient <<= 1;
        if (rest >= divisor) {
            rest -= divisor;
            quotient |= 1;
        }
    }
    if (remainder != nullptr) *remainder = rest;
    return quotient;
}

uint64_t __udivdi3(uint64_t dividend, uint64_t divisor) { return __udivmoddi4(dividend, divisor, nullptr); }

uint64_t __umoddi3(uint64_t dividend, uint64_t divisor) {
    uint64_t rest;
    __udivmoddi4(dividend, divisor, &rest);
    return rest;
}

int64_t __divdi3(int64_t dividend, int64_t divisor) {
    uint64_t quotient = __udivmoddi4(Magnitude(dividend), Magnitude(divisor), nullptr);
    bool negative = (dividend < 0) != (divisor < 0);
    return static_cast<int64_t>(negative ? 0 - quotient : quotient);
}

int64_t __moddi3(int64_t dividend, int64_t divisor) {
    uint64_t rest;
    __udivmoddi4(Magnitude(dividend), Magnitude(divisor), &rest);
    return static_cast<int64_t>(dividend < 0 ? 0 - rest : rest);
}

}  // extern "C"
