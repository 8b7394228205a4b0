// The deskewer's tests of its edges and corners: the skew of the left side,
// edges all upright or level, crossings of edge lines, equal opposite sides.
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "recognition/datamatrix/datamatrix_deskewer.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

// Skew uses it to turn the radians of std::atan into degrees.
constexpr double kPi = 3.141592653589793;

}  // namespace

std::optional<float> DataMatrixDeskewer::Skew(Point p1, Point p3) {
    const double dx = std::fabs(static_cast<double>(p1.X) - p3.X);
    const double dy = std::fabs(static_cast<double>(p1.Y) - p3.Y);
    // A level side would divide by zero below, so it gives none.
    if (dy == 0) return std::nullopt;
    float skew = static_cast<float>(std::atan(dx / dy) * 180.0 / kPi);
    // The angle comes from absolute differences, so the sign is set here: P1 (10, 0) and P3 (0,
    // 100) give about +5.7, the mirrored pair -5.7.
    if (p1.X < p3.X) skew = -skew;
    if (!(std::fabs(skew) >= 0.5f)) return std::nullopt;
    return skew;
}

bool DataMatrixDeskewer::IsAxisAligned(const std::vector<Segment>& segments, bool vertical) {
    int64_t count = 0;
    for (size_t j = 0; j < segments.size(); ++j) {
        for (size_t k = 0; k < segments.size(); ++k) {
            if (j == k) continue;
            const Point a = segments[j].first, b = segments[k].second;
            if (vertical ? a.X == b.X : a.Y == b.Y) ++count;
        }
    }
    // The count runs over ordered pairs, up to n(n - 1), but the limit is 0.8 n: of five segments
    // with 20 pairs, 4 matches are enough. A single segment forms no pair and gives false.
    return count > 0 && static_cast<double>(count) >= 0.8 * static_cast<double>(segments.size());
}

Point DataMatrixDeskewer::IntersectLines(Point a, Point b, Point c, Point d) {
    if (b == c) return b;
    const float lhs = static_cast<float>(int64_t{b.Y} - a.Y) * static_cast<float>(int64_t{d.X} - c.X);
    const float rhs = static_cast<float>(int64_t{d.Y} - c.Y) * static_cast<float>(int64_t{b.X} - a.X);
    // FindEdgeQuadrilateral accepts only crossings with positive coordinates, so this result never
    // counts as one there.
    if (lhs == rhs) return {-1, -1};
    const double bax = static_cast<double>(b.X) - a.X, bay = static_cast<double>(b.Y) - a.Y;
    const double dcx = static_cast<double>(d.X) - c.X, dcy = static_cast<double>(d.Y) - c.Y;
    const double denom = bax * dcy - bay * dcx;
    // s is the place along a-b, 0 at a and 1 at b, and may lie outside that range because the
    // lines are endless. For a (0, 0), b (0, 10), c (-5, 4), d (5, 4) it is -40 / -100 = 0.4,
    // which gives (0, 4).
    const double s = ((static_cast<double>(c.X) - a.X) * dcy - (static_cast<double>(c.Y) - a.Y) * dcx) / denom;
    return {SaturatingCast<int32_t>(a.X + s * bax), SaturatingCast<int32_t>(a.Y + s * bay)};
}

bool DataMatrixDeskewer::HasEqualOppositeSides(Point tl, Point tr, Point bl, Point br) {
    const float h = std::fabs(static_cast<float>(tl.X) - static_cast<float>(tr.X)) /
                    std::fabs(static_cast<float>(bl.X) - static_cast<float>(br.X));
    const float v = std::fabs(static_cast<float>(tl.Y) - static_cast<float>(bl.Y)) /
                    std::fabs(static_cast<float>(tr.Y) - static_cast<float>(br.Y));
    // A zero extent in a divisor makes the ratio infinite or NaN, which fails these comparisons.
    // Extents of 100 and 95 pass with 1.05, 100 and 90 fail with 1.11.
    return h >= 0.9f && h <= 1.1f && v >= 0.9f && v <= 1.1f;
}

}  // namespace zelkar::recognition
