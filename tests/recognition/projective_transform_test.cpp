// Closed-form perspective transforms, point arrays and the clamping wrapper.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "recognition/core/projective_transform.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

// The nine arguments run a11 to a33, and the last three carry the translation: (…, 3, -1, 1) in
// the tests below moves (0, 0) to (3, -1).
PerspectiveTransform Identity() { return PerspectiveTransform(1, 0, 0, 0, 1, 0, 0, 0, 1); }

// A tolerance of 0 demands the exact float. The input point is printed on failure because one test
// checks several corners through this helper.
void ExpectMaps(const PointTransform& t, float x, float y, float ex, float ey, float tolerance) {
    const PointF p = PointTransformHelper::TransformPoint(t, x, y);
    EXPECT_NEAR(p.X, ex, tolerance) << x << "," << y;
    EXPECT_NEAR(p.Y, ey, tolerance) << x << "," << y;
}

TEST(PerspectiveTransform, SquareToQuadrilateral) {
    // The eight numbers are the images of (0,0), (1,0), (1,1) and (0,1), in that order round the
    // square. A unit square onto itself must give exact ones and zeros, so the vectors are
    // compared without a tolerance.
    const PerspectiveTransform id = PerspectiveTransform::SquareToQuadrilateral(0, 0, 1, 0, 1, 1, 0, 1);
    const std::vector<float> values = {id.a11, id.a12, id.a13, id.a21, id.a22, id.a23, id.a31, id.a32, id.a33};
    EXPECT_EQ(values, (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));

    // The alternating corner sum in x is 0 - 10 + 12 - 0 = 2, not 0, so no affine map fits. With
    // a33 at 1, a23 works out to -1/6: at (1,1) the divisor is 5/6 and x becomes 10 / (5/6) = 12.
    const PerspectiveTransform trapezoid = PerspectiveTransform::SquareToQuadrilateral(0, 0, 10, 0, 12, 10, 0, 10);
    EXPECT_NE(trapezoid.a23, 0.0f);
    ExpectMaps(trapezoid, 0, 0, 0, 0, 1e-5f);
    ExpectMaps(trapezoid, 1, 0, 10, 0, 1e-5f);
    ExpectMaps(trapezoid, 1, 1, 12, 10, 1e-5f);
    ExpectMaps(trapezoid, 0, 1, 0, 10, 1e-5f);

    // A parallelogram is affine: the centre goes to the centre.
    const PerspectiveTransform parallelogram = PerspectiveTransform::SquareToQuadrilateral(1, 1, 5, 2, 6, 6, 2, 5);
    // Both alternating sums vanish (1 - 5 + 6 - 2 and 1 - 2 + 6 - 5), so the perspective terms
    // must be exactly zero. The centre is then the corners' mean, 14 / 4 = 3.5 on each axis.
    EXPECT_EQ(parallelogram.a13, 0.0f);
    EXPECT_EQ(parallelogram.a23, 0.0f);
    ExpectMaps(parallelogram, 0.5f, 0.5f, 3.5f, 3.5f, 1e-6f);
    ExpectMaps(parallelogram, 0, 1, 2, 5, 1e-6f);

    // Collinear corners (a zero denominator) give points that are not numbers,
    // never a failure.
    const PerspectiveTransform line = PerspectiveTransform::SquareToQuadrilateral(0, 0, 1, 1, 2, 2, 4, 4);
    // The corners' alternating sum is (-3, -3), so this is no affine case. Both perspective terms
    // come out as 0/0, and that NaN reaches either coordinate.
    const PointF p = PointTransformHelper::TransformPoint(line, 0.5f, 0.5f);
    EXPECT_TRUE(std::isnan(p.X));
    EXPECT_TRUE(std::isnan(p.Y));
}

