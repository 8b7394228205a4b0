/*
 * Makes resized copies of gray pictures, either by weighting four neighbouring source pixels or by
 * picking one. Both methods put the source and the target size through the same check, return
 * early for an empty target, and map each target position back to the source by a float scale. The
 * bilinear path hands each row to an SSE2 blend first and finishes the leftover columns with the
 * same formula in scalar code.
 */
#include "recognition/core/image_resampler.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recognition/core/image_ops.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {
// Uses CheckedPixelCount only for its check, so the count is dropped. An empty source passes only
// if w or h is 0; past the callers' early return both source sides are therefore at least 1.
void CheckSource(const GrayImage& image, int32_t w, int32_t h) {
    ImageOps::CheckedPixelCount(image);
    if (w < 0 || h < 0) ThrowArgumentOutOfRange(w < 0 ? "w" : "h", "Negative target size.");
    if ((image.Width == 0 || image.Height == 0) && w > 0 && h > 0) {
        ThrowArgument("image", "An empty image cannot be resized to a non-empty one.");
    }
}

// Target columns [0, n) of one bilinear row, four a step in SSE2: the four
// neighbours read one by one, then the scalar sum's float operations in its
// order. The sum is at least 0 and at most about 255, so the truncation
// needs no saturation and the packs clamp as the scalar clamp does. Returns
// the first column not done.
size_t BlendColumns(const uint8_t* upper, const uint8_t* lower, const int32_t* left, const int32_t* right,
                    const float* weight, float dy, size_t n, uint8_t* target) {
    size_t j = 0;
#if defined(__SSE2__)
    const __m128 one = _mm_set1_ps(1.0f), down = _mm_set1_ps(dy), up = _mm_set1_ps(1 - dy);
    const __m128i zero = _mm_setzero_si128();
    const auto four = [&](const uint8_t* row, const int32_t* at) {
        return _mm_cvtepi32_ps(_mm_setr_epi32(row[at[0]], row[at[1]], row[at[2]], row[at[3]]));
    };
    // Stops when fewer than four columns remain, so the 4-byte store stays inside the row: n = 10
    // does columns 0 to 7 and returns 8. Without SSE2 the result is 0 and the caller's scalar loop
    // does the whole row.
    for (; j + 4 <= n; j += 4) {
        const __m128 dx = _mm_loadu_ps(weight + j), rest = _mm_sub_ps(one, dx);
        const __m128 a = four(upper, left + j), b = four(upper, right + j), c = four(lower, left + j),
                     d = four(lower, right + j);
        __m128 v = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(a, rest), up), _mm_mul_ps(_mm_mul_ps(b, dx), up));
        v = _mm_add_ps(v, _mm_mul_ps(_mm_mul_ps(c, down), rest));
        v = _mm_add_ps(v, _mm_mul_ps(_mm_mul_ps(d, dx), down));
        const __m128i whole = _mm_cvttps_epi32(v);
        // Narrows from 32 to 16 to 8 bits, which leaves the four pixels in the low 32 bits; memcpy
        // then stores them without needing an aligned target.
        const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(whole, zero), zero));
        std::memcpy(target + j, &bytes, 4);
    }
#else
    (void)upper, (void)lower, (void)left, (void)right, (void)weight, (void)dy, (void)n, (void)target;
#endif
    return j;
}

}  // namespace

GrayImage ImageResampler::ResizeBilinear(const GrayImage& image, int32_t w, int32_t h) {
    CheckSource(image, w, h);
    GrayImage out(w, h);
    if (w == 0 || h == 0) return out;
    const int32_t width = image.Width, height = image.Height;
    // Scales by the side minus one, so a position and its next neighbour both fit in the source: 5
    // columns to 8 give sx = 0.5, and target column 3 lies at 1.5, halfway between columns 1 and
    // 2.
    const float sy = static_cast<float>(height - 1) / static_cast<float>(h);
    const float sx = static_cast<float>(width - 1) / static_cast<float>(w);
    // Source columns and weights of every target column, found once. The
    // right and lower neighbours are kept inside for one-pixel sides, where
    // their weight is 0.
    std::vector<int32_t> left(static_cast<size_t>(w)), right(static_cast<size_t>(w));
    std::vector<float> weight(static_cast<size_t>(w));
    for (int32_t j = 0; j < w; ++j) {
        const float fx = sx * static_cast<float>(j);
        const int32_t x0 = static_cast<int32_t>(fx);
        left[static_cast<size_t>(j)] = std::min(x0, width - 1);
        right[static_cast<size_t>(j)] = std::min(x0 + 1, width - 1);
        weight[static_cast<size_t>(j)] = fx - static_cast<float>(x0);
    }
    const size_t stride = static_cast<size_t>(width);
    for (int32_t i = 0; i < h; ++i) {
        const float fy = sy * static_cast<float>(i);
        const int32_t y0 = static_cast<int32_t>(fy);
        const float dy = fy - static_cast<float>(y0);
        const uint8_t* upper = image.Pixels.data() + static_cast<size_t>(std::min(y0, height - 1)) * stride;
        const uint8_t* lower = image.Pixels.data() + static_cast<size_t>(std::min(y0 + 1, height - 1)) * stride;
        uint8_t* target = out.Pixels.data() + static_cast<size_t>(i) * static_cast<size_t>(w);
        for (size_t j = BlendColumns(upper, lower, left.data(), right.data(), weight.data(), dy, static_cast<size_t>(w), target);
             j < static_cast<size_t>(w); ++j) {
            const float dx = weight[j];
            const float a = upper[left[j]], b = upper[right[j]], c = lower[left[j]], d = lower[right[j]];
            // Keep the order of factors and terms as in BlendColumns, or rounding may differ
            // within a row. With a, b, c, d = 10, 20, 30, 40, dx = 0.5 and dy = 0.25 this is 3.75
            // + 7.5 + 3.75 + 5 = 20.
            const float v = a * (1 - dx) * (1 - dy) + b * dx * (1 - dy) + c * dy * (1 - dx) + d * dx * dy;
            target[j] = static_cast<uint8_t>(std::clamp(SaturatingCast<int32_t>(v), 0, 255));
        }
    }
    return out;
}

GrayImage ImageResampler::ResizeNearest(const GrayImage& image, int32_t w, int32_t h) {
    CheckSource(image, w, h);
    GrayImage out(w, h);
    if (w == 0 || h == 0) return out;
    const int32_t width = image.Width, height = image.Height;
    // Scales by the full side, unlike the bilinear method: 6 columns to 3 give sx = 2 and source
    // columns 0, 2 and 4.
    const float sx = static_cast<float>(width) / static_cast<float>(w);
    const float sy = static_cast<float>(height) / static_cast<float>(h);
    for (int32_t i = 0; i < h; ++i) {
        // The min keeps the index inside the picture should float rounding lift the product to the
        // side length.
        const int32_t y = std::min(height - 1, SaturatingCast<int32_t>(sy * static_cast<float>(i)));
        for (int32_t j = 0; j < w; ++j) {
            const int32_t x = std::min(width - 1, SaturatingCast<int32_t>(sx * static_cast<float>(j)));
            out.Pixels[static_cast<size_t>(j) + static_cast<size_t>(i) * static_cast<size_t>(w)] =
                image.Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width)];
        }
    }
    return out;
}

}  // namespace zelkar::recognition
