// Plane geometry: lines, distances, angles, intersections and segment proximity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "recognition/core/geometry_2d.hpp"

namespace zelkar::recognition {
namespace {

constexpr double kPi = Geometry2D::kPi;
constexpr double kHalfPi = Geometry2D::kHalfPi;

TEST(Geometry2D, LinesThroughIntegerPoints) {
    struct Case {
        Point a, b;
        double slope, intercept;
    };
    // The intercepts of the vertical rows come from the second point: for (3, 1) and (3, 5) it is
    // 5 - 1e9 * 3, not 1 - 1e9 * 3. Swapping the points of a vertical line therefore changes the
    // sign of the slope as well as the intercept. Coincident points give a steep line instead of
    // failing.
    const std::vector<Case> cases = {
        {{0, 0}, {2, 4}, 2.0, 0.0},
        {{1, 1}, {3, 2}, 0.5, 0.5},
        {{-2, 3}, {2, -1}, -1.0, 1.0},
        {{4, 7}, {9, 7}, 0.0, 7.0},
        // Equal x: +1e9 when the first point is not below the second.
        {{3, 1}, {3, 5}, 1e9, 5.0 - 3e9},
        {{3, 5}, {3, 1}, -1e9, 1.0 + 3e9},
        {{2, 2}, {2, 2}, 1e9, 2.0 - 2e9},
    };
    for (const auto& c : cases) {
        LineEquation line;
        const double angle = line.SetFromPoints(c.a, c.b);
        // Exact equality is possible because these slopes are representable and values around 3e9
        // still hold whole units in a double.
        EXPECT_EQ(line.Slope, c.slope) << c.a.X << "," << c.a.Y;
        EXPECT_EQ(line.Intercept, c.intercept) << c.a.X << "," << c.a.Y;
        EXPECT_EQ(angle, std::atan(c.slope));
        EXPECT_EQ(line.Angle, angle);
    }
    LineEquation vertical;
    vertical.SetFromPoints({0, 0}, {0, 1});
    // The arctangent of 1e9 falls about 1e-9 short of a right angle, so a vertical line never
    // compares equal to kHalfPi.
    EXPECT_LT(vertical.Angle, kHalfPi);
    EXPECT_GT(vertical.Angle, kHalfPi - 1e-8);
}

TEST(Geometry2D, FloatLinesDivideInSinglePrecision) {
    LineEquation line;
    // The quotient is rounded to float and then widened, while the intercept is computed in double
    // from the second point. That leaves about -3e-8 instead of 0, although the line starts at the
    // origin.
    line.SetFromPointsF(0, 0, 3, 1);
    EXPECT_EQ(line.Slope, static_cast<double>(1.0f / 3.0f));
    EXPECT_NE(line.Slope, 1.0 / 3.0);
    EXPECT_EQ(line.Intercept, 1.0 - static_cast<double>(1.0f / 3.0f) * 3.0);

    line.SetFromPointsF(1.5f, 2, 1.5f, 2);
    EXPECT_EQ(line.Slope, 1e9);
    // Equal x with y falling from 2 to -2 selects the negative slope, and the intercept becomes -2
    // + 1e9 * 1.5.
    line.SetFromPointsF(1.5f, 2, 1.5f, -2);
    EXPECT_EQ(line.Slope, -1e9);
    EXPECT_EQ(line.Intercept, -2.0 + 1.5e9);
}

TEST(Geometry2D, Distances) {
    EXPECT_EQ(Geometry2D::Distance({0, 0}, {3, 4}), 5.0);
    EXPECT_EQ(Geometry2D::Distance({-7, 2}, {-7, 2}), 0.0);
    // The largest picture diagonal still fits the 32-bit sum.
    EXPECT_NEAR(Geometry2D::Distance({0, 0}, {32767, 32767}), 32767 * std::sqrt(2.0), 1e-6);
    EXPECT_EQ(Geometry2D::DistanceF(1.5f, 1, 4.5f, 5), 5.0);
    // The sum of squares is single precision: 0.1 squared is not 0.01.
    EXPECT_EQ(Geometry2D::DistanceF(0, 0, 0.1f, 0), std::sqrt(static_cast<double>(0.1f * 0.1f)));
    EXPECT_EQ(Geometry2D::ManhattanDistance({1.5f, -2}, {-1, 1}), 5.5);
}

TEST(Geometry2D, SignedDistanceToLine) {
    struct Case {
        Point a, b, p;
        double expected;
    };
    // The sign is that of the point's y minus the line's y at the same x: (0, 2) lies 2 above y =
    // x, which is 2 / sqrt(2) = r2 away. The row from (10, 0) to (0, 0) shows that reversing the
    // points of a horizontal line does not flip the sign.
    const double r2 = std::sqrt(2.0);
    const std::vector<Case> cases = {
        {{0, 0}, {10, 0}, {5, 3}, 3.0},     {{0, 0}, {10, 0}, {5, -2}, -2.0},
        {{0, 0}, {4, 4}, {0, 2}, r2},       {{0, 2}, {4, 6}, {0, 0}, -r2},
        {{0, 0}, {4, -4}, {0, 2}, r2},      {{10, 0}, {0, 0}, {3, 4}, 4.0},
        {{2, 0}, {2, 10}, {5, 3}, -3.0},  // vertical line: the side of smaller x is positive
    };
    for (const auto& c : cases) {
        LineEquation line;
        line.SetFromPoints(c.a, c.b);
        EXPECT_NEAR(Geometry2D::SignedDistanceToLine(c.p, line), c.expected, 1e-6) << c.p.X << "," << c.p.Y;
    }
}

TEST(Geometry2D, FoldedAngleDifferences) {
    struct Case {
        double a, b, expected;
    };
    // Directions are compared modulo pi, so the result stays between 0 and pi/2. For 1.5 and -1.5
    // the raw difference 3.0 exceeds pi/2 and folds to pi - 3.0, about 0.14. Angles beyond pi/2,
    // such as 2.5, are accepted too.
    const std::vector<Case> cases = {
        {0.1, 0.3, 0.2}, {0.3, 0.1, 0.2}, {1.5, -1.5, kPi - 3.0}, {-1.2, 1.2, kPi - 2.4},
        {0.0, kHalfPi, kHalfPi}, {0.7, 0.7, 0.0}, {2.5, 0.2, kPi - 2.3},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Geometry2D::AngleDifference(c.a, c.b), c.expected, 1e-12) << c.a << " " << c.b;
        // Both slopes are 0 whatever the angle, so the expected value can only come from the
        // stored angles.
        EXPECT_NEAR(Geometry2D::LineAngleDifference(LineEquation(0, c.a, 0), LineEquation(0, c.b, 0)), c.expected,
                    1e-12);
    }
}

TEST(Geometry2D, VertexAngles) {
    // The vertex is the first argument and the other two points end its sides. In the next check
    // the sides from (1, 1) run along (1, 1) and (2, 0), which gives 45 degrees.
    EXPECT_NEAR(Geometry2D::VertexAngle({0, 0}, {5, 0}, {0, 3}), kHalfPi, 1e-12);
    EXPECT_NEAR(Geometry2D::VertexAngle({1, 1}, {2, 2}, {3, 1}), kPi / 4, 1e-7);
    EXPECT_NEAR(Geometry2D::VertexAngleF(0, 0, 1, 0, -1, 0), kPi, 1e-12);
    // Sides in the same or in opposite directions, where rounding pushes the
    // cosine a hair past 1, are still 0 and pi.
    EXPECT_EQ(Geometry2D::VertexAngle({0, 0}, {-6, -6}, {-12, -12}), 0.0);
    EXPECT_EQ(Geometry2D::VertexAngleF(0, 0, -6, -5, -12, -10), 0.0);
    EXPECT_NEAR(Geometry2D::VertexAngle({0, 0}, {-6, -6}, {12, 12}), kPi, 1e-7);
    // A zero-length side has no angle.
    EXPECT_TRUE(std::isnan(Geometry2D::VertexAngle({2, 2}, {2, 2}, {5, 1})));
    // Here the second side is the empty one, while the check above empties the first. Callers have
    // to expect NaN from either.
    EXPECT_TRUE(std::isnan(Geometry2D::VertexAngleF(1, 1, 4, 4, 1, 1)));
}

TEST(Geometry2D, Intersections) {
    LineEquation a, b;
    a.SetFromPoints({0, 0}, {4, 4});
    b.SetFromPoints({0, 4}, {4, 0});
    PointF p;
    ASSERT_TRUE(Geometry2D::IntersectLines(a, b, p));
    EXPECT_EQ(p, (PointF{2, 2}));

    // Vertical against horizontal: near the true crossing.
    LineEquation v, h;
    // With slope 1e9 and intercept 10 - 7e9 the line reaches y = 3 at about 7 - 7e-9, so the
    // crossing is compared with a tolerance. The rounded form then lands on 7 exactly.
    v.SetFromPoints({7, 0}, {7, 10});
    h.SetFromPoints({0, 3}, {10, 3});
    ASSERT_TRUE(Geometry2D::IntersectLines(v, h, p));
    EXPECT_NEAR(p.X, 7, 1e-6);
    EXPECT_NEAR(p.Y, 3, 1e-6);
    Point q;
    ASSERT_TRUE(Geometry2D::IntersectLinesRounded(h, v, q));
    EXPECT_EQ(q, (Point{7, 3}));

    // Equal slopes: false and the sentinel, also rounded.
    LineEquation c;
    c.SetFromPoints({0, 1}, {4, 5});
    // The output is preset to a value other than the sentinel, so a call that returned false
    // without writing it would be noticed.
    p = {5, 5};
    EXPECT_FALSE(Geometry2D::IntersectLines(a, c, p));
    EXPECT_EQ(p, (PointF{-1000000, -1000000}));
    q = {5, 5};
    EXPECT_FALSE(Geometry2D::IntersectLinesRounded(a, c, q));
    EXPECT_EQ(q, (Point{-1000000, -1000000}));
    LineEquation v2;
    // Verticals at x = 7 and x = 9 both carry slope 1e9, so they count as parallel like any other
    // pair of equal slopes.
    v2.SetFromPoints({9, 0}, {9, 4});
    EXPECT_FALSE(Geometry2D::IntersectLines(v, v2, p));

    // Rounding of the crossing is to nearest, ties to even.
    const LineEquation horizontal(0, 0, 0);
    for (const auto& [x, expected] : std::vector<std::pair<double, int>>{{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.6, 3}}) {
        // A line of slope 1 with intercept -x meets y = 0 exactly at x, which puts the tie under
        // test straight into the rounding. 2.5 tells ties to even (2) from rounding half up (3).
        const LineEquation diagonal(1, kPi / 4, -x);
        ASSERT_TRUE(Geometry2D::IntersectLinesRounded(horizontal, diagonal, q));
        EXPECT_EQ(q, (Point{expected, 0})) << x;
    }
}

TEST(Geometry2D, PerpendicularsAndLinesAtAngles) {
    // The perpendicular of a horizontal line gets the same finite slope as a vertical line built
    // from points, and its angle is the arctangent of that slope rather than kHalfPi.
    const LineEquation v = Geometry2D::PerpendicularThrough(0, 3, 7);
    EXPECT_EQ(v.Slope, 1e9);
    EXPECT_EQ(v.Angle, std::atan(1e9));
    EXPECT_EQ(v.Intercept, 7 - 3e9);

    const LineEquation p = Geometry2D::PerpendicularThroughPoint({2, 1}, 0.5);
    EXPECT_EQ(p.Angle, 0.5 + kHalfPi);  // not folded back
    // The tangent repeats every pi, so the slope is right even though the angle, about 2.07, lies
    // beyond pi/2.
    EXPECT_EQ(p.Slope, std::tan(0.5 + kHalfPi));
    EXPECT_EQ(p.Intercept, 1 - p.Slope * 2);
    EXPECT_NEAR(p.Slope * std::tan(0.5), -1.0, 1e-12);

    const LineEquation up = Geometry2D::LineAtAngle(kHalfPi, 4, 1);
    EXPECT_EQ(up.Slope, 1e9);
    EXPECT_EQ(up.Angle, std::atan(1e9));
    // The closest double below kHalfPi already misses the vertical case: its tangent is kept as it
    // is, far above 1e9. Code that compares slopes with 1e9 to find vertical lines would not
    // recognise such a line.
    const double nearly = std::nextafter(kHalfPi, 0.0);
    const LineEquation steep = Geometry2D::LineAtAngleThroughPoint({4, 1}, nearly);
    EXPECT_EQ(steep.Slope, std::tan(nearly));
    EXPECT_EQ(steep.Angle, nearly);
    EXPECT_EQ(steep.Intercept, 1 - steep.Slope * 4);

    EXPECT_EQ(Geometry2D::PerpendicularAngle(0), std::atan(1e9));
    // Unlike the perpendicular line above, this angle is brought back between -pi/2 and pi/2: 0.5
    // gives about -1.07 and not 2.07.
    EXPECT_NEAR(Geometry2D::PerpendicularAngle(0.5), 0.5 - kHalfPi, 1e-12);
    EXPECT_NEAR(Geometry2D::PerpendicularAngle(-0.5), kHalfPi - 0.5, 1e-12);
}

TEST(Geometry2D, MergeLineParameters) {
    struct Case {
        double a1, w1, a2, w2, tolerance;
        bool merged;
        double angle, weight;
    };
    // Angles are averaged by weight, (0.2 * 1 + 0.4 * 3) / 4 = 0.35, and the weights add up. When
    // the folded difference exceeds the tolerance, as 1.0 does against pi/6, the outputs are still
    // written, here with 0.2 and weight 2. In the fourth row -1.5 and 1.4 are only about 0.24
    // apart once folded, well within pi/4.
    const std::vector<Case> cases = {
        {0.2, 1, 0.4, 3, kPi / 4, true, 0.35, 4},
        {0.2, 2, 1.2, 1, kPi / 6, false, 0.2, 2},  // 1.0 apart
        // Across the wrap: -1.4 counts as 1.7416, the mean 1.6208 comes back as -1.5208.
        {1.5, 1, -1.4, 1, kPi, true, (1.5 + (-1.4 + kPi)) / 2 - kPi, 2},
        {-1.5, 3, 1.4, 1, kPi / 4, true, ((-1.5 + kPi) * 3 + 1.4) / 4 - kPi, 4},
        // 1.5 and -1.5 meet at pi/2 exactly, which is kept.
        {1.5, 1, -1.5, 1, kPi, true, kHalfPi, 2},
    };
    for (const auto& c : cases) {
        // 99 is no expected result, so an output left unwritten fails the comparison, also in the
        // case that does not merge.
        double angle = 99, weight = 99;
        EXPECT_EQ(Geometry2D::MergeLineParameters(angle, weight, c.a1, c.w1, c.a2, c.w2, c.tolerance), c.merged)
            << c.a1 << " " << c.a2;
        EXPECT_NEAR(angle, c.angle, 1e-12) << c.a1 << " " << c.a2;
        EXPECT_EQ(weight, c.weight);
    }
}

// Exact distance from a point to a segment, in double.
double ReferenceDistance(double px, double py, double x1, double y1, double x2, double y2) {
    const double vx = x2 - x1, vy = y2 - y1;
    const double len2 = vx * vx + vy * vy;
    // t is the position of the perpendicular's foot along the segment, 0 at the first end and 1 at
    // the second. A segment without length takes t = 0 and so measures to its first point,
    // avoiding a division by zero.
    double t = len2 > 0 ? ((px - x1) * vx + (py - y1) * vy) / len2 : 0;
    // Beyond an end the nearest point is the end itself. For (13, 4) against (0, 0)-(10, 0), t is
    // 1.3 and becomes 1, and the distance is hypot(3, 4) = 5.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (x1 + t * vx), py - (y1 + t * vy));
}

TEST(Geometry2D, PointSegmentDistance) {
    EXPECT_NEAR(Geometry2D::PointSegmentDistance(5, 3, 0, 0, 10, 0), 3, 1e-5);
    EXPECT_NEAR(Geometry2D::PointSegmentDistance(13, 4, 0, 0, 10, 0), 5, 1e-5);
    EXPECT_NEAR(Geometry2D::PointSegmentDistance(-4, 1, 2, -5, 2, 5), 6, 1e-5);
    EXPECT_NEAR(Geometry2D::PointSegmentDistance(2, 8, 2, -5, 2, 5), 3, 1e-5);

    std::mt19937 rng(7);
    // The small grid makes vertical and horizontal segments, and points lying on a segment, turn
    // up often. The distribution's output may differ between standard libraries, which is why a
    // failure prints its coordinates.
    std::uniform_int_distribution<int> coord(-40, 40);
    for (int i = 0; i < 3000; ++i) {
        const float px = coord(rng), py = coord(rng), x1 = coord(rng), y1 = coord(rng);
        float x2 = coord(rng), y2 = coord(rng);
        // Coincident end points are moved one unit apart, so the comparison runs on segments that
        // have a length.
        if (x1 == x2 && y1 == y2) x2 += 1;
        const double expected = ReferenceDistance(px, py, x1, y1, x2, y2);
        // The fixed part of the tolerance matters near zero and the relative part grows with the
        // distance: at 100 they allow 2e-3 together.
        ASSERT_NEAR(Geometry2D::PointSegmentDistance(px, py, x1, y1, x2, y2), expected, 1e-3 + expected * 1e-5)
            << px << "," << py << " to " << x1 << "," << y1 << "-" << x2 << "," << y2;
    }
}

TEST(Geometry2D, SegmentProximity) {
    struct Case {
        Point a, b, c, d;
        double tolerance;
        bool touch;
        double gap;
    };
    // Touching is not the same as contact. Parallel segments lying side by side touch with
    // tolerance 0 even 30 apart, whereas the T is only 2 away and does not. The gap is the plain
    // shortest distance, 6 across and 30 up giving hypot(6, 30), and does not depend on the
    // tolerance.
    const std::vector<Case> cases = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, 0, true, 0},     // crossing
        {{0, 0}, {10, 0}, {15, 0}, {20, 0}, 0, false, 5},     // collinear, disjoint
        {{0, 0}, {10, 0}, {15, 0}, {20, 0}, 6, true, 5},      // the same within the tolerance
        {{0, 0}, {10, 0}, {0, 3}, {10, 3}, 0, true, 3},       // parallel, side by side
        {{0, 0}, {10, 0}, {20, 3}, {30, 3}, 2, false, std::hypot(10, 3)},
        // T without contact: the perpendiculars of A-B never meet C-D.
        {{0, 0}, {10, 0}, {5, 2}, {5, 8}, 0, false, 2},
        {{0, 0}, {0, 10}, {3, 4}, {3, 6}, 0, true, 3},        // vertical pair
        {{0, 0}, {10, 0}, {2, -3}, {12, 7}, 0, true, 0},      // crossing away from the end points
        {{0, 0}, {4, 0}, {0, 30}, {4, 30}, 0, true, 30},      // far apart but parallel and aligned
        {{0, 0}, {4, 0}, {10, 30}, {14, 30}, 1, false, std::hypot(6, 30)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Geometry2D::SegmentsTouch(c.a, c.b, c.c, c.d, c.tolerance), c.touch)
            << c.c.X << "," << c.c.Y << " " << c.tolerance;
        EXPECT_NEAR(Geometry2D::SegmentGap(c.a, c.b, c.c, c.d), c.gap, 1e-4) << c.c.X << "," << c.c.Y;
    }
}

