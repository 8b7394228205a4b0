#pragma once
// Otsu's threshold of the gray levels of a scan line or a rectangle, as the
// scan context and the gray image compute it: the lowest level of the best
// split (double sums), plus 1.
//
// The binarizers (binarizer.cpp) keep a loop of their own on purpose: theirs
// sums in single floats, multiplies the between-class term in another order,
// starts from level 0 with a best of 0 and answers the level itself, where
// this one starts from level 1 with a best of -1 and answers level + 1. On
// near ties the two pick different levels, so one loop for both would change
// what the readers of one side read.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "recognition/core/gray_image.hpp"

namespace zelkar::recognition {

// The threshold of a histogram of n pixels; 2 when no level separates them
// (one gray value, or no pixels).
int32_t OtsuThresholdOfHistogram(const std::array<int64_t, 256>& histogram, int64_t n);
// The same where every level outside lowest .. highest is empty.
int32_t OtsuThresholdOfHistogram(const std::array<int64_t, 256>& histogram, int64_t n, int32_t lowest, int32_t highest);
int32_t OtsuThresholdOfValues(std::span<const uint8_t> pixels);

// OtsuThresholdOfValues of whole rows and columns of one gray image, each
// worked out on first use and kept, so that the stages of a scan that read
// whole lines share them (pixels missing from a short array count as 255,
// as the bounds-safe access reads them). The image must not change while
// its levels are kept; a different image, or one of another size, starts
// the lists again.
class LineLevels {
public:
    // y in 0 .. height - 1, x in 0 .. width - 1.
    int32_t Row(const GrayImage& image, int32_t y);
    int32_t Column(const GrayImage& image, int32_t x);

private:
    void Bind(const GrayImage& image);

    const GrayImage* image_ = nullptr;
    int32_t width_ = 0, height_ = 0;
    std::vector<int16_t> rows_, columns_;  // -1: not yet worked out
    std::vector<uint8_t> values_;
};

}  // namespace zelkar::recognition
