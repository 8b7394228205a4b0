// Path geometry: polyline and Bezier segments, figures and geometries.
#include "graphics/path_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/curve_math.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::graphics {

namespace {

// Builds, edits, copies and walks outlines. A geometry owns its figures and a figure owns its
// segments; the factory methods go through the same Add methods as callers do. Accept passes a
// visitor down from geometry to figure to segment. Geometry and figure each count changes to their
// own list, and a walk compares that count after each callback, so adding or removing items in the
// list being walked ends in an exception. Moving points does not change the count.
void CheckCount(std::span<const PointF> points, int32_t count) {
    if (count < 0 || static_cast<size_t>(count) > points.size()) ThrowArgumentOutOfRange("count");
}

[[noreturn]] void ThrowChangedDuringWalk() {
    throw InvalidOperationException("The geometry was changed during a walk.");
}
}  // namespace

// --- segments ---------------------------------------------------------------

std::unique_ptr<PolylineSegment> PolylineSegment::FromCoordinates(std::span<const float> coordinates) {
    auto segment = std::make_unique<PolylineSegment>();
    segment->points.reserve(coordinates.size() / 2);
    // Testing i + 1 keeps the pair inside the span: five values give two points.
    for (size_t i = 0; i + 1 < coordinates.size(); i += 2) {
        segment->points.push_back({coordinates[i], coordinates[i + 1]});
    }
    return segment;
}

