#pragma once
// The dominant orientation of the structure around a set of pixels, from
// gray differences in four directions (vertical, the falling diagonal,
// horizontal, the rising diagonal).

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

struct EdgeOrientation {
    // Adds each inner point's four contrasts into sums[0..3], the weaker of
    // each opposite pair cancelled; returns the contrasts of the last point
    // used. Fewer than four sums is an index failure.
    static std::array<int32_t, 4> AccumulateDirectionalContrast(const std::vector<Point>& points,
                                                                const GrayImage& image, std::span<float> sums);
    // The strongest direction's angle (radians), corrected by up to pi/8
    // toward the stronger neighbouring direction. Fewer than four sums is an
    // index failure.
    static float DominantAngle(std::span<const float> sums);
    // atan(tan(angle)) moved into [0, pi).
    static float FoldAngle(float angle);
};

}  // namespace zelkar::recognition
