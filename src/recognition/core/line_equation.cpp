/*
 * Takes slope and intercept for two points from Geometry2D, then derives Angle from that slope, so
 * the three fields agree after either call.
 */
#include "recognition/core/line_equation.hpp"

#include <cmath>

#include "recognition/core/geometry_2d.hpp"

namespace zelkar::recognition {

double LineEquation::SetFromPoints(const Point& a, const Point& b) {
    Geometry2D::LineThroughPoints(a, b, Slope, Intercept);
    // atan stays within -pi/2 to pi/2: a slope angle, not the heading from a to b.
    Angle = std::atan(Slope);
    return Angle;
}

double LineEquation::SetFromPointsF(float x1, float y1, float x2, float y2) {
    Geometry2D::LineThroughPointsF(x1, y1, x2, y2, Slope, Intercept);
    Angle = std::atan(Slope);
    return Angle;
}

}  // namespace zelkar::recognition
