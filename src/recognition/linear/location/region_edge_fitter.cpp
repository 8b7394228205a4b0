/*
 * Fits the four border lines of a bar region to its bars and derives corners and extent from them.
 * Fit chooses FitSteep or FitShallow by the region's steepness, has BarGeometry recompute the
 * corners, and then lets Widen push two opposite sides out by a pixel. The sides across the bars'
 * direction come from the extreme points of every bar, the sides along it from the profiles of the
 * two outermost bars. The region is changed in place. Summarise is independent of the fit and
 * totals the bars' figures.
 */
#include "recognition/linear/location/region_edge_fitter.hpp"

#include <algorithm>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/linear/bar_geometry.hpp"

namespace zelkar::recognition {

namespace {

LineEquation Border(Point a, Point b) {
    LineEquation l;
    l.SetFromPoints(a, b);
    return l;
}

// Keeps the candidate line whose crossing with the border (y when wantY,
// else x) is strictly smallest or largest, in single precision.
struct BestLine {
    bool Smallest;
    bool WantY;
    float Best;
    LineEquation Line;
    bool Found = false;
    // Starts at the far end of the range, so the first crossing within a thousand million pixels
    // wins.
    BestLine(bool smallest, bool wantY) : Smallest(smallest), WantY(wantY), Best(smallest ? 1e9f : -1e9f) {}
    void Offer(const LineEquation& candidate, const LineEquation& border) {
        PointF p;
        // A candidate that does not cross the border cannot be ranked and is passed over. If none
        // crosses, Found stays false and Line must not be used.
        if (!Geometry2D::IntersectLines(candidate, border, p)) return;
        const float v = WantY ? p.Y : p.X;
        if (Smallest ? v < Best : v > Best) {
            Best = v;
            Line = candidate;
            Found = true;
        }
    }
};

// Returns a pointer into the region's items, or null when there are none; both callers leave early
// on an empty region. With a strict comparison, the first of equal bars is kept.
const BarCandidate* Extreme(const BarRegion& region, bool (*better)(const BarCandidate&, const BarCandidate&)) {
    const BarCandidate* best = nullptr;
    for (const auto& m : region.Items)
        if (!best || better(*m, *best)) best = m.get();
    return best;
}

}  // namespace

void RegionEdgeFitter::Summarise(BarRegion& region) {
    // Summed in 64 bits and capped at INT32_MAX when stored, so a large total saturates instead of
    // wrapping.
    int64_t stripes = 0;
    double fill = 0, straight = 0;
    for (const auto& m : region.Items) {
        stripes += m->StripeCount;
        fill += m->Fill;
        straight += m->Straightness;
    }
    // At least 1, so an empty region gets means of 0 instead of a division by zero.
    const double n = static_cast<double>(std::max<size_t>(region.Items.size(), 1));
    region.StripeTotal = static_cast<int32_t>(std::min<int64_t>(stripes, INT32_MAX));
    region.MeanFill = fill / n;
    region.MeanStraightness = straight / n;
}

// Candidates for one side share the same angle, so where they cross a picture border ranks them
// from inner to outer. If the lines through the bars' tops cross the left border at y = 12, 9 and
// 15, the one at 9 becomes the top line.
void RegionEdgeFitter::FitSteep(BarRegion& region, int32_t width, int32_t height) {
    if (region.Items.empty()) return;
    const double a = region.Angle;
    const LineEquation left = Border({0, 0}, {0, height - 1}), top = Border({0, 0}, {width - 1, 0});
    BestLine topLine(true, true), bottomLine(false, true), leftLine(true, false), rightLine(false, false);
    for (const auto& m : region.Items) {
        topLine.Offer(Geometry2D::PerpendicularThroughPoint(m->Extremes.Top, a), left);
        bottomLine.Offer(Geometry2D::PerpendicularThroughPoint(m->Extremes.Bottom, a), left);
    }
    const BarCandidate* first = Extreme(region, [](const BarCandidate& x, const BarCandidate& y) { return x.Extremes.Left.X < y.Extremes.Left.X; });
    const BarCandidate* last = Extreme(region, [](const BarCandidate& x, const BarCandidate& y) { return x.Extremes.Right.X > y.Extremes.Right.X; });
    // Each profile point offers a line at the region's angle, and the one crossing the top border
    // furthest left wins, so the side rests on the bar's most protruding point at that slant.
    for (const Point& p : BarGeometry::LeftProfile(*first)) leftLine.Offer(Geometry2D::LineAtAngleThroughPoint(p, a), top);
    for (const Point& p : BarGeometry::RightProfile(*last)) rightLine.Offer(Geometry2D::LineAtAngleThroughPoint(p, a), top);
    // A side for which no line was found keeps the one it had.
    if (topLine.Found) region.TopLine = topLine.Line;
    if (bottomLine.Found) region.BottomLine = bottomLine.Line;
    if (leftLine.Found) region.LeftLine = leftLine.Line;
    if (rightLine.Found) region.RightLine = rightLine.Line;
}

// FitSteep with the axes exchanged: the left and right ends are ranked along the top border, the
// top and bottom sides along the left border.
void RegionEdgeFitter::FitShallow(BarRegion& region, int32_t width, int32_t height) {
    if (region.Items.empty()) return;
    const double a = region.Angle;
    const LineEquation left = Border({0, 0}, {0, height - 1}), top = Border({0, 0}, {width - 1, 0});
    BestLine leftLine(true, false), rightLine(false, false), topLine(true, true), bottomLine(false, true);
    for (const auto& m : region.Items) {
        leftLine.Offer(Geometry2D::PerpendicularThroughPoint(m->Extremes.Left, a), top);
        rightLine.Offer(Geometry2D::PerpendicularThroughPoint(m->Extremes.Right, a), top);
    }
    const BarCandidate* first = Extreme(region, [](const BarCandidate& x, const BarCandidate& y) { return x.Extremes.Top.Y < y.Extremes.Top.Y; });
    const BarCandidate* last = Extreme(region, [](const BarCandidate& x, const BarCandidate& y) { return x.Extremes.Bottom.Y > y.Extremes.Bottom.Y; });
    for (const Point& p : BarGeometry::TopProfile(*first)) topLine.Offer(Geometry2D::LineAtAngleThroughPoint(p, a), left);
    for (const Point& p : BarGeometry::BottomProfile(*last)) bottomLine.Offer(Geometry2D::LineAtAngleThroughPoint(p, a), left);
    if (topLine.Found) region.TopLine = topLine.Line;
    if (bottomLine.Found) region.BottomLine = bottomLine.Line;
    if (leftLine.Found) region.LeftLine = leftLine.Line;
    if (rightLine.Found) region.RightLine = rightLine.Line;
}

void RegionEdgeFitter::Widen(BarRegion& region, int32_t width, int32_t height) {
    // Copies only the box part, so going back restores lines, corners and extent while the items
    // and their totals stay untouched.
    const OrientedBox saved = region;
    if (region.IsSteep()) {
        Point tl, tr;
        Geometry2D::IntersectLinesRounded(region.TopLine, region.LeftLine, tl);
        Geometry2D::IntersectLinesRounded(region.TopLine, region.RightLine, tr);
        // Each corner moves away from the other along the top line: (10, 5) and (50, 5) become (9,
        // 5) and (51, 5), and the box grows by 2 in all.
        const Point l = Geometry2D::OffsetAlongLine(region.TopLine, tl, tr, true, 1);
        const Point r = Geometry2D::OffsetAlongLine(region.TopLine, tr, tl, true, 1);
        region.LeftLine = Geometry2D::PerpendicularThroughPoint(l, region.TopLine.Angle);
        region.RightLine = Geometry2D::PerpendicularThroughPoint(r, region.TopLine.Angle);
    } else {
        Point tl, bl;
        Geometry2D::IntersectLinesRounded(region.LeftLine, region.TopLine, tl);
        Geometry2D::IntersectLinesRounded(region.LeftLine, region.BottomLine, bl);
        const Point t = Geometry2D::OffsetAlongLine(region.LeftLine, tl, bl, true, 1);
        const Point b = Geometry2D::OffsetAlongLine(region.LeftLine, bl, tl, true, 1);
        region.TopLine = Geometry2D::PerpendicularThroughPoint(t, region.LeftLine.Angle);
        region.BottomLine = Geometry2D::PerpendicularThroughPoint(b, region.LeftLine.Angle);
    }
    // The corners must be recomputed from the moved lines before the check below can use them.
    BarGeometry::SetCornersAndExtent(region, region.Angle);
    // One corner outside the picture undoes the whole widening, not just the side concerned. The
    // limits are inclusive: with a width of 100, X = 100 passes and 101 does not.
    for (const Point& c : {region.TopLeft, region.TopRight, region.BottomLeft, region.BottomRight})
        if (c.X < 0 || c.X > width || c.Y < 0 || c.Y > height) {
            static_cast<OrientedBox&>(region) = saved;
            return;
        }
}

void RegionEdgeFitter::Fit(BarRegion& region, int32_t width, int32_t height) {
    if (region.IsSteep())
        FitSteep(region, width, height);
    else
        FitShallow(region, width, height);
    // Run before Widen so that the copy it may return to has corners matching the fitted lines.
    BarGeometry::SetCornersAndExtent(region, region.Angle);
    Widen(region, width, height);
    BarGeometry::SetCornersAndExtent(region, region.Angle);
}

}  // namespace zelkar::recognition