void PolylineSegment::RemoveCoincidentPoints() {
    size_t i = 0;
    while (points.size() > 2 && i + 1 < points.size()) {
        // The earlier point of a close pair goes and i stays, so its successor is compared next.
        // On one axis, 0, 0.0006, 0.0012, 5 shrinks to 0.0012, 5: the first point can be lost, the
        // last one stays.
        if (CurveMath::Distance(points[i], points[i + 1]) < 0.001f) {
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

std::unique_ptr<BezierSegment> BezierSegment::FromQuadratic(PointF start, PointF control, PointF end) {
    // Each inner control point lies two thirds of the way from an end to the quadratic control
    // point. On one axis, 0, 3, 0 gives 0, 2, 2, 0, and both curves reach 1.5 at the middle.
    const PointF c1{(start.X + 2 * control.X) / 3, (start.Y + 2 * control.Y) / 3};
    const PointF c2{(2 * control.X + end.X) / 3, (2 * control.Y + end.Y) / 3};
    return std::make_unique<BezierSegment>(start, c1, c2, end);
}

std::unique_ptr<BezierSegment> BezierSegment::FromPointList(const BezierPointList& list, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= list.PieceCount()) ThrowArgumentOutOfRange("index");
    const auto& p = list.Points();
    // Pieces in the list hold four points of their own, so index 1 reads points 4 to 7.
    // AddBeziers, by contrast, steps by three because its pieces share ends.
    const size_t at = static_cast<size_t>(index) * 4;
    return std::make_unique<BezierSegment>(p[at], p[at + 1], p[at + 2], p[at + 3]);
}

// An affine map of a Bezier curve is the curve of the mapped control points, so moving the four
// points is exact.
void BezierSegment::Transform(const AffineMatrix& matrix) {
    p0 = matrix.TransformPoint(p0);
    p1 = matrix.TransformPoint(p1);
    p2 = matrix.TransformPoint(p2);
    p3 = matrix.TransformPoint(p3);
}

// --- figures ----------------------------------------------------------------

std::unique_ptr<PathFigure> PathFigure::FromPoints(std::span<const PointF> points, int32_t count, bool closed) {
    auto figure = std::make_unique<PathFigure>();
    // A count of 0 still adds one segment, which has no points and reports (0, 0) as both its
    // ends.
    figure->AddPolyline(points, count);
    figure->closed = closed;
    return figure;
}

std::unique_ptr<PathFigure> PathFigure::CreateRectangle(float x, float y, float width, float height) {
    auto figure = std::make_unique<PathFigure>();
    // Only the four corners are stored; the edge back to the start exists through the closed flag
    // alone.
    figure->AddSegment(std::make_unique<PolylineSegment>(
        std::vector<PointF>{{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}}));
    figure->closed = true;
    return figure;
}

std::unique_ptr<PathFigure> PathFigure::FromBezierPoints(std::span<const PointF> points) {
    auto figure = std::make_unique<PathFigure>();
    figure->AddBeziers(points);
    return figure;
}

// The reference stays valid while other segments are added, since the vector holds pointers; it
// ends when this segment is removed. A bad index throws another exception type here than in
// RemoveSegmentAt.
PathSegment& PathFigure::SegmentAt(size_t index) const {
    if (index >= segments_.size()) throw IndexOutOfRangeException();
    return *segments_[index];
}

void PathFigure::AddSegment(std::unique_ptr<PathSegment> segment) {
    if (!segment) ThrowArgumentNull("segment");
    // The figure takes ownership, and the new version makes a walk in progress over this figure
    // throw.
    segments_.push_back(std::move(segment));
    ++version_;
}

void PathFigure::InsertSegment(size_t index, std::unique_ptr<PathSegment> segment) {
    if (!segment) ThrowArgumentNull("segment");
    // An index equal to the count is allowed and appends.
    if (index > segments_.size()) ThrowArgumentOutOfRange("index");
    segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(index), std::move(segment));
    ++version_;
}

void PathFigure::RemoveSegmentAt(size_t index) {
    if (index >= segments_.size()) ThrowArgumentOutOfRange("index");
    segments_.erase(segments_.begin() + static_cast<std::ptrdiff_t>(index));
    ++version_;
}

void PathFigure::ClearSegments() {
    segments_.clear();
    // The version changes even if the figure was already empty.
    ++version_;
}

void PathFigure::AddPolyline(std::span<const PointF> points, int32_t count) {
    CheckCount(points, count);
    AddSegment(std::make_unique<PolylineSegment>(
        std::vector<PointF>(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(count))));
}

void PathFigure::AddLine(float x1, float y1, float x2, float y2) {
    AddSegment(std::make_unique<PolylineSegment>(std::vector<PointF>{{x1, y1}, {x2, y2}}));
}

void PathFigure::AddBeziers(std::span<const PointF> points) {
    // The size is unsigned, so without this exit the subtraction below would wrap on an empty span
    // and the loop would read past it.
    if (points.empty()) return;
    size_t start = 0;
    // Seven points give two segments, 0 to 3 and 3 to 6; then none are left after start and the
    // loop ends.
    while (points.size() - start - 1 >= 3) {
        AddSegment(std::make_unique<BezierSegment>(points[start], points[start + 1], points[start + 2],
                                                   points[start + 3]));
        start += 3;
    }
}

void PathFigure::AddArc(const EllipticArc& arc) {
    // No line is added from the previous segment to the arc's start. An arc with an empty point
    // list, such as one with zero sweep and a non-flat rectangle, leaves the figure unchanged.
    const BezierPointList list = arc.ToBezierPoints();
    for (size_t i = 0; i < list.PieceCount(); ++i) AddSegment(BezierSegment::FromPointList(list, static_cast<int32_t>(i)));
}

void PathFigure::Transform(const AffineMatrix& matrix) {
    for (auto& segment : segments_) segment->Transform(matrix);
}

PointF PathFigure::GetEndPoint(bool first) const {
    if (segments_.empty()) return {};
    return first ? segments_.front()->FirstPoint() : segments_.back()->LastPoint();
}

std::unique_ptr<PathFigure> PathFigure::Clone() const {
    auto figure = std::make_unique<PathFigure>();
    figure->closed = closed;
    figure->segments_.reserve(segments_.size());
    // A deep copy: segments are cloned straight into the list, so the copy's version starts at 0
    // rather than following the source.
    for (const auto& segment : segments_) figure->segments_.push_back(segment->CloneSegment());
    return figure;
}

void PathFigure::Accept(GeometryVisitor& visitor) {
    const uint64_t version = version_;
    const bool begin = visitor.BeginFigure(*this);
    // Checked before the visitor's answer is used, so a change is reported even when the visitor
    // asks to skip or stop. The loop must not go on over a list that was altered beneath it.
    if (version_ != version) ThrowChangedDuringWalk();
    if (!begin) return;
    for (size_t i = 0; i < segments_.size(); ++i) {
        const bool more = segments_[i]->Accept(visitor);
        if (version_ != version) ThrowChangedDuringWalk();
        if (!more) return;
    }
    // The result is ignored, as nothing in the figure is left to stop.
    visitor.EndFigure(*this);
    if (version_ != version) ThrowChangedDuringWalk();
}

// --- geometry ---------------------------------------------------------------

std::unique_ptr<PathGeometry> PathGeometry::CreateLine(float x1, float y1, float x2, float y2) {
    // The single figure stays open, with one polyline of two points.
    auto geometry = std::make_unique<PathGeometry>();
    auto figure = std::make_unique<PathFigure>();
    figure->AddLine(x1, y1, x2, y2);
    geometry->AddFigure(std::move(figure));
    return geometry;
}

std::unique_ptr<PathGeometry> PathGeometry::CreateRectangle(float x, float y, float width, float height) {
    auto geometry = std::make_unique<PathGeometry>();
    geometry->AddFigure(PathFigure::CreateRectangle(x, y, width, height));
    return geometry;
}

PathFigure& PathGeometry::FigureAt(size_t index) const {
    // The geometry keeps ownership; the caller may edit the figure through the reference, which
    // does not change the geometry's version.
    if (index >= figures_.size()) throw IndexOutOfRangeException();
    return *figures_[index];
}

void PathGeometry::AddFigure(std::unique_ptr<PathFigure> figure) {
    if (!figure) ThrowArgumentNull("figure");
    figures_.push_back(std::move(figure));
    ++version_;
}

void PathGeometry::InsertFigure(size_t index, std::unique_ptr<PathFigure> figure) {
    if (!figure) ThrowArgumentNull("figure");
    if (index > figures_.size()) ThrowArgumentOutOfRange("index");
    figures_.insert(figures_.begin() + static_cast<std::ptrdiff_t>(index), std::move(figure));
    ++version_;
}

void PathGeometry::RemoveFigureAt(size_t index) {
    if (index >= figures_.size()) ThrowArgumentOutOfRange("index");
    figures_.erase(figures_.begin() + static_cast<std::ptrdiff_t>(index));
    ++version_;
}

void PathGeometry::ClearFigures() {
    figures_.clear();
    ++version_;
}

void PathGeometry::Transform(const AffineMatrix* matrix) {
    // The early exit also guards the dereference below against a null matrix.
    if (AffineMatrix::IsIdentityOrNull(matrix)) return;
    for (auto& figure : figures_) figure->Transform(*matrix);
}

std::unique_ptr<PathGeometry> PathGeometry::Clone() const {
    auto geometry = std::make_unique<PathGeometry>();
    // The fill mode belongs to the geometry, while each figure's clone carries its own closed
    // flag.
    geometry->fillMode = fillMode;
    geometry->figures_.reserve(figures_.size());
    for (const auto& figure : figures_) geometry->figures_.push_back(figure->Clone());
    return geometry;
}

void PathGeometry::Accept(GeometryVisitor& visitor) {
    const uint64_t version = version_;
    for (size_t i = 0; i < figures_.size(); ++i) {
        figures_[i]->Accept(visitor);
        // This catches figures added or removed by the visitor; segment changes in the figure
        // being walked are caught by that figure's own count.
        if (version_ != version) ThrowChangedDuringWalk();
    }
}

}  // namespace zelkar::graphics
