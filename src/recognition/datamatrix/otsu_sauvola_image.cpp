/*
 * Turns a grayscale image into pure black and white by combining one global threshold with a local
 * test around each pixel. The Otsu level is worked out once for the whole image, then the rows are
 * taken top to bottom, with rolling window sums and means supplying the local statistics. Within a
 * row, scalar code handles the columns near both edges and SSE2 code handles the middle four at a
 * time. Both paths must make the same decisions, so a change to the scalar rule needs the same
 * change in the vector one.
 */
#include "recognition/datamatrix/otsu_sauvola_image.hpp"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/rolling_window_sums.hpp"
#include "recognition/core/sauvola_window_rows.hpp"

namespace zelkar::recognition::otsu_sauvola_image {

namespace {

// A full window spans 2 * 7 + 1 = 15 columns.
constexpr int32_t kRadius = 7;
constexpr float kK = 0.5f;

// Sauvola's test of one pixel, as the binarizer makes it: true for dark.
bool SauvolaDark(const double* top, const double* bottom, int64_t x1, int64_t x2, int64_t rows, float mean,
                 uint8_t pixel) {
    const double sum = RollingWindowSums<double>::Sum(top, bottom, static_cast<size_t>(x1), static_cast<size_t>(x2));
    const float s = std::sqrt(static_cast<float>(sum) / static_cast<float>(static_cast<double>((x2 - x1) * rows)));
    // With s = 64 the factor is (0.5 - 1) * 0.5 + 1 = 0.75, so a mean of 200 makes pixels up to
    // 150 dark. A flat window (s = 0) halves the mean. Equality counts as dark.
    return mean * std::fabs((s / 128.0f - 1.0f) * kK + 1.0f) >= static_cast<float>(pixel);
}

}  // namespace

GrayImage Binarize(const GrayImage& image) {
    GrayImage out;
    Into(image, out);
    return out;
}

void Into(const GrayImage& image, GrayImage& out) {
    ImageOps::CheckedPixelCount(image);
    const int32_t otsu = Binarizer::OtsuThresholdOfImage(image);
    const int32_t w = image.Width, h = image.Height;
    // Every pixel is written below: the kept array is only sized.
    out.Width = w;
    out.Height = h;
    out.Pixels.resize(w > 0 && h > 0 ? static_cast<size_t>(w) * static_cast<size_t>(h) : 0);
    // A reused `out` must not keep a threshold cached for its earlier pixels.
    out.CachedThreshold = 0;
    // An empty image leaves with its dimensions copied and no pixels, before any window is set up.
    if (w <= 0 || h <= 0) return;
    const int64_t reach = kRadius;
    SauvolaWindowRows windows(image.Pixels.data(), w, h, kRadius);
    // Near-white pixels are white and pixels at or below Otsu's level black,
    // whatever Sauvola's test says.
    const auto finalPixel = [otsu](uint8_t p, bool dark) -> uint8_t {
        // Tested first, so a pixel of 252 stays white even when Otsu's level is higher.
        if (p > 249) return 255;
        if (p <= otsu) return 0;
        return dark ? 0 : 255;
    };
    const __m128i white = _mm_set1_epi32(249), black = _mm_set1_epi32(otsu);
    const __m128 scale128 = _mm_set1_ps(128.0f), one = _mm_set1_ps(1.0f), k = _mm_set1_ps(kK);
    const __m128 sign = _mm_set1_ps(-0.0f);
    for (int64_t y = 0; y < h; ++y) {
        // The row pointers, means and row count below belong to this row, so they are fetched
        // after the call.
        windows.SetRow(static_cast<int32_t>(y));
        const double* top = windows.Top();
        const double* bottom = windows.Bottom();
        const float* mean = windows.Means();
        const uint8_t* p = image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        uint8_t* o = out.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        const int64_t rows = windows.WindowRows();
        // Windows whole across: columns reach .. w - reach - 2, four at a time.
        const int64_t innerEnd = int64_t{w} - reach - 1;
        int64_t x = 0;
        // Windows here are cut at the left edge: x = 2 covers columns 0 to 9, ten instead of
        // fifteen, and the divisor shrinks with them.
        for (; x < std::min<int64_t>(reach, w); ++x) {
            const int64_t x1 = std::max<int64_t>(0, x - reach), x2 = std::min<int64_t>(w, x + reach + 1);
            o[x] = finalPixel(p[x], SauvolaDark(top, bottom, x1, x2, rows, mean[x], p[x]));
        }
        const __m128 count = _mm_set1_ps(static_cast<float>(static_cast<double>((2 * reach + 1) * rows)));
        // For w = 20, innerEnd is 12: one block takes x = 7 to 10, and the scalar loop below
        // finishes 11 to 19.
        for (; x + 4 <= innerEnd; x += 4) {
            const double* t1 = top + (x - reach);
            const double* t2 = top + (x + reach + 1);
            const double* b1 = bottom + (x - reach);
            const double* b2 = bottom + (x + reach + 1);
            // bottom[x2] + top[x1] - top[x2] - bottom[x1], left to right.
            const __m128d lo = _mm_sub_pd(_mm_sub_pd(_mm_add_pd(_mm_loadu_pd(b2), _mm_loadu_pd(t1)), _mm_loadu_pd(t2)),
                                          _mm_loadu_pd(b1));
            const __m128d hi =
                _mm_sub_pd(_mm_sub_pd(_mm_add_pd(_mm_loadu_pd(b2 + 2), _mm_loadu_pd(t1 + 2)), _mm_loadu_pd(t2 + 2)),
                           _mm_loadu_pd(b1 + 2));
            const __m128 sum = _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
            const __m128 s = _mm_sqrt_ps(_mm_div_ps(sum, count));
            // Clearing the sign bit is the vector form of fabs.
            const __m128 f = _mm_andnot_ps(sign, _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_div_ps(s, scale128), one), k), one));
            int32_t four;
            std::copy_n(p + x, 4, reinterpret_cast<uint8_t*>(&four));
            // Zero bytes interleaved twice widen the four pixels to 32-bit lanes, in pixel order.
            const __m128i v = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), _mm_setzero_si128()),
                                                 _mm_setzero_si128());
            const __m128i sauvola =
                _mm_castps_si128(_mm_cmpge_ps(_mm_mul_ps(_mm_loadu_ps(mean + x), f), _mm_cvtepi32_ps(v)));
            // Dark: at or below Otsu's level, or Sauvola's, and not near-white.
            const __m128i dark = _mm_andnot_si128(_mm_cmpgt_epi32(v, white),
                                                  _mm_or_si128(_mm_cmpgt_epi32(_mm_add_epi32(black, _mm_set1_epi32(1)), v), sauvola));
            const __m128i light = _mm_xor_si128(dark, _mm_set1_epi32(-1));
            // Lanes of -1 stay -1 through both signed packs and end as bytes of 255; zero lanes
            // end as 0.
            const int32_t bytes = _mm_cvtsi128_si32(_mm_packs_epi16(_mm_packs_epi32(light, light), _mm_setzero_si128()));
            std::copy_n(reinterpret_cast<const uint8_t*>(&bytes), 4, o + x);
        }
        for (; x < w; ++x) {
            const int64_t x1 = std::max<int64_t>(0, x - reach), x2 = std::min<int64_t>(w, x + reach + 1);
            o[x] = finalPixel(p[x], SauvolaDark(top, bottom, x1, x2, rows, mean[x], p[x]));
        }
    }
}

}  // namespace zelkar::recognition::otsu_sauvola_image
