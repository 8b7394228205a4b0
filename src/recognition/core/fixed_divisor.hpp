#pragma once
// Truncating division by a fixed divisor through multiplications: with
// M = 2^64 / d rounded up, floor(u / d) = floor(M u / 2^64) for every u below
// 2^32, so each quotient is the one of `/` without a division's latency.

#include <cstdint>

namespace zelkar::recognition {

class FixedDivisor {
public:
    // d from 2 to 2^31 - 1.
    explicit FixedDivisor(int32_t d) : magic_(UINT64_MAX / static_cast<uint64_t>(d) + 1) {}

    // v / d as C++ computes it (towards zero), for any 32-bit v but INT32_MIN.
    int32_t Quotient(int32_t v) const {
        const uint64_t u = v < 0 ? 0u - static_cast<uint64_t>(static_cast<int64_t>(v)) : static_cast<uint64_t>(v);
        // The high 64 bits of magic * u from 32-bit halves: the sum stays
        // below 2^64, so no carry is lost.
        const uint64_t high = (magic_ >> 32) * u, low = (magic_ & 0xFFFFFFFFu) * u;
        const auto q = static_cast<int32_t>((high + (low >> 32)) >> 32);
        return v < 0 ? -q : q;
    }

private:
    uint64_t magic_;
};

}  // namespace zelkar::recognition
