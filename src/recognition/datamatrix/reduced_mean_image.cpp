#include "recognition/datamatrix/reduced_mean_image.hpp"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "recognition/core/scratch_buffer.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition::reduced_mean_image {

namespace {

// Source columns and weights of every target column, as the resampler finds them.
struct Columns {
    std::vector<int32_t> Left, Right;
    std::vector<float> Weight, Rest;  // dx and 1 - dx
    // Target columns 0 .. Paired - 1 have Right = Left + 1.
    int32_t Paired = 0;
};

// The levels at p and p + 1 as the low and high bytes of one number.
inline int32_t TwoLevels(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// The levels of a source row at every target column's left and right
// source columns, as floats (exact).
void GatherRow(const uint8_t* row, const Columns& c, int32_t w, float* left, float* right) {
    const int32_t* l = c.Left.data();
    const int32_t* r = c.Right.data();
    int32_t j = 0;
    const __m128i low = _mm_set1_epi32(0xFF);
    for (; j + 4 <= c.Paired; j += 4) {
        // Each column's two source levels in one 16-bit read.
        const __m128i two =
            _mm_setr_epi32(TwoLevels(row + l[j]), TwoLevels(row + l[j + 1]), TwoLevels(row + l[j + 2]), TwoLevels(row + l[j + 3]));
        _mm_storeu_ps(left + j, _mm_cvtepi32_ps(_mm_and_si128(two, low)));
        _mm_storeu_ps(right + j, _mm_cvtepi32_ps(_mm_srli_epi32(two, 8)));
    }
    for (; j < w; ++j) {
        left[j] = row[l[j]];
        right[j] = row[r[j]];
    }
}

// One resized row from the gathered upper (a, b) and lower (c, d) rows:
// a (1 - dx)(1 - dy) + b dx (1 - dy) + c dy (1 - dx) + d dx dy in the
// resampler's order of operations, truncated and clamped to 0..255.
void BilinearRow(const float* upperLeft, const float* upperRight, const float* lowerLeft, const float* lowerRight,
                 const Columns& c, float dy, int32_t w, uint8_t* target) {
    const float ey = 1 - dy;
    const float* weight = c.Weight.data();
    const float* rest = c.Rest.data();
    int32_t j = 0;
    const __m128 vy = _mm_set1_ps(dy), vey = _mm_set1_ps(ey);
    for (; j + 4 <= w; j += 4) {
        const __m128 a = _mm_loadu_ps(upperLeft + j), b = _mm_loadu_ps(upperRight + j);
        const __m128 cc = _mm_loadu_ps(lowerLeft + j), d = _mm_loadu_ps(lowerRight + j);
        const __m128 dx = _mm_loadu_ps(weight + j), ex = _mm_loadu_ps(rest + j);
        __m128 v = _mm_mul_ps(_mm_mul_ps(a, ex), vey);
        v = _mm_add_ps(v, _mm_mul_ps(_mm_mul_ps(b, dx), vey));
        v = _mm_add_ps(v, _mm_mul_ps(_mm_mul_ps(cc, vy), ex));
        v = _mm_add_ps(v, _mm_mul_ps(_mm_mul_ps(d, dx), vy));
        // The values lie in 0..255 (up to rounding): truncation, then the
        // packs' saturation is the clamp.
        const __m128i t = _mm_cvttps_epi32(v);
        const __m128i p = _mm_packus_epi16(_mm_packs_epi32(t, t), _mm_setzero_si128());
        const int32_t four = _mm_cvtsi128_si32(p);
        std::copy_n(reinterpret_cast<const uint8_t*>(&four), 4, target + j);
    }
    for (; j < w; ++j) {
        const float dx = weight[j];
        const float a = upperLeft[j], b = upperRight[j], cc = lowerLeft[j], d = lowerRight[j];
        const float v = a * (1 - dx) * (1 - dy) + b * dx * (1 - dy) + cc * dy * (1 - dx) + d * dx * dy;
        target[j] = static_cast<uint8_t>(std::clamp(SaturatingCast<int32_t>(v), 0, 255));
    }
}

uint8_t MeanOf(int32_t sum, int32_t count) {
    const float m = std::clamp(static_cast<float>(static_cast<double>(sum)) /
                                   static_cast<float>(static_cast<double>(count)),
                               0.0f, 255.0f);
    return static_cast<uint8_t>(static_cast<int32_t>(m + 0.5f));
}

}  // namespace

void Into(const GrayImage& image, int32_t w, int32_t h, GrayImage& out) {
    const int32_t width = image.Width, height = image.Height;
    out.Width = w;
    out.Height = h;
    out.CachedThreshold = 0;
    const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (out.Pixels.capacity() < cells) out.Pixels = std::vector<uint8_t>();  // replaced, not copied
    out.Pixels.resize(cells);
    const float sy = static_cast<float>(height - 1) / static_cast<float>(h);
    const float sx = static_cast<float>(width - 1) / static_cast<float>(w);
    Columns columns;
    columns.Left.resize(static_cast<size_t>(w));
    columns.Right.resize(static_cast<size_t>(w));
    columns.Weight.resize(static_cast<size_t>(w));
    columns.Rest.resize(static_cast<size_t>(w));
    for (int32_t j = 0; j < w; ++j) {
        const float fx = sx * static_cast<float>(j);
        const int32_t x0 = static_cast<int32_t>(fx);
        columns.Left[static_cast<size_t>(j)] = std::min(x0, width - 1);
        columns.Right[static_cast<size_t>(j)] = std::min(x0 + 1, width - 1);
        const float dx = fx - static_cast<float>(x0);
        columns.Weight[static_cast<size_t>(j)] = dx;
        columns.Rest[static_cast<size_t>(j)] = 1 - dx;
        if (columns.Paired == j && columns.Right[static_cast<size_t>(j)] == columns.Left[static_cast<size_t>(j)] + 1)
            columns.Paired = j + 1;
    }
    const size_t stride = static_cast<size_t>(width);
    // Three resized rows in a ring, and the 3-row column sums between two zeros.
    ScratchBuffer ringBuffer, sumBuffer;
    uint8_t* ring = ringBuffer.Take<uint8_t>(3 * static_cast<size_t>(w));
    int16_t* sums = sumBuffer.Take<int16_t>(static_cast<size_t>(w) + 2);
    sums[0] = sums[w + 1] = 0;
    const auto resized = [&](int32_t i) { return ring + static_cast<size_t>(i % 3) * static_cast<size_t>(w); };
    // The last two source rows gathered: consecutive target rows share one.
    ScratchBuffer gatherBuffer;
    float* gathered = gatherBuffer.Take<float>(4 * static_cast<size_t>(w));
    int32_t source[2] = {-1, -1};
    const auto gatheredRow = [&](int32_t r, int32_t keep) {
        for (int s = 0; s < 2; ++s)
            if (source[s] == r) return gathered + 2 * static_cast<size_t>(s) * static_cast<size_t>(w);
        const int s = source[0] == keep ? 1 : 0;
        float* left = gathered + 2 * static_cast<size_t>(s) * static_cast<size_t>(w);
        GatherRow(image.Pixels.data() + static_cast<size_t>(r) * stride, columns, w, left, left + w);
        source[s] = r;
        return left;
    };
    const auto makeRow = [&](int32_t i) {
        const float fy = sy * static_cast<float>(i);
        const int32_t y0 = static_cast<int32_t>(fy);
        const float dy = fy - static_cast<float>(y0);
        const int32_t upper = std::min(y0, height - 1), lower = std::min(y0 + 1, height - 1);
        const float* up = gatheredRow(upper, lower);
        const float* down = gatheredRow(lower, upper);
        BilinearRow(up, up + w, down, down + w, columns, dy, w, resized(i));
    };
    makeRow(0);
    if (h > 1) makeRow(1);
    for (int32_t y = 0; y < h; ++y) {
        if (y > 0 && y + 1 < h) makeRow(y + 1);
        const int32_t top = std::max(0, y - 1), bottom = std::min(h - 1, y + 1);
        const int32_t rows = bottom - top + 1;
        const uint8_t* r0 = resized(top);
        const uint8_t* r1 = resized(top + 1 <= bottom ? top + 1 : top);
        int16_t* s = sums + 1;
        if (rows == 3) {
            const uint8_t* r2 = resized(bottom);
            for (int32_t x = 0; x < w; ++x) s[x] = static_cast<int16_t>(r0[x] + r1[x] + r2[x]);
        } else if (rows == 2) {
            for (int32_t x = 0; x < w; ++x) s[x] = static_cast<int16_t>(r0[x] + r1[x]);
        } else {
            for (int32_t x = 0; x < w; ++x) s[x] = r0[x];
        }
        uint8_t* target = out.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        // Window sums of 3 columns (the zeros stand for the missing ones at
        // the ends, whose counts are put right after).
        const __m128 count = _mm_set1_ps(static_cast<float>(3 * rows));
        const __m128 half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps(), top255 = _mm_set1_ps(255.0f);
        int32_t x = 0;
        for (; x + 8 <= w; x += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + x));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + x + 1));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + x + 2));
            const __m128i total = _mm_add_epi16(_mm_add_epi16(a, b), c);
            const __m128 lo = _mm_cvtepi32_ps(_mm_unpacklo_epi16(total, _mm_setzero_si128()));
            const __m128 hi = _mm_cvtepi32_ps(_mm_unpackhi_epi16(total, _mm_setzero_si128()));
            const __m128 mlo = _mm_min_ps(_mm_max_ps(_mm_div_ps(lo, count), zero), top255);
            const __m128 mhi = _mm_min_ps(_mm_max_ps(_mm_div_ps(hi, count), zero), top255);
            const __m128i ilo = _mm_cvttps_epi32(_mm_add_ps(mlo, half));
            const __m128i ihi = _mm_cvttps_epi32(_mm_add_ps(mhi, half));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(target + x),
                             _mm_packus_epi16(_mm_packs_epi32(ilo, ihi), _mm_setzero_si128()));
        }
        for (; x < w; ++x) target[x] = MeanOf(sums[x] + sums[x + 1] + sums[x + 2], 3 * rows);
        // The end columns have one neighbour column only.
        target[0] = MeanOf(sums[1] + sums[2], (w > 1 ? 2 : 1) * rows);
        if (w > 1) target[w - 1] = MeanOf(sums[w - 1] + sums[w], 2 * rows);
    }
}

}  // namespace zelkar::recognition::reduced_mean_image
