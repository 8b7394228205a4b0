#include "recognition/core/interpolated_warp.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

// One target pixel from its source position: the bilinear value, the
// nearest pixel on the last row and column, `fill` outside the source.
uint8_t WarpedPixel(const GrayImage& source, bool whole, float sx, float sy, uint8_t fill) {
    const int32_t col = SaturatingCast<int32_t>(sx), row = SaturatingCast<int32_t>(sy);
    const int32_t sw = source.Width, sh = source.Height;
    if (!(row >= 0 && row < sh && col >= 0 && col < sw && sx == sx && sy == sy)) return fill;
    if (row >= sh - 1 || col >= sw - 1) return GrayPixelAccess::GetPixel(source, col, row);
    const float fx = sx - static_cast<float>(col);
    const float fy = sy - static_cast<float>(row);
    float p00, p10, p01, p11;
    if (whole) {
        const auto stride = static_cast<size_t>(sw);
        const uint8_t* at = source.Pixels.data() + static_cast<size_t>(col) + static_cast<size_t>(row) * stride;
        p00 = at[0];
        p10 = at[1];
        p01 = at[stride];
        p11 = at[stride + 1];
    } else {
        p00 = GrayPixelAccess::GetPixel(source, col, row);
        p10 = GrayPixelAccess::GetPixel(source, col + 1, row);
        p01 = GrayPixelAccess::GetPixel(source, col, row + 1);
        p11 = GrayPixelAccess::GetPixel(source, col + 1, row + 1);
    }
    float v = p00 * (1 - fx) * (1 - fy) + p10 * fx * (1 - fy) + p01 * fy * (1 - fx) + p11 * fx * fy + 0.5f;
    if (v < 0) v = 0;
    if (v > 255) v = 255;
    return static_cast<uint8_t>(SaturatingCast<int32_t>(v));
}

}  // namespace

