// Quadrilateral mappings, homographies and image warps.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "recognition/core/projective_transform.hpp"
#include "recognition/core/quadrilateral_warp.hpp"
#include "recognition/core/corner_points.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

// Corners run (0, 0), (1, 0), (1, 1), (0, 1). The tests rely on this order when they compute x as
// i == 1 || i == 2 and y as i >= 2.
const QuadrilateralF kUnitSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

std::vector<PointF> Corners(const QuadrilateralF& q) { return {q.First, q.Second, q.Third, q.Fourth}; }

// Solves in double, then stores the result in a HomographyMatrix, which keeps single precision.
// Tests that need the full accuracy call SolveHomography directly.
HomographyMatrix Solved(const QuadrilateralF& from, const QuadrilateralF& to) {
    HomographyMatrix m;
    m.SetCoefficients(QuadrilateralWarp::SolveHomography(from, to));
    return m;
}

// A mapping that moves output pixel (0, 0) to (x, y) in the source.
HomographyMatrix Translation(double x, double y) {
    HomographyMatrix m;
    // Eight coefficients in row order; the ninth is fixed at 1. With a zero bottom row the divisor
    // stays 1, so the mapping is a pure shift.
    m.SetCoefficients(std::vector<double>{1, 0, x, 0, 1, y, 0, 0});
    return m;
}

// Left and right corners come from ranges 100 apart, and so do upper and lower ones, so no two
// corners can coincide. Braced lists are evaluated left to right, which keeps the order of the
// random draws fixed.
QuadrilateralF RandomQuad(std::mt19937& rng) {
    std::uniform_real_distribution<float> lo(0, 200), hi(300, 500);
    return {{lo(rng), lo(rng)}, {hi(rng), lo(rng)}, {hi(rng), hi(rng)}, {lo(rng), hi(rng)}};
}

TEST(QuadrilateralWarp, CoordinatesBelowTheMinimumAreRaised) {
    const float m = 1e-5f;
    // Both literals round to the same float, so the minimum can be compared exactly below.
    EXPECT_EQ(m, 9.99999975e-06f);
    struct Case {
        PointF in, out;
    };
    // Each coordinate is raised on its own: zero, negative zero and 5e-6 all become m, while m
    // itself and anything larger stay unchanged.
    const std::vector<Case> cases = {
        {{-3, 2}, {m, 2}}, {{0, 0}, {m, m}}, {{5e-6f, 7}, {m, 7}}, {{m, m}, {m, m}}, {{4, -0.0f}, {4, m}},
        {{12.5f, 3}, {12.5f, 3}},
    };
    for (const auto& c : cases) EXPECT_EQ(QuadrilateralWarp::ClampCoordinates(c.in.X, c.in.Y), c.out) << c.in.X;
    const QuadrilateralF q = QuadrilateralWarp::ClampQuadrilateral({{-1, -1}, {5, -2}, {5, 5}, {-7, 5}});
    EXPECT_EQ(Corners(q), (std::vector<PointF>{{m, m}, {5, m}, {5, 5}, {m, 5}}));

    // A negative corner is solved as if it were 1e-5.
    const QuadrilateralF negative{{-3, 5}, {100, 4}, {110, 90}, {2, -8}};
    const QuadrilateralF raised{{m, 5}, {100, 4}, {110, 90}, {2, m}};
    // Exact equality is intended: once the corners are raised, both calls solve the same system.
    // The clamp is checked on the target side here and on the source side in the next check.
    EXPECT_EQ(QuadrilateralWarp::SolveHomography(kUnitSquare, negative),
              QuadrilateralWarp::SolveHomography(kUnitSquare, raised));
    EXPECT_EQ(QuadrilateralWarp::SolveHomography(negative, kUnitSquare),
              QuadrilateralWarp::SolveHomography(raised, kUnitSquare));
}

