// The bounds of path geometry: Bezier extremes and the accumulated boxes of
// figures and segments.
#include "graphics/path_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/curve_math.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::graphics {

namespace {

// Computes bounding boxes of curves, segments and whole geometries. BezierBounds finds where a
// cubic turns on either axis and boxes those points with the end points. BoundsAccumulator is a
// visitor: a geometry walk hands it segments, each box is optionally grown and then merged into
// one running result. A box whose four values are all zero counts as empty in that merge. The
// gradient boundary test builds on the same walk.
bool IsAllZero(const RectangleF& r) { return r.X == 0 && r.Y == 0 && r.Width == 0 && r.Height == 0; }

RectangleF Union(const RectangleF& a, const RectangleF& b) {
    const float left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
    const float right = std::max(a.X + a.Width, b.X + b.Width), bottom = std::max(a.Y + a.Height, b.Y + b.Height);
    return {left, top, right - left, bottom - top};
}

}  // namespace

// --- bounds -----------------------------------------------------------------

void BezierBounds::AddRoot(double t) {
    // Only parameters on the curve count. Two axes with at most two roots each fill the four
    // slots.
    if (t >= 0 && t <= 1 && count_ < 4) roots_[count_++] = t;
}

void BezierBounds::AddAxisRoots(double p0, double p1, double p2, double p3) {
    // Coefficients of the derivative a*t*t + b*t + c, whose zeros are the turning points. For 0,
    // 1, 1, 0 they are 0, -6 and 3, so the linear case gives t = 0.5, where the curve reaches
    // 0.75.
    const double a = 3 * (p3 - 3 * p2 + 3 * p1 - p0);
    const double b = 6 * (p0 - 2 * p1 + p2);
    const double c = 3 * (p1 - p0);
    const double d = b * b - 4 * a * c;
    if (d < 0) return;
    if (a == 0) {
        if (b != 0) AddRoot(-c / b);
    } else if (d == 0) {
        AddRoot(-b / (2 * a));
    } else if (d > 0) {
        const double root = std::sqrt(d);
        AddRoot((root - b) / (2 * a));
        AddRoot((-root - b) / (2 * a));
    }
}

RectangleF BezierBounds::Compute(PointF p0, PointF p1, PointF p2, PointF p3) {
    // Resetting the count lets one object measure several curves.
    count_ = 0;
    if (p1 == p0 && p2 == p0 && p3 == p0) return {p0.X, p0.Y, 0, 0};
    AddAxisRoots(p0.X, p1.X, p2.X, p3.X);
    AddAxisRoots(p0.Y, p1.Y, p2.Y, p3.Y);
    double minX = std::min<double>(p0.X, p3.X), maxX = std::max<double>(p0.X, p3.X);
    double minY = std::min<double>(p0.Y, p3.Y), maxY = std::max<double>(p0.Y, p3.Y);
    auto cubic = [](double a0, double a1, double a2, double a3, double t) {
        const double k3 = a3 - 3 * a2 + 3 * a1 - a0, k2 = 3 * a2 - 6 * a1 + 3 * a0, k1 = 3 * a1 - 3 * a0;
        return ((k3 * t + k2) * t + k1) * t + a0;
    };
    // Roots of both axes share one list, so each is evaluated on both. The extra points are
    // harmless, since they lie on the curve and so inside its true box.
    for (int i = 0; i < count_; ++i) {
        const double x = cubic(p0.X, p1.X, p2.X, p3.X, roots_[i]);
        const double y = cubic(p0.Y, p1.Y, p2.Y, p3.Y, roots_[i]);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    return {static_cast<float>(minX), static_cast<float>(minY), static_cast<float>(maxX - minX),
            static_cast<float>(maxY - minY)};
}

void BoundsAccumulator::Add(RectangleF box) {
    // With flatBox_ and an inflate of 2, a vertical line at x = 5 becomes 3 to 7 wide and keeps
    // its height; a single point grows both ways.
    const bool growX = flatBox_ ? box.Width == 0 : true;
    const bool growY = flatBox_ ? box.Height == 0 : true;
    if (growX) {
        box.X -= inflate_;
        box.Width += 2 * inflate_;
    }
    if (growY) {
        box.Y -= inflate_;
        box.Height += 2 * inflate_;
    }
    // The zero test follows the growing. An all-zero result is replaced by the next box, and an
    // all-zero box never widens existing bounds.
    if (!hasBounds_ || IsAllZero(bounds_)) {
        bounds_ = box;
        hasBounds_ = true;
    } else if (!IsAllZero(box)) {
        bounds_ = Union(bounds_, box);
    }
}

bool BoundsAccumulator::EndFigure(PathFigure& figure) {
    if (figure.closed && figure.SegmentCount() > 0) {
        // The closing edge is not a stored segment, so it gets its own box. With flatBox_ a
        // horizontal or vertical closing edge grows even if the segment boxes did not.
        const PointF closing[2] = {figure.GetEndPoint(false), figure.GetStartPoint()};
        Add(CurveMath::PointsBounds(closing));
    }
    return true;
}

bool BoundsAccumulator::VisitPolyline(PolylineSegment& segment) {
    Add(CurveMath::PointsBounds(segment.points));
    return true;
}

bool BoundsAccumulator::VisitBezier(BezierSegment& segment) {
    BezierBounds bounds;
    Add(bounds.Compute(segment));
    return true;
}

RectangleF BoundsAccumulator::GetBounds(const PathGeometry* geometry, bool flatBoxOnly, float inflate) {
    if (geometry == nullptr) return {};
    BoundsAccumulator accumulator(flatBoxOnly, inflate);
    // The accumulator only reads the points.
    const_cast<PathGeometry*>(geometry)->Accept(accumulator);
    return accumulator.Bounds();
}

RectangleF BoundsAccumulator::GetSegmentBounds(const PathSegment* segment) {
    if (segment == nullptr) return {};
    // Unlike GetBounds, this gives the plain box with no growth; a segment of another type yields
    // the zero rectangle.
    if (const auto* polyline = dynamic_cast<const PolylineSegment*>(segment)) {
        return CurveMath::PointsBounds(polyline->points);
    }
    if (const auto* bezier = dynamic_cast<const BezierSegment*>(segment)) {
        BezierBounds bounds;
        return bounds.Compute(*bezier);
    }
    return {};
}

bool IsDrawableGradientBoundary(const PathGeometry* boundary) {
    if (boundary == nullptr || boundary->FigureCount() == 0) return true;
    // No growth here, as it would hide a flat outline: a line from (0, 0) to (10, 0) has height 0
    // and is rejected. Figures without segments give zero bounds and are rejected too.
    const RectangleF r = BoundsAccumulator::GetBounds(boundary, false, 0);
    return r.Width != 0 && r.Height != 0;
}

}  // namespace zelkar::graphics
