#pragma once
// Axis-aligned bounds of a point set with the extreme point on each side;
// on ties the first point met keeps its place.

#include <vector>

#include "util/value_types.hpp"

namespace zelkar::recognition {

struct Quadrilateral;

class PointBounds {
public:
    // An empty list is an argument failure.
    explicit PointBounds(const std::vector<Point>& points);

    void IncludePoints(const std::vector<Point>& points);
    void IncludePoint(const Point& p);
    // The four corners in order.
    void IncludeQuadrilateral(const Quadrilateral& q);
    // Inclusive pixel extents.
    Rectangle GetRectangle() const;

    Point Top, Bottom, Left, Right;
};

}  // namespace zelkar::recognition
