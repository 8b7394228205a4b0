// The level-line field of 8-bit gray levels: the differences of a 2 x 2
// block are whole numbers within 255, so the squared magnitude doubled is
// the whole number c1^2 + c2^2, the threshold a bound on it and the angle
// an entry of the thread's table. The values are those of the float path:
// (c1^2 + c2^2) / 2 is exactly the double sum of squares it works out.
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recognition/datamatrix/line_segment_detector.hpp"
#include "recognition/datamatrix/lsd_thread_storage.hpp"

namespace zelkar::recognition {

namespace {

constexpr int32_t kLargestSum = 2 * 255 * 255;
// The vector loop weighs the first difference by the table's side.
static_assert(GradientAngles::IndexOf(1, 0) - GradientAngles::IndexOf(0, 0) == 511);

float MagnitudeOf(int32_t sum) { return static_cast<float>(std::sqrt(0.5 * static_cast<double>(sum))); }

// The least sum whose magnitude is above the threshold (kLargestSum + 1 if none).
int32_t LeastSumAbove(double threshold) {
    int32_t no = -1, yes = kLargestSum + 1;
    while (yes - no > 1) {
        const int32_t middle = no + (yes - no) / 2;
        if (static_cast<double>(MagnitudeOf(middle)) > threshold) {
            yes = middle;
        } else {
            no = middle;
        }
    }
    return yes;
}

}  // namespace

LevelLineField::LevelLineField(const GrayImage& image, double tolerance) : Angles(0, 0), Magnitudes(0, 0) {
    Prepare(image.Width, image.Height);
    ComputeGrayGradient(image, 2.0 / std::sin(tolerance));
    PseudoOrder();
}

void LevelLineField::ComputeGrayGradient(const GrayImage& image, double threshold) {
    const int32_t w = image.Width, h = image.Height;
    const auto width = static_cast<size_t>(w);
    if (w <= 0 || h <= 0) {
        largest_ = 0;
        return;
    }
    // Rows past a short pixel array are 0 there, as in ToFloatGrid.
    const size_t have = std::min(detail::GridCells(w, h), image.Pixels.size());
    std::vector<uint8_t>& spare = ThreadLsdStorage().GrayRows;
    spare.resize(2 * width);
    const auto row = [&](int32_t y) -> const uint8_t* {
        const size_t first = static_cast<size_t>(y) * width;
        if (first + width <= have) return image.Pixels.data() + first;
        uint8_t* copy = spare.data() + static_cast<size_t>(y % 2) * width;
        const size_t whole = first >= have ? 0 : have - first;
        if (whole > 0) std::memcpy(copy, image.Pixels.data() + first, whole);
        std::fill(copy + whole, copy + width, uint8_t{0});
        return copy;
    };
    GradientAngles& angleTable = ThreadLsdStorage().Angles8;
    angleTable.Prepare();
    const int32_t least = LeastSumAbove(threshold);
    int32_t most = 0;
    const uint8_t* lower = row(0);
    for (int32_t y = 0; y + 1 < h; ++y) {
        const uint8_t* upper = lower;
        lower = row(y + 1);
        const size_t first = static_cast<size_t>(y) * width;
        float* magnitudes = Magnitudes.Cells.data() + first;
        float* angles = Angles.Cells.data() + first;
        float* cs = CosineSine.data() + 2 * first;
        const auto angleOf = [&](int32_t x, int32_t c1, int32_t c2, int32_t sum) {
            GradientAngles::Store(sum >= least ? &angleTable.OfWhole(c1, c2) : nullptr, angles + x, cs + 2 * x);
        };
        const auto pixel = [&](int32_t x) {
            const int32_t c1 = lower[x + 1] - upper[x], c2 = upper[x + 1] - lower[x];
            const int32_t sum = c1 * c1 + c2 * c2;
            magnitudes[x] = MagnitudeOf(sum);
            most = std::max(most, sum);
            angleOf(x, c1, c2, sum);
        };
        int32_t x = 0;
#if defined(__SSE2__)
        // Eight pixels at a time; those all below the bound get no angle at once.
        const __m128i zero = _mm_setzero_si128(), below = _mm_set1_epi32(least - 1);
        const __m128d half = _mm_set1_pd(0.5);
        const __m128 none = _mm_set1_ps(kNotDefined), nothing = _mm_setzero_ps();
        __m128i top = _mm_setzero_si128();
        const auto load = [&](const uint8_t* p) {
            return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
        };
        const auto store = [&](float* out, __m128i sums) {
            const __m128d a = _mm_mul_pd(_mm_cvtepi32_pd(sums), half);
            const __m128d b = _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(sums, 0xEE)), half);
            _mm_storeu_ps(out, _mm_movelh_ps(_mm_cvtpd_ps(_mm_sqrt_pd(a)), _mm_cvtpd_ps(_mm_sqrt_pd(b))));
        };
        for (; x + 9 <= w; x += 8) {
            const __m128i c1 = _mm_sub_epi16(load(lower + x + 1), load(upper + x));
            const __m128i c2 = _mm_sub_epi16(load(upper + x + 1), load(lower + x));
            const __m128i pairsLow = _mm_unpacklo_epi16(c1, c2), pairsHigh = _mm_unpackhi_epi16(c1, c2);
            const __m128i sumsLow = _mm_madd_epi16(pairsLow, pairsLow), sumsHigh = _mm_madd_epi16(pairsHigh, pairsHigh);
            store(magnitudes + x, sumsLow);
            store(magnitudes + x + 4, sumsHigh);
            for (const __m128i sums : {sumsLow, sumsHigh}) {
                const __m128i greater = _mm_cmpgt_epi32(sums, top);
                top = _mm_or_si128(_mm_and_si128(greater, sums), _mm_andnot_si128(greater, top));
            }
            const __m128i defined = _mm_packs_epi32(_mm_cmpgt_epi32(sumsLow, below), _mm_cmpgt_epi32(sumsHigh, below));
            if (_mm_movemask_epi8(defined) == 0) {
                _mm_storeu_ps(angles + x, none);
                _mm_storeu_ps(angles + x + 4, none);
                for (int i = 0; i < 4; ++i) _mm_storeu_ps(cs + 2 * x + 4 * i, nothing);
            } else {
                // No angle everywhere first, then the entries of the pixels with one.
                _mm_storeu_ps(angles + x, none);
                _mm_storeu_ps(angles + x + 4, none);
                for (int i = 0; i < 4; ++i) _mm_storeu_ps(cs + 2 * x + 4 * i, nothing);
                alignas(16) int16_t first[8], second[8];
                alignas(16) int32_t index[8];
                _mm_store_si128(reinterpret_cast<__m128i*>(first), c1);
                _mm_store_si128(reinterpret_cast<__m128i*>(second), c2);
                // The table indexes c1 511 + c2 + offset, from the pairs.
                const __m128i weights = _mm_set1_epi32(static_cast<int32_t>((1u << 16) | 511u));
                const __m128i offset = _mm_set1_epi32(GradientAngles::IndexOf(0, 0));
                _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_add_epi32(_mm_madd_epi16(pairsLow, weights), offset));
                _mm_store_si128(reinterpret_cast<__m128i*>(index + 4),
                                _mm_add_epi32(_mm_madd_epi16(pairsHigh, weights), offset));
                // The mask has two bits a pixel: the even ones.
                float* const angles8 = angles + x;
                float* const cs8 = cs + 2 * x;
                for (auto bits = static_cast<uint32_t>(_mm_movemask_epi8(defined)) & 0x5555u; bits != 0; bits &= bits - 1) {
                    const auto i = static_cast<size_t>(__builtin_ctz(bits) / 2);
                    GradientAngles::StoreEntry(angleTable.OfIndex(index[i], first[i], second[i]), angles8 + i,
                                               cs8 + 2 * i);
                }
            }
        }
        alignas(16) int32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), top);
        for (const int32_t v : lanes) most = std::max(most, v);
#endif
        for (; x + 1 < w; ++x) pixel(x);
        // The last column has no gradient.
        magnitudes[w - 1] = 0;
        angles[w - 1] = kNotDefined;
        cs[2 * (width - 1)] = cs[2 * (width - 1) + 1] = 0;
    }
    // Nor has the last row.
    const size_t first = static_cast<size_t>(h - 1) * width;
    std::fill_n(Magnitudes.Cells.data() + first, width, 0.0f);
    std::fill_n(Angles.Cells.data() + first, width, kNotDefined);
    std::fill_n(CosineSine.data() + 2 * first, 2 * width, 0.0f);
    largest_ = MagnitudeOf(most);
}

}  // namespace zelkar::recognition
