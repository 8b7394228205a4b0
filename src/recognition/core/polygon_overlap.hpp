#pragma once
// Overlap of two four-corner outlines, used to find results that cover the
// same symbol.

#include <vector>

#include "util/value_types.hpp"

namespace zelkar::recognition {

struct PolygonOverlap {
    // Sorts both lists by y in place; the edges then join the corners in that
    // order. Lists of fewer than four points fail (after the equality test).
    static bool Overlaps(std::vector<Point>& a, std::vector<Point>& b);
    // Sorts both lists by y in place, then compares them point by point.
    static bool SamePoints(std::vector<Point>& a, std::vector<Point>& b);
    static bool SegmentsIntersect(Point a1, Point a2, Point b1, Point b2);
    static bool CrossingTest(Point a, Point b, Point c, Point d);
    static bool WithinBox(Point p, Point q, Point r);
    // Even-odd rule; fewer than three points contain nothing.
    static bool ContainsPoint(const std::vector<Point>& polygon, Point p);
};

}  // namespace zelkar::recognition
