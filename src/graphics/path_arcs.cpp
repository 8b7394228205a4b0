// Elliptic arcs of path geometry: points, Bezier approximation, and arcs from
// their end points.
#include "graphics/path_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/curve_math.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::graphics {

namespace {

// Turns arcs of an ellipse inscribed in a rectangle into cubic Bezier points, and derives such
// arcs from a start and an end point. Angles are stored in degrees as polar directions seen from
// the centre. Before a point is computed, its angle is converted to the parameter of the ellipse,
// so the point lies on the outline in that direction. FromEndPoints measures polar angles too, so
// its arcs fit this convention.
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;

}  // namespace

// --- arcs -------------------------------------------------------------------

PointF EllipticArc::GetCenter() const {
    const SizeF r = GetRadii();
    return {rect_.X + r.Width, rect_.Y + r.Height};
}

SizeF EllipticArc::GetRadii() const { return {rect_.Width / 2, rect_.Height / 2}; }

PointF EllipticArc::PointAt(double radians) const {
    const SizeF r = GetRadii();
    const PointF c = GetCenter();
    const double rx = r.Width, ry = r.Height;
    // The parameter differs from the polar angle unless rx equals ry: with rx 2, ry 1 and 45
    // degrees, t is about 63.4 degrees and the offset (0.894, 0.894), on the 45 degree ray.
    const double t = std::atan2(std::sin(radians) / ry, std::cos(radians) / rx);
    return {static_cast<float>(c.X + rx * std::cos(t)), static_cast<float>(c.Y + ry * std::sin(t))};
}

PointF EllipticArc::GetStartPoint() const { return PointAt(startAngle_ * kDegreesToRadians); }

BezierPointList EllipticArc::ToBezierPoints() const {
    BezierPointList list;
    const float x = rect_.X, y = rect_.Y, w = rect_.Width, h = rect_.Height;
    // Without width or height the angles are ignored: one piece with doubled end points runs
    // straight from corner to corner.
    if (w == 0 || h == 0) {
        list.Add({x, y});
        list.Add({x, y});
        list.Add({x + w, y + h});
        list.Add({x + w, y + h});
        return list;
    }
    const double sweep = sweepAngle_;
    if (std::isnan(sweep) || std::isnan(startAngle_)) return list;
    const double step = sweep >= 360 ? 90 : 45;
    const double extra = std::fmod(sweep, step) != 0 ? 1 : 0;
    // A sweep of 100 gives 2 full steps plus a rest, so 3 pieces of 45, 45 and 10 degrees; 400 is
    // capped at 4 pieces of 90, one full turn. A zero sweep gives an empty list.
    const double pieces = std::min(extra + std::trunc(std::fabs(sweep) / step), 360 / step);
    const int count = SaturatingCast<int>(pieces);
    const double sign = sweep > 0 ? 1 : (sweep < 0 ? -1 : 0);

    const SizeF radii = GetRadii();
    const PointF centre = GetCenter();
    const double rx = radii.Width, ry = radii.Height, cx = centre.X, cy = centre.Y;
    double a = startAngle_;
    for (int i = 0; i < count; ++i) {
        const double b = std::min(step, std::fabs(startAngle_ + sweep - a)) * sign;
        const double theta1 = a * kDegreesToRadians;
        const double theta2 = theta1 + b * kDegreesToRadians;
        const double t1 = std::atan2(std::sin(theta1) / ry, std::cos(theta1) / rx);
        const double t2 = std::atan2(std::sin(theta2) / ry, std::cos(theta2) / rx);
        const double p0x = cx + rx * std::cos(t1), p0y = cy + ry * std::sin(t1);
        const double p3x = cx + rx * std::cos(t2), p3y = cy + ry * std::sin(t2);
        // atan2 may wrap between t1 and t2, shifting delta by a full turn; sin(delta) and the
        // tangent of its half do not change, so k stays right.
        const double delta = t2 - t1;
        const double half = std::tan(delta / 2);
        const double k = std::sin(delta) * (std::sqrt(4 + 3 * half * half) - 1) / 3;
        list.Add({static_cast<float>(p0x), static_cast<float>(p0y)});
        list.Add({static_cast<float>(p0x - k * rx * std::sin(t1)), static_cast<float>(p0y + k * ry * std::cos(t1))});
        list.Add({static_cast<float>(p3x + k * rx * std::sin(t2)), static_cast<float>(p3y - k * ry * std::cos(t2))});
        list.Add({static_cast<float>(p3x), static_cast<float>(p3y)});
        a += b;
    }
    return list;
}

EllipticArc ArcBuilder::FromEndPoints(int32_t direction, float x, float y, float width, float height, PointF start,
                                      PointF end) {
    const float cx = x + width / 2, cy = y + height / 2;
    double s = std::atan2(static_cast<double>(start.Y - cy), static_cast<double>(start.X - cx));
    double e = std::atan2(static_cast<double>(end.Y - cy), static_cast<double>(end.X - cx));
    constexpr double kTwoPi = 2 * std::numbers::pi;
    if (direction == 0) {
        if (s > e) e += kTwoPi;
    } else if (direction == 1) {
        if (s < e) s += kTwoPi;
    }
    double d = e - s;
    double sweep;
    // Equal angles mean a full turn, whatever the direction.
    if (d == 0) {
        sweep = 360;
    } else {
        if (direction == 2) {
            // From 170 to -170 degrees d is -340, which becomes a sweep of 20.
            if (d > std::numbers::pi) {
                d -= kTwoPi;
            } else if (d < -std::numbers::pi) {
                d += kTwoPi;
            }
        }
        sweep = d * kRadiansToDegrees;
    }
    return EllipticArc({x, y, width, height}, s * kRadiansToDegrees, sweep);
}

}  // namespace zelkar::graphics
