// The binarizers that compare each pixel with the mean of its window: the
// local mean (the mean's level and the pixel's distance from it, both
// thresholded at their Otsu levels) and the adaptive threshold. Window means
// come from the shared summed-area rows (GrayWindowMeans), the inner columns
// four at a time in SSE2 with the same operations on the same values.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recognition/core/binarizer.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/min_max_filter.hpp"
#include "recognition/core/rolling_window_sums.hpp"
#include "recognition/core/scratch_buffer.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

// Black where a pixel is 0; where the local spread is above its threshold,
// where the local level is at or above the pixel; elsewhere where both the
// level and the pixel are below the level threshold. Without branches, in
// bytes (the compiler vectorises it).
GrayImage ClassifyByLevelAndSpread(const GrayImage& image, const uint8_t* level, const uint8_t* spread, size_t n,
                                   int32_t tLevel, int32_t tSpread) {
    GrayImage out(image.Width, image.Height, 255);
    const auto tL = static_cast<uint8_t>(tLevel), tS = static_cast<uint8_t>(tSpread);
    const uint8_t* p = image.Pixels.data();
    uint8_t* o = out.Pixels.data();
    for (size_t i = 0; i < n; ++i) {
        const uint8_t l = level[i], v = p[i];
        const bool wide = spread[i] > tS;
        const bool dark = (v == 0) | (wide & (l >= v)) | (!wide & (l < tL) & (v < tL));
        o[i] = dark ? 0 : 255;
    }
    return out;
}

// Window means rounded to levels, and each pixel's distance from its level,
// for pixels [0, n); four at a time in SSE2 (the mean in [0, 255], so the
// truncation needs no saturation and the packs clamp as the scalar clamp).
void RoundMeans(const float* means, const uint8_t* p, size_t n, uint8_t* level, uint8_t* deviation) {
    size_t x = 0;
#if defined(__SSE2__)
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= n; x += 4) {
        const __m128i m = _mm_cvttps_epi32(_mm_add_ps(_mm_loadu_ps(means + x), half));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(m, zero), zero);
        uint32_t pixels;
        std::memcpy(&pixels, p + x, 4);
        const __m128i v = _mm_cvtsi32_si128(static_cast<int32_t>(pixels));
        const __m128i d = _mm_or_si128(_mm_subs_epu8(v, bytes), _mm_subs_epu8(bytes, v));
        const int32_t levelBytes = _mm_cvtsi128_si32(bytes), deviationBytes = _mm_cvtsi128_si32(d);
        std::memcpy(level + x, &levelBytes, 4);
        std::memcpy(deviation + x, &deviationBytes, 4);
    }
#endif
    for (; x < n; ++x) {
        const int32_t m = std::clamp(SaturatingCast<int32_t>(means[x] + 0.5f), 0, 255);
        level[x] = static_cast<uint8_t>(m);
        deviation[x] = static_cast<uint8_t>(std::abs(p[x] - m));
    }
}

// The adaptive classes of pixels [0, n) from their window means, four a
// step in SSE2 by the scalar float operations (pixels 0 and 255 keep their
// class whatever the threshold). Returns the first pixel not done.
size_t AdaptiveColumns(const uint8_t* p, const float* means, size_t n, float k, uint8_t* o) {
    size_t x = 0;
#if defined(__SSE2__)
    const __m128 full = _mm_set1_ps(255.0f), one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f), factor = _mm_set1_ps(k);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128i zero = _mm_setzero_si128(), white = _mm_set1_epi8(-1);
    for (; x + 4 <= n; x += 4) {
        uint32_t four;
        std::memcpy(&four, p + x, 4);
        const __m128i bytes = _mm_cvtsi32_si128(static_cast<int32_t>(four));
        const __m128 v = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
        const __m128 m = _mm_loadu_ps(means + x);
        const __m128 d = _mm_sub_ps(v, m);
        const __m128 u = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_div_ps(d, _mm_sub_ps(full, d)), one), factor), one);
        // min(255, t) as std::min gives it: t where t < 255, else 255.
        const __m128 t = _mm_min_ps(_mm_add_ps(_mm_mul_ps(m, _mm_and_ps(u, magnitude)), half), full);
        const __m128i above = _mm_castps_si128(_mm_cmpgt_ps(v, t));
        const __m128i marks = _mm_packs_epi16(_mm_packs_epi32(above, zero), zero);
        const __m128i classes = _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi8(bytes, zero), marks), _mm_cmpeq_epi8(bytes, white));
        const int32_t out = _mm_cvtsi128_si32(classes);
        std::memcpy(o + x, &out, 4);
    }
#else
    (void)p, (void)means, (void)n, (void)k, (void)o;
#endif
    return x;
}

}  // namespace

GrayImage Binarizer::BinarizeLocalMean(const GrayImage& image, int32_t r) {
    const size_t n = ImageOps::CheckedPixelCount(image);
    if (r < 0) ThrowArgumentOutOfRange("r", "The window radius must not be negative.");
    const int32_t w = image.Width, h = image.Height;
    // Window means from summed-area rows (the same means as a whole table).
    GrayWindowMeans means(image.Pixels.data(), w, h, r);
    const auto width = static_cast<size_t>(std::max(w, 0));
    ScratchBuffer buffer, meanBuffer;
    uint8_t* const level = buffer.Take<uint8_t>(std::max<size_t>(2 * n, 1));
    uint8_t* const deviation = level + n;
    float* const rowMeans = meanBuffer.Take<float>(std::max<size_t>(width, 1));
    GrayHistogram hm{}, hd{};
    for (int32_t y = 0; y < h; ++y) {
        means.RowMeans(y, rowMeans);
        const size_t row = static_cast<size_t>(y) * width;
        uint8_t* l = level + row;
        uint8_t* d = deviation + row;
        RoundMeans(rowMeans, image.Pixels.data() + row, width, l, d);
        for (size_t x = 0; x < width; ++x) {
            ++hm[l[x]];
            ++hd[d[x]];
        }
    }
    return ClassifyByLevelAndSpread(image, level, deviation, n, OtsuThreshold(hm), OtsuThreshold(hd));
}

GrayImage Binarizer::BinarizeAdaptive(const GrayImage& image, int32_t r, float k) {
    ImageOps::CheckedPixelCount(image);
    if (r < 0) ThrowArgumentOutOfRange("r", "The window radius must not be negative.");
    GrayWindowMeans means(image.Pixels.data(), image.Width, image.Height, r);
    GrayImage out(image.Width, image.Height, 0);
    const auto width = static_cast<size_t>(std::max(image.Width, 0));
    ScratchBuffer meanBuffer;
    float* const rowMeans = meanBuffer.Take<float>(std::max<size_t>(width, 1));
    for (int32_t y = 0; y < image.Height; ++y) {
        means.RowMeans(y, rowMeans);
        const uint8_t* p = image.Pixels.data() + static_cast<size_t>(y) * width;
        uint8_t* o = out.Pixels.data() + static_cast<size_t>(y) * width;
        for (size_t x = AdaptiveColumns(p, rowMeans, width, k, o); x < width; ++x) {
            const uint8_t pixel = p[x];
            if (pixel == 0) continue;
            if (pixel == 255) {
                o[x] = 255;
                continue;
            }
            const float pf = pixel;
            const float m = rowMeans[x];
            const float t = std::min(255.0f, m * std::fabs(((pf - m) / (255.0f - (pf - m)) - 1.0f) * k + 1.0f) + 0.5f);
            if (pf > t) o[x] = 255;
        }
    }
    return out;
}


}  // namespace zelkar::recognition
