#pragma once
// Bounds on lines and warps built from estimated corners: a corner far
// outside the picture (the sentinel of parallel lines, say) must not turn
// into a line or a warp of millions of pixels. A breach is a scan failure,
// which ends the one attempt that met it.

#include <cmath>
#include <cstdint>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/core/image_ops.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition::qrguard {

// Longest line or warp side accepted for a picture.
inline double Reach(const GrayImage& image) { return 2.0 * (static_cast<double>(image.Width) + image.Height) + 64.0; }

// (int)(length + 1.5), the side of a warp whose corners lie `length` apart.
inline int32_t WarpSide(double length, const GrayImage& image) {
    if (!(length >= 0) || length > Reach(image)) throw ScanException("The symbol's corners lie outside the picture.");
    return SaturatingCast<int32_t>(length + 1.5);
}

inline std::vector<Point> LinePoints(Point a, Point b, const GrayImage& image) {
    const double length = std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
    if (!(length <= Reach(image))) throw ScanException("The symbol's corners lie outside the picture.");
    return ImageOps::LinePoints(a, b);
}

}  // namespace zelkar::recognition::qrguard
