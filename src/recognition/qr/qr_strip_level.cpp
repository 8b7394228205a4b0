// Otsu levels of the finder search's strips: from a strip's counts, and
// straight from the gray pixels of a strip, the short ones without a pass
// over the 256 levels.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recognition/core/binarizer.hpp"
#include "recognition/qr/qr_finder_pattern_finder.hpp"

namespace zelkar::recognition {

namespace {

// The split of Otsu's level among splits 0 .. splits - 1 given by the pixel
// count and level sum up to each (-1 for none), scored apart: float sums of
// whole numbers below 2^24 are exact in any order, so the scores equal those
// of the running float sums.
int32_t BestSplit(const int32_t* below, const int32_t* sums, int32_t splits, int32_t all, int32_t total) {
    if (splits <= 0) return -1;
    const float sum = static_cast<float>(total);
    alignas(16) std::array<float, 256> scores;
    for (int32_t k = 0; k < splits; ++k) {
        const int32_t w = below[k];
        const float fw = static_cast<float>(w), rest = static_cast<float>(all - w);
        const float s = static_cast<float>(sums[k]);
        const float diff = s / fw - (sum - s) / rest;
        scores[static_cast<size_t>(k)] = (diff * diff) * fw * rest;
    }
    // The first split of the highest score above 0 (both sides of every
    // split hold pixels: the scores are finite and not negative).
    float best = 0.0f;
    int32_t k = 0;
#if defined(__SSE2__)
    __m128 high = _mm_setzero_ps();
    for (; k + 4 <= splits; k += 4) high = _mm_max_ps(high, _mm_load_ps(scores.data() + k));
    alignas(16) std::array<float, 4> lanes;
    _mm_store_ps(lanes.data(), high);
    best = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
#endif
    for (; k < splits; ++k) best = std::max(best, scores[static_cast<size_t>(k)]);
    if (!(best > 0.0f)) return -1;
    int32_t first = 0;
#if defined(__SSE2__)
    const __m128 wanted = _mm_set1_ps(best);
    for (; first + 4 <= splits; first += 4)
        if (const int found = _mm_movemask_ps(_mm_cmpeq_ps(_mm_load_ps(scores.data() + first), wanted)); found != 0)
            return first + __builtin_ctz(static_cast<uint32_t>(found));
#endif
    while (scores[static_cast<size_t>(first)] != best) ++first;
    return first;
}

// The darkest and the lightest pixel, sixteen at a time where SSE2 is there
// (the last sixteen may overlap the ones before).
void Extremes(std::span<const uint8_t> pixels, uint8_t& lo, uint8_t& hi) {
    const size_t n = pixels.size();
    const uint8_t* p = pixels.data();
#if defined(__SSE2__)
    if (n >= 16) {
        __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), high = low;
        size_t i = 16;
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            low = _mm_min_epu8(low, v);
            high = _mm_max_epu8(high, v);
        }
        if (i < n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
            low = _mm_min_epu8(low, v);
            high = _mm_max_epu8(high, v);
        }
        low = _mm_min_epu8(low, _mm_srli_si128(low, 8));
        high = _mm_max_epu8(high, _mm_srli_si128(high, 8));
        low = _mm_min_epu8(low, _mm_srli_si128(low, 4));
        high = _mm_max_epu8(high, _mm_srli_si128(high, 4));
        low = _mm_min_epu8(low, _mm_srli_si128(low, 2));
        high = _mm_max_epu8(high, _mm_srli_si128(high, 2));
        low = _mm_min_epu8(low, _mm_srli_si128(low, 1));
        high = _mm_max_epu8(high, _mm_srli_si128(high, 1));
        lo = static_cast<uint8_t>(_mm_cvtsi128_si32(low));
        hi = static_cast<uint8_t>(_mm_cvtsi128_si32(high));
        return;
    }
#endif
    for (size_t i = 0; i < n; ++i) {
        lo = std::min(lo, p[i]);
        hi = std::max(hi, p[i]);
    }
}

}  // namespace

