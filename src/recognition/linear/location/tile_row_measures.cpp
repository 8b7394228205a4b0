/*
 * Works out, for one image row, how strongly each pixel differs from its neighbours along four
 * directions, and adds the results to per-column totals. The vector loop takes sixteen pixels at a
 * time where SSE2 exists; the scalar Measure takes the rest, or the whole row elsewhere. Both
 * paths must keep the same arithmetic, or totals would depend on the platform and on where a
 * column falls in the row.
 */
#include "recognition/linear/location/tile_row_measures.hpp"

#include <algorithm>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelkar::recognition {

void TileRowMeasures::Measure(const uint8_t* up, const uint8_t* mid, const uint8_t* down, size_t x, int32_t threshold,
                              std::array<int32_t, 5>& out) {
    // Column x has its pixel at x + 1, because each row starts with one value of padding.
    const int32_t c = mid[x + 1];
    const int32_t g0 = std::abs(up[x + 1] - c) + std::abs(down[x + 1] - c);
    const int32_t g1 = std::abs(up[x + 2] - c) + std::abs(down[x] - c);
    const int32_t g2 = std::abs(mid[x] - c) + std::abs(mid[x + 2] - c);
    const int32_t g3 = std::abs(up[x] - c) + std::abs(down[x + 2] - c);
    const int32_t largest = std::max(std::max(g0, g1), std::max(g2, g3));
    const int32_t m02 = std::min(g0, g2), m13 = std::min(g1, g3);
    // Subtracting the smaller of each axis pair leaves at most one of the two non-zero. With 100
    // in the centre column, 20 left and 30 right, the differences are 0, 150, 150, 150, so only
    // direction 2 keeps its 150.
    out = {largest <= threshold ? largest : 255, g0 - m02, g1 - m13, g2 - m02, g3 - m13};
}

void TileRowMeasures::Add(const uint8_t* up, const uint8_t* mid, const uint8_t* down, size_t width, int32_t threshold,
                          const std::array<uint16_t*, 5>& columns) {
    size_t x = 0;
#if defined(__SSE2__)
    // Sixteen pixels a step: absolute differences in bytes, their pair sums
    // (at most 510) and everything after in 16-bit lanes.
    const __m128i zero = _mm_setzero_si128();
    const __m128i light = _mm_set1_epi16(255);
    // The largest difference lies in 0 to 510, so clamping to -1..511 changes no comparison.
    // Without it a threshold of 40000 would wrap to a negative lane and every pixel would count as
    // above.
    const __m128i limit = _mm_set1_epi16(static_cast<int16_t>(std::clamp(threshold, -1, 511)));
    // Saturating subtraction gives 0 in one order and the distance in the other, so the OR is the
    // absolute difference.
    const auto diff = [](__m128i a, __m128i b) { return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a)); };
    const auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const auto add = [](uint16_t* to, __m128i v) {
        __m128i* p = reinterpret_cast<__m128i*>(to);
        _mm_storeu_si128(p, _mm_add_epi16(_mm_loadu_si128(p), v));
    };
    // The furthest load ends at x + 17, which is at most width + 1, the last padding value.
    for (; x + 16 <= width; x += 16) {
        const __m128i c = load(mid + x + 1);
        const __m128i a0 = diff(load(up + x + 1), c), b0 = diff(load(down + x + 1), c);
        const __m128i a1 = diff(load(up + x + 2), c), b1 = diff(load(down + x), c);
        const __m128i a2 = diff(load(mid + x), c), b2 = diff(load(mid + x + 2), c);
        const __m128i a3 = diff(load(up + x), c), b3 = diff(load(down + x + 2), c);
        for (int half = 0; half < 2; ++half) {
            const auto widen = [&](__m128i v) { return half == 0 ? _mm_unpacklo_epi8(v, zero) : _mm_unpackhi_epi8(v, zero); };
            const __m128i g0 = _mm_add_epi16(widen(a0), widen(b0));
            const __m128i g1 = _mm_add_epi16(widen(a1), widen(b1));
            const __m128i g2 = _mm_add_epi16(widen(a2), widen(b2));
            const __m128i g3 = _mm_add_epi16(widen(a3), widen(b3));
            const __m128i largest = _mm_max_epi16(_mm_max_epi16(g0, g1), _mm_max_epi16(g2, g3));
            const __m128i m02 = _mm_min_epi16(g0, g2), m13 = _mm_min_epi16(g1, g3);
            const __m128i above = _mm_cmpgt_epi16(largest, limit);
            const __m128i edge = _mm_or_si128(_mm_and_si128(above, light), _mm_andnot_si128(above, largest));
            const size_t at = x + static_cast<size_t>(half) * 8;
            add(columns[0] + at, edge);
            add(columns[1] + at, _mm_sub_epi16(g0, m02));
            add(columns[2] + at, _mm_sub_epi16(g1, m13));
            add(columns[3] + at, _mm_sub_epi16(g2, m02));
            add(columns[4] + at, _mm_sub_epi16(g3, m13));
        }
    }
#endif
    std::array<int32_t, 5> m;
    for (; x < width; ++x) {
        Measure(up, mid, down, x, threshold, m);
        for (size_t k = 0; k < 5; ++k) columns[k][x] = static_cast<uint16_t>(columns[k][x] + m[k]);
    }
}

}  // namespace zelkar::recognition