TEST(QuadrilateralWarp, UnitSquareOntoRandomQuadrilateralsAndBack) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int round = 0; round < 200; ++round) {
        const QuadrilateralF quad = RandomQuad(rng);
        const HomographyMatrix forward = Solved(kUnitSquare, quad);
        const HomographyMatrix backward = Solved(quad, kUnitSquare);
        // The solution itself, in double, lands on the corners.
        const std::array<double, 8> h = QuadrilateralWarp::SolveHomography(kUnitSquare, quad);
        const std::vector<PointF> target = Corners(quad);
        for (size_t i = 0; i < 4; ++i) {
            // The solver raises the zeros of the unit square to 1e-5, so the equations hold at
            // those raised corners and not at exact zeros.
            const double x = std::max(1e-5, double(i == 1 || i == 2)), y = std::max(1e-5, double(i >= 2));
            // The projective divisor, with the implied ninth coefficient 1.
            const double w = h[6] * x + h[7] * y + 1;
            ASSERT_NEAR((h[0] * x + h[1] * y + h[2]) / w, target[i].X, 1e-5) << round << " corner " << i;
            ASSERT_NEAR((h[3] * x + h[4] * y + h[5]) / w, target[i].Y, 1e-5) << round << " corner " << i;
        }
        // Narrowed to single precision, the coefficients lose a little where
        // the mapping is steep.
        const std::vector<PointF> mapped = forward.MapPoints(Corners(kUnitSquare));
        for (size_t i = 0; i < 4; ++i) {
            // A quarter of a pixel is allowed here, against 1e-5 for the double solution above,
            // because MapPoints works with the narrowed coefficients.
            ASSERT_NEAR(mapped[i].X, target[i].X, 0.25) << round << " corner " << i;
            ASSERT_NEAR(mapped[i].Y, target[i].Y, 0.25) << round << " corner " << i;
        }
        const std::vector<PointF> home = backward.MapPoints(target);
        for (size_t i = 0; i < 4; ++i) {
            // The bool adds 1 to the x of corners 1 and 2. The tolerance of 1e-4 also absorbs the
            // 1e-5 by which the solver moves zero corners.
            ASSERT_NEAR(home[i].X, kUnitSquare.First.X + (i == 1 || i == 2), 1e-4) << round << " corner " << i;
            ASSERT_NEAR(home[i].Y, kUnitSquare.First.Y + (i >= 2), 1e-4) << round << " corner " << i;
        }
        std::vector<PointF> inside(20);
        for (auto& p : inside) p = {unit(rng), unit(rng)};
        // Runs both narrowed matrices in sequence, so the errors of the two add up; hence 2e-4
        // instead of 1e-4.
        const std::vector<PointF> back = backward.MapPoints(forward.MapPoints(inside));
        for (size_t i = 0; i < inside.size(); ++i) {
            ASSERT_NEAR(back[i].X, inside[i].X, 2e-4) << round;
            ASSERT_NEAR(back[i].Y, inside[i].Y, 2e-4) << round;
        }
    }
}