TEST(Geometry2D, PointsAlongLinesStayOnTheLine) {
    struct Case {
        LineEquation line;
        float x, y;
        double distance;
    };
    LineEquation rising, falling, vertical, horizontal;
    rising.SetFromPoints({0, 0}, {3, 4});
    falling.SetFromPoints({0, 0}, {4, -3});
    vertical.SetFromPoints({2, 0}, {2, 9});
    horizontal.SetFromPoints({0, 5}, {9, 5});
    // The start points need not lie on the line: rising passes through (0, 0) and (3, 4), not (1,
    // 2). Only the line's direction matters, and the intercept plays no part.
    const std::vector<Case> cases = {
        {rising, 1, 2, 5},
        {falling, -3, 0, 10},
        {vertical, 2, 4, 3},
        {horizontal, 1, 5, 2},
        // Perpendiculars carry angles beyond pi/2 or at pi.
        {Geometry2D::PerpendicularThrough(rising.Angle, 3, 4), 3, 4, 5},
        {Geometry2D::PerpendicularThrough(falling.Angle, 3, 4), 3, 4, 5},
        {Geometry2D::PerpendicularThrough(vertical.Angle, 0, 1), 0, 1, 2},
        {Geometry2D::PerpendicularThrough(kHalfPi, 2, 2), 2, 2, 1},
    };
    for (const auto& c : cases) {
        const PointPair pair = Geometry2D::PointsAlongLine(c.line, c.distance, c.x, c.y);
        for (const PointF& p : {pair.First, pair.Second}) {
            EXPECT_NEAR(Geometry2D::DistanceF(c.x, c.y, p.X, p.Y), c.distance, 1e-5) << c.line.Angle;
            // On the line: its direction from (x, y) is the line's.
            const double cross =
                (p.X - c.x) * std::sin(c.line.Angle) - (p.Y - c.y) * std::cos(c.line.Angle);
            // The cross product is the distance times the sine of the angle between the two
            // directions, so it vanishes for the point behind the start as well as for the one
            // ahead.
            EXPECT_NEAR(cross, 0, 1e-5) << c.line.Angle;
        }
        // Angles beyond pi/2 have a negative cosine, so stepping by the plain cosine would put the
        // first point behind. Equality is allowed because along a vertical line x hardly moves.
        EXPECT_GE(pair.First.X, c.x) << c.line.Angle;  // the first point is the one ahead in x
    }
    const PointPair h = Geometry2D::PointsAlongLine(horizontal, 2, 1, 5);
    EXPECT_EQ(h.First, (PointF{3, 5}));
    EXPECT_EQ(h.Second, (PointF{-1, 5}));
    // Slope 4/3 splits a distance of 5 into a step of (3, 4), so (1, 2) leads to (4, 6). The
    // falling line below splits 10 into (8, -6).
    const PointPair r = Geometry2D::PointsAlongLine(rising, 5, 1, 2);
    EXPECT_NEAR(r.First.X, 4, 1e-6);
    EXPECT_NEAR(r.First.Y, 6, 1e-6);
    const PointPair f = Geometry2D::PointsAlongLine(falling, 10, -3, 0);
    EXPECT_NEAR(f.First.X, 5, 1e-6);
    EXPECT_NEAR(f.First.Y, -6, 1e-6);
}

