#pragma once
// The column passes of the local-statistics binarizer over the columns whose
// windows lie inside the picture, four at a time in SSE2 (the same
// operations on the same values, so the same floats as one at a time); each
// returns the first column not done (the caller does the rest one by one).
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelkar::recognition::local_statistics {

#if defined(__SSE2__)
// The count of each window (at least 1) and level(x) / count for columns
// [from, to), four at a time; level(x) gives the level sums of columns x and
// x + 1 as two floats. Returns the first column not done.
template <class Level>
size_t MeanColumnsWith(const int32_t* countTop, const int32_t* countBottom, size_t r, size_t from, size_t to,
                       int32_t* c, float* e, Level level) {
    size_t x = from;
    const auto loadI = [](const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); };
    const __m128i one = _mm_set1_epi32(1), zero = _mm_setzero_si128();
    for (; x + 4 <= to; x += 4) {
        const size_t a = x - r, b = x + r + 1;
        __m128i count = _mm_add_epi32(loadI(countBottom + b), loadI(countTop + a));
        count = _mm_sub_epi32(_mm_sub_epi32(count, loadI(countTop + b)), loadI(countBottom + a));
        const __m128i positive = _mm_cmpgt_epi32(count, zero);
        count = _mm_or_si128(_mm_and_si128(positive, count), _mm_andnot_si128(positive, one));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(c + x), count);
        const __m128 sums = _mm_movelh_ps(level(x), level(x + 2));
        _mm_storeu_ps(e + x, _mm_div_ps(sums, _mm_cvtepi32_ps(count)));
    }
    return x;
}
#endif

// Second pass over columns [from, to) whose windows [x - r, x + r + 1) lie
// inside the picture: the count of each window (at least 1) and the mean of
// its levels (integer multiples of 2^-31) for every column, also where none
// is read. Returns the first column not done.
inline size_t MeanColumns(const int32_t* countTop, const int32_t* countBottom, const int64_t* levelTop,
                          const int64_t* levelBottom, size_t r, size_t from, size_t to, int32_t* c, float* e) {
#if defined(__SSE2__)
    const auto loadI = [](const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); };
    // 2^52 + v for 0 <= v < 2^52 as a double's bits: v converted exactly.
    const __m128i magic = _mm_set1_epi64x(0x4330000000000000);
    const __m128d offset = _mm_set1_pd(0x1p52), scale = _mm_set1_pd(0x1p-31);
    return MeanColumnsWith(countTop, countBottom, r, from, to, c, e, [&](size_t at) {
        const size_t a = at - r, b = at + r + 1;
        __m128i v = _mm_add_epi64(loadI(levelBottom + b), loadI(levelTop + a));
        v = _mm_sub_epi64(_mm_sub_epi64(v, loadI(levelTop + b)), loadI(levelBottom + a));
        const __m128d d = _mm_sub_pd(_mm_castsi128_pd(_mm_add_epi64(v, magic)), offset);
        return _mm_cvtpd_ps(_mm_mul_pd(d, scale));
    });
#else
    (void)countTop, (void)countBottom, (void)levelTop, (void)levelBottom, (void)r, (void)to, (void)c, (void)e;
    return from;
#endif
}

// The same for pictures whose level sums are doubles: the window sum in the
// scalar order of its four terms, converted to single floats, then divided.
inline size_t MeanColumnsOfDoubles(const int32_t* countTop, const int32_t* countBottom, const double* levelTop,
                                   const double* levelBottom, size_t r, size_t from, size_t to, int32_t* c, float* e) {
#if defined(__SSE2__)
    return MeanColumnsWith(countTop, countBottom, r, from, to, c, e, [&](size_t at) {
        const size_t a = at - r, b = at + r + 1;
        __m128d v = _mm_add_pd(_mm_loadu_pd(levelBottom + b), _mm_loadu_pd(levelTop + a));
        v = _mm_sub_pd(_mm_sub_pd(v, _mm_loadu_pd(levelTop + b)), _mm_loadu_pd(levelBottom + a));
        return _mm_cvtpd_ps(v);
    });
#else
    (void)countTop, (void)countBottom, (void)levelTop, (void)levelBottom, (void)r, (void)to, (void)c, (void)e;
    return from;
#endif
}

// Third pass over such columns: the threshold e + sqrt(mean g) / 2 where the
// window holds at least nMin high-contrast pixels (`area` pixels in all);
// dark pixels get 0 and their threshold level. Returns the first column not done.
inline size_t ThresholdColumns(const double* gTop, const double* gBottom, size_t r, size_t from, size_t to,
                               const int32_t* c, const float* e, const uint8_t* p, float nMin, float area, uint8_t* o,
                               uint8_t* levels) {
    size_t x = from;
#if defined(__SSE2__)
    const __m128 minimum = _mm_set1_ps(nMin), areas = _mm_set1_ps(area), half = _mm_set1_ps(0.5f),
                 full = _mm_set1_ps(255.0f);
    const auto sum = [&](size_t at) {
        const size_t a = at - r, b = at + r + 1;
        __m128d s = _mm_add_pd(_mm_loadu_pd(gBottom + b), _mm_loadu_pd(gTop + a));
        s = _mm_sub_pd(_mm_sub_pd(s, _mm_loadu_pd(gTop + b)), _mm_loadu_pd(gBottom + a));
        return _mm_cvtpd_ps(s);
    };
    for (; x + 4 <= to; x += 4) {
        const __m128 counted = _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + x)));
        const __m128 judged = _mm_cmpge_ps(counted, minimum);
        const __m128 mean = _mm_div_ps(_mm_movelh_ps(sum(x), sum(x + 2)), areas);
        const __m128 t = _mm_add_ps(_mm_loadu_ps(e + x), _mm_mul_ps(_mm_sqrt_ps(mean), half));
        uint32_t four;
        std::memcpy(&four, p + x, 4);
        const __m128i pixels = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int32_t>(four)),
                                                                     _mm_setzero_si128()),
                                                  _mm_setzero_si128());
        const __m128 unit = _mm_div_ps(_mm_cvtepi32_ps(pixels), full);
        const __m128i dark = _mm_castps_si128(_mm_and_ps(judged, _mm_cmple_ps(unit, t)));
        // The level in 0..255 (saturating packs clamp it; a value that is
        // not a number converts to the lowest integer, clamped to 0 as
        // the saturating cast gives 0).
        const __m128i level = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(t, full), half));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(_mm_and_si128(dark, level), _mm_setzero_si128()), _mm_setzero_si128());
        const __m128i marks = _mm_packs_epi16(_mm_packs_epi32(dark, _mm_setzero_si128()), _mm_setzero_si128());
        const int32_t levelBytes = _mm_cvtsi128_si32(bytes), darkBytes = _mm_cvtsi128_si32(marks);
        const int32_t outBytes = ~darkBytes;
        std::memcpy(levels + x, &levelBytes, 4);
        std::memcpy(o + x, &outBytes, 4);
    }
#else
    (void)gTop, (void)gBottom, (void)r, (void)to, (void)c, (void)e, (void)p, (void)nMin, (void)area, (void)o, (void)levels;
#endif
    return x;
}


}  // namespace zelkar::recognition::local_statistics
