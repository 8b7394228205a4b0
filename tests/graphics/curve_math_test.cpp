/*
 * Checks the plane geometry helpers with shapes whose answers can be worked out by hand, such as
 * 3-4-5 triangles and the line y = 2x + 1. Free functions on points and cubics come first, then
 * StraightLine, which extends without end, and finally LineSegment, which measures from its first
 * point. Several cases pin what comes back when there is no answer: a marker point, an empty
 * result, or false with the output left alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/curve_math.hpp"

using namespace zelkar;
using namespace zelkar::graphics;

namespace {
void ExpectPoint(PointF got, float x, float y, float tolerance = 1e-5f) {
    EXPECT_NEAR(got.X, x, tolerance);
    EXPECT_NEAR(got.Y, y, tolerance);
}
}  // namespace

TEST(CurveMath, BoundsAndDistance) {
    const std::vector<PointF> pts{{2, 3}, {-1, 5}, {4, -2}};
    // x runs from -1 to 4 and y from -2 to 5, so the size is 5 by 7. No points at all give the
    // default rectangle.
    EXPECT_EQ(CurveMath::PointsBounds(pts), (RectangleF{-1, -2, 5, 7}));
    EXPECT_EQ(CurveMath::PointsBounds({}), (RectangleF{}));
    EXPECT_EQ(CurveMath::Distance({0, 0}, {3, 4}), 5);
    EXPECT_EQ(CurveMath::AddPoints({1, 2}, {3, 4}), (PointF{4, 6}));
}

TEST(CurveMath, BezierEvaluationLengthAndCurvature) {
    // Control points at the thirds make x = 10t, a straight line at constant speed, so the length
    // is 10 and the curvature 0.
    const PointF p0{0, 0}, p1{10.f / 3, 0}, p2{20.f / 3, 0}, p3{10, 0};
    EXPECT_NEAR(CurveMath::BezierLength(p0, p1, p2, p3), 10, 1e-5);
    EXPECT_EQ(CurveMath::BezierPoint(p0, p1, p2, p3, 0), p0);
    EXPECT_EQ(CurveMath::BezierPoint(p0, p1, p2, p3, 1), p3);
    // At t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8: x = (30 + 10) / 8 = 5 and y = (30 + 30) / 8 =
    // 7.5.
    ExpectPoint(CurveMath::BezierPoint({0, 0}, {0, 10}, {10, 10}, {10, 0}, 0.5f), 5, 7.5f);
    EXPECT_NEAR(CurveMath::BezierCurvature(p0, p1, p2, p3, 0.3f), 0, 1e-12);
    // A degenerate cubic has no derivative: not a finite curvature.
    EXPECT_FALSE(std::isfinite(CurveMath::BezierCurvature(p0, p0, p0, p0, 0.5f)));
    // Quarter circle of radius 10 approximated by a cubic: curvature close to 1/10.
    const float k = 0.5522847f * 10;
    // The cubic only approximates the circle: its curvature at the middle is about 0.0994, which
    // the tolerance has to allow.
    EXPECT_NEAR(CurveMath::BezierCurvature({10, 0}, {10, k}, {k, 10}, {0, 10}, 0.5f), 0.1, 0.002);
}

TEST(CurveMath, RaySegmentIntersection) {
    ExpectPoint(CurveMath::RaySegmentIntersection({0, 0}, {1, 0}, {5, -1}, {5, 1}), 5, 0);
    // The segment crosses the ray's line at x = -5, behind the origin, and that does not count as
    // a hit.
    EXPECT_TRUE(CurveMath::IsUndefinedPoint(CurveMath::RaySegmentIntersection({0, 0}, {1, 0}, {-5, -1}, {-5, 1})));
    // Parallel, and a segment missed beyond its end.
    EXPECT_TRUE(CurveMath::IsUndefinedPoint(CurveMath::RaySegmentIntersection({0, 0}, {1, 0}, {0, 1}, {5, 1})));
    EXPECT_TRUE(CurveMath::IsUndefinedPoint(CurveMath::RaySegmentIntersection({0, 0}, {1, 0}, {5, 1}, {5, 2})));
    // The segment's end point counts.
    ExpectPoint(CurveMath::RaySegmentIntersection({0, 0}, {1, 1}, {2, 0}, {2, 2}), 2, 2);
    // A NaN in X alone does not make a point the undefined marker.
    EXPECT_FALSE(CurveMath::IsUndefinedPoint({NAN, 0}));
}

TEST(StraightLine, VerticalLinesAndContainment) {
    // The ends differ by 0.0005 in x, which is still treated as vertical. Such a line has no
    // usable slope, so containment looks at x only and YAt gives a plain 0.
    const StraightLine v(0, 0, 0.0005f, 5);
    EXPECT_TRUE(v.IsVertical());
    EXPECT_TRUE(v.Contains(0.0009f, 100));
    EXPECT_FALSE(v.Contains(0.002f, 100));
    EXPECT_TRUE(v.IsBeforePoint(1, 0));
    EXPECT_EQ(v.YAt(7), 0);

    const StraightLine s(0, 1, 2, 5);  // y = 2x + 1
    EXPECT_FALSE(s.IsVertical());
    EXPECT_EQ(s.Slope(), 2);
    EXPECT_EQ(s.Offset(), 1);
    EXPECT_EQ(s.YAt(3), 7);
    // At x = 3 the line is at y = 7: an error of 0.005 is accepted, one of 0.02 is not.
    EXPECT_TRUE(s.Contains(3, 7.005f));
    EXPECT_FALSE(s.Contains(3, 7.02f));
    EXPECT_TRUE(s.IsBeforePoint(3, 8));
    EXPECT_FALSE(s.IsBeforePoint(3, 6));
}

TEST(StraightLine, Perpendiculars) {
    const StraightLine v(3, 0, 3, 10);
    // With true the point must lie on the line, otherwise the result is empty; with false that
    // check is dropped, as the calls with (4, 4) show.
    const auto h = v.Perpendicular(true, 3, 4);
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->IsVertical());
    EXPECT_EQ(h->Slope(), 0);
    EXPECT_EQ(h->YAt(100), 4);
    EXPECT_FALSE(v.Perpendicular(true, 4, 4));
    EXPECT_TRUE(v.Perpendicular(false, 4, 4));

    const StraightLine flat(0, 2, 5, 2);
    const auto up = flat.Perpendicular(true, 1, 2);
    ASSERT_TRUE(up);
    EXPECT_TRUE(up->IsVertical());
    EXPECT_TRUE(up->Contains(1, -50));
    EXPECT_FALSE(flat.Perpendicular(true, 1, 3));

    const StraightLine s(0, 1, 2, 5);  // y = 2x + 1
    const auto p = s.Perpendicular(true, 1, 3);
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->Slope(), -0.5f);
    EXPECT_FLOAT_EQ(p->YAt(1), 3);
    EXPECT_FALSE(s.Perpendicular(true, 1, 4));
}

TEST(StraightLine, PointAtDistance) {
    const StraightLine s(0, 0, 3, 4);
    PointF out{-1, -1};
    // (1, 1) is off the line, so the call fails and must not write to out.
    EXPECT_FALSE(s.PointAtDistance(out, true, 1, 1, 5));
    EXPECT_EQ(out, (PointF{-1, -1}));
    ASSERT_TRUE(s.PointAtDistance(out, true, 0, 0, 5));
    ExpectPoint(out, 3, 4);
    const StraightLine v(2, 0, 2, 9);
    ASSERT_TRUE(v.PointAtDistance(out, false, 2, 1, -3));
    EXPECT_EQ(out, (PointF{2, -2}));
    // Although built from (0, 0) towards (3, -4), a positive distance leads to (-3, 4). In the
    // three lines here, positive means towards larger y, whatever the order of the end points.
    const StraightLine down(0, 0, 3, -4);  // negative slope
    ASSERT_TRUE(down.PointAtDistance(out, false, 0, 0, 5));
    ExpectPoint(out, -3, 4);
}

TEST(LineSegment, PointAtAlongTheSegment) {
    struct Case {
        float x1, y1, x2, y2, distance, x, y;
    };
    // Distances of 6 and -1 fall outside the segment of length 5 and give (0, 0). Swapped end
    // points change the direction: from (1, 9) to (1, 1), distance 2 gives y = 7. In the nearly
    // vertical case x stays at the start's 0.0005 instead of following the slant.
    const Case cases[] = {
        {0, 0, 3, 4, 2.5f, 1.5f, 2}, {0, 0, 3, 4, 5, 3, 4},      {0, 0, 3, 4, 6, 0, 0},
        {0, 0, 3, 4, -1, 0, 0},      {0, 0, 3, 4, 0, 0, 0},      {3, 4, 0, 0, 2.5f, 1.5f, 2},
        {3, 0, 0, 4, 2.5f, 1.5f, 2}, {0, 4, 3, 0, 2.5f, 1.5f, 2}, {1, 9, 1, 1, 2, 1, 7},
        // Nearly vertical with the end slightly to the left: still towards the end.
        {0.0005f, 0, 0, 5, 2, 0.0005f, 2},
    };
    for (const Case& c : cases) {
        LineSegment seg(c.x1, c.y1, c.x2, c.y2);
        // ExpectPoint reports its own lines on failure, so the trace is what names the failing
        // case.
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2 << " at "
                                          << c.distance);
        ExpectPoint(seg.PointAt(c.distance), c.x, c.y);
    }
}