int32_t QrFinderPatternFinder::StripLevel(std::span<const int32_t, 256> counts, int32_t lo, int32_t hi) {
    if (lo < 0 || hi > 255 || hi < lo) return Binarizer::OtsuThresholdOfCounts(counts, lo, hi);
    // Every level from the first occupied one to the last, with the pixel
    // count and level sum up to each. An empty level splits as the occupied
    // level before it (the same count and sum, so the same score) and comes
    // after it: the first best split is an occupied level, the one among the
    // occupied levels alone.
    int32_t first = lo, last = hi;
    while (first <= hi && counts[static_cast<size_t>(first)] == 0) ++first;
    if (first > hi) return 0;
    while (counts[static_cast<size_t>(last)] == 0) --last;
    std::array<int32_t, 256> below, sums;
    int64_t n = 0, total = 0;
    int32_t i = first;
#if defined(__SSE2__)
    // Levels of fewer than 2^15 pixels each, four at a time: a count and its
    // level fit 16 bits for their product, and the running sums (below
    // 2^23 pixels, 2^31 for the level sums) fit the lanes.
    if (last - first >= 4) {
        __m128i any = _mm_setzero_si128();
        int32_t k = first;
        for (; k + 4 <= last + 1; k += 4)
            any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts.data() + k)));
        for (; k <= last; ++k) any = _mm_or_si128(any, _mm_cvtsi32_si128(counts[static_cast<size_t>(k)]));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(any, _mm_set1_epi32(~0x7FFF)), _mm_setzero_si128())) ==
            0xFFFF) {
            __m128i belowCarry = _mm_setzero_si128(), sumCarry = _mm_setzero_si128();
            __m128i levels = _mm_setr_epi32(first, first + 1, first + 2, first + 3);
            const __m128i step = _mm_set1_epi32(4);
            const auto prefix = [](__m128i v, __m128i carry) {
                v = _mm_add_epi32(v, _mm_slli_si128(v, 4));
                v = _mm_add_epi32(v, _mm_slli_si128(v, 8));
                return _mm_add_epi32(v, carry);
            };
            for (; i + 4 <= last + 1; i += 4) {
                const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts.data() + i));
                const __m128i b = prefix(c, belowCarry), t = prefix(_mm_madd_epi16(c, levels), sumCarry);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(below.data() + (i - first)), b);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(sums.data() + (i - first)), t);
                belowCarry = _mm_shuffle_epi32(b, _MM_SHUFFLE(3, 3, 3, 3));
                sumCarry = _mm_shuffle_epi32(t, _MM_SHUFFLE(3, 3, 3, 3));
                levels = _mm_add_epi32(levels, step);
            }
            n = _mm_cvtsi128_si32(belowCarry);
            total = _mm_cvtsi128_si32(sumCarry);
        }
    }
#endif
    for (; i <= last; ++i) {
        const int32_t c = counts[static_cast<size_t>(i)];
        n += c;
        total += int64_t{c} * i;
        below[static_cast<size_t>(i - first)] = static_cast<int32_t>(n);
        sums[static_cast<size_t>(i - first)] = static_cast<int32_t>(total);
    }
    // Larger strips take the running sums.
    if (total >= (int64_t{1} << 24) || n > INT32_MAX) return Binarizer::OtsuThresholdOfCounts(counts, lo, hi);
    // The last occupied level leaves nothing above it: it splits nothing.
    const int32_t k = BestSplit(below.data(), sums.data(), last - first, static_cast<int32_t>(n), static_cast<int32_t>(total));
    return k < 0 ? 0 : first + k;
}

std::optional<int32_t> QrFinderPatternFinder::ContrastLevel(std::span<const uint8_t> pixels, int32_t smallestRange) {
    const size_t n = pixels.size();
    if (n == 0) return std::nullopt;
    // The extremes first: a strip without contrast is left before counting.
    uint8_t lo = 255, hi = 0;
    Extremes(pixels, lo, hi);
    if (hi - lo < smallestRange) return std::nullopt;
    if (n > kShortStrip) {
        std::array<int32_t, 256> counts{};
        for (uint8_t v : pixels) ++counts[v];
        return static_cast<uint8_t>(StripLevel(counts, lo, hi));
    }
    // A short strip (the cuts and boxes of the candidate checks): counts of
    // a byte, whose occupied levels are picked sixteen at a time.
    alignas(16) std::array<uint8_t, 256> counts{};
    const uint8_t* p = pixels.data();
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        ++counts[p[i]];
        ++counts[p[i + 1]];
        ++counts[p[i + 2]];
        ++counts[p[i + 3]];
    }
    for (; i < n; ++i) ++counts[p[i]];
    std::array<int32_t, 257> levels, below, sums;
    int32_t m = 0, seen = 0, total = 0;
    const auto take = [&](int32_t v) {
        const int32_t c = counts[static_cast<size_t>(v)];
        seen += c;
        total += c * v;
        levels[static_cast<size_t>(m)] = v;
        below[static_cast<size_t>(m)] = seen;
        sums[static_cast<size_t>(m)] = total;
        ++m;
    };
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (int32_t base = lo & ~15; base <= hi; base += 16) {
        const __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(counts.data() + base));
        for (uint32_t bits = ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(c, zero))) & 0xFFFFu; bits != 0;
             bits &= bits - 1)
            take(base + __builtin_ctz(bits));
    }
#else
    for (int32_t v = lo; v <= hi; ++v)
        if (counts[static_cast<size_t>(v)] != 0) take(v);
#endif
    const int32_t k = BestSplit(below.data(), sums.data(), m - 1, static_cast<int32_t>(n), total);
    return static_cast<uint8_t>(k < 0 ? 0 : levels[static_cast<size_t>(k)]);
}

}  // namespace zelkar::recognition
