/*
 * Plane geometry on points, segments and lines held as angle, slope and intercept. Lines are built
 * from two points or from a point and an angle, then intersected; the segment tests and distances
 * rest on those crossings and on comparing lengths. A vertical line carries the constant kVertical
 * as its slope, so it goes through the same formulas as the others. Angles describe undirected
 * lines, equal modulo pi, but some builders return them beyond pi/2, which later steps have to
 * allow for. Integer overloads mostly convert to float and forward.
 */
#include "recognition/core/geometry_2d.hpp"

#include <cmath>
#include <limits>

#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

constexpr double kHalfPi = Geometry2D::kHalfPi;
constexpr double kPi = Geometry2D::kPi;
constexpr double kVertical = Geometry2D::kVerticalSlope;
// Upper bound of the segment distances, also returned when no perpendicular foot can be computed.
constexpr double kFar = 1e9;

double Fold(double d) { return d > kHalfPi ? kPi - d : d; }

// Minimum in which a NaN operand wins.
double MinOrNaN(double a, double b) {
    // A comparison with NaN is false, so the plain minimum below would drop a NaN in b.
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
    return b < a ? b : a;
}

// The intersection X of the lines lies on both segments.
bool CrossWithin(const LineEquation& lab, double lengthAB, float ax, float ay, float bx, float by,
                 const LineEquation& lcd, double lengthCD, float cx, float cy, float dx, float dy) {
    // The crossing is on both lines already, so it is inside a segment exactly when neither end is
    // farther from it than the segment's length. With length 10, a crossing 12 from one end is
    // outside. Parallel lines, even coincident ones, give false, and callers go on to their other
    // tests.
    PointF x;
    if (!Geometry2D::IntersectLines(lab, lcd, x)) return false;
    return lengthAB >= Geometry2D::DistanceF(ax, ay, x.X, x.Y) && lengthAB >= Geometry2D::DistanceF(bx, by, x.X, x.Y) &&
           lengthCD >= Geometry2D::DistanceF(cx, cy, x.X, x.Y) && lengthCD >= Geometry2D::DistanceF(dx, dy, x.X, x.Y);
}

// Acos of a cosine that rounding may have pushed just beyond [-1, 1].
double AcosOfCosine(double q) {
    // NaN fails both comparisons and passes through to the result.
    if (q > 1.0) q = 1.0;
    if (q < -1.0) q = -1.0;
    return std::acos(q);
}

}  // namespace

void Geometry2D::LineThroughPoints(const Point& a, const Point& b, double& slope, double& intercept) {
    if (a.X == b.X) {
        slope = a.Y <= b.Y ? kVertical : -kVertical;
    } else {
        // Widening before subtracting keeps far apart coordinates from overflowing int32.
        slope = (static_cast<double>(b.Y) - static_cast<double>(a.Y)) /
                (static_cast<double>(b.X) - static_cast<double>(a.X));
    }
    intercept = static_cast<double>(b.Y) - slope * static_cast<double>(b.X);
}

void Geometry2D::LineThroughPointsF(float x1, float y1, float x2, float y2, double& slope, double& intercept) {
    if (x1 == x2) {
        slope = y1 <= y2 ? kVertical : -kVertical;
    } else {
        // The slope is computed in single precision and only then widened, so it can differ
        // slightly from the integer overload's.
        const float s = (y2 - y1) / (x2 - x1);
        slope = static_cast<double>(s);
    }
    intercept = static_cast<double>(y2) - slope * static_cast<double>(x2);
}

double Geometry2D::Distance(const Point& a, const Point& b) {
    const int32_t dx = WrappingSub(a.X, b.X);
    const int32_t dy = WrappingSub(a.Y, b.Y);
    // Exact while the sum of squares fits in int32: with dy 0, that means dx up to 46340.
    const int32_t sum = WrappingAdd(WrappingMul(dx, dx), WrappingMul(dy, dy));
    return std::sqrt(static_cast<double>(sum));
}

double Geometry2D::DistanceF(float x1, float y1, float x2, float y2) {
    const float dx = x1 - x2;
    const float dy = y1 - y2;
    const float sum = dx * dx + dy * dy;
    return std::sqrt(static_cast<double>(sum));
}

double Geometry2D::ManhattanDistance(const PointF& a, const PointF& b) {
    const float d = std::fabs(a.X - b.X) + std::fabs(a.Y - b.Y);
    return static_cast<double>(d);
}

double Geometry2D::SignedDistanceToLine(const Point& p, const LineEquation& line) {
    // Projects the point on the line's unit normal (-sin a, cos a) and subtracts the line's own
    // offset. With angle 0, intercept 3 and point (5, 7) the result is 7 - 3 = 4. While cos a is
    // positive, points with Y above the line's value are positive; beyond pi/2 the sign flips.
    // Slope is not read, so Angle and Intercept must agree.
    const double a = line.Angle;
    return std::cos(a + kHalfPi) * static_cast<double>(p.X) + std::sin(a + kHalfPi) * static_cast<double>(p.Y) -
           line.Intercept * std::cos(a);
}

