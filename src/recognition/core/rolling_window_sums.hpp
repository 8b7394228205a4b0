#pragma once
// The rows of a summed-area table that a square window of radius r reaches,
// made one row at a time: the same sums, in the same order, as IntegralImage
// builds (so window sums agree to the bit), in 2r + 2 rows instead of the
// whole table. Rows are added top to bottom; a window sum may read any table
// row of the last 2r + 2 added.

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recognition/core/scratch_buffer.hpp"

namespace zelkar::recognition {

template <class T>
class RollingWindowSums {
public:
    // Table of a width x height source; `radius` is the window radius;
    // `extra` more rows are kept (for rows added ahead, two at a time).
    RollingWindowSums(int32_t width, int32_t height, int32_t radius, int32_t extra = 0)
        : stride_(static_cast<size_t>(width) + 1),
          rows_(static_cast<size_t>(
              std::min<int64_t>(2 * static_cast<int64_t>(radius) + 2 + extra, int64_t{height} + 1))),
          cells_(buffer_.Take<T>(stride_ * rows_)) {
        std::fill_n(cells_, stride_, T{});
    }

    // Table rows made so far (row 0, all zeros, counts).
    int32_t Rows() const { return made_; }
    // Appends table row Rows() from source row Rows() - 1: value(x) for x in [0, width).
    template <class Value>
    void AddRow(const Value& value) {
        const T* above = Row(made_ - 1);
        T* row = MutableRow(made_);
        row[0] = T{};
        if constexpr (std::is_integral_v<T>) {
            // Integer sums do not depend on their order: the row above plus the
            // running sum of this row, one dependent addition a cell.
            T sum{};
            for (size_t x = 0; x + 1 < stride_; ++x) {
                sum += value(x);
                row[x + 1] = above[x + 1] + sum;
            }
        } else {
            // The cell to the left kept in a register (the stores could alias
            // what value reads, so it would be loaded back from memory).
            T left{};
            for (size_t x = 0; x + 1 < stride_; ++x) {
                left = value(x) + left + above[x + 1] - above[x];
                row[x + 1] = left;
            }
        }
        ++made_;
    }
    // Appends table rows Rows() and Rows() + 1 from the next two source rows,
    // each by AddRow's operations; the two rows' chains of additions run side by side.
    template <class Value0, class Value1>
    void AddRows(const Value0& first, const Value1& second) {
        if constexpr (std::is_integral_v<T>) {
            AddRow(first);
            AddRow(second);
        } else {
            const T* above = Row(made_ - 1);
            T* a = MutableRow(made_);
            T* b = MutableRow(made_ + 1);
            a[0] = T{};
            b[0] = T{};
            T leftA{}, leftB{};
            for (size_t x = 0; x + 1 < stride_; ++x) {
                const T cellA = first(x) + leftA + above[x + 1] - above[x];
                const T cellB = second(x) + leftB + cellA - leftA;
                a[x + 1] = cellA;
                b[x + 1] = cellB;
                leftA = cellA;
                leftB = cellB;
            }
            made_ += 2;
        }
    }
    // The sum of table rows y1..y2 and columns x1..x2 as IntegralImage::WindowSum forms it.
    T Sum(size_t x1, size_t y1, size_t x2, size_t y2) const {
        return Sum(Row(static_cast<int32_t>(y1)), Row(static_cast<int32_t>(y2)), x1, x2);
    }
    // The same from table rows taken once for a whole row of windows.
    static T Sum(const T* top, const T* bottom, size_t x1, size_t x2) { return bottom[x2] + top[x1] - top[x2] - bottom[x1]; }
    // Table row y, one of the last 2r + 2 added.
    const T* Row(int32_t y) const { return cells_ + static_cast<size_t>(y) % rows_ * stride_; }

private:
    T* MutableRow(int32_t y) { return cells_ + static_cast<size_t>(y) % rows_ * stride_; }

    size_t stride_;
    size_t rows_;
    ScratchBuffer buffer_;
    T* cells_;
    int32_t made_ = 1;  // row 0 is zero
};

// The window means of an 8-bit picture, row by row, as IntegralImage's
// WindowMean gives them (integer sums, then sum / count in single floats).
class GrayWindowMeans {
public:
    GrayWindowMeans(const uint8_t* pixels, int32_t width, int32_t height, int32_t radius)
        : pixels_(pixels), width_(width), height_(height), radius_(radius), sums_(width, height, radius),
          columns_(columnBuffer_.Take<size_t>(2 * static_cast<size_t>(std::max(width, 0)))) {
        for (int32_t x = 0; x < width; ++x) {
            columns_[2 * static_cast<size_t>(x)] = static_cast<size_t>(std::max<int64_t>(0, int64_t{x} - radius));
            columns_[2 * static_cast<size_t>(x) + 1] =
                static_cast<size_t>(std::min<int64_t>(width, int64_t{x} + radius + 1));
        }
    }

