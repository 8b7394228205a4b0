#pragma once
// Local minimum and maximum of a picture over a square window, packed per
// pixel as max * 256 + min, in a constant number of comparisons per pixel
// (MinMaxRows, row by row). Also the histogram tools and stretches that go
// with it.

#include <array>
#include <cstdint>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "util/grids.hpp"

namespace zelkar::recognition {

using GrayHistogram = std::array<int32_t, 256>;

class MinMaxFilter {
public:
    // Window [x - side / 2, x + side / 2] in both directions, clipped to the
    // image. A side below 1 fails.
    MinMaxFilter(const GrayImage& image, int32_t side);

    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint16_t> Values;

    uint16_t At(int32_t x, int32_t y) const {
        return Values[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(Width)];
    }
    uint8_t MinAt(int32_t x, int32_t y) const { return static_cast<uint8_t>(At(x, y) & 0xFF); }
    uint8_t MaxAt(int32_t x, int32_t y) const { return static_cast<uint8_t>(At(x, y) >> 8); }

    static std::vector<uint16_t> MinMax3x3(const GrayImage& image);
    // The three-wide minimum and maximum of each pixel of a row (clipped at its ends).
    static void RowExtremes3(const uint8_t* row, size_t width, uint8_t* lo, uint8_t* hi);
    static std::vector<uint16_t> Filter(const GrayImage& image, int32_t side);

    static GrayHistogram Histogram(const GrayImage& image);
    // A missing image fails.
    static GrayHistogram HistogramOfRectangle(const GrayImage* image, int32_t x, int32_t y, int32_t w, int32_t h);

    static GrayImage PercentileStretch(const GrayImage& image, float fraction);
    static void PercentileStretchInPlace(GrayImage& image, float fraction);
    static GrayImage StretchFloatToGray(const FloatGrid& grid, int32_t levels, float fraction);
    static FloatGrid NormalizeFloat(const FloatGrid& grid);
    static ShortGrid NormalizeShort(const ShortGrid& grid);
    static void NormalizeShortInPlace(ShortGrid& grid);
};

}  // namespace zelkar::recognition
