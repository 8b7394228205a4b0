#pragma once
// Measures the light margin on each side of a bar region across the bars:
// a strip just outside each side is cut upright and its clear columns are
// counted from the region's edge outward.
#include <cstdint>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/linear/location/band_line_sampler.hpp"
#include "recognition/linear/oriented_box.hpp"

namespace zelkar::recognition {

struct EdgePoints {
    Point First{}, Second{};
};

struct QuietZoneMeter {
    // Before: the side of the crop's first column; after: the opposite side.
    static QuietZone Measure(const GrayImageRegion& crop, const GrayImage& picture);
    static QuietZone MeasureStrips(Point tl, Point tr, Point bl, Point br, const GrayImage& picture, int32_t start,
                                   int32_t cap, double angle, float clear);
    static OrientedBox BoxFromCorners(Point tl, Point tr, Point bl, Point br, double angle);
    static EdgePoints EdgeBefore(const OrientedBox& box, double distance);
    static EdgePoints EdgeAfter(const OrientedBox& box, double distance);
    static OrientedBox StripBefore(const OrientedBox& box, double nearDistance, double farDistance);
    static OrientedBox StripAfter(const OrientedBox& box, double nearDistance, double farDistance);
    static std::vector<float> ColumnDarkFraction(const GrayImage& picture);
};

}  // namespace zelkar::recognition
