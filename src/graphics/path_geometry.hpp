#pragma once
// The outline type of the display list: a geometry of figures, each an
// ordered run of polyline and cubic Bezier segments, walked by one visitor.
// Also exact bounds and the conversion of elliptic arcs into Bezier pieces.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "graphics/affine_matrix.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics {

class PathFigure;
class PolylineSegment;
class BezierSegment;

// Each operation returns false to stop: BeginFigure false skips the figure,
// a segment visit false ends the figure without EndFigure.
class GeometryVisitor {
public:
    virtual ~GeometryVisitor() = default;
    virtual bool BeginFigure(PathFigure& figure) = 0;
    virtual bool EndFigure(PathFigure& figure) = 0;
    virtual bool VisitPolyline(PolylineSegment& segment) = 0;
    virtual bool VisitBezier(BezierSegment& segment) = 0;
};

class PathSegment {
public:
    virtual ~PathSegment() = default;
    virtual std::unique_ptr<PathSegment> CloneSegment() const = 0;
    virtual bool Accept(GeometryVisitor& visitor) = 0;
    virtual void Transform(const AffineMatrix& matrix) = 0;
    virtual PointF FirstPoint() const = 0;
    virtual PointF LastPoint() const = 0;
};

// One point is a line to that point (a move as a figure's first segment);
// n points are n - 1 joined lines after the first point.
class PolylineSegment final : public PathSegment {
public:
    PolylineSegment() = default;
    explicit PolylineSegment(std::vector<PointF> pts) : points(std::move(pts)) {}
    // Points from (x, y) pairs; an odd last value is ignored.
    static std::unique_ptr<PolylineSegment> FromCoordinates(std::span<const float> coordinates);

    std::unique_ptr<PathSegment> CloneSegment() const override { return Clone(); }
    std::unique_ptr<PolylineSegment> Clone() const { return std::make_unique<PolylineSegment>(points); }
    bool Accept(GeometryVisitor& visitor) override { return visitor.VisitPolyline(*this); }
    void Transform(const AffineMatrix& matrix) override { matrix.TransformPoints(points); }
    PointF FirstPoint() const override { return points.empty() ? PointF{} : points.front(); }
    PointF LastPoint() const override { return points.empty() ? PointF{} : points.back(); }
    // Drops points closer than 0.001 to their successor, keeping the last
    // point and at least 2 points.
    void RemoveCoincidentPoints();

    std::vector<PointF> points;
};

// Four points per cubic piece; pieces never share points.
class BezierPointList {
public:
    void Add(PointF p) {
        if (points_.capacity() == 0) points_.reserve(16);
        points_.push_back(p);
    }
    size_t PieceCount() const { return points_.size() / 4; }
    const std::vector<PointF>& Points() const { return points_; }

private:
    std::vector<PointF> points_;
};

class BezierSegment final : public PathSegment {
public:
    BezierSegment() = default;
    BezierSegment(PointF a, PointF b, PointF c, PointF d) : p0(a), p1(b), p2(c), p3(d) {}
    // The cubic equal to a quadratic curve.
    static std::unique_ptr<BezierSegment> FromQuadratic(PointF start, PointF control, PointF end);
    // Points 4i to 4i + 3 of the list.
    static std::unique_ptr<BezierSegment> FromPointList(const BezierPointList& list, int32_t index);

    std::unique_ptr<PathSegment> CloneSegment() const override { return std::make_unique<BezierSegment>(*this); }
    bool Accept(GeometryVisitor& visitor) override { return visitor.VisitBezier(*this); }
    void Transform(const AffineMatrix& matrix) override;
    PointF FirstPoint() const override { return p0; }
    PointF LastPoint() const override { return p3; }

    PointF p0, p1, p2, p3;
};

// An arc of the ellipse inscribed in a rectangle; angles in degrees, a
// positive sweep turning from +x towards +y.
class EllipticArc {
public:
    EllipticArc(RectangleF rectangle, double startAngle, double sweepAngle)
        : startAngle_(startAngle), sweepAngle_(sweepAngle), rect_(rectangle) {}

    double StartAngle() const { return startAngle_; }
    double SweepAngle() const { return sweepAngle_; }
    RectangleF Rectangle() const { return rect_; }
    PointF GetCenter() const;
    SizeF GetRadii() const;
    // The ellipse point at a polar angle in radians.
    PointF PointAt(double radians) const;
    PointF GetStartPoint() const;
    BezierPointList ToBezierPoints() const;

private:
    double startAngle_;
    double sweepAngle_;
    RectangleF rect_;
};

struct ArcBuilder {
    // The arc from the polar angle of start to that of end. Direction 0 runs
    // with increasing angles, 1 with decreasing ones, 2 the shorter way.
    static EllipticArc FromEndPoints(int32_t direction, float x, float y, float width, float height, PointF start,
                                     PointF end);
};

