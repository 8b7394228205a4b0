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

namespace zelkar::recognition {

// The threshold of a histogram of n pixels; 2 when no level separates them
// (one gray value, or no pixels).
int32_t OtsuThresholdOfHistogram(const std::array<int64_t, 256>& histogram, int64_t n);
// The same where every level outside lowest .. highest is empty.
int32_t OtsuThresholdOfHistogram(const std::array<int64_t, 256>& histogram, int64_t n, int32_t lowest, int32_t highest);
int32_t OtsuThresholdOfValues(std::span<const uint8_t> pixels);

}  // namespace zelkar::recognition
