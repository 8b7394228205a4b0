#pragma once
// Summed-area table of a picture or float grid: any window sum in four
// lookups. The table has one more row and column than the source; row 0 and
// column 0 are 0. Sums are doubles: exact for every 8-bit picture within the
// input limits (2^27 pixels of 255 stay far below 2^53), so window means do
// not drift on large pictures as single-float sums did.

#include <cstdint>

#include "recognition/core/gray_image.hpp"
#include "util/grids.hpp"

namespace zelkar::recognition {

struct WindowTotal {
    double Sum = 0.0;
    double Count = 0.0;
};

class IntegralImage {
public:
    static IntegralImage FromGray(const GrayImage& image);
    static IntegralImage FromFloat(const FloatGrid& grid);

    int32_t Width() const { return table_.Width - 1; }
    int32_t Height() const { return table_.Height - 1; }
    const Grid<double>& Table() const { return table_; }

    // Sum and pixel count of [x - r, x + r] x [y - r, y + r] clipped to the
    // source. A negative radius or a window without any pixel fails.
    WindowTotal WindowSum(int32_t x, int32_t y, int32_t r) const;
    // Sum / count in single floats: while the sum is below 2^24 this is the
    // quotient a float table gave, so small pictures binarize as before.
    float WindowMean(int32_t x, int32_t y, int32_t r) const;
    // WindowMean at every cell of the source, row-major (the same values).
    FloatGrid WindowMeans(int32_t r) const;

private:
    explicit IntegralImage(Grid<double> table) : table_(std::move(table)) {}
    template <class Source>
    static IntegralImage Build(int32_t width, int32_t height, const Source& value);

    Grid<double> table_;
};

}  // namespace zelkar::recognition
