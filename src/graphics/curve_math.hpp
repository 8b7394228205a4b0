#pragma once
// Plane geometry on 32-bit float points (y grows downwards): bounds,
// distances, cubic Bezier evaluation, straight lines and segments.

#include <cstdint>
#include <optional>
#include <span>

#include "util/value_types.hpp"

namespace zelkar::graphics {

struct CurveMath {
    // (min x, min y, width, height); (0, 0, 0, 0) for no points.
    static RectangleF PointsBounds(std::span<const PointF> points);
    static float Distance(PointF a, PointF b);
    static PointF AddPoints(PointF a, PointF b) { return {a.X + b.X, a.Y + b.Y}; }
    static PointF BezierPoint(PointF p0, PointF p1, PointF p2, PointF p3, float t);
    static double BezierCurvature(PointF p0, PointF p1, PointF p2, PointF p3, float t);
    // Sum of the ten chords between samples at t = 0, 0.1, ..., 1.
    static double BezierLength(PointF p0, PointF p1, PointF p2, PointF p3);
    // Where the ray from a through b meets the segment e-f, or (NaN, NaN).
    static PointF RaySegmentIntersection(PointF a, PointF b, PointF e, PointF f);
    static bool IsUndefinedPoint(PointF p);
};

// y = m x + c, or x = c for a vertical line.
class StraightLine {
public:
    StraightLine() = default;
    StraightLine(float x1, float y1, float x2, float y2);
    static StraightLine Vertical(float x);

    float Slope() const { return m_; }
    float Offset() const { return c_; }
    bool IsVertical() const { return vertical_ != 0; }

    float YAt(float x) const;
    bool IsBeforePoint(float x, float y) const;
    bool Contains(float x, float y) const;
    // The line through (x, y) at right angles; absent when check is set and
    // the point is not on this line.
    std::optional<StraightLine> Perpendicular(bool check, float x, float y) const;
    // The point at a distance from (x, y) along the line; false (nothing
    // written) when check is set and the point is not on the line.
    bool PointAtDistance(PointF& out, bool check, float x, float y, float distance) const;

protected:
    float m_ = 0;
    float c_ = 0;
    uint8_t vertical_ = 0;
};

class LineSegment : public StraightLine {
public:
    LineSegment(float x1, float y1, float x2, float y2);

    PointF Start() const { return {x1_, y1_}; }
    PointF End() const { return {x2_, y2_}; }
    float Length();
    // The point at a distance from the start towards the end; (0, 0) outside the segment.
    PointF PointAt(float distance);

private:
    float length_ = -1;
    float x1_, y1_, x2_, y2_;
};

}  // namespace zelkar::graphics