TEST(Geometry2D, OffsetAlongLineTowardsOrAwayFromTheReference) {
    LineEquation rising;
    rising.SetFromPoints({0, 0}, {3, 4});
    // The candidates around (3, 4) at distance 5 are (6, 8) and (0, 0).
    const PointF nearer = Geometry2D::OffsetAlongLineF(rising, false, 5, 3, 4, -1, -1);
    EXPECT_NEAR(nearer.X, 0, 1e-6);
    EXPECT_NEAR(nearer.Y, 0, 1e-6);
    // The flag selects the candidate farther from the reference point, here (-1, -1), and false
    // selects the nearer one.
    const PointF farther = Geometry2D::OffsetAlongLineF(rising, true, 5, 3, 4, -1, -1);
    EXPECT_NEAR(farther.X, 6, 1e-6);
    EXPECT_NEAR(farther.Y, 8, 1e-6);
    // A reference equally far from both: the nearer is P+, the farther P-.
    const LineEquation horizontal(0, 0, 5);
    EXPECT_EQ(Geometry2D::OffsetAlongLineF(horizontal, false, 2, 1, 5, 1, 9), (PointF{3, 5}));
    EXPECT_EQ(Geometry2D::OffsetAlongLineF(horizontal, true, 2, 1, 5, 1, 9), (PointF{-1, 5}));
    // The integer form rounds to nearest with ties to even.
    EXPECT_EQ(Geometry2D::OffsetAlongLine(horizontal, {0, 5}, {9, 5}, false, 2.5), (Point{2, 5}));
    // Going away from (9, 5) leads to -2.5, which becomes -2. Rounding halves away from zero would
    // give -3.
    EXPECT_EQ(Geometry2D::OffsetAlongLine(horizontal, {0, 5}, {9, 5}, true, 2.5), (Point{-2, 5}));
    EXPECT_EQ(Geometry2D::OffsetAlongLine(horizontal, {0, 5}, {9, 5}, false, 3.5), (Point{4, 5}));
}

