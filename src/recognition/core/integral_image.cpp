/*
 * Builds a table of running sums over a gray picture or a float grid, so that a square window's
 * sum or mean takes four table reads whatever its radius. Both factories check the array against
 * its size, then share one builder. An extra first row and column of zeros spares windows at the
 * top or left edge a special case. Windows are cut to the picture, and means divide by the pixels
 * left.
 */
#include "recognition/core/integral_image.hpp"

#include <algorithm>
#include <string>

#include "recognition/core/image_ops.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

// Entry (x + 1, y + 1) becomes the sum of the values in columns 0 to x and rows 0 to y.
template <class Source>
IntegralImage IntegralImage::Build(int32_t width, int32_t height, const Source& value) {
    if (width < 0 || height < 0) ThrowArgumentOutOfRange("width", "Negative grid size.");
    Grid<double> table(width + 1, height + 1, 0.0);
    const size_t stride = static_cast<size_t>(width) + 1;
    double* s = table.Cells.data();
    for (int32_t y = 0; y < height; ++y) {
        const double* above = s + static_cast<size_t>(y) * stride;
        double* row = s + static_cast<size_t>(y + 1) * stride;
        for (int32_t x = 0; x < width; ++x) {
            // Both row[x] and above[x + 1] contain above[x], so it is taken off once. For the rows
            // 1 2 and 3 4 the last entry is 4 + 4 + 3 - 1 = 10.
            row[x + 1] = value(x, y) + row[x] + above[x + 1] - above[x];
        }
    }
    return IntegralImage(std::move(table));
}

IntegralImage IntegralImage::FromGray(const GrayImage& image) {
    ImageOps::CheckedPixelCount(image);
    const uint8_t* p = image.Pixels.data();
    const size_t w = static_cast<size_t>(image.Width);
    // The lambda borrows the pixels only while Build runs; the finished table holds sums and no
    // pointer to them.
    return Build(image.Width, image.Height, [p, w](int32_t x, int32_t y) {
        return static_cast<double>(p[static_cast<size_t>(x) + static_cast<size_t>(y) * w]);
    });
}

IntegralImage IntegralImage::FromFloat(const FloatGrid& grid) {
    if (grid.Cells.size() != static_cast<size_t>(CheckedSize(grid.Width, grid.Height, 2147483647u))) {
        ThrowArgument("grid", "The grid's cells do not match its size.");
    }
    const float* p = grid.Cells.data();
    const size_t w = static_cast<size_t>(grid.Width);
    return Build(grid.Width, grid.Height, [p, w](int32_t x, int32_t y) {
        return static_cast<double>(p[static_cast<size_t>(x) + static_cast<size_t>(y) * w]);
    });
}

WindowTotal IntegralImage::WindowSum(int32_t x, int32_t y, int32_t r) const {
    const int64_t w = Width(), h = Height();
    if (r < 0) ThrowArgumentOutOfRange("r", "The window radius must not be negative.");
    // 64-bit bounds keep x + r + 1 from overflowing. The upper bounds are exclusive: x = 0, r = 1
    // covers columns 0 and 1. A centre outside the picture is accepted as long as its window still
    // overlaps it.
    const int64_t x1 = std::max<int64_t>(0, static_cast<int64_t>(x) - r);
    const int64_t y1 = std::max<int64_t>(0, static_cast<int64_t>(y) - r);
    const int64_t x2 = std::min<int64_t>(w, static_cast<int64_t>(x) + r + 1);
    const int64_t y2 = std::min<int64_t>(h, static_cast<int64_t>(y) + r + 1);
    if (x1 >= x2 || y1 >= y2) {
        ThrowArgumentOutOfRange("x", "The window holds no pixel of the table.");
    }
    const auto at = [this](int64_t u, int64_t v) {
        return table_.Cells[static_cast<size_t>(u) + static_cast<size_t>(v) * static_cast<size_t>(table_.Width)];
    };
    WindowTotal total;
    total.Sum = at(x2, y2) + at(x1, y1) - at(x2, y1) - at(x1, y2);
    total.Count = static_cast<double>((x2 - x1) * (y2 - y1));
    return total;
}

// Cannot divide by zero, since WindowSum throws for a window without pixels.
float IntegralImage::WindowMean(int32_t x, int32_t y, int32_t r) const {
    const WindowTotal t = WindowSum(x, y, r);
    return static_cast<float>(t.Sum) / static_cast<float>(t.Count);
}

FloatGrid IntegralImage::WindowMeans(int32_t r) const {
    const int32_t w = Width(), h = Height();
    if (r < 0) ThrowArgumentOutOfRange("r", "The window radius must not be negative.");
    FloatGrid out(w, h);
    const size_t stride = static_cast<size_t>(table_.Width);
    const double* t = table_.Cells.data();
    for (int32_t y = 0; y < h; ++y) {
        // Each centre lies inside the picture, so its window holds at least that pixel and the
        // emptiness test of WindowSum is not needed. The row bounds are the same for a whole row
        // and are found once.
        const int64_t y1 = std::max<int64_t>(0, static_cast<int64_t>(y) - r);
        const int64_t y2 = std::min<int64_t>(h, static_cast<int64_t>(y) + r + 1);
        const double* top = t + static_cast<size_t>(y1) * stride;
        const double* bottom = t + static_cast<size_t>(y2) * stride;
        float* row = out.Cells.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int32_t x = 0; x < w; ++x) {
            const int64_t x1 = std::max<int64_t>(0, static_cast<int64_t>(x) - r);
            const int64_t x2 = std::min<int64_t>(w, static_cast<int64_t>(x) + r + 1);
            const double sum = bottom[x2] + top[x1] - top[x2] - bottom[x1];
            const double count = static_cast<double>((x2 - x1) * (y2 - y1));
            row[x] = static_cast<float>(sum) / static_cast<float>(count);
        }
    }
    return out;
}

}  // namespace zelkar::recognition
