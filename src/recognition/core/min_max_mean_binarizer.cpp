// The min-max-mean binarizer: threshold ((max - min) (255 - p) / 255 + mean)
// k + 1/2 per pixel, from the window extremes (MinMaxRows) and the window
// means (GrayWindowMeans) row by row; four pixels at a time in SSE2 with the
// same operations on the same values.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recognition/core/document_binarizer.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/min_max_rows.hpp"
#include "recognition/core/rolling_window_sums.hpp"
#include "recognition/core/scratch_buffer.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

// One row of thresholds and classes; returns the first pixel not done.
size_t ThresholdRow(const uint8_t* lows, const uint8_t* highs, const uint8_t* p, const float* mean, size_t width, float k,
                    uint8_t* levels, uint8_t* o) {
    size_t x = 0;
#if defined(__SSE2__)
    const __m128 full = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f), factor = _mm_set1_ps(k);
    const __m128i zero = _mm_setzero_si128();
    const auto floats = [&](const uint8_t* bytes) {
        uint32_t four;
        std::memcpy(&four, bytes, 4);
        return _mm_cvtepi32_ps(_mm_unpacklo_epi16(
            _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int32_t>(four)), zero), zero));
    };
    for (; x + 4 <= width; x += 4) {
        const __m128 lo = floats(lows + x), hi = floats(highs + x), v = floats(p + x);
        const __m128 spread = _mm_div_ps(_mm_mul_ps(_mm_sub_ps(hi, lo), _mm_sub_ps(full, v)), full);
        const __m128 t = _mm_min_ps(_mm_add_ps(_mm_mul_ps(_mm_add_ps(spread, _mm_loadu_ps(mean + x)), factor), half), full);
        // t is at most 255; below 0 the conversion and the saturating packs
        // give 0, as the saturating cast and the clamp do.
        const __m128i level = _mm_cvttps_epi32(t);
        const int32_t levelBytes = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(level, zero), zero));
        const __m128i light = _mm_castps_si128(_mm_cmplt_ps(t, v));
        const int32_t lightBytes = _mm_cvtsi128_si32(_mm_packs_epi16(_mm_packs_epi32(light, zero), zero));
        std::memcpy(levels + x, &levelBytes, 4);
        std::memcpy(o + x, &lightBytes, 4);
    }
#else
    (void)lows, (void)highs, (void)p, (void)mean, (void)width, (void)k, (void)levels, (void)o;
#endif
    return x;
}

}  // namespace

GrayImage DocumentBinarizer::BinarizeMinMaxMean(const GrayImage& image, int32_t r, GrayImage& thresholds, float k) {
    ImageOps::CheckedPixelCount(image);
    if (r < 0) ThrowArgumentOutOfRange("r", "The window radius must not be negative.");
    const int32_t w = image.Width, h = image.Height;
    MinMaxRows extremes(image, r >= 1073741823 ? 2147483647 : 2 * r + 1);
    // Window means from summed-area rows (the same means as a whole table).
    GrayWindowMeans means(image.Pixels.data(), w, h, r);
    GrayImage out(w, h, 0);
    thresholds = GrayImage(w, h, 0);
    const auto width = static_cast<size_t>(std::max(w, 0));
    ScratchBuffer meanBuffer;
    float* mean = meanBuffer.Take<float>(width);
    for (int32_t y = 0; y < h; ++y) {
        means.RowMeans(y, mean);
        const auto [lows, highs] = extremes.Next();
        const uint8_t* p = image.Pixels.data() + static_cast<size_t>(y) * width;
        uint8_t* levels = thresholds.Pixels.data() + static_cast<size_t>(y) * width;
        uint8_t* o = out.Pixels.data() + static_cast<size_t>(y) * width;
        for (size_t x = ThresholdRow(lows, highs, p, mean, width, k, levels, o); x < width; ++x) {
            const float lo = lows[x], hi = highs[x];
            const float v = p[x];
            const float t = std::min(255.0f, ((hi - lo) * (255.0f - v) / 255.0f + mean[x]) * k + 0.5f);
            levels[x] = static_cast<uint8_t>(std::clamp(SaturatingCast<int32_t>(t), 0, 255));
            if (t < v) o[x] = 255;
        }
    }
    return out;
}

}  // namespace zelkar::recognition