double Geometry2D::LineAngleDifference(const LineEquation& a, const LineEquation& b) {
    return AngleDifference(a.Angle, b.Angle);
}

double Geometry2D::AngleDifference(double a, double b) { return Fold(std::fabs(a - b)); }

double Geometry2D::VertexAngle(const Point& v, const Point& a, const Point& b) {
    const float dx1 = static_cast<float>(WrappingSub(a.X, v.X));
    const float dy1 = static_cast<float>(WrappingSub(a.Y, v.Y));
    const float dx2 = static_cast<float>(WrappingSub(b.X, v.X));
    const float dy2 = static_cast<float>(WrappingSub(b.Y, v.Y));
    // Products are formed in float, where large coordinates lose precision instead of overflowing.
    // If a or b coincides with v, the quotient is 0/0 and the result NaN.
    const float dot = dx1 * dx2 + dy1 * dy2;
    const float len1 = dx1 * dx1 + dy1 * dy1;
    const float len2 = dx2 * dx2 + dy2 * dy2;
    return AcosOfCosine(static_cast<double>(dot) /
                        (std::sqrt(static_cast<double>(len1)) * std::sqrt(static_cast<double>(len2))));
}

double Geometry2D::VertexAngleF(float x0, float y0, float x1, float y1, float x2, float y2) {
    const float dx1 = x1 - x0;
    const float dy1 = y1 - y0;
    const float dx2 = x2 - x0;
    const float dy2 = y2 - y0;
    const float dot = dx1 * dx2 + dy1 * dy2;
    const float len1 = dx1 * dx1 + dy1 * dy1;
    const float len2 = dx2 * dx2 + dy2 * dy2;
    return AcosOfCosine(static_cast<double>(dot) /
                        (std::sqrt(static_cast<double>(len1)) * std::sqrt(static_cast<double>(len2))));
}

