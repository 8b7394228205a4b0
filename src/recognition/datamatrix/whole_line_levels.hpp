#pragma once
// Otsu levels of whole image columns and rows, worked out once per column
// and row of one image and kept for every candidate of it: the level of an
// upright or level line is that of its whole column or row, as the gray
// image reads such a line.

#include <cstdint>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

class WholeLineLevels {
public:
    struct Levels {
        int32_t Threshold = 0;
        int32_t Lowest = 0;
        int32_t Highest = 0;
    };

    // The image must outlive the object and stay unchanged.
    explicit WholeLineLevels(const GrayImage& image);
    const GrayImage& Image() const { return image_; }
    const Levels& Column(int32_t x);
    const Levels& Row(int32_t y);
    // The highest level of a whole column or row alone (a bound on its
    // split), read without its histogram unless its levels are known.
    int32_t ColumnHighest(int32_t x);
    int32_t RowHighest(int32_t y);
    // GrayImage::OtsuThresholdAlongLine of the image: the kept level for an
    // upright or level line (ends clamped), worked out for any other.
    uint8_t AlongLine(Point a, Point b);

private:
    template <class Pixel>
    static Levels Measure(int32_t count, Pixel pixel);
    // Column k and the other unknown columns of its block of 16 (pixels all there).
    void MeasureColumnBlock(size_t k);

    const GrayImage& image_;
    std::vector<Levels> columns_, rows_;
    std::vector<uint8_t> columnKnown_, rowKnown_;
    // Highest levels read alone, plus one (0 unknown).
    std::vector<int16_t> columnHighest_, rowHighest_;
};

}  // namespace zelkar::recognition