TEST(Geometry2D, RoundingAndTurns) {
    // This rounding differs from the ties to even used for crossings and offsets. The results
    // match adding 0.5 and cutting off towards zero: 2.5 becomes 3, while -2.7 becomes -2.2 and
    // then -2, not the nearest integer -3.
    EXPECT_EQ(Geometry2D::RoundPoint(2.5f, -0.7f), (Point{3, 0}));
    EXPECT_EQ(Geometry2D::RoundPoint(-1.5f, 1.49f), (Point{-1, 1}));
    EXPECT_EQ(Geometry2D::RoundPoint(-2.7f, 3.5f), (Point{-2, 4}));
    EXPECT_EQ(Geometry2D::ToPointF({-3, 8}), (PointF{-3, 8}));

    // The sign of the cross product of the two steps decides: (10, 0) and (0, 5) give 50, a left
    // turn, and (0, -5) gives -50. Callers that need a strict turn must rule out collinear points
    // themselves.
    EXPECT_TRUE(Geometry2D::IsLeftTurn(0, 0, 10, 0, 10, 5));
    EXPECT_FALSE(Geometry2D::IsLeftTurn(0, 0, 10, 0, 10, -5));
    EXPECT_TRUE(Geometry2D::IsLeftTurn(0, 0, 10, 0, 20, 0));  // collinear counts as a left turn
}

}  // namespace
}  // namespace zelkar::recognition