TEST(QuadrilateralWarp, AgreesWithTheClosedFormTransform) {
    std::mt19937 rng(23);
    for (int round = 0; round < 50; ++round) {
        const QuadrilateralF from = RandomQuad(rng), to = RandomQuad(rng);
        const HomographyMatrix solved = Solved(from, to);
        // Builds the same mapping by another route: `from` back to the unit square, then the
        // square onto `to`. The adjoint can stand in for the inverse because the two differ only
        // by a scale factor, which cancels in the projective division.
        const PerspectiveTransform closed =
            PerspectiveTransform::SquareToQuadrilateral(to.First.X, to.First.Y, to.Second.X, to.Second.Y, to.Third.X,
                                                        to.Third.Y, to.Fourth.X, to.Fourth.Y)
                .Times(PerspectiveTransform::SquareToQuadrilateral(from.First.X, from.First.Y, from.Second.X,
                                                                   from.Second.Y, from.Third.X, from.Third.Y,
                                                                   from.Fourth.X, from.Fourth.Y)
                           .BuildAdjoint());
        // Points inside `from`, where neither mapping comes near its line at infinity.
        for (float u = 0.1f; u < 1; u += 0.2f) {
            // u and v both take the values 0.1, 0.3, 0.5, 0.7 and 0.9, so 25 points are compared
            // in each round and none lies on an edge.
            for (float v = 0.1f; v < 1; v += 0.2f) {
                // Blends the upper edge (First to Second) with the lower edge (Fourth to Third) by
                // v. Fourth pairs with First because the corners run around the outline, not row
                // by row.
                const float x = (1 - v) * ((1 - u) * from.First.X + u * from.Second.X) +
                                v * ((1 - u) * from.Fourth.X + u * from.Third.X);
                const float y = (1 - v) * ((1 - u) * from.First.Y + u * from.Second.Y) +
                                v * ((1 - u) * from.Fourth.Y + u * from.Third.Y);
                const PointF a = solved.Map(x, y);
                const PointF b = PointTransformHelper::TransformPoint(closed, x, y);
                // Makes the tolerance grow with the coordinates, as float error does: for a result
                // of (300, 200) the scale is 501 and the allowed difference about 0.05.
                const double scale = 1 + std::fabs(a.X) + std::fabs(a.Y);
                ASSERT_NEAR(a.X, b.X, 1e-4 * scale) << round << " " << x << "," << y;
                ASSERT_NEAR(a.Y, b.Y, 1e-4 * scale) << round << " " << x << "," << y;
            }
        }
    }
}

TEST(HomographyMatrix, CoefficientsAndRoundedPoints) {
    HomographyMatrix identity;
    // A new matrix is the identity, and later tests use HomographyMatrix() as such.
    EXPECT_EQ(identity.MapPoint({7, 3}), (Point{7, 3}));
    EXPECT_EQ(identity.MapPoint({7, -3}), (Point{7, -2}));  // -2.5 truncates toward zero
    // Seven values are too few; eight are needed, and a ninth may follow.
    EXPECT_THROW(identity.SetCoefficients(std::vector<double>{1, 0, 0, 0, 1, 0, 0}), ArgumentOutOfRangeException);

    HomographyMatrix m;
    m.SetCoefficients(std::vector<double>{2, 0, 1.0 / 3, 0, 1, 0, 0, 0, 99});  // a ninth value is ignored
    EXPECT_EQ(m.Coefficients()[2], static_cast<float>(1.0 / 3));
    // The ninth coefficient stays 1 although 99 was passed.
    EXPECT_EQ(m.Coefficients()[8], 1.0f);

    // Plus 0.5, then truncation toward zero.
    EXPECT_EQ(Translation(-0.3, 2.6).MapPoint({0, 0}), (Point{0, 3}));
    // -0.7 + 0.5 = -0.2 becomes 0, and -2.2 + 0.5 = -1.7 becomes -1. Rounding down would give -1
    // and -2.
    EXPECT_EQ(Translation(-0.7, -2.2).MapPoint({0, 0}), (Point{0, -1}));
    EXPECT_EQ(Translation(0.5, -2.5).MapPoint({1, 0}), (Point{2, -2}));

    HomographyMatrix projective;
    // The divisor is 0.5 x + 1. Point (2, 4) is divided by 2 and becomes (1, 2); at x = 0 the
    // divisor is 1 and (0, 3) stays.
    projective.SetCoefficients(std::vector<double>{1, 0, 0, 0, 1, 0, 0.5, 0});
    const std::vector<PointF> mapped = projective.MapPoints(std::vector<PointF>{{2, 4}, {0, 3}});
    EXPECT_EQ(mapped, (std::vector<PointF>{{1, 2}, {0, 3}}));
}

// 220 - 40 x - 10 y on a 5 x 6 picture: linear, so bilinear sampling is exact.
GrayImage Ramp() {
    GrayImage image(5, 6);
    for (int32_t y = 0; y < 6; ++y) {
        // The values run from 220 down to 220 - 160 - 50 = 10, so the cast to a byte never wraps.
        for (int32_t x = 0; x < 5; ++x) image.Pixels[static_cast<size_t>(x + y * 5)] = static_cast<uint8_t>(220 - 40 * x - 10 * y);
    }
    return image;
}

