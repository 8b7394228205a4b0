#include "graphics/path_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/curve_math.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::graphics {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;

void CheckCount(std::span<const PointF> points, int32_t count) {
    if (count < 0 || static_cast<size_t>(count) > points.size()) ThrowArgumentOutOfRange("count");
}

bool IsAllZero(const RectangleF& r) { return r.X == 0 && r.Y == 0 && r.Width == 0 && r.Height == 0; }

RectangleF Union(const RectangleF& a, const RectangleF& b) {
    const float left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
    const float right = std::max(a.X + a.Width, b.X + b.Width), bottom = std::max(a.Y + a.Height, b.Y + b.Height);
    return {left, top, right - left, bottom - top};
}

[[noreturn]] void ThrowChangedDuringWalk() {
    throw InvalidOperationException("The geometry was changed during a walk.");
}

}  // namespace

// --- segments ---------------------------------------------------------------

std::unique_ptr<PolylineSegment> PolylineSegment::FromCoordinates(std::span<const float> coordinates) {
    auto segment = std::make_unique<PolylineSegment>();
    segment->points.reserve(coordinates.size() / 2);
    for (size_t i = 0; i + 1 < coordinates.size(); i += 2) {
        segment->points.push_back({coordinates[i], coordinates[i + 1]});
    }
    return segment;
}

