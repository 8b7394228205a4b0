// The fourth corner of a QR Code symbol: the bottom and right edges traced by
// rays cast from just beyond the neighbouring finder corners.
#include <algorithm>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/qr/qr_corner_estimator.hpp"
#include "recognition/qr/qr_finder_geometry.hpp"
#include "recognition/qr/qr_guards.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

double Distance(PointF a, PointF b) { return Geometry2D::DistanceF(a.X, a.Y, b.X, b.Y); }

// Dark pixels on the part of each ray from the apex to a segment point that
// lies beyond the reach.
std::vector<int32_t> MeasureRays(Point apex, const std::vector<Point>& segment, double reach, const GrayImage& image,
                                 int32_t threshold) {
    std::vector<int32_t> dark;
    dark.reserve(segment.size());
    for (const Point& p : segment) {
        const std::vector<Point> ray = qrguard::LinePoints(apex, p, image);
        Point from = ray.back();
        for (const Point& q : ray)
            if (Geometry2D::Distance(apex, q) >= reach) {
                from = q;
                break;
            }
        const GrayImage strip = ImageOps::SampleLine(image, from, p, 255);
        if (strip.Pixels.size() < 2) throw ScanException("The edge rays are too short to measure.");
        int32_t count = 0;
        for (uint8_t v : strip.Pixels)
            if (v <= threshold) ++count;
        dark.push_back(count);
    }
    return dark;
}

// The index of the first ray that is not dark (diagonal) or the one before it; -1 for none.
int32_t FirstLightRay(const std::vector<int32_t>& dark, bool diag) {
    int64_t sum = 0;
    int32_t max = 0;
    for (int32_t d : dark) {
        sum += d;
        max = std::max(max, d);
    }
    const int64_t mean = sum / static_cast<int64_t>(dark.size());
    for (size_t k = 0; k < dark.size(); ++k) {
        const bool isDark = 3 * dark[k] >= max || static_cast<float>(dark[k]) >= 0.75f * static_cast<float>(mean);
        if (!isDark) return diag ? static_cast<int32_t>(k) : static_cast<int32_t>(k) - 1;
    }
    return -1;
}

}  // namespace

void QrCornerEstimator::LocateFourthCorner(QrFinderTriple& t, const GrayImage& image, int32_t threshold) {
    const PointF r = t.BottomRightCorner;
    PointF b = TraceFarEdge(*t.BottomLeft, *t.TopRight, t.BottomLeftCorner, t.TopLeftCorner, r, t.TopRightCorner,
                            image, threshold);
    if (b.X < -1) b = r;
    PointF d = TraceFarEdge(*t.TopRight, *t.BottomLeft, t.TopRightCorner, t.TopLeftCorner, r, t.BottomLeftCorner,
                            image, threshold);
    if (d.X < -1) d = r;
    const LineEquation bottom = QrFinderGeometry::LineBetween(t.BottomLeftCorner, b);
    const LineEquation right = QrFinderGeometry::LineBetween(t.TopRightCorner, d);
    PointF corner;
    if (Geometry2D::IntersectLines(bottom, right, corner)) t.BottomRightCorner = corner;
}

PointF QrCornerEstimator::TraceFarEdge(const QrFinderPattern& near, const QrFinderPattern& opposite, PointF k,
                                       PointF topLeft, PointF fourth, PointF oppositeCorner, const GrayImage& image,
                                       int32_t threshold) {
    const PointF none{kNoEdge, kNoEdge};
    const bool diag = IsDiagonalSide(k, topLeft);
    // The apex, a quarter module outside the symbol beyond k.
    const LineEquation side = QrFinderGeometry::LineBetween(topLeft, k);
    const FinderAxisPair nearPair = QrFinderGeometry::AxisPairFor(near, side);
    const double q = std::max(0.0, nearPair.Along.Width / 7.0 * 0.25);
    const PointF apexF = QrFinderGeometry::PointAlongLine(side, false, q, k.X, k.Y, topLeft.X, topLeft.Y);
    const Point apex = Geometry2D::RoundPoint(apexF.X, apexF.Y);
    // The segment on the edge from the opposite corner through the current estimate.
    const LineEquation edge = QrFinderGeometry::LineBetween(oppositeCorner, fourth);
    const double s = std::max(3.0, 2 * QrFinderGeometry::AxisPairFor(opposite, edge).Along.Width / 7.0);
    const PointPair ends = Geometry2D::PointsAlongLine(edge, s, fourth.X, fourth.Y);
    const double d1 = Distance(ends.First, oppositeCorner), d2 = Distance(ends.Second, oppositeCorner);
    const PointF from = d1 < d2 ? ends.First : ends.Second;
    const PointF to = d1 < d2 ? ends.Second : ends.First;
    const std::vector<Point> segment = qrguard::LinePoints(Geometry2D::RoundPoint(from.X, from.Y),
                                                           Geometry2D::RoundPoint(to.X, to.Y), image);
    if (segment.size() <= 1) return none;
    const double reach = 8 * nearPair.Across.Width / 7.0;
    const int32_t index = FirstLightRay(MeasureRays(apex, segment, reach, image, threshold), diag);
    if (index < 0) return none;
    return Geometry2D::ToPointF(segment[static_cast<size_t>(index)]);
}

}  // namespace zelkar::recognition
