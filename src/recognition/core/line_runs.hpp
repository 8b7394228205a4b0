#pragma once
// The runs of a line through a gray image into a reused buffer: the runs
// GrayImage::RunLengthsAlongLine gives, for loops that walk many lines.

#include <cstdint>
#include <vector>

#include "recognition/core/gray_image.hpp"

namespace zelkar::recognition {

void RunLengthsAlongLine(const GrayImage& image, Point p1, Point p2, int32_t threshold, std::vector<int32_t>& runs);

}  // namespace zelkar::recognition