TEST(QuadrilateralWarp, SamplesAtSingleSourcePositions) {
    const GrayImage ramp = Ramp();
    struct Case {
        double x, y;
        int nearest, interpolated;
    };
    // The ramp never goes below 10, so a 7 in the output can only be the fill.
    constexpr uint8_t kFill = 7;
    // A position is inside when it truncates to a valid index, so -0.9 still reads column 0 while
    // -1.0 and 5.0 take the fill. At (-0.5, 3.2) nearest reads column 0, row 3: 220 - 30 = 190.
    // Interpolation continues the slope to the left: 220 + 20 - 32 = 208. At (4.5, 1.3) there is
    // no right neighbour, so both give pixel (4, 1) = 50. The 1e30 row checks a position far
    // beyond the integer range.
    const std::vector<Case> cases = {
        {2, 3, 110, 110},
        {-0.5, 3.2, 190, 208},  // column 0 by truncation, then extrapolated
        {-0.9, 2.5, 200, 231},
        {-1.0, 3.2, kFill, kFill},
        {2, -0.9, 140, 149},
        {2, -1.0, kFill, kFill},
        {3.5, 1.3, 90, 67},
        {4.5, 1.3, 50, 50},  // last column: copied
        {2.3, 5.6, 90, 90},  // last row: copied
        {4.99f, 5.99f, 10, 10},
        {5.0, 1, kFill, kFill},
        {2, 6.0, kFill, kFill},
        {1e30, 1, kFill, kFill},
    };
    for (const auto& c : cases) {
        // With a 1 x 1 output the only pixel, (0, 0), samples exactly the position (c.x, c.y).
        const HomographyMatrix m = Translation(c.x, c.y);
        const GrayImage nearest = QuadrilateralWarp::WarpNearest(ramp, 1, 1, m, kFill);
        const GrayImage smooth = QuadrilateralWarp::WarpInterpolated(ramp, 1, 1, m, kFill);
        EXPECT_EQ(nearest.Pixels[0], c.nearest) << c.x << "," << c.y;
        EXPECT_EQ(smooth.Pixels[0], c.interpolated) << c.x << "," << c.y;
    }
    // Interpolated values are clamped to the byte range.
    GrayImage steep(3, 3, 0);
    steep.Pixels = {0, 255, 255, 0, 255, 255, 0, 255, 255};
    // Extrapolating to x = -0.9 gives 0 - 0.9 * 255 = -229.5, which must end as 0 instead of
    // wrapping. The fill is 1, so a 0 shows that the point was sampled.
    EXPECT_EQ(QuadrilateralWarp::WarpInterpolated(steep, 1, 1, Translation(-0.9, 0), 1).Pixels[0], 0);
    // A point at infinity (w = 0) is outside the source.
    HomographyMatrix infinite;
    // The divisor is 1 - y. Output row 0 divides by 1 and reads source pixel (0, 0); row 1 divides
    // by 0.
    infinite.SetCoefficients(std::vector<double>{0, 0, 0, 0, 0, 0, 0, -1});
    EXPECT_EQ(QuadrilateralWarp::WarpNearest(ramp, 1, 2, infinite, kFill).Pixels,
              (std::vector<uint8_t>{ramp.Pixels[0], kFill}));
    EXPECT_EQ(QuadrilateralWarp::WarpInterpolated(ramp, 1, 2, infinite, kFill).Pixels[1], kFill);
}