bool Geometry2D::IntersectLines(const LineEquation& l1, const LineEquation& l2, PointF& point) {
    // Set first, so that a failed call still leaves a defined point.
    point = {kNoIntersection, kNoIntersection};
    const double den = l2.Slope - l1.Slope;
    // Only exactly equal slopes count as parallel; nearly equal ones give a crossing far away. For
    // y = x and y = -x + 4, den is -2, x is (0 - 4) / -2 = 2 and y is (0 - 4) / -2 = 2.
    if (den == 0) return false;
    const double x = (l1.Intercept - l2.Intercept) / den;
    const double y = (l2.Slope * l1.Intercept - l1.Slope * l2.Intercept) / den;
    point = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

bool Geometry2D::IntersectLinesRounded(const LineEquation& l1, const LineEquation& l2, Point& point) {
    PointF p;
    const bool found = IntersectLines(l1, l2, p);
    // Runs on failure too, so the point then holds the rounded kNoIntersection values.
    point = {RoundToInt32(static_cast<double>(p.X)), RoundToInt32(static_cast<double>(p.Y))};
    return found;
}

LineEquation Geometry2D::PerpendicularThrough(double angle, float x, float y) {
    LineEquation line;
    // Exactly 0 is split off so that the vertical result carries kVertical and not the huge value
    // tan gives near pi/2. Otherwise the angle is not folded back: 0.5 yields Angle 2.07, which
    // PointsAlongLine handles.
    if (angle == 0) {
        line.Angle = std::atan(kVertical);
        line.Slope = kVertical;
    } else {
        line.Angle = angle + kHalfPi;
        line.Slope = std::tan(angle + kHalfPi);
    }
    line.Intercept = static_cast<double>(y) - line.Slope * static_cast<double>(x);
    return line;
}

LineEquation Geometry2D::PerpendicularThroughPoint(const Point& p, double angle) {
    return PerpendicularThrough(angle, static_cast<float>(p.X), static_cast<float>(p.Y));
}

LineEquation Geometry2D::LineAtAngle(double angle, float x, float y) {
    LineEquation line;
    // The comparison is exact; an angle merely close to pi/2 takes its slope from tan.
    if (angle == kHalfPi) {
        line.Slope = kVertical;
        line.Angle = std::atan(kVertical);
    } else {
        line.Slope = std::tan(angle);
        line.Angle = angle;
    }
    line.Intercept = static_cast<double>(y) - line.Slope * static_cast<double>(x);
    return line;
}

LineEquation Geometry2D::LineAtAngleThroughPoint(const Point& p, double angle) {
    return LineAtAngle(angle, static_cast<float>(p.X), static_cast<float>(p.Y));
}

double Geometry2D::PerpendicularAngle(double angle) {
    if (angle == 0) return std::atan(kVertical);
    // Unlike PerpendicularThrough, folds the result into the range of atan: 0.5 gives -1.07, not
    // 2.07.
    return std::atan(std::tan(angle + kHalfPi));
}

bool Geometry2D::MergeLineParameters(double& angle, double& weight, double a1, double w1, double a2, double w2,
                                     double tolerance) {
    // On a false return the outputs hold the first line's values. The inputs are copies, so a
    // caller may pass the same variables as outputs and inputs.
    angle = a1;
    weight = w1;
    const double d = std::fabs(a1 - a2);
    if (tolerance < Fold(d)) return false;
    // The two angles lie on either side of the wrap at pi/2, where a plain mean would point across
    // both. Lifting the negative one by pi makes them neighbours: 1.5 with weight 1 and -1.5 with
    // weight 3 become 1.5 and 1.64, whose mean 1.606 is brought back below to -1.535. The weights
    // must not sum to zero.
    if (d > kHalfPi) {
        if (a1 < 0) a1 += kPi;
        if (a2 < 0) a2 += kPi;
    }
    weight = w1 + w2;
    angle = (a1 * w1 + a2 * w2) / (w1 + w2);
    if (std::fabs(angle) > kHalfPi) angle += angle > kHalfPi ? -kPi : kPi;
    return true;
}

double Geometry2D::PointSegmentDistance(float px, float py, float x1, float y1, float x2, float y2) {
    LineEquation line;
    line.SetFromPointsF(x1, y1, x2, y2);
    const double length = DistanceF(x1, y1, x2, y2);
    // Drops a perpendicular from the point. For the segment (0,0)-(10,0), point (3,4) has its foot
    // inside and gives 4; point (13,4) has its foot 13 from the first end, beyond length 10, so
    // the nearer end decides and gives 5.
    const LineEquation perpendicular = PerpendicularThrough(line.Angle, px, py);
    PointF foot;
    if (!IntersectLines(line, perpendicular, foot)) return kFar;
    if (length >= DistanceF(x1, y1, foot.X, foot.Y) && length >= DistanceF(x2, y2, foot.X, foot.Y)) {
        return DistanceF(px, py, foot.X, foot.Y);
    }
    double best = kFar;
    const double d1 = DistanceF(px, py, x1, y1);
    if (d1 < best) best = d1;
    const double d2 = DistanceF(px, py, x2, y2);
    if (d2 < best) best = d2;
    return best;
}

bool Geometry2D::SegmentsTouch(const Point& a, const Point& b, const Point& c, const Point& d, double tolerance) {
    return SegmentsTouchF(static_cast<float>(a.X), static_cast<float>(a.Y), static_cast<float>(b.X),
                          static_cast<float>(b.Y), static_cast<float>(c.X), static_cast<float>(c.Y),
                          static_cast<float>(d.X), static_cast<float>(d.Y), tolerance);
}

bool Geometry2D::SegmentsTouchF(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy,
                                double tolerance) {
    // True when the segments cross or when they overlap along their direction, within the
    // tolerance. The gap across is not measured here; SegmentGapF does that.
    LineEquation lab, lcd;
    lab.SetFromPointsF(ax, ay, bx, by);
    lcd.SetFromPointsF(cx, cy, dx, dy);
    const double lengthAB = DistanceF(ax, ay, bx, by);
    const double lengthCD = DistanceF(cx, cy, dx, dy);
    if (CrossWithin(lab, lengthAB, ax, ay, bx, by, lcd, lengthCD, cx, cy, dx, dy)) return true;

    // End points of A-B projected onto the line of C-D.
    PointF p1, p2;
    // The projection runs along the normal of A-B, not of C-D. It fails when that normal is
    // parallel to C-D; the far point then keeps the tests below from succeeding at ordinary
    // coordinates.
    if (!IntersectLines(PerpendicularThrough(lab.Angle, ax, ay), lcd, p1)) p1 = {1e9f, 1e9f};
    if (!IntersectLines(PerpendicularThrough(lab.Angle, bx, by), lcd, p2)) p2 = {1e9f, 1e9f};

    const double c1 = DistanceF(cx, cy, p1.X, p1.Y);
    const double d1 = DistanceF(dx, dy, p1.X, p1.Y);
    const double c2 = DistanceF(cx, cy, p2.X, p2.Y);
    const double d2 = DistanceF(dx, dy, p2.X, p2.Y);
    // Being within g of both C and D puts a projected point between them or at most the tolerance
    // beyond an end.
    const double g = lengthCD + tolerance;
    if ((c1 <= g && d1 <= g) || (c2 <= g && d2 <= g)) return true;

    // Covers C-D lying wholly inside the projection of A-B, where neither projected end falls on
    // C-D. For (0,0)-(10,0) and (2,5)-(8,5) the projections are (0,5) and (10,5), j is 10 plus
    // tolerance, and all four distances are 2 or 8.
    const double j = DistanceF(p1.X, p1.Y, p2.X, p2.Y) + tolerance;
    return c1 <= j && c2 <= j && d1 <= j && d2 <= j;
}

double Geometry2D::SegmentGap(const Point& a, const Point& b, const Point& c, const Point& d) {
    return SegmentGapF(static_cast<float>(a.X), static_cast<float>(a.Y), static_cast<float>(b.X),
                       static_cast<float>(b.Y), static_cast<float>(c.X), static_cast<float>(c.Y),
                       static_cast<float>(d.X), static_cast<float>(d.Y));
}

double Geometry2D::SegmentGapF(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy) {
    LineEquation lab, lcd;
    lab.SetFromPointsF(ax, ay, bx, by);
    lcd.SetFromPointsF(cx, cy, dx, dy);
    const double lengthAB = DistanceF(ax, ay, bx, by);
    const double lengthCD = DistanceF(cx, cy, dx, dy);
    if (CrossWithin(lab, lengthAB, ax, ay, bx, by, lcd, lengthCD, cx, cy, dx, dy)) return 0;
    // Segments that do not cross are closest at an end of one of them, so four end-to-segment
    // distances suffice.
    double best = kFar;
    best = MinOrNaN(best, PointSegmentDistance(ax, ay, cx, cy, dx, dy));
    best = MinOrNaN(best, PointSegmentDistance(bx, by, cx, cy, dx, dy));
    best = MinOrNaN(best, PointSegmentDistance(cx, cy, ax, ay, bx, by));
    best = MinOrNaN(best, PointSegmentDistance(dx, dy, ax, ay, bx, by));
    return best;
}

PointPair Geometry2D::PointsAlongLine(const LineEquation& line, double distance, float x, float y) {
    // Only the line's angle is used, so (x, y) need not lie on the line. From offX = t * offY and
    // offX² + offY² = distance² follows offY. Slope 0.75 with distance 5 gives t = 4/3, offY 3 and
    // offX 4, hence (x + 4, y + 3) and (x - 4, y - 3).
    const double a = line.Angle;
    const double h = Fold(std::fabs(a - kHalfPi));
    const double t = std::tan(h);  // |dx / dy| of the direction
    const double offY = std::sqrt(distance * distance / (t * t + 1));
    const double offX = t * offY;
    const float fx = static_cast<float>(offX);
    const float fy = static_cast<float>(offY);
    // The direction rises with x when the angle, taken modulo pi into
    // (-pi/2, pi/2], is not negative; perpendiculars may carry angles
    // beyond pi/2, whose direction falls.
    const bool rising = a > kHalfPi ? false : (a < -kHalfPi ? true : a >= 0);
    if (rising) return {{x + fx, y + fy}, {x - fx, y - fy}};
    return {{x + fx, y - fy}, {x - fx, y + fy}};
}

PointF Geometry2D::OffsetAlongLineF(const LineEquation& line, bool farther, double distance, float x, float y,
                                    float rx, float ry) {
    const PointPair pair = PointsAlongLine(line, distance, x, y);
    const double plus = DistanceF(rx, ry, pair.First.X, pair.First.Y);
    const double minus = DistanceF(rx, ry, pair.Second.X, pair.Second.Y);
    // On equal distances the farther choice yields Second and the nearer one First.
    if (farther) return plus > minus ? pair.First : pair.Second;
    return minus < plus ? pair.Second : pair.First;
}

Point Geometry2D::OffsetAlongLine(const LineEquation& line, const Point& p, const Point& reference, bool farther,
                                  double distance) {
    const PointF q = OffsetAlongLineF(line, farther, distance, static_cast<float>(p.X), static_cast<float>(p.Y),
                                      static_cast<float>(reference.X), static_cast<float>(reference.Y));
    return {RoundToInt32(static_cast<double>(q.X)), RoundToInt32(static_cast<double>(q.Y))};
}

Point Geometry2D::RoundPoint(float x, float y) {
    // Adds one half in float before converting, a different route from RoundToInt32; check halves
    // and negative values before exchanging them.
    return {SaturatingCast<int32_t>(x + 0.5f), SaturatingCast<int32_t>(y + 0.5f)};
}

bool Geometry2D::IsLeftTurn(float ax, float ay, float bx, float by, float cx, float cy) {
    // Cross product of A-B and A-C, counter-clockwise positive where Y grows upward. Collinear and
    // coincident points give 0 and count as left.
    return (bx - ax) * (cy - ay) - (cx - ax) * (by - ay) >= 0;
}

}  // namespace zelkar::recognition
