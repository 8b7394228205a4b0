// Division through multiplication against the machine's division: divisors
// of every size (powers of two and their neighbours, the largest), dividends
// near multiples, near zero and at both ends of the 32-bit range.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "recognition/core/fixed_divisor.hpp"

namespace zelkar::recognition {
namespace {

TEST(FixedDivisor, QuotientsTruncateAsDivisionDoes) {
    const std::vector<int32_t> divisors = {2,     3,      6,       7,         17,        27,        100,       255,
                                           1000,  65535,  65536,   65537,     1 << 20,   (1 << 20) + 1, 1 << 30,
                                           (1 << 30) + 1, INT32_MAX - 1, INT32_MAX};
    std::mt19937 random(37);
    for (const int32_t d : divisors) {
        const FixedDivisor divisor(d);
        std::vector<int64_t> values = {0, 1, -1, INT32_MAX, INT32_MAX - 1, -INT32_MAX, -INT32_MAX + 1};
        for (int64_t k = -3; k <= 3; ++k)
            for (int64_t e = -1; e <= 1; ++e) values.push_back(k * d + e);
        for (int64_t v = -3000; v <= 3000; ++v) values.push_back(v);
        for (int i = 0; i < 20000; ++i) values.push_back(static_cast<int32_t>(random()));
        for (const int64_t wide : values) {
            if (wide <= INT32_MIN || wide > INT32_MAX) continue;
            const auto v = static_cast<int32_t>(wide);
            ASSERT_EQ(divisor.Quotient(v), v / d) << v << " / " << d;
        }
    }
}

}  // namespace
}  // namespace zelkar::recognition
