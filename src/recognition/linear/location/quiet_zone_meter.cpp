/*
 * Counts the clear columns just outside the two ends of a bar region. MeasureStrips rebuilds the
 * region as a box, StripBefore and StripAfter lay a strip beyond each end with the help of
 * EdgeBefore and EdgeAfter, and each strip is read column by column from the region outward until
 * one is too dark. Which sides count as the ends depends on whether the box is steep and, if not,
 * on the sign of its angle. All of it works on its arguments alone, with no state kept between
 * calls.
 */
#include "recognition/linear/location/quiet_zone_meter.hpp"

#include <algorithm>
#include <limits>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/linear/location/column_profile_patterns.hpp"
#include "recognition/linear/location/crop_column_counter.hpp"
#include "recognition/linear/oriented_crop.hpp"

namespace zelkar::recognition {

namespace {

Point Cross(const LineEquation& a, const LineEquation& b) {
    Point p;
    Geometry2D::IntersectLinesRounded(a, b, p);
    return p;
}

// The edge parallel to the bars at the distance from `start` along the
// guide, away from `other`, with its ends on the two given lines.
EdgePoints EdgeAt(const LineEquation& guide, Point start, Point other, double distance, const LineEquation& firstLine,
                  const LineEquation& secondLine) {
    const Point p = Geometry2D::OffsetAlongLine(guide, start, other, true, distance);
    const LineEquation cross = Geometry2D::PerpendicularThroughPoint(p, guide.Angle);
    return {Cross(cross, firstLine), Cross(cross, secondLine)};
}

}  // namespace

// Length is measured along the angle and Width across it, so the sides they come from swap with
// steepness: a steep box with tl (10, 0), tr (50, 0) and bl (10, 80) has Length 80 and Width 40.
// The lines and extents come from tl, tr and bl; br is only stored.
OrientedBox QuietZoneMeter::BoxFromCorners(Point tl, Point tr, Point bl, Point br, double a) {
    OrientedBox box;
    box.Angle = a;
    box.TopLeft = tl, box.TopRight = tr, box.BottomLeft = bl, box.BottomRight = br;
    if (OrientedBox::IsSteepAngle(a)) {
        box.TopLine = Geometry2D::PerpendicularThroughPoint(tl, a);
        box.LeftLine = Geometry2D::LineAtAngleThroughPoint(tl, a);
        box.BottomLine = Geometry2D::PerpendicularThroughPoint(bl, a);
        box.RightLine = Geometry2D::LineAtAngleThroughPoint(tr, a);
        box.Length = Geometry2D::Distance(tl, bl);
        box.Width = Geometry2D::Distance(tl, tr);
    } else {
        box.TopLine = Geometry2D::LineAtAngleThroughPoint(tl, a);
        box.LeftLine = Geometry2D::PerpendicularThroughPoint(tl, a);
        box.BottomLine = Geometry2D::LineAtAngleThroughPoint(bl, a);
        box.RightLine = Geometry2D::PerpendicularThroughPoint(tr, a);
        box.Length = Geometry2D::Distance(tl, tr);
        box.Width = Geometry2D::Distance(tl, bl);
    }
    return box;
}

// For a steep box this lies beyond the left side. Otherwise it lies above the box for a negative
// angle and below it for the rest. With a negative angle First is on the right line and Second on
// the left, an order the strip functions undo.
EdgePoints QuietZoneMeter::EdgeBefore(const OrientedBox& b, double x) {
    if (b.IsSteep()) return EdgeAt(b.TopLine, b.TopLeft, b.TopRight, x, b.TopLine, b.BottomLine);
    if (b.Angle < 0) return EdgeAt(b.LeftLine, b.TopLeft, b.BottomLeft, x, b.RightLine, b.LeftLine);
    return EdgeAt(b.LeftLine, b.BottomLeft, b.TopLeft, x, b.LeftLine, b.RightLine);
}

EdgePoints QuietZoneMeter::EdgeAfter(const OrientedBox& b, double x) {
    if (b.IsSteep()) return EdgeAt(b.TopLine, b.TopRight, b.TopLeft, x, b.TopLine, b.BottomLine);
    if (b.Angle < 0) return EdgeAt(b.LeftLine, b.BottomLeft, b.TopLeft, x, b.RightLine, b.LeftLine);
    return EdgeAt(b.LeftLine, b.TopLeft, b.BottomLeft, x, b.LeftLine, b.RightLine);
}

// Puts the edge ends back into corner order. The far edge becomes the left side of a steep strip,
// the top for a negative angle and the bottom otherwise, so that the near edge always faces the
// box.
OrientedBox QuietZoneMeter::StripBefore(const OrientedBox& box, double nearDistance, double farDistance) {
    const EdgePoints n = EdgeBefore(box, nearDistance), f = EdgeBefore(box, farDistance);
    if (box.IsSteep()) return BoxFromCorners(f.First, n.First, f.Second, n.Second, box.Angle);
    if (box.Angle < 0) return BoxFromCorners(f.Second, f.First, n.Second, n.First, box.Angle);
    return BoxFromCorners(n.First, n.Second, f.First, f.Second, box.Angle);
}

// Mirrors StripBefore: here the near edge is the left side, the top or the bottom in the same
// three cases.
OrientedBox QuietZoneMeter::StripAfter(const OrientedBox& box, double nearDistance, double farDistance) {
    const EdgePoints n = EdgeAfter(box, nearDistance), f = EdgeAfter(box, farDistance);
    if (box.IsSteep()) return BoxFromCorners(n.First, f.First, n.Second, f.Second, box.Angle);
    if (box.Angle < 0) return BoxFromCorners(n.Second, n.First, f.Second, f.First, box.Angle);
    return BoxFromCorners(f.First, f.Second, n.First, n.Second, box.Angle);
}

std::vector<float> QuietZoneMeter::ColumnDarkFraction(const GrayImage& picture) {
    return ColumnProfilePatterns::DarkFraction(picture);
}

QuietZone QuietZoneMeter::MeasureStrips(Point tl, Point tr, Point bl, Point br, const GrayImage& picture, int32_t start,
                                        int32_t cap, double angle, float clear) {
    const OrientedBox box = BoxFromCorners(tl, tr, bl, br, angle);
    // The strip reaches out twice the box's length up to the cap: with a cap of 200, a length of
    // 60 gives 120 and a length of 150 gives 200.
    const double l = std::min(2 * box.Length, static_cast<double>(cap));
    // Columns of the strip's upright cut from the region's side outward,
    // sampled only until the first one that is not clear. With no dark pixel
    // allowed, a column's count stops at its first one.
    const int32_t enough = clear == 0.0f ? 1 : std::numeric_limits<int32_t>::max();
    CropColumnCounter sampler;
    auto count = [&](const OrientedBox& strip, bool fromLast) {
        const OrientedCropColumns columns(strip, picture, 0, 255);
        const int32_t n = columns.Columns(), rows = columns.Rows();
        sampler.Start(strip, picture, rows);
        // Columns before start are skipped but still counted in the result, so the result is never
        // below start, even for a strip with fewer columns.
        int32_t k = start;
        for (; k < n; ++k) {
            // In the strip before the region the last column is the nearest one, so k = 0 stands
            // for n - 1 there.
            const int32_t column = fromLast ? n - 1 - k : k;
            int32_t dark = 0;
            // When the sampler returns false, the same column is counted through the crop's
            // columns instead.
            if (rows > 0 && !sampler.CountDark(column, dark, enough)) dark = columns.CountBelow(column, 1);
            const float fraction = rows > 0 ? static_cast<float>(dark) / static_cast<float>(rows) : 0.0f;
            // Negated so that a NaN limit stops at once. With 40 rows and a limit of 0.25, 10 dark
            // pixels pass and 11 (0.275) end the count.
            if (!(fraction <= clear)) break;
        }
        return k;
    };
    return {count(StripBefore(box, 1, l), true), count(StripAfter(box, 1, l), false)};
}

// Expects the corners in the order top left, top right, bottom left, bottom right. A single dark
// pixel ends the count, and both results are at least 3.
QuietZone QuietZoneMeter::Measure(const GrayImageRegion& crop, const GrayImage& picture) {
    const auto& c = crop.Corners;
    return MeasureStrips(c[0], c[1], c[2], c[3], picture, 3, 200, crop.Angle, 0.0f);
}

}  // namespace zelkar::recognition
