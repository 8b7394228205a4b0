/*
 * Provides the plane geometry for curves and lines: bounds, distances, cubic Bezier evaluation,
 * ray hits, and lines with points measured along them. A StraightLine is y = m_ * x + c_, or x =
 * c_ when vertical_ is set, so methods must test that flag before they use the slope. LineSegment
 * adds end points and a direction to the unbounded line. Failed intersections are reported as a
 * point of two NaNs, to be tested with IsUndefinedPoint.
 */
#include "graphics/curve_math.hpp"

#include <cmath>
#include <limits>

namespace zelkar::graphics {

RectangleF CurveMath::PointsBounds(std::span<const PointF> points) {
    if (points.empty()) return {};
    float minX = points[0].X, maxX = points[0].X, minY = points[0].Y, maxY = points[0].Y;
    for (const PointF& p : points) {
        if (p.X > maxX) {
            maxX = p.X;
        } else if (p.X < minX) {
            minX = p.X;
        }
        if (p.Y > maxY) {
            maxY = p.Y;
        } else if (p.Y < minY) {
            minY = p.Y;
        }
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

float CurveMath::Distance(PointF a, PointF b) {
    const float dx = a.X - b.X;
    const float dy = a.Y - b.Y;
    const float sum = dx * dx + dy * dy;
    return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

PointF CurveMath::BezierPoint(PointF p0, PointF p1, PointF p2, PointF p3, float tf) {
    const double t = tf, u = 1 - t;
    const double b0 = u * u * u, b1 = 3 * t * u * u, b2 = 3 * t * t * u, b3 = t * t * t;
    return {static_cast<float>(b0 * p0.X + b1 * p1.X + b2 * p2.X + b3 * p3.X),
            static_cast<float>(b0 * p0.Y + b1 * p1.Y + b2 * p2.Y + b3 * p3.Y)};
}

// Divides |x'y'' - x''y'| by the cubed speed. Where the speed is zero, as at t = 0 with p0 equal
// to p1, the result is NaN and a greater-than test on it fails.
double CurveMath::BezierCurvature(PointF p0, PointF p1, PointF p2, PointF p3, float tf) {
    const double t = tf, u = 1 - t;
    auto d1 = [&](double a, double b, double c, double d) {
        return -3 * u * u * a + 3 * u * (1 - 3 * t) * b + 3 * t * (2 - 3 * t) * c + 3 * t * t * d;
    };
    auto d2 = [&](double a, double b, double c, double d) {
        return 6 * u * a - 6 * (2 - 3 * t) * b + 6 * (1 - 3 * t) * c + 6 * t * d;
    };
    const double x1 = d1(p0.X, p1.X, p2.X, p3.X), y1 = d1(p0.Y, p1.Y, p2.Y, p3.Y);
    const double x2 = d2(p0.X, p1.X, p2.X, p3.X), y2 = d2(p0.Y, p1.Y, p2.Y, p3.Y);
    return std::fabs(x1 * y2 - x2 * y1) / std::pow(x1 * x1 + y1 * y1, 1.5);
}

// Adds up ten chords, so a bent curve comes out slightly short. The last parameter is set to
// exactly 1 because repeated addition of 0.1f does not land on it.
double CurveMath::BezierLength(PointF p0, PointF p1, PointF p2, PointF p3) {
    double length = 0;
    PointF previous = BezierPoint(p0, p1, p2, p3, 0);
    float t = 0.1f;
    for (int i = 1; i <= 10; ++i) {
        const PointF p = BezierPoint(p0, p1, p2, p3, i == 10 ? 1.0f : t);
        length += Distance(previous, p);
        previous = p;
        t += 0.1f;
    }
    return length;
}

// Solves a + t(b - a) = e + u(f - e). The ray runs on past b, so t has no upper limit, while u
// must lie in 0..1. From (0,0) through (1,0) against (2,-1) to (2,1): det = 2, t = 2, u = 0.5, hit
// (2,0).
PointF CurveMath::RaySegmentIntersection(PointF a, PointF b, PointF e, PointF f) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const PointF none{kNaN, kNaN};
    const float ddx = b.X - a.X, ddy = b.Y - a.Y;
    const float edx = f.X - e.X, edy = f.Y - e.Y;
    const float det = edy * ddx - edx * ddy;
    // Equal slopes mean parallel lines. The det test also catches zero-length input, whose slope
    // is NaN and equals nothing.
    if (ddy / ddx == edy / edx || det == 0) return none;
    const float ay = a.Y - e.Y, ax = a.X - e.X;
    const float t = (ay * edx - ax * edy) / det;
    const float u = (ay * ddx - ax * ddy) / det;
    const bool tOk = t >= 0 || std::fabs(static_cast<double>(t)) < 1e-10;
    const bool uLow = u >= 0 || std::fabs(static_cast<double>(u)) < 1e-10;
    const bool uHigh = u <= 1 || std::fabs(static_cast<double>(u) - 1) < 1e-10;
    if (tOk && uLow && uHigh) return {a.X + t * ddx, a.Y + t * ddy};
    return none;
}

// NaN compares unequal to itself, so the marker cannot be found with ==.
bool CurveMath::IsUndefinedPoint(PointF p) { return std::isnan(p.X) && std::isnan(p.Y); }

StraightLine::StraightLine(float x1, float y1, float x2, float y2) {
    // Nearly equal x values would make the slope huge or divide by zero.
    if (std::fabs(static_cast<double>(x2 - x1)) < 0.001) {
        vertical_ = 1;
        c_ = x1;
    } else {
        m_ = (y1 - y2) / (x1 - x2);
        c_ = y1 - m_ * x1;
    }
}

StraightLine StraightLine::Vertical(float x) {
    StraightLine line;
    line.vertical_ = 1;
    line.c_ = x;
    return line;
}

float StraightLine::YAt(float x) const { return vertical_ ? c_ : m_ * x + c_; }

bool StraightLine::IsBeforePoint(float x, float y) const { return vertical_ ? c_ < x : YAt(x) < y; }

bool StraightLine::Contains(float x, float y) const {
    if (vertical_) return std::fabs(static_cast<double>(c_ - x)) < 0.001;
    // The tolerance is measured along y, not square to the line, so steep lines are stricter: at
    // slope 100, an x error of 0.001 already shifts y by 0.1.
    return std::fabs(static_cast<double>(y - YAt(x))) < 0.01;
}

std::optional<StraightLine> StraightLine::Perpendicular(bool check, float x, float y) const {
    if (vertical_) {
        if (check && std::fabs(static_cast<double>(c_ - x)) >= 0.001) return std::nullopt;
        return StraightLine(x, y, x + 1, y);
    }
    // A horizontal line is handled apart because -1 / m_ would divide by zero.
    if (m_ == 0) {
        if (check && std::fabs(static_cast<double>(c_ - y)) >= 0.001) return std::nullopt;
        return Vertical(x);
    }
    if (check && std::fabs(static_cast<double>(y - YAt(x))) >= 0.001) return std::nullopt;
    StraightLine line;
    line.m_ = -1 / m_;
    // Makes both lines meet at x. For y = 2x + 1 and the point (3,7), the new slope is -0.5 and c_
    // is 2.5 * 3 + 1 = 8.5, which gives 7 at x = 3.
    line.c_ = (m_ + 1 / m_) * x + c_;
    return line;
}

bool StraightLine::PointAtDistance(PointF& out, bool check, float x, float y, float distance) const {
    if (check && !Contains(x, y)) return false;
    if (vertical_) {
        out = {x, y + distance};
        return true;
    }
    const double theta = std::atan(static_cast<double>(m_));
    // atan yields an angle with positive cosine, so a falling line needs the sign turned. A
    // positive distance thus goes towards larger y, or larger x on a horizontal line.
    const double s = m_ < 0 ? -distance : distance;
    out = {static_cast<float>(x + std::cos(theta) * s), static_cast<float>(y + std::sin(theta) * s)};
    return true;
}

LineSegment::LineSegment(float x1, float y1, float x2, float y2)
    : StraightLine(x1, y1, x2, y2), x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}

float LineSegment::Length() {
    // A negative length_ means not yet computed; later calls return the stored value.
    if (length_ < 0) length_ = CurveMath::Distance(Start(), End());
    return length_;
}

PointF LineSegment::PointAt(float distance) {
    const float length = Length();
    // A distance off the segment gives a default point, not the nearest end.
    if (distance < 0 || distance > length) return {};
    if (distance == 0) return Start();
    if (std::fabs(static_cast<double>(distance - length)) < 0.001) return End();
    // A vertical line goes by its y order alone; its slope field is unused.
    const bool backwards = vertical_ ? y1_ > y2_ : ((m_ >= 0 && x1_ > x2_) || (m_ < 0 && x2_ > x1_));
    PointF out;
    // The sign follows the segment's direction: from (4,3) to (0,0), distance 2.5 is passed as
    // -2.5 and gives (2,1.5).
    PointAtDistance(out, false, x1_, y1_, backwards ? -distance : distance);
    return out;
}

}  // namespace zelkar::graphics
