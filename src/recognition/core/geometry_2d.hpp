#pragma once
// Plane geometry of the readers: lines in slope/intercept form, distances,
// folded angle differences, intersections, perpendiculars, points along a
// line and the proximity of two segments. Angles are radians. Nothing here
// fails on degenerate input: parallel lines report false with a sentinel
// point, zero-length sides give NaN angles.

#include <cstdint>

#include "recognition/core/line_equation.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

// The two points at a distance on either side of a point of a line.
struct PointPair {
    PointF First;
    PointF Second;
};

struct Geometry2D {
    static constexpr double kHalfPi = 1.5707963267948966;
    static constexpr double kPi = 3.141592653589793;
    // Slope of a vertical line (signed).
    static constexpr double kVerticalSlope = 1000000000.0;
    // Out point of a failed intersection.
    static constexpr float kNoIntersection = -1000000.0f;

    static void LineThroughPoints(const Point& a, const Point& b, double& slope, double& intercept);
    static void LineThroughPointsF(float x1, float y1, float x2, float y2, double& slope, double& intercept);

    static double Distance(const Point& a, const Point& b);
    static double DistanceF(float x1, float y1, float x2, float y2);
    static double ManhattanDistance(const PointF& a, const PointF& b);
    // Positive on the side of larger y for a line with positive cos(Angle).
    static double SignedDistanceToLine(const Point& p, const LineEquation& line);

    // Folded difference: |a - b|, or pi minus it when above pi/2.
    static double LineAngleDifference(const LineEquation& a, const LineEquation& b);
    static double AngleDifference(double a, double b);
    // Angle at the vertex v between the sides to a and to b.
    static double VertexAngle(const Point& v, const Point& a, const Point& b);
    static double VertexAngleF(float x0, float y0, float x1, float y1, float x2, float y2);

    // False for equal slopes; the out point is then (-1000000, -1000000).
    static bool IntersectLines(const LineEquation& l1, const LineEquation& l2, PointF& point);
    // The same, rounded to nearest with ties to even.
    static bool IntersectLinesRounded(const LineEquation& l1, const LineEquation& l2, Point& point);

    // The line through (x, y) at angle + pi/2 (not folded back; angle 0 gives
    // the vertical line).
    static LineEquation PerpendicularThrough(double angle, float x, float y);
    static LineEquation PerpendicularThroughPoint(const Point& p, double angle);
    // The line through (x, y) at the angle (exactly pi/2 gives the vertical line).
    static LineEquation LineAtAngle(double angle, float x, float y);
    static LineEquation LineAtAngleThroughPoint(const Point& p, double angle);
    static double PerpendicularAngle(double angle);

    // Weighted mean of two line angles across the wrap at +-pi/2; false (outs
    // a1 and w1) when their folded difference exceeds the tolerance.
    static bool MergeLineParameters(double& angle, double& weight, double a1, double w1, double a2, double w2,
                                    double tolerance);

    // Distance from a point to a segment; 1e9 when the foot cannot be found.
    static double PointSegmentDistance(float px, float py, float x1, float y1, float x2, float y2);
    static bool SegmentsTouch(const Point& a, const Point& b, const Point& c, const Point& d, double tolerance);
    static bool SegmentsTouchF(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy,
                               double tolerance);
    static double SegmentGap(const Point& a, const Point& b, const Point& c, const Point& d);
    static double SegmentGapF(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy);

    // The point at the distance along the line from p, on the side nearer to
    // (or farther from) the reference point.
    static Point OffsetAlongLine(const LineEquation& line, const Point& p, const Point& reference, bool farther,
                                 double distance);
    static PointF OffsetAlongLineF(const LineEquation& line, bool farther, double distance, float x, float y, float rx,
                                   float ry);
    // The points at the distance in both directions along the line from (x, y).
    static PointPair PointsAlongLine(const LineEquation& line, double distance, float x, float y);

    static PointF ToPointF(const Point& p) { return {static_cast<float>(p.X), static_cast<float>(p.Y)}; }
    // Add 0.5 and truncate toward zero.
    static Point RoundPoint(float x, float y);
    static bool IsLeftTurn(float ax, float ay, float bx, float by, float cx, float cy);
};

}  // namespace zelkar::recognition
