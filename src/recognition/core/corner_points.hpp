#pragma once
// Corner points of a found symbol: the four integer corners of a
// two-dimensional symbol and the immutable corner copy of a result record.

#include <vector>

#include "util/value_types.hpp"

namespace zelkar::recognition {

// Four integer corners of a two-dimensional symbol.
struct Quadrilateral {
    Point P1, P2, P3, P4;
    // All eight coordinates 0.
    bool IsEmpty() const { return P1 == Point{} && P2 == Point{} && P3 == Point{} && P4 == Point{}; }
    // First, second, fourth, third.
    std::vector<Point> ToPointArray() const { return {P1, P2, P4, P3}; }
};

// An immutable copy of corner points.
class PointArray {
public:
    explicit PointArray(const std::vector<Point>& points) : points_(points) {}
    const std::vector<Point>& Points() const { return points_; }

private:
    std::vector<Point> points_;
};

}  // namespace zelkar::recognition
