/*
 * Tracks the extreme point on each of the four sides of a growing point set and derives the
 * bounding rectangle from them. Lists and quadrilaterals are both fed through IncludePoint.
 */
#include "recognition/core/point_bounds.hpp"

#include "recognition/core/corner_points.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

PointBounds::PointBounds(const std::vector<Point>& points) {
    if (points.empty()) ThrowArgument("points", "At least one point is needed.");
    // Seeding with a real point gives the strict comparisons something to start from; including it
    // again changes nothing.
    Top = Bottom = Left = Right = points.front();
    IncludePoints(points);
}

void PointBounds::IncludePoints(const std::vector<Point>& points) {
    for (const Point& p : points) IncludePoint(p);
}

void PointBounds::IncludePoint(const Point& p) {
    if (p.Y < Top.Y) Top = p;
    if (p.Y > Bottom.Y) Bottom = p;
    if (p.X < Left.X) Left = p;
    if (p.X > Right.X) Right = p;
}

void PointBounds::IncludeQuadrilateral(const Quadrilateral& q) {
    IncludePoint(q.P1);
    IncludePoint(q.P2);
    IncludePoint(q.P3);
    IncludePoint(q.P4);
}

Rectangle PointBounds::GetRectangle() const {
    // The + 1 counts both border pixels: X from 3 to 7 gives width 5.
    return {Left.X, Top.Y, WrappingAdd(WrappingSub(Right.X, Left.X), 1), WrappingAdd(WrappingSub(Bottom.Y, Top.Y), 1)};
}

}  // namespace zelkar::recognition