TEST(QuadrilateralWarp, WholePicturesAndSizes) {
    const GrayImage ramp = Ramp();
    const GrayImage copy = QuadrilateralWarp::WarpNearest(ramp, 5, 6, HomographyMatrix(), 0);
    EXPECT_EQ(copy.Pixels, ramp.Pixels);
    // At whole positions the fractions are 0, so interpolation must return the source unchanged.
    EXPECT_EQ(QuadrilateralWarp::WarpInterpolated(ramp, 5, 6, HomographyMatrix(), 0).Pixels, ramp.Pixels);
    // Shifted by two columns: the right part comes from outside and keeps the fill.
    const GrayImage shifted = QuadrilateralWarp::WarpNearest(ramp, 5, 6, Translation(2, 0), 9);
    EXPECT_EQ(shifted.Width, 5);
    EXPECT_EQ(shifted.Pixels[0], ramp.Pixels[2]);
    // Output column 3 would read source column 5, one past the last.
    EXPECT_EQ(shifted.Pixels[3], 9);
    EXPECT_EQ(shifted.Pixels[5 * 5 + 2], ramp.Pixels[5 * 5 + 4]);
    // An empty output is allowed and gives no pixels; only a negative size throws.
    EXPECT_EQ(QuadrilateralWarp::WarpNearest(ramp, 0, 0, HomographyMatrix(), 0).Pixels.size(), 0u);
    EXPECT_THROW(QuadrilateralWarp::WarpNearest(ramp, -1, 3, HomographyMatrix(), 0), ArgumentOutOfRangeException);
    // A source whose pixel array is short reads the missing pixels as white.
    const GrayImage shortSource(4, 4, std::vector<uint8_t>{1, 2, 3});
    // The source claims 16 pixels but holds 3. The fourth is still inside the picture, so it reads
    // as 255 and not as the fill 0.
    EXPECT_EQ(QuadrilateralWarp::WarpNearest(shortSource, 4, 1, HomographyMatrix(), 0).Pixels,
              (std::vector<uint8_t>{1, 2, 3, 255}));
}

// A symbol of 8 x 8 modules drawn in perspective: each source pixel takes the
// module under it through the inverse of the unit-square transform.
struct Symbol {
    // Indexed by row first, then column.
    std::vector<std::vector<bool>> dark;
    QuadrilateralF quad;
    GrayImage picture;
};

Symbol DrawSymbol(uint32_t seed, const QuadrilateralF& quad) {
    std::mt19937 rng(seed);
    Symbol s{std::vector<std::vector<bool>>(8, std::vector<bool>(8)), quad, GrayImage(200, 200, 255)};
    for (auto& row : s.dark) {
        for (size_t i = 0; i < row.size(); ++i) row[i] = rng() % 2 == 0;
    }
    const PerspectiveTransform toImage = PerspectiveTransform::SquareToQuadrilateral(
        quad.First.X, quad.First.Y, quad.Second.X, quad.Second.Y, quad.Third.X, quad.Third.Y, quad.Fourth.X,
        quad.Fourth.Y);
    // The adjoint serves as the inverse here too, since the scale cancels when a point is divided.
    const PerspectiveTransform toSquare = toImage.BuildAdjoint();
    for (int32_t y = 0; y < 200; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            const PointF u = PointTransformHelper::TransformPoint(toSquare, static_cast<float>(x), static_cast<float>(y));
            // The upper bounds are exclusive: u.X = 1 would give column 8, past the 8 modules.
            // Pixels outside the quadrilateral keep the white background.
            if (u.X < 0 || u.Y < 0 || u.X >= 1 || u.Y >= 1) continue;
            const size_t col = static_cast<size_t>(u.X * 8), row = static_cast<size_t>(u.Y * 8);
            if (s.dark[row][col]) s.picture.Pixels[static_cast<size_t>(x + y * 200)] = 0;
        }
    }
    return s;
}