class PathFigure {
public:
    PathFigure() = default;

    static std::unique_ptr<PathFigure> FromPoints(std::span<const PointF> points, int32_t count, bool closed);
    static std::unique_ptr<PathFigure> CreateRectangle(float x, float y, float width, float height);
    static std::unique_ptr<PathFigure> FromBezierPoints(std::span<const PointF> points);

    const std::vector<std::unique_ptr<PathSegment>>& Segments() const { return segments_; }
    size_t SegmentCount() const { return segments_.size(); }
    PathSegment& SegmentAt(size_t index) const;
    void AddSegment(std::unique_ptr<PathSegment> segment);
    void InsertSegment(size_t index, std::unique_ptr<PathSegment> segment);
    void RemoveSegmentAt(size_t index);
    void ClearSegments();

    void AddPolyline(std::span<const PointF> points, int32_t count);
    void AddLine(float x1, float y1, float x2, float y2);
    // Pieces share end points: start plus three points per segment; fewer
    // than three trailing points are ignored.
    void AddBeziers(std::span<const PointF> points);
    void AddArc(const EllipticArc& arc);

    void Transform(const AffineMatrix& matrix);
    PointF GetStartPoint() const { return GetEndPoint(true); }
    // first: the first point of the first segment; else the last point of
    // the last segment; (0, 0) without segments.
    PointF GetEndPoint(bool first) const;
    std::unique_ptr<PathFigure> Clone() const;
    void Accept(GeometryVisitor& visitor);

    bool closed = false;

private:
    std::vector<std::unique_ptr<PathSegment>> segments_;
    uint64_t version_ = 0;  // changes whenever a segment is added or removed
};

class PathGeometry {
public:
    static constexpr int32_t kFillAlternate = 0;
    static constexpr int32_t kFillWinding = 1;

    PathGeometry() = default;

    static std::unique_ptr<PathGeometry> CreateLine(float x1, float y1, float x2, float y2);
    static std::unique_ptr<PathGeometry> CreateRectangle(float x, float y, float width, float height);

    const std::vector<std::unique_ptr<PathFigure>>& Figures() const { return figures_; }
    size_t FigureCount() const { return figures_.size(); }
    PathFigure& FigureAt(size_t index) const;
    void AddFigure(std::unique_ptr<PathFigure> figure);
    void InsertFigure(size_t index, std::unique_ptr<PathFigure> figure);
    void RemoveFigureAt(size_t index);
    void ClearFigures();

    // Nothing for an absent or identity matrix.
    void Transform(const AffineMatrix* matrix);
    std::unique_ptr<PathGeometry> Clone() const;
    // Walks every figure in order; a stop inside one figure goes on with the next.
    void Accept(GeometryVisitor& visitor);

    int32_t fillMode = kFillAlternate;

private:
    std::vector<std::unique_ptr<PathFigure>> figures_;
    uint64_t version_ = 0;
};

// Bounds of one cubic: its end points and its extremes.
class BezierBounds {
public:
    RectangleF Compute(PointF p0, PointF p1, PointF p2, PointF p3);
    RectangleF Compute(const BezierSegment& s) { return Compute(s.p0, s.p1, s.p2, s.p3); }
    std::span<const double> Roots() const { return {roots_, static_cast<size_t>(count_)}; }

private:
    void AddRoot(double t);
    void AddAxisRoots(double p0, double p1, double p2, double p3);
    double roots_[4] = {};
    int32_t count_ = 0;
};

class BoundsAccumulator final : public GeometryVisitor {
public:
    BoundsAccumulator(bool flatBoxOnly, float inflate) : inflate_(inflate), flatBox_(flatBoxOnly) {}

    // The union of the bounds of all figures; (0, 0, 0, 0) for an absent
    // geometry or when nothing was found. Each added box grows by inflate on
    // every side; with flatBoxOnly only flat boxes grow, across their flat side.
    static RectangleF GetBounds(const PathGeometry* geometry, bool flatBoxOnly, float inflate);
    static RectangleF GetSegmentBounds(const PathSegment* segment);

    bool BeginFigure(PathFigure&) override { return true; }
    bool EndFigure(PathFigure& figure) override;
    bool VisitPolyline(PolylineSegment& segment) override;
    bool VisitBezier(BezierSegment& segment) override;

    void Add(RectangleF box);
    bool HasBounds() const { return hasBounds_; }
    RectangleF Bounds() const { return hasBounds_ ? bounds_ : RectangleF{}; }

private:
    float inflate_;
    bool flatBox_;
    bool hasBounds_ = false;
    RectangleF bounds_{};
};

// A path-gradient boundary can be drawn: none, no figures, or bounds with
// both sides non-zero.
bool IsDrawableGradientBoundary(const PathGeometry* boundary);

}  // namespace zelkar::graphics
