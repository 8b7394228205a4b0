#pragma once
// Numeric helpers that give defined results where C++ leaves behaviour
// undefined: saturating conversions, wrapping arithmetic, checked access,
// checked division and checked shifts.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "util/errors.hpp"

namespace zelkar {

// Float to integer: NaN gives 0, out-of-range values clamp, others truncate.
template <class Int, class Float>
constexpr Int SaturatingCast(Float value) {
    static_assert(std::is_integral_v<Int> && std::is_floating_point_v<Float>);
    if (value != value) return 0;
    // Compared in a type that holds the value and both bounds exactly:
    // double for integers of up to 32 bits (no x87 round trip), else long double.
    using Wide = std::conditional_t<(sizeof(Int) <= 4 && sizeof(Float) <= sizeof(double)), double, long double>;
    constexpr Wide lo = static_cast<Wide>(std::numeric_limits<Int>::min());
    constexpr Wide hi = static_cast<Wide>(std::numeric_limits<Int>::max());
    const Wide v = static_cast<Wide>(value);
    if (v <= lo) return std::numeric_limits<Int>::min();
    if (v >= hi) return std::numeric_limits<Int>::max();
    return static_cast<Int>(v);
}
inline int32_t ToInt32Saturating(double value) { return SaturatingCast<int32_t>(value); }
inline int64_t ToInt64Saturating(double value) { return SaturatingCast<int64_t>(value); }

// Nearest integer, ties to even, then saturated.
inline int32_t RoundToInt32(double value) { return SaturatingCast<int32_t>(std::nearbyint(value)); }

// std::lround inline: the nearest integer, halves away from zero. Values
// beyond 2^62 and NaN go to std::lround itself.
inline long RoundHalfAway(double value) {
    if (!(std::fabs(value) < 0x1p62)) return std::lround(value);
    long whole = static_cast<long>(value);  // towards zero
    const double rest = value - static_cast<double>(whole);  // exact
    if (rest >= 0.5) ++whole;
    else if (rest <= -0.5) --whole;
    return whole;
}

// Wrapping 32-bit arithmetic (two's complement), done in unsigned.
constexpr int32_t WrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t WrappingSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t WrappingMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
constexpr int32_t WrappingNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
constexpr int64_t WrappingAdd64(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
constexpr int64_t WrappingMul64(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// Element access whose index comes from data: out of range is a failure.
template <class Container>
constexpr auto& CheckedAt(Container& c, int64_t index) {
    if (index < 0 || static_cast<uint64_t>(index) >= static_cast<uint64_t>(std::size(c))) {
        throw IndexOutOfRangeException();
    }
    return c[static_cast<size_t>(index)];
}

// Integer division and remainder whose divisor comes from data.
template <class Int>
constexpr Int CheckedDiv(Int a, Int b) {
    static_assert(std::is_integral_v<Int>);
    if (b == 0) throw ArgumentException("Attempted to divide by zero.");
    if constexpr (std::is_signed_v<Int>) {
        if (b == -1) return static_cast<Int>(std::make_unsigned_t<Int>(0) - static_cast<std::make_unsigned_t<Int>>(a));
    }
    return a / b;
}
template <class Int>
constexpr Int CheckedMod(Int a, Int b) {
    static_assert(std::is_integral_v<Int>);
    if (b == 0) throw ArgumentException("Attempted to divide by zero.");
    if constexpr (std::is_signed_v<Int>) {
        if (b == -1) return 0;
    }
    return a % b;
}

// Shifts with the count checked: a count outside [0, bits) is a failure.
template <class Int>
constexpr Int CheckedShl(Int value, int count) {
    static_assert(std::is_integral_v<Int>);
    if (count < 0 || count >= static_cast<int>(sizeof(Int) * 8)) throw ArgumentOutOfRangeException("Shift count out of range.");
    using U = std::make_unsigned_t<Int>;
    return static_cast<Int>(static_cast<U>(value) << count);
}
template <class Int>
constexpr Int CheckedShr(Int value, int count) {
    static_assert(std::is_integral_v<Int>);
    if (count < 0 || count >= static_cast<int>(sizeof(Int) * 8)) throw ArgumentOutOfRangeException("Shift count out of range.");
    return static_cast<Int>(value >> count);
}
// Shift as the original platform does it for 32-bit values: count masked to 5 bits.
constexpr int32_t ShlMasked(int32_t value, int count) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) << (count & 31));
}
constexpr int32_t ShrMasked(int32_t value, int count) { return value >> (count & 31); }
constexpr uint32_t ShrUnsignedMasked(uint32_t value, int count) { return value >> (count & 31); }

// Size product of two non-negative counts in 64 bits, failing past a limit.
inline uint64_t CheckedSize(int64_t a, int64_t b, uint64_t limit = std::numeric_limits<uint32_t>::max()) {
    if (a < 0 || b < 0) throw ArgumentOutOfRangeException("Negative size.");
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * static_cast<unsigned __int128>(b);
    if (p > limit) throw ArgumentOutOfRangeException("Size too large.");
    return static_cast<uint64_t>(p);
}

}  // namespace zelkar
