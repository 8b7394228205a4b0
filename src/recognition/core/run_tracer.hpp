#pragma once
// Small geometric operations on binary images shared by several readers: the
// foot of a perpendicular on a segment, walking along pixels of one colour
// and the dark-pixel test behind it.

#include <cstdint>

#include "recognition/core/gray_image.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

struct IntSegment {
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;

    // The foot of the perpendicular from p, in 32-bit integer arithmetic
    // with truncating division; a segment of length 0 is a divide-by-zero
    // failure.
    Point ProjectPoint(Point p) const;
};

namespace DarkPixelTest {
// False outside the image; otherwise the gray value below t (below 128 when
// t is 0 or less).
bool IsDarkAt(Point p, const GrayImage& image, int32_t threshold);
}  // namespace DarkPixelTest

namespace RunTracer {
double Distance(Point a, Point b);
int32_t DistanceSquared(Point a, Point b);
// Inside the image and of the given dark state.
bool IsSameColor(Point p, bool dark, const GrayImage& image, int32_t threshold);
// The last point of the run of p's colour followed along y (step +1 or -1),
// moving sideways by one pixel where the run steps. A step of 0 is an
// out-of-range failure.
Point FollowVertical(Point p, int32_t step, const GrayImage& image, int32_t threshold);
// The same along x.
Point FollowHorizontal(Point p, int32_t step, const GrayImage& image, int32_t threshold);
}  // namespace RunTracer

}  // namespace zelkar::recognition
