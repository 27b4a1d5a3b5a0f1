// The DOS program's own 64-bit division routines, run on the host against the host's
// division: quotients truncate toward zero, remainders take the dividend's sign, and the
// extremes of both widths come out exact.
#include <gtest/gtest.h>
#include <stdint.h>

extern "C" {
uint64_t __udivmoddi4(uint64_t dividend, uint64_t divisor, uint64_t* remainder);
uint64_t __udivdi3(uint64_t dividend, uint64_t divisor);
uint64_t __umoddi3(uint64_t dividend, uint64_t divisor);
int64_t __divdi3(int64_t dividend, int64_t divisor);
int64_t __moddi3(int64_t dividend, int64_t divisor);
}

namespace {

struct Division {
    int64_t dividend, divisor;
};

const Division kCases[] = {
    {0, 1},
    {7, 2},
    {-7, 2},
    {7, -2},
    {-7, -2},
    {1, 3},
    {2061237LL * 57, 2063029},  // the progress product of the sample release's last entry
    {INT64_MAX, 1},
    {INT64_MAX, INT64_MAX},
    {INT64_MIN + 1, -1},
    {INT64_MIN, 2},
    {INT64_MIN, INT64_MAX},
    {0x123456789ABCDEFLL, 0x1000000},
    {0x7FFFFFFF00000000LL, 0xFFFFFFFFLL},
    {-0x7FFFFFFF00000000LL, 0x100000001LL},
};

TEST(DivisionHelpers, SignedAsTheHostDivides) {
    for (const Division& c : kCases) {
        EXPECT_EQ(c.dividend / c.divisor, __divdi3(c.dividend, c.divisor))
            << c.dividend << " / " << c.divisor;
        EXPECT_EQ(c.dividend % c.divisor, __moddi3(c.dividend, c.divisor))
            << c.dividend << " % " << c.divisor;
    }
}

TEST(DivisionHelpers, UnsignedAsTheHostDivides) {
    for (const Division& c : kCases) {
        uint64_t dividend = static_cast<uint64_t>(c.dividend), divisor = static_cast<uint64_t>(c.divisor);
        uint64_t rest = 0;
        EXPECT_EQ(dividend / divisor, __udivmoddi4(dividend, divisor, &rest)) << dividend << " / " << divisor;
        EXPECT_EQ(dividend % divisor, rest) << dividend << " % " << divisor;
        EXPECT_EQ(dividend / divisor, __udivdi3(dividend, divisor));
        EXPECT_EQ(dividend % divisor, __umoddi3(dividend, divisor));
    }
}

}  // namespace