    // Moves to picture row y; rows are taken top to bottom.
    void SetRow(int32_t y) {
        y1_ = static_cast<size_t>(std::max<int64_t>(0, int64_t{y} - radius_));
        y2_ = static_cast<size_t>(std::min<int64_t>(height_, int64_t{y} + radius_ + 1));
        while (sums_.Rows() <= static_cast<int32_t>(y2_)) {
            const uint8_t* row = pixels_ + static_cast<size_t>(sums_.Rows() - 1) * static_cast<size_t>(width_);
            sums_.AddRow([row](size_t x) { return int64_t{row[x]}; });
        }
        top_ = sums_.Row(static_cast<int32_t>(y1_));
        bottom_ = sums_.Row(static_cast<int32_t>(y2_));
    }
    // The mean of the window about (x, the current row), clipped to the picture.
    float Mean(int32_t x) const {
        const size_t x1 = columns_[2 * static_cast<size_t>(x)], x2 = columns_[2 * static_cast<size_t>(x) + 1];
        return static_cast<float>(RollingWindowSums<int64_t>::Sum(top_, bottom_, x1, x2)) /
               static_cast<float>(static_cast<int64_t>(x2 - x1) * static_cast<int64_t>(y2_ - y1_));
    }

    // Mean of columns [from, to) of the current row, whose windows
    // [x - r, x + r + 1) lie inside the picture, four at a time in SSE2 while
    // window sums stay below 2^31 (so that their 32-bit conversion rounds as
    // the 64-bit one): the same floats. Returns the first column not done.
    size_t InnerMeans(size_t from, size_t to, float* out) const {
        size_t x = from;
#if defined(__SSE2__)
        const auto r = static_cast<size_t>(radius_);
        // 2901^2 * 255 < 2^31 <= 2903^2 * 255: a radius above 1450 gives
        // windows whose sums may not fit (tested before the square overflows).
        const int64_t side = 2 * static_cast<int64_t>(radius_) + 1;
        if (radius_ < 0 || radius_ > 1450 || from < r || to + r > static_cast<size_t>(std::max(width_, 0)))
            return x;
        const auto load = [](const int64_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
        const __m128 area = _mm_set1_ps(static_cast<float>(side * static_cast<int64_t>(WindowRows())));
        const auto sums = [&](size_t at) {
            const size_t a = at - r, b = at + r + 1;
            const __m128i v = _mm_add_epi64(load(bottom_ + b), load(top_ + a));
            return _mm_castsi128_ps(_mm_sub_epi64(_mm_sub_epi64(v, load(top_ + b)), load(bottom_ + a)));
        };
        for (; x + 4 <= to; x += 4) {
            const __m128i low = _mm_castps_si128(_mm_shuffle_ps(sums(x), sums(x + 2), _MM_SHUFFLE(2, 0, 2, 0)));
            _mm_storeu_ps(out + x, _mm_div_ps(_mm_cvtepi32_ps(low), area));
        }
#else
        (void)to, (void)out;
#endif
        return x;
    }

    // Moves to row y and writes the mean of every column of it to out.
    void RowMeans(int32_t y, float* out) {
        SetRow(y);
        const auto width = static_cast<size_t>(std::max(width_, 0));
        const auto reach = static_cast<size_t>(std::max(radius_, 0));
        size_t x = 0;
        if (width > 2 * reach) {
            for (; x < reach; ++x) out[x] = Mean(static_cast<int32_t>(x));
            x = InnerMeans(reach, width - reach, out);
        }
        for (; x < width; ++x) out[x] = Mean(static_cast<int32_t>(x));
    }

    // The table rows of the current row's windows and the rows they span.
    const int64_t* Top() const { return top_; }
    const int64_t* Bottom() const { return bottom_; }
    size_t WindowRows() const { return y2_ - y1_; }

private:
    const uint8_t* pixels_;
    int32_t width_, height_, radius_;
    RollingWindowSums<int64_t> sums_;
    // Each column's window columns [x1, x2).
    ScratchBuffer columnBuffer_;
    size_t* columns_;
    size_t y1_ = 0, y2_ = 0;
    const int64_t* top_ = nullptr;
    const int64_t* bottom_ = nullptr;
};

}  // namespace zelkar::recognition