void InterpolatedWarp::Into(const GrayImage& source, int32_t width, int32_t height, const HomographyMatrix& mapping,
                            uint8_t fill, GrayImage& out) {
    // Checked as the GrayImage constructor checks it.
    const auto cells = static_cast<size_t>(CheckedSize(width, height, 2147483647u));
    out.Width = width;
    out.Height = height;
    out.CachedThreshold = 0;
    // Every pixel is written below: old values need no fill, and an array
    // too small is replaced rather than grown (which would copy it).
    if (out.Pixels.capacity() < cells) out.Pixels = std::vector<uint8_t>();
    out.Pixels.resize(cells);
    const std::array<float, 9>& h = mapping.Coefficients();
    const int32_t sw = source.Width, sh = source.Height;
    const auto stride = static_cast<size_t>(std::max(sw, 0));
    const bool whole = sw > 0 && sh > 0 && source.Pixels.size() >= stride * static_cast<size_t>(sh);
    uint8_t* target = out.Pixels.data();
    for (int32_t y = 0; y < height; ++y) {
        const float fy = static_cast<float>(y);
        int32_t x = 0;
#if defined(__SSE2__)
        // Four pixels at a time while all four lie inside, off the last row
        // and column; any other group goes pixel by pixel.
        // (Sides and columns below 2^24 are exact floats.)
        if (whole && sw >= 2 && sh >= 2 && sw < (1 << 24) && sh < (1 << 24) && width < (1 << 24)) {
            const __m128 h0 = _mm_set1_ps(h[0]), h1y = _mm_set1_ps(h[1] * fy), h2 = _mm_set1_ps(h[2]);
            const __m128 h3 = _mm_set1_ps(h[3]), h4y = _mm_set1_ps(h[4] * fy), h5 = _mm_set1_ps(h[5]);
            const __m128 h6 = _mm_set1_ps(h[6]), h7y = _mm_set1_ps(h[7] * fy), h8 = _mm_set1_ps(h[8]);
            const __m128 one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps(), top = _mm_set1_ps(255.0f);
            // Rows and columns 0 .. side - 2 as floats: a position at or
            // past them (or not a number) leaves the fast path.
            const __m128 lastCol = _mm_set1_ps(static_cast<float>(sw - 1)), lastRow = _mm_set1_ps(static_cast<float>(sh - 1));
            // Column numbers as floats, stepped by 4 (exact below 2^24).
            __m128 fx = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
            const __m128 four = _mm_set1_ps(4.0f);
            for (; int64_t{x} + 4 <= width; x += 4, fx = _mm_add_ps(fx, four)) {
                const __m128 w = _mm_add_ps(_mm_add_ps(_mm_mul_ps(h6, fx), h7y), h8);
                const __m128 sy = _mm_div_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(h3, fx), h4y), h5), w);
                const __m128 sx = _mm_div_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(h0, fx), h1y), h2), w);
                // 0 <= s < last: truncation gives 0 .. last - 1 (NaN fails both tests).
                const __m128 inside = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(sx, zero), _mm_cmplt_ps(sx, lastCol)),
                                                 _mm_and_ps(_mm_cmpge_ps(sy, zero), _mm_cmplt_ps(sy, lastRow)));
                if (_mm_movemask_ps(inside) != 0xF) {
                    alignas(16) float xs[4], ys[4];
                    _mm_store_ps(xs, sx);
                    _mm_store_ps(ys, sy);
                    for (int i = 0; i < 4; ++i)
                        target[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x + i)] =
                            WarpedPixel(source, whole, xs[i], ys[i], fill);
                    continue;
                }
                const __m128i col = _mm_cvttps_epi32(sx), row = _mm_cvttps_epi32(sy);
                const __m128 dx = _mm_sub_ps(sx, _mm_cvtepi32_ps(col));
                const __m128 dy = _mm_sub_ps(sy, _mm_cvtepi32_ps(row));
                alignas(16) int32_t cols[4], rows[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(cols), col);
                _mm_store_si128(reinterpret_cast<__m128i*>(rows), row);
                // Each pixel pair of the two rows read as one 16-bit word,
                // split into the four neighbours in vector registers.
                const auto pair = [](const uint8_t* at) {
                    return static_cast<int32_t>(at[0]) | (static_cast<int32_t>(at[1]) << 8);
                };
                const uint8_t* at0 = source.Pixels.data() + static_cast<size_t>(cols[0]) + static_cast<size_t>(rows[0]) * stride;
                const uint8_t* at1 = source.Pixels.data() + static_cast<size_t>(cols[1]) + static_cast<size_t>(rows[1]) * stride;
                const uint8_t* at2 = source.Pixels.data() + static_cast<size_t>(cols[2]) + static_cast<size_t>(rows[2]) * stride;
                const uint8_t* at3 = source.Pixels.data() + static_cast<size_t>(cols[3]) + static_cast<size_t>(rows[3]) * stride;
                const __m128i upper = _mm_setr_epi32(pair(at0), pair(at1), pair(at2), pair(at3));
                const __m128i lower = _mm_setr_epi32(pair(at0 + stride), pair(at1 + stride), pair(at2 + stride), pair(at3 + stride));
                const __m128i low = _mm_set1_epi32(0xFF);
                const __m128 p00 = _mm_cvtepi32_ps(_mm_and_si128(upper, low));
                const __m128 p10 = _mm_cvtepi32_ps(_mm_srli_epi32(upper, 8));
                const __m128 p01 = _mm_cvtepi32_ps(_mm_and_si128(lower, low));
                const __m128 p11 = _mm_cvtepi32_ps(_mm_srli_epi32(lower, 8));
                const __m128 ex = _mm_sub_ps(one, dx), ey = _mm_sub_ps(one, dy);
                __m128 v = _mm_mul_ps(_mm_mul_ps(p00, ex), ey);
                v = _mm_add_ps(v, _mm_mul_ps(_mm_mul_ps(p10, dx), ey));
                v = _mm_add_ps(v, _mm_mul_ps(_mm_mul_ps(p01, dy), ex));
                v = _mm_add_ps(v, _mm_mul_ps(_mm_mul_ps(p11, dx), dy));
                v = _mm_add_ps(v, half);
                // v < 0 gives 0 and v > 255 gives 255; v is a number here.
                v = _mm_min_ps(_mm_max_ps(v, zero), top);
                // 0 .. 255 after the clamp: the packs keep the values.
                const __m128i t = _mm_cvttps_epi32(v);
                const int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(t, t), _mm_setzero_si128()));
                std::memcpy(target + static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x), &packed, 4);
            }
        }
#endif
        for (; x < width; ++x) {
            const float fx = static_cast<float>(x);
            const float w = h[6] * fx + h[7] * fy + h[8];
            const float sy = (h[3] * fx + h[4] * fy + h[5]) / w;
            const float sx = (h[0] * fx + h[1] * fy + h[2]) / w;
            target[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                WarpedPixel(source, whole, sx, sy, fill);
        }
    }
}

}  // namespace zelkar::recognition