void PolylineSegment::RemoveCoincidentPoints() {
    size_t i = 0;
    while (points.size() > 2 && i + 1 < points.size()) {
        if (CurveMath::Distance(points[i], points[i + 1]) < 0.001f) {
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

std::unique_ptr<BezierSegment> BezierSegment::FromQuadratic(PointF start, PointF control, PointF end) {
    const PointF c1{(start.X + 2 * control.X) / 3, (start.Y + 2 * control.Y) / 3};
    const PointF c2{(2 * control.X + end.X) / 3, (2 * control.Y + end.Y) / 3};
    return std::make_unique<BezierSegment>(start, c1, c2, end);
}

std::unique_ptr<BezierSegment> BezierSegment::FromPointList(const BezierPointList& list, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= list.PieceCount()) ThrowArgumentOutOfRange("index");
    const auto& p = list.Points();
    const size_t at = static_cast<size_t>(index) * 4;
    return std::make_unique<BezierSegment>(p[at], p[at + 1], p[at + 2], p[at + 3]);
}

void BezierSegment::Transform(const AffineMatrix& matrix) {
    p0 = matrix.TransformPoint(p0);
    p1 = matrix.TransformPoint(p1);
    p2 = matrix.TransformPoint(p2);
    p3 = matrix.TransformPoint(p3);
}

// --- arcs -------------------------------------------------------------------

PointF EllipticArc::GetCenter() const {
    const SizeF r = GetRadii();
    return {rect_.X + r.Width, rect_.Y + r.Height};
}

SizeF EllipticArc::GetRadii() const { return {rect_.Width / 2, rect_.Height / 2}; }

PointF EllipticArc::PointAt(double radians) const {
    const SizeF r = GetRadii();
    const PointF c = GetCenter();
    const double rx = r.Width, ry = r.Height;
    const double t = std::atan2(std::sin(radians) / ry, std::cos(radians) / rx);
    return {static_cast<float>(c.X + rx * std::cos(t)), static_cast<float>(c.Y + ry * std::sin(t))};
}

PointF EllipticArc::GetStartPoint() const { return PointAt(startAngle_ * kDegreesToRadians); }

BezierPointList EllipticArc::ToBezierPoints() const {
    BezierPointList list;
    const float x = rect_.X, y = rect_.Y, w = rect_.Width, h = rect_.Height;
    if (w == 0 || h == 0) {
        list.Add({x, y});
        list.Add({x, y});
        list.Add({x + w, y + h});
        list.Add({x + w, y + h});
        return list;
    }
    const double sweep = sweepAngle_;
    if (std::isnan(sweep) || std::isnan(startAngle_)) return list;
    const double step = sweep >= 360 ? 90 : 45;
    const double extra = std::fmod(sweep, step) != 0 ? 1 : 0;
    const double pieces = std::min(extra + std::trunc(std::fabs(sweep) / step), 360 / step);
    const int count = SaturatingCast<int>(pieces);
    const double sign = sweep > 0 ? 1 : (sweep < 0 ? -1 : 0);

    const SizeF radii = GetRadii();
    const PointF centre = GetCenter();
    const double rx = radii.Width, ry = radii.Height, cx = centre.X, cy = centre.Y;
    double a = startAngle_;
    for (int i = 0; i < count; ++i) {
        const double b = std::min(step, std::fabs(startAngle_ + sweep - a)) * sign;
        const double theta1 = a * kDegreesToRadians;
        const double theta2 = theta1 + b * kDegreesToRadians;
        const double t1 = std::atan2(std::sin(theta1) / ry, std::cos(theta1) / rx);
        const double t2 = std::atan2(std::sin(theta2) / ry, std::cos(theta2) / rx);
        const double p0x = cx + rx * std::cos(t1), p0y = cy + ry * std::sin(t1);
        const double p3x = cx + rx * std::cos(t2), p3y = cy + ry * std::sin(t2);
        const double delta = t2 - t1;
        const double half = std::tan(delta / 2);
        const double k = std::sin(delta) * (std::sqrt(4 + 3 * half * half) - 1) / 3;
        list.Add({static_cast<float>(p0x), static_cast<float>(p0y)});
        list.Add({static_cast<float>(p0x - k * rx * std::sin(t1)), static_cast<float>(p0y + k * ry * std::cos(t1))});
        list.Add({static_cast<float>(p3x + k * rx * std::sin(t2)), static_cast<float>(p3y - k * ry * std::cos(t2))});
        list.Add({static_cast<float>(p3x), static_cast<float>(p3y)});
        a += b;
    }
    return list;
}

EllipticArc ArcBuilder::FromEndPoints(int32_t direction, float x, float y, float width, float height, PointF start,
                                      PointF end) {
    const float cx = x + width / 2, cy = y + height / 2;
    double s = std::atan2(static_cast<double>(start.Y - cy), static_cast<double>(start.X - cx));
    double e = std::atan2(static_cast<double>(end.Y - cy), static_cast<double>(end.X - cx));
    constexpr double kTwoPi = 2 * std::numbers::pi;
    if (direction == 0) {
        if (s > e) e += kTwoPi;
    } else if (direction == 1) {
        if (s < e) s += kTwoPi;
    }
    double d = e - s;
    double sweep;
    if (d == 0) {
        sweep = 360;
    } else {
        if (direction == 2) {
            if (d > std::numbers::pi) {
                d -= kTwoPi;
            } else if (d < -std::numbers::pi) {
                d += kTwoPi;
            }
        }
        sweep = d * kRadiansToDegrees;
    }
    return EllipticArc({x, y, width, height}, s * kRadiansToDegrees, sweep);
}

// --- figures ----------------------------------------------------------------

std::unique_ptr<PathFigure> PathFigure::FromPoints(std::span<const PointF> points, int32_t count, bool closed) {
    auto figure = std::make_unique<PathFigure>();
    figure->AddPolyline(points, count);
    figure->closed = closed;
    return figure;
}

std::unique_ptr<PathFigure> PathFigure::CreateRectangle(float x, float y, float width, float height) {
    auto figure = std::make_unique<PathFigure>();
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

PathSegment& PathFigure::SegmentAt(size_t index) const {
    if (index >= segments_.size()) throw IndexOutOfRangeException();
    return *segments_[index];
}

void PathFigure::AddSegment(std::unique_ptr<PathSegment> segment) {
    if (!segment) ThrowArgumentNull("segment");
    segments_.push_back(std::move(segment));
    ++version_;
}

void PathFigure::InsertSegment(size_t index, std::unique_ptr<PathSegment> segment) {
    if (!segment) ThrowArgumentNull("segment");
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
    if (points.empty()) return;
    size_t start = 0;
    while (points.size() - start - 1 >= 3) {
        AddSegment(std::make_unique<BezierSegment>(points[start], points[start + 1], points[start + 2],
                                                   points[start + 3]));
        start += 3;
    }
}

void PathFigure::AddArc(const EllipticArc& arc) {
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
    for (const auto& segment : segments_) figure->segments_.push_back(segment->CloneSegment());
    return figure;
}

void PathFigure::Accept(GeometryVisitor& visitor) {
    const uint64_t version = version_;
    const bool begin = visitor.BeginFigure(*this);
    if (version_ != version) ThrowChangedDuringWalk();
    if (!begin) return;
    for (size_t i = 0; i < segments_.size(); ++i) {
        const bool more = segments_[i]->Accept(visitor);
        if (version_ != version) ThrowChangedDuringWalk();
        if (!more) return;
    }
    visitor.EndFigure(*this);
    if (version_ != version) ThrowChangedDuringWalk();
}

// --- geometry ---------------------------------------------------------------

std::unique_ptr<PathGeometry> PathGeometry::CreateLine(float x1, float y1, float x2, float y2) {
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
    if (AffineMatrix::IsIdentityOrNull(matrix)) return;
    for (auto& figure : figures_) figure->Transform(*matrix);
}

std::unique_ptr<PathGeometry> PathGeometry::Clone() const {
    auto geometry = std::make_unique<PathGeometry>();
    geometry->fillMode = fillMode;
    geometry->figures_.reserve(figures_.size());
    for (const auto& figure : figures_) geometry->figures_.push_back(figure->Clone());
    return geometry;
}

void PathGeometry::Accept(GeometryVisitor& visitor) {
    const uint64_t version = version_;
    for (size_t i = 0; i < figures_.size(); ++i) {
        figures_[i]->Accept(visitor);
        if (version_ != version) ThrowChangedDuringWalk();
    }
}

// --- bounds -----------------------------------------------------------------

void BezierBounds::AddRoot(double t) {
    if (t >= 0 && t <= 1 && count_ < 4) roots_[count_++] = t;
}

void BezierBounds::AddAxisRoots(double p0, double p1, double p2, double p3) {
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
    if (!hasBounds_ || IsAllZero(bounds_)) {
        bounds_ = box;
        hasBounds_ = true;
    } else if (!IsAllZero(box)) {
        bounds_ = Union(bounds_, box);
    }
}

bool BoundsAccumulator::EndFigure(PathFigure& figure) {
    if (figure.closed && figure.SegmentCount() > 0) {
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
    const RectangleF r = BoundsAccumulator::GetBounds(boundary, false, 0);
    return r.Width != 0 && r.Height != 0;
}

}  // namespace zelkar::graphics