TEST(PerspectiveTransform, AdjointAndProductInvertAndCompose) {
    // The seed is fixed so that a failing round can be repeated.
    std::mt19937 rng(29);
    std::uniform_real_distribution<float> lo(0, 150), hi(250, 400), unit(0.05f, 0.95f);
    // A braced list is evaluated left to right, so the draws pair up as x, y of the corners in the
    // order SquareToQuadrilateral takes them. The two ranges keep left and right corners, and
    // upper and lower ones, at least 100 apart.
    auto quad = [&] { return std::vector<float>{lo(rng), lo(rng), hi(rng), lo(rng), hi(rng), hi(rng), lo(rng), hi(rng)}; };
    auto square = [](const std::vector<float>& q) {
        return PerspectiveTransform::SquareToQuadrilateral(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
    };
    for (int round = 0; round < 100; ++round) {
        const std::vector<float> from = quad(), to = quad();
        const PerspectiveTransform t = square(from);
        // Through the adjoint and back.
        std::vector<float> points;
        // Starts at the first corner and goes a fraction u towards the second and v towards the
        // fourth; indices 2 and 6 are the x values of those two.
        for (int i = 0; i < 10; ++i) {
            const float u = unit(rng), v = unit(rng);
            points.push_back(from[0] + u * (from[2] - from[0]) + v * (from[6] - from[0]));
            points.push_back(from[1] + u * (from[3] - from[1]) + v * (from[7] - from[1]));
        }
        std::vector<float> moved = points;
        // The adjoint is the inverse times the determinant. The division by the third coordinate
        // cancels that factor, so no scaling is needed before mapping back.
        t.BuildAdjoint().TransformPoints(moved);
        t.TransformPoints(moved);
        for (size_t i = 0; i < points.size(); ++i) ASSERT_NEAR(moved[i], points[i], 2e-3f) << round;

        // Quadrilateral onto quadrilateral: each corner of one lands on the other's.
        const PerspectiveTransform map = square(to).Times(square(from).BuildAdjoint());
        // The adjoint of the first square map takes these corners to the unit square, and the
        // second map takes them on to the target, so corner i must land on corner i.
        std::vector<float> corners = from;
        map.TransformPoints(corners);
        for (size_t i = 0; i < corners.size(); ++i) ASSERT_NEAR(corners[i], to[i], 2e-3f) << round << " " << i;
    }
    // The product applies its argument first.
    const PerspectiveTransform scale(2, 0, 0, 0, 2, 0, 0, 0, 1), shift(1, 0, 0, 0, 1, 0, 5, 0, 1);
    // The shift makes (1, 1) into (6, 1) and the scale makes that (12, 2). In the other order the
    // point is first (2, 2), then (7, 2).
    ExpectMaps(scale.Times(shift), 1, 1, 12, 2, 0);
    ExpectMaps(shift.Times(scale), 1, 1, 7, 2, 0);
}

TEST(PerspectiveTransform, PointArrays) {
    const PerspectiveTransform shift(1, 0, 0, 0, 1, 0, 3, -1, 1);
    std::vector<float> points = {0, 0, 1, 2, -4, 5};
    shift.TransformPoints(points);
    EXPECT_EQ(points, (std::vector<float>{3, -1, 4, 1, -1, 4}));
    std::vector<float> empty;
    // An empty array is valid input; the call passes by not throwing.
    shift.TransformPoints(empty);

    std::vector<float> odd = {1, 2, 3};
    EXPECT_THROW(shift.TransformPoints(odd), ArgumentOutOfRangeException);
    // The length is checked before anything is written: otherwise the complete pair (1, 2) would
    // already have become (4, 1).
    EXPECT_EQ(odd, (std::vector<float>{1, 2, 3}));
    const ClampingPointTransform clamping(std::make_shared<PerspectiveTransform>(shift), 10, 10);
    // The first pair would map to (4, 1), well inside 10 by 10, so it is the odd length that
    // throws here. A point out of bounds raises InvalidOperationException instead.
    EXPECT_THROW(clamping.TransformPoints(odd), ArgumentOutOfRangeException);
    EXPECT_EQ(odd, (std::vector<float>{1, 2, 3}));
    // A missing inner transform is refused on construction, not at the first use.
    EXPECT_THROW(ClampingPointTransform(nullptr, 1, 1), ArgumentNullException);
}

TEST(ClampingPointTransform, NudgesTheRunsAtBothEnds) {
    struct Case {
        std::vector<float> in;
        std::vector<float> out;  // empty: the check fails
    };
    // Coordinates are compared after truncation towards zero, but one that is inside keeps its
    // fraction. A truncated -1 becomes 0, and one equal to the limit becomes the limit less 1.
    const std::vector<Case> cases = {
        {{100.7f, 10}, {99, 10}},
        {{101.5f, 10, 20, 20}, {99, 10, 20, 20}},  // first pair: lowered to 100, then moved in
        {{20, 20, 101.5f, 10}, {}},                // last pair, reached only backwards
        {{102.5f, 10}, {}},
        {{-1.5f, 10}, {0, 10}},
        {{-0.5f, 10}, {-0.5f, 10}},  // truncates to 0: inside
        {{-2.5f, 10}, {}},
        {{10, 50.3f}, {10, 49}},
        {{10, 51.2f, 5, 5}, {10, 49, 5, 5}},
        {{10, -1.9f}, {10, 0}},
        {{-1.3f, 50.5f}, {0, 49}},
        {{99.9f, 49.9f}, {99.9f, 49.9f}},
        // Runs at the ends only; a point further inside is never checked.
        {{100.5f, 0, 100.5f, 5, 50, 20, 500, 30, 50, 40, -1.2f, 45},
         {99, 0, 99, 5, 50, 20, 500, 30, 50, 40, 0, 45}},
        {{}, {}},
    };
    // The width 100.9 counts as 100: 100.7 truncates to 100, which is the border, and moves to 99.
    const ClampingPointTransform clamp(std::make_shared<PerspectiveTransform>(Identity()), 100.9f, 50);
    for (const auto& c : cases) {
        std::vector<float> points = c.in;
        // An empty expectation means a throw only when there was input; the empty array itself
        // must pass through unchanged.
        if (c.out.empty() && !c.in.empty()) {
            EXPECT_THROW(clamp.TransformPoints(points), InvalidOperationException) << c.in[0];
        } else {
            clamp.TransformPoints(points);
            EXPECT_EQ(points, c.out) << (c.in.empty() ? 0 : c.in[0]);
        }
    }
}

TEST(ClampingPointTransform, ChainsCheckAtEveryLevelInnermostFirst) {
    auto inner = std::make_shared<ClampingPointTransform>(std::make_shared<PerspectiveTransform>(Identity()), 100, 50);
    const ClampingPointTransform narrower(inner, 99, 50);
    // 100.2 -> 99 inside, then 99 is the outer border -> 98.
    std::vector<float> points = {100.2f, 3};
    narrower.TransformPoints(points);
    EXPECT_EQ(points, (std::vector<float>{98, 3}));
    // 99.5 passes the inner limit of 100 untouched but lies far beyond 60, more than a nudge at
    // the border can mend.
    const ClampingPointTransform muchNarrower(inner, 60, 50);
    points = {99.5f, 3};
    EXPECT_THROW(muchNarrower.TransformPoints(points), InvalidOperationException);
    // The wrapped transform runs first.
    const ClampingPointTransform shifted(std::make_shared<PerspectiveTransform>(1, 0, 0, 0, 1, 0, 10, 0, 1), 100, 50);
    // 90.5 moves to 100.5, which truncates to the border and becomes 99. Clamping before the shift
    // would have let 90.5 through and returned 100.5.
    EXPECT_EQ(PointTransformHelper::TransformPoint(shifted, 90.5f, 7), (PointF{99, 7}));
}

}  // namespace
}  // namespace zelkar::recognition
