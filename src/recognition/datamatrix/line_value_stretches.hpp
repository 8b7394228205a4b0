#pragma once
// Tests on the gray levels along one line of the deskewer's edge search:
// the extremes of a stretch of them, whether every long enough stretch meets
// both extremes, and whether a long enough stretch stays below a level.
// Sixteen values at a time where the stretch allows.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelkar::recognition::line_value_stretches {

// The lowest and highest of values [from, to) (255 and 0 when empty).
inline void Extremes(const uint8_t* values, size_t from, size_t to, int32_t& lowest, int32_t& highest) {
    uint8_t low = 255, high = 0;
    size_t k = from;
#if defined(__SSE2__)
    if (to >= from + 16) {
        __m128i lo = _mm_set1_epi8(static_cast<char>(0xFF)), hi = _mm_setzero_si128();
        for (; k + 16 <= to; k += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + k));
            lo = _mm_min_epu8(lo, v);
            hi = _mm_max_epu8(hi, v);
        }
        alignas(16) uint8_t l[16], h[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(l), lo);
        _mm_store_si128(reinterpret_cast<__m128i*>(h), hi);
        for (int i = 0; i < 16; ++i) {
            low = std::min(low, l[i]);
            high = std::max(high, h[i]);
        }
    }
#endif
    for (; k < to; ++k) {
        low = std::min(low, values[k]);
        high = std::max(high, values[k]);
    }
    lowest = low;
    highest = high;
}

// True when the values within [n - need, need - 1], which every stretch of
// `need` values covers, hold a value at most `lowest` and one at least `highest`.
inline bool CrossesBothExtremes(const std::vector<uint8_t>& values, double need, int32_t lowest, int32_t highest) {
    const auto n = static_cast<double>(values.size());
    if (!(need > n / 2) || need > n) return false;
    const auto from = static_cast<size_t>(n - need), to = static_cast<size_t>(need);
    if (from >= to) return false;
    int32_t low = 255, high = 0;
    Extremes(values.data(), from, to, low, high);
    return low <= lowest && high >= highest;
}

// True when some stretch of values below `level` is at least `length` long.
inline bool HasStretchBelow(const std::vector<uint8_t>& values, int32_t level, double length) {
    if (!(length > 0)) return true;
    const size_t n = values.size();
    if (length > static_cast<double>(n)) return false;
    const auto m = static_cast<size_t>(std::ceil(length));
    const uint8_t* v = values.data();
    if (2 * m > n) {
        // Every stretch of m values covers [n - m, m): that part below the
        // level, then the stretch through it as far as it goes both ways.
        int32_t low = 255, high = 0;
        Extremes(v, n - m, m, low, high);
        if (high >= level) return false;
        size_t first = n - m, end = m;
        while (first > 0 && v[first - 1] < level) --first;
        while (end < n && v[end] < level) ++end;
        return end - first >= m;
    }
    size_t current = 0;
    for (size_t k = 0; k < n; ++k) {
        current = v[k] < level ? current + 1 : 0;
        if (current >= m) return true;
    }
    return false;
}

}  // namespace zelkar::recognition::line_value_stretches