TEST(QuadrilateralWarp, RecoversAModuleGridThroughAPerspectiveWarp) {
    // The first corner is where module (0, 0) starts, wherever that lies in the picture. In the
    // upside-down case it is at the lower right, and the warp must still put that module at the
    // upper left.
    const std::vector<QuadrilateralF> quads = {
        {{30, 20}, {170, 40}, {180, 175}, {20, 160}},
        {{100, 10}, {190, 100}, {100, 190}, {10, 100}},  // turned by 45 degrees
        {{20, 20}, {180, 50}, {160, 150}, {40, 180}},
        {{170, 180}, {25, 170}, {35, 30}, {160, 25}},  // upside down
    };
    uint32_t seed = 1;
    for (const auto& quad : quads) {
        const Symbol s = DrawSymbol(seed++, quad);
        // The fill 128 equals neither module colour, so a sample that fell outside the picture
        // would fail the comparison.
        const GrayImage nearest = QuadrilateralWarp::WarpQuadToRectangle(s.picture, 80, 80, quad, 128);
        const GrayImage smooth = QuadrilateralWarp::WarpQuadToRectangleSmooth(s.picture, 80, 80, quad, 128);
        ASSERT_EQ(nearest.Width, 80);
        ASSERT_EQ(smooth.Height, 80);
        for (size_t row = 0; row < 8; ++row) {
            for (size_t col = 0; col < 8; ++col) {
                // Output corners are (0, 0) and (79, 79).
                const int32_t x = static_cast<int32_t>(std::lround((col + 0.5) * 79 / 8));
                // Module centres are 79 / 8 = 9.875 pixels apart: row 0 is read at 4.94, rounded
                // to 5, and row 7 at 74.06, rounded to 74. Near a centre the interpolated
                // neighbours share one colour, so exact 0 and 255 can be expected from the smooth
                // warp too.
                const int32_t y = static_cast<int32_t>(std::lround((row + 0.5) * 79 / 8));
                const uint8_t expected = s.dark[row][col] ? 0 : 255;
                EXPECT_EQ(nearest.Pixels[static_cast<size_t>(x + y * 80)], expected) << row << "," << col;
                EXPECT_EQ(smooth.Pixels[static_cast<size_t>(x + y * 80)], expected) << row << "," << col;
            }
        }
    }
}

TEST(QuadrilateralWarp, IntegerQuadrilateralsConvertInCornerOrder) {
    const Quadrilateral q{{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    EXPECT_EQ(Corners(QuadrilateralF::FromQuadrilateral(q)), (std::vector<PointF>{{1, 2}, {3, 4}, {5, 6}, {7, 8}}));
}

TEST(QuadrilateralWarp, DegenerateQuadrilaterals) {
    const QuadrilateralF rect{{0, 0}, {99, 0}, {99, 99}, {0, 99}};
    const std::vector<QuadrilateralF> degenerate = {
        {{5, 5}, {5, 5}, {5, 5}, {5, 5}},      // zero area
        {{1, 1}, {11, 1}, {21, 1}, {31, 1}},   // collinear, horizontal
        {{1, 1}, {11, 11}, {21, 21}, {31, 31}},  // collinear, diagonal
        {{4, 1}, {4, 11}, {4, 21}, {4, 31}},   // collinear, vertical
    };
    // A uniform picture makes each sampled value 77, interpolated or not, so 200 can only be the
    // fill.
    GrayImage gray(100, 100, 77);
    for (const auto& q : degenerate) {
        // No mapping leaves a degenerate quadrilateral: the system is singular.
        EXPECT_THROW(QuadrilateralWarp::SolveHomography(q, rect), ArgumentException) << q.Second.X;
        // Onto one, the solver's answer is used as it stands; sampling stays
        // within the source or takes the fill.
        for (bool smooth : {false, true}) {
            try {
                // Either outcome passes: a picture made only of 77 and 200, or an
                // ArgumentException. Another exception type is not caught and fails the test.
                const GrayImage out = smooth ? QuadrilateralWarp::WarpQuadToRectangleSmooth(gray, 20, 20, q, 200)
                                             : QuadrilateralWarp::WarpQuadToRectangle(gray, 20, 20, q, 200);
                ASSERT_EQ(out.Pixels.size(), 400u);
                for (uint8_t v : out.Pixels) ASSERT_TRUE(v == 77 || v == 200) << int(v);
            } catch (const ArgumentException&) {
                // A singular system is the other possible outcome.
            }
        }
    }
}

}  // namespace
}  // namespace zelkar::recognition
