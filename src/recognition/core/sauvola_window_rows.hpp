#pragma once
// The rows that Sauvola's test of one picture row reads, streamed top to
// bottom: the window means of the gray levels (GrayWindowMeans) and the
// summed-area table rows of the spreads |v^2 - m^2| (RollingWindowSums).
// Spread rows are added two at a time, so the two rows' chains of additions
// run side by side; every sum is the one a whole table would hold.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "recognition/core/rolling_window_sums.hpp"
#include "recognition/core/scratch_buffer.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelkar::recognition {

class SauvolaWindowRows {
public:
    // A width x height picture of 8-bit levels (width and height above 0),
    // windows of radius `radius`.
    SauvolaWindowRows(const uint8_t* pixels, int32_t width, int32_t height, int32_t radius)
        : pixels_(pixels),
          width_(width),
          height_(height),
          reach_(radius),
          means_(pixels, width, height, radius),
          spreads_(width, height, radius, 1),
          kept_(static_cast<size_t>(std::min<int64_t>(int64_t{radius} + 3, int64_t{height}))),
          meanRing_(meanBuffer_.Take<float>(kept_ * static_cast<size_t>(width))) {}

    // Moves to picture row y (rows are taken top to bottom): its window rows
    // are y1 .. y2 - 1, clipped to the picture.
    void SetRow(int32_t y) {
        y1_ = std::max<int64_t>(0, int64_t{y} - reach_);
        y2_ = std::min<int64_t>(height_, int64_t{y} + reach_ + 1);
        while (spreads_.Rows() <= y2_) AddSpreadRows();
        y_ = y;
    }
    // The spread table rows y1 and y2 of the current row, and its window rows.
    const double* Top() const { return spreads_.Row(static_cast<int32_t>(y1_)); }
    const double* Bottom() const { return spreads_.Row(static_cast<int32_t>(y2_)); }
    int64_t WindowRows() const { return y2_ - y1_; }
    int64_t FirstRow() const { return y1_; }
    int64_t EndRow() const { return y2_; }
    // The window means of the current row's pixels.
    const float* Means() const { return MeanRow(y_); }
    // The spread sum of columns x1 .. x2 - 1 of the current window rows.
    double SpreadSum(size_t x1, size_t x2) const { return RollingWindowSums<double>::Sum(Top(), Bottom(), x1, x2); }

private:
    float* MeanRow(int64_t y) const { return meanRing_ + static_cast<size_t>(y) % kept_ * static_cast<size_t>(width_); }
    const uint8_t* PixelRow(int64_t y) const { return pixels_ + static_cast<size_t>(y) * static_cast<size_t>(width_); }
    // Means of picture row y into its ring row.
    float* FillMeans(int64_t y) {
        means_.SetRow(static_cast<int32_t>(y));
        float* mean = MeanRow(y);
        int32_t x = 0;
#if defined(__SSE2__)
        // Windows whole across, four at a time: their sums (below 2^31) as
        // 32-bit integers, converted and divided as the single floats of Mean.
        const int64_t innerEnd = int64_t{width_} - reach_;
        if (reach_ <= kVectorReach && innerEnd - reach_ >= 4) {
            for (; x < reach_; ++x) mean[x] = means_.Mean(x);
            const int64_t* top = means_.Top();
            const int64_t* bottom = means_.Bottom();
            const __m128 count = _mm_set1_ps(
                static_cast<float>((2 * reach_ + 1) * static_cast<int64_t>(means_.WindowRows())));
            const auto sums = [&](int64_t at) {
                const auto load = [](const int64_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
                const int64_t x1 = at - reach_, x2 = at + reach_ + 1;
                return _mm_sub_epi64(_mm_sub_epi64(_mm_add_epi64(load(bottom + x2), load(top + x1)), load(top + x2)),
                                     load(bottom + x1));
            };
            for (; x + 4 <= innerEnd; x += 4) {
                const __m128i lo = _mm_shuffle_epi32(sums(x), _MM_SHUFFLE(2, 0, 2, 0));
                const __m128i hi = _mm_shuffle_epi32(sums(x + 2), _MM_SHUFFLE(2, 0, 2, 0));
                _mm_storeu_ps(mean + x, _mm_div_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi64(lo, hi)), count));
            }
        }
#endif
        for (; x < width_; ++x) mean[x] = means_.Mean(x);
        return mean;
    }
    static double Spread(const uint8_t* p, const float* mean, size_t x) {
        const float v = static_cast<float>(p[x]);
        const float m = mean[x];
        return static_cast<double>(std::fabs(v * v - m * m));
    }
    // Spread table rows from the next two picture rows (one at the last row).
    void AddSpreadRows() {
        const int64_t y = spreads_.Rows() - 1;
        const uint8_t* p0 = PixelRow(y);
        const float* m0 = FillMeans(y);
        if (y + 1 < height_) {
            const uint8_t* p1 = PixelRow(y + 1);
            const float* m1 = FillMeans(y + 1);
            spreads_.AddRows([p0, m0](size_t x) { return Spread(p0, m0, x); },
                             [p1, m1](size_t x) { return Spread(p1, m1, x); });
        } else {
            spreads_.AddRow([p0, m0](size_t x) { return Spread(p0, m0, x); });
        }
    }

    // Windows up to this radius sum 8-bit levels below 2^31.
    static constexpr int64_t kVectorReach = 1000;

    const uint8_t* pixels_;
    int32_t width_, height_;
    int64_t reach_;
    GrayWindowMeans means_;
    RollingWindowSums<double> spreads_;
    // Mean rows y .. y + r + 1 are alive at row y.
    size_t kept_;
    ScratchBuffer meanBuffer_;
    float* meanRing_;
    int64_t y1_ = 0, y2_ = 0, y_ = 0;
};

}  // namespace zelkar::recognition
