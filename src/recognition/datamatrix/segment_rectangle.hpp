#pragma once
// A detected straight edge as a rotated rectangle, the angle arithmetic of
// the line segment detector, and the log-gamma function of its NFA.

#include <array>
#include <cmath>

#include "util/value_types.hpp"

namespace zelkar::recognition {

struct SegmentRectangle {
    double X1 = 0, Y1 = 0;  // first end of the centre line
    double X2 = 0, Y2 = 0;  // second end
    double Width = 0;
    double CenterX = 0, CenterY = 0;
    double Angle = 0;  // radians
    double DirX = 0, DirY = 0;
    double Tolerance = 0;    // radians
    double Probability = 0;  // Tolerance / pi

    // v0 .. v3: v0 a corner of smallest x, v2 one of largest x; v0, v3, v2
    // bound the side of small y and v0, v1, v2 the side of large y.
    std::array<PointF, 4> Corners() const;
    // Euclidean length on single-precision coordinates.
    double Length() const;
};

struct LsdAngles {
    static constexpr double kPi = 3.141592653589793;
    // a - b brought into (-pi, pi].
    static double SignedDifference(double a, double b) {
        double d = a - b;
        while (d <= -kPi) d += 2 * kPi;
        while (d > kPi) d -= 2 * kPi;
        return d;
    }
    static double AbsDifference(double a, double b) { return std::fabs(SignedDifference(a, b)); }
    // Pixels per unit of rectangle area.
    static double Density(int32_t count, const SegmentRectangle& r) { return count / (r.Length() * r.Width); }
};

struct LogGamma {
    static double Evaluate(double x) { return x > 15 ? Windschitl(x) : Lanczos(x); }
    static double Lanczos(double x);
    static double Windschitl(double x);
};

}  // namespace zelkar::recognition
