#pragma once
// A straight line y = Slope * x + Intercept with its direction angle in
// radians. Vertical lines carry the slope +1e9 or -1e9, never an infinity.

#include <cstdint>

#include "util/value_types.hpp"

namespace zelkar::recognition {

class LineEquation {
public:
    double Slope = 0;
    double Angle = 0;
    double Intercept = 0;

    LineEquation() = default;
    LineEquation(double slope, double angle, double intercept) : Slope(slope), Angle(angle), Intercept(intercept) {}

    // The line through two points; Angle becomes atan(Slope), which is returned.
    double SetFromPoints(const Point& a, const Point& b);
    double SetFromPointsF(float x1, float y1, float x2, float y2);
};

}  // namespace zelkar::recognition
