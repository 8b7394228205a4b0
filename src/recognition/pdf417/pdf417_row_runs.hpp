#pragma once
// Fast forms of the gray image's threshold and run lengths for whole pixel
// rows (the same values as the line forms from (0, y) to (width - 1, y)).

#include <cstdint>
#include <vector>

#include "recognition/core/gray_image.hpp"

namespace zelkar::recognition::Pdf417RowRuns {

// Otsu's level of the row's pixels plus 1, as the line threshold gives it.
int32_t Threshold(const GrayImage& image, int32_t y);
// Runs of pixels below / not below the threshold along row y, the first
// run of the first pixel's class; written into runs.
void Runs(const GrayImage& image, int32_t y, int32_t threshold, std::vector<int32_t>& runs);

}  // namespace zelkar::recognition::Pdf417RowRuns
