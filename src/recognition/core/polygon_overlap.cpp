/*
 * Decides whether two outlines overlap in three stages, cheapest first: equal corners, then a
 * meeting of edges, then one outline lying inside the other. The edge test orders the ends of each
 * segment, handles segments on a common horizontal or vertical line by their ranges, and leaves
 * the rest to signs of cross products.
 */
#include "recognition/core/polygon_overlap.hpp"

#include <cmath>
#include <utility>

#include "util/errors.hpp"
#include "util/series.hpp"

namespace zelkar::recognition {

namespace {

double Cross(double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; }

// Cross product of (b - a) and (c - a).
double Turn(Point a, Point b, Point c) {
    // Widening to double before subtracting keeps far-apart coordinates from overflowing int32_t.
    return Cross(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y, static_cast<double>(c.X) - a.X,
                 static_cast<double>(c.Y) - a.Y);
}

// First end the one of smaller x, or on equal x of smaller (or equal) y.
void OrderEnds(Point& p, Point& q) {
    if (q.X < p.X || (q.X == p.X && q.Y < p.Y)) std::swap(p, q);
}

// One range begins strictly inside the other and ends strictly beyond it.
bool StrictlyStaggered(int32_t a1, int32_t a2, int32_t b1, int32_t b2) {
    // Ranges 0..4 and 2..6 pass; 0..4 and 4..8 only touch, and 0..6 and 2..4 are nested, so both
    // fail.
    return (a1 < b1 && b1 < a2 && a2 < b2) || (b1 < a1 && a1 < b2 && b2 < a2);
}

}  // namespace

bool PolygonOverlap::SamePoints(std::vector<Point>& a, std::vector<Point>& b) {
    PointSorter::SortByY(a);
    PointSorter::SortByY(b);
    return a == b;
}

bool PolygonOverlap::Overlaps(std::vector<Point>& a, std::vector<Point>& b) {
    if (SamePoints(a, b)) return true;
    if (a.size() < 4 || b.size() < 4) ThrowArgumentOutOfRange("a", "An outline needs four points.");
    for (size_t i = 0; i < 4; ++i) {
        const Point a1 = a[i], a2 = a[(i + 1) % 4];
        for (size_t j = 0; j < 4; ++j) {
            if (SegmentsIntersect(a1, a2, b[j], b[(j + 1) % 4])) return true;
        }
    }
    // With no edges meeting, an outline inside the other has all its corners there, so testing one
    // corner of each is enough.
    return ContainsPoint(a, b[0]) || ContainsPoint(b, a[0]);
}

bool PolygonOverlap::SegmentsIntersect(Point a1, Point a2, Point b1, Point b2) {
    OrderEnds(a1, a2);
    OrderEnds(b1, b2);
    if (a1 == a2 || b1 == b2) return false;
    if (a1.Y == a2.Y && b1.Y == b2.Y && a1.Y == b1.Y) return StrictlyStaggered(a1.X, a2.X, b1.X, b2.X);
    if (a1.X == a2.X && b1.X == b2.X && a1.X == b1.X) return StrictlyStaggered(a1.Y, a2.Y, b1.Y, b2.Y);
    return CrossingTest(a1, a2, b1, b2);
}

bool PolygonOverlap::CrossingTest(Point a, Point b, Point c, Point d) {
    if (a == c && b == d) return true;
    const double p = Turn(a, b, c) * Turn(a, b, d);
    // A positive product puts c and d strictly on the same side of the line through a and b.
    if (p > 0) return false;
    // A product of zero means c or d lies on that line, which counts only if some end falls within
    // the other segment's box.
    if (std::fabs(p) < 1e-9 && (WithinBox(a, b, c) || WithinBox(a, b, d) || WithinBox(c, d, a) || WithinBox(c, d, b))) {
        return true;
    }
    return Turn(c, d, b) * Turn(c, d, a) < 0;
}

bool PolygonOverlap::WithinBox(Point p, Point q, Point r) {
    return p.X <= r.X && r.X <= q.X && p.Y <= r.Y && r.Y <= q.Y;
}

bool PolygonOverlap::ContainsPoint(const std::vector<Point>& polygon, Point p) {
    if (polygon.size() < 3) return false;
    bool inside = false;
    Point previous = polygon.back();
    for (const Point& current : polygon) {
        Point e1 = previous, e2 = current;
        if (e2.X < e1.X) std::swap(e1, e2);
        // Counting just one end as left of p.X keeps a corner shared by two edges from being
        // counted twice, and skips vertical edges.
        const bool straddles = (e1.X < p.X) != (e2.X < p.X);
        if (straddles) {
            const int64_t lhs = (static_cast<int64_t>(p.Y) - e1.Y) * (static_cast<int64_t>(e2.X) - e1.X);
            const int64_t rhs = (static_cast<int64_t>(e2.Y) - e1.Y) * (static_cast<int64_t>(p.X) - e1.X);
            // Compares p with the edge's height at p.X without dividing; e2.X - e1.X is positive
            // here. For edge (0,0)-(4,4) and p = (2,1), 4 < 8 flips the state.
            if (lhs < rhs) inside = !inside;
        }
        previous = current;
    }
    return inside;
}

}  // namespace zelkar::recognition
