// The line segment detector, its NFA validation and the L-finder search on
// its segments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "recognition/datamatrix/datamatrix_lfinder_search.hpp"
#include "recognition/datamatrix/datamatrix_read_outlines.hpp"
#include "recognition/datamatrix/line_segment_detector.hpp"
#include "recognition/datamatrix/rectangle_validator.hpp"
#include "recognition/datamatrix/datamatrix_test_support.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

SegmentRectangle Horizontal(double x1, double x2, double y, double width) {
    SegmentRectangle r;
    r.X1 = x1;
    r.Y1 = y;
    r.X2 = x2;
    r.Y2 = y;
    r.Width = width;
    r.DirX = 1;
    r.Probability = 0.125;
    r.Tolerance = 0.125 * LsdAngles::kPi;
    return r;
}

TEST(RectangleValidator, KeptNfaValuesBelongToTheirTestCountAndPrecision) {
    // Tails worked out before are kept by the thread: asked again between
    // validators of other test counts and precisions, each value is its own.
    const double logNT = 15.556842620117944;
    const RectangleValidator small(Horizontal(0, 1, 0, 1), 5.0), big(Horizontal(0, 1, 0, 1), logNT);
    const float fine = RectangleValidator(Horizontal(0, 1, 0, 1), logNT).Nfa(1000, 300, 0.0625);
    for (int round = 0; round < 3; ++round) {
        EXPECT_NEAR(big.Nfa(30, 30, 0.125), 11.5359, 2e-4);
        EXPECT_NEAR(small.Nfa(30, 30, 0.125), 11.5359 + logNT - 5.0, 2e-4);
        EXPECT_NEAR(big.Nfa(1000, 300, 0.125), 32.0550, 2e-4);
        EXPECT_NEAR(small.Nfa(1000, 300, 0.125), 32.0550 + logNT - 5.0, 2e-4);
        EXPECT_EQ(big.Nfa(1000, 300, 0.0625), fine);
        EXPECT_GT(fine, big.Nfa(1000, 300, 0.125));
    }
}

TEST(RectangleValidator, NfaLogGammaAndPixels) {
    const RectangleValidator small(Horizontal(0, 1, 0, 1), 5.0);
    EXPECT_FLOAT_EQ(small.Nfa(0, 0, 0.125), -5.0f);
    EXPECT_NEAR(small.Nfa(10, 10, 0.125), 9.0309 - 5.0, 1e-4);
    const RectangleValidator big(Horizontal(0, 1, 0, 1), 15.556842620117944);
    const std::tuple<int, int, double> cases[] = {{30, 30, 11.5359}, {20, 15, -5.9299}, {50, 10, -14.5008}, {1000, 300, 32.0550}};
    for (const auto& [n, k, expected] : cases) EXPECT_NEAR(big.Nfa(n, k, 0.125), expected, 2e-4) << n << " " << k;
    EXPECT_NEAR(LogGamma::Evaluate(5), std::log(24.0), 1e-5);
    EXPECT_NEAR(LogGamma::Evaluate(20), 39.33988, 1e-5);
    EXPECT_NEAR(LogGamma::Evaluate(15), LogGamma::Lanczos(15), 0);
    EXPECT_NEAR(LogGamma::Evaluate(15.0001), LogGamma::Windschitl(15.0001), 0);

    const auto pixels = RectangleValidator::RectanglePixels(Horizontal(10, 20, 20, 2));
    ASSERT_EQ(pixels.size(), 33u);
    EXPECT_EQ(pixels.front(), std::make_pair(10, 19));
    EXPECT_EQ(pixels[1], std::make_pair(10, 20));
    EXPECT_EQ(pixels.back(), std::make_pair(20, 21));
    EXPECT_EQ(LsdAngles::SignedDifference(3.0, -3.0), 6.0 - 2 * LsdAngles::kPi);
}

FloatGrid Step(int w, int h, int dark) {
    FloatGrid g(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) g.At(x, y) = x < dark ? 0.0f : 100.0f;
    return g;
}

TEST(LineSegmentDetector, StepsConstantGridsAndLimits) {
    // An 8 x 8 step: one segment along column 3, ends moved by half a pixel.
    const auto segments = LineSegmentDetector::Detect(Step(8, 8, 4));
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_NEAR(segments[0].X1, 3.5, 1e-4);
    EXPECT_NEAR(segments[0].X2, 3.5, 1e-4);
    EXPECT_NEAR(std::min(segments[0].Y1, segments[0].Y2), 0.5, 1e-4);
    EXPECT_NEAR(std::max(segments[0].Y1, segments[0].Y2), 6.5, 1e-4);
    EXPECT_NEAR(segments[0].Probability, 1.0 / 256, 1e-9);
    // Too small a region, no gradient, a step below the gradient threshold.
    EXPECT_TRUE(LineSegmentDetector::Detect(Step(4, 4, 2)).empty());
    EXPECT_TRUE(LineSegmentDetector::Detect(FloatGrid(50, 50, 77.0f)).empty());
    FloatGrid faint(40, 40, 100.0f);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x) faint.At(x, y) = 95.0f;
    EXPECT_TRUE(LineSegmentDetector::Detect(faint).empty());
    const LevelLineField field(Step(10, 10, 5), LineSegmentDetector::kTolerance);
    EXPECT_FLOAT_EQ(field.Angles.At(4, 3), static_cast<float>(LsdAngles::kPi / 2));
    EXPECT_FLOAT_EQ(field.Angles.At(9, 3), LevelLineField::kNotDefined);
    EXPECT_THROW(LineSegmentDetector::Detect(FloatGrid(32768, 2)), ArgumentOutOfRangeException);
}

// The growing rule written out plainly: the region angle after every
// addition, every neighbour tested against it.
float PlainGrow(PackedPixel seed, const FloatGrid& angles, std::vector<PackedPixel>& region, std::vector<uint8_t>& used,
                double tolerance) {
    auto at = [&](int x, int y) { return static_cast<size_t>(y) * static_cast<size_t>(angles.Width) + static_cast<size_t>(x); };
    region.assign(1, seed);
    float theta = angles.At(seed.X, seed.Y);
    float sumX = std::cos(theta), sumY = std::sin(theta);
    used[at(seed.X, seed.Y)] = 1;
    for (size_t i = 0; i < region.size(); ++i) {
        const int px = region[i].X, py = region[i].Y;
        for (int xx = px - 1; xx <= px + 1; ++xx) {
            for (int yy = py - 1; yy <= py + 1; ++yy) {
                if (xx < 0 || yy < 0 || xx >= angles.Width || yy >= angles.Height || used[at(xx, yy)] != 0) continue;
                const float a = angles.At(xx, yy);
                if (!(a > LevelLineField::kNotDefined) || std::fabs(LsdAngles::SignedDifference(a, theta)) > tolerance) continue;
                region.push_back({static_cast<int16_t>(xx), static_cast<int16_t>(yy)});
                used[at(xx, yy)] = 1;
                sumX += std::cos(a);
                sumY += std::sin(a);
                theta = static_cast<float>(std::atan2(sumY, sumX));
            }
        }
    }
    return theta;
}

TEST(LineSegmentDetector, GrowingDecidesAsThePlainRule) {
    // Smooth random fields, so that many neighbours lie near the tolerance;
    // the usual tolerance (decided from the sums where clear) and wider ones
    // of the refinement (always through the region angle).
    std::mt19937 random(7);
    std::uniform_real_distribution<double> phase(0, 6.28), noise(-3, 3);
    for (int field = 0; field < 6; ++field) {
        FloatGrid grid(64, 48);
        const double p = phase(random), q = phase(random), f = 0.05 + 0.04 * field;
        for (int y = 0; y < grid.Height; ++y)
            for (int x = 0; x < grid.Width; ++x)
                grid.At(x, y) = static_cast<float>(std::round(128 + 60 * std::sin(f * x + p) * std::cos(f * 1.3 * y + q) + noise(random)));
        const LevelLineField levels(grid, LineSegmentDetector::kTolerance);
        UsedMap used(grid.Width, grid.Height);
        std::vector<uint8_t> plainUsed(levels.Angles.Cells.size(), 0);
        for (int y = 0; y < grid.Height; ++y)
            for (int x = 0; x < grid.Width; ++x)
                if (levels.Angles.At(x, y) > LevelLineField::kNotDefined) used.At(x, y) = 0;
        std::vector<PackedPixel> region, plain;
        int grown = 0;
        for (const PackedPixel seed : levels.Order) {
            if (used.At(seed.X, seed.Y) != 0) continue;
            const double tolerance = grown % 3 == 0 ? LineSegmentDetector::kTolerance : grown % 3 == 1 ? 0.9 : 2.5;
            const float theta = RegionGrower::Grow(seed, levels, region, used, tolerance);
            const float plainTheta = PlainGrow(seed, levels.Angles, plain, plainUsed, tolerance);
            ASSERT_EQ(region.size(), plain.size()) << field << " " << grown;
            for (size_t k = 0; k < region.size(); ++k) {
                ASSERT_EQ(region[k].X, plain[k].X) << field << " " << grown << " " << k;
                ASSERT_EQ(region[k].Y, plain[k].Y) << field << " " << grown << " " << k;
            }
            ASSERT_EQ(theta, plainTheta) << field << " " << grown;
            ++grown;
        }
        EXPECT_GT(grown, 20) << field;
    }
}

TEST(LineSegmentDetector, FieldAndGrayPathGiveThePlainValues) {
    // Fields of float grids (fractional levels too) against the plain
    // formulas and order; one field after another on the thread, larger and
    // smaller, so that kept storage can show stale cells. Gray images read
    // as their float copies, segments included.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> level(0, 255), phase(0, 6.28);
    const int sides[][2] = {{64, 48}, {9, 130}, {33, 7}, {96, 80}, {2, 2}, {40, 41}};
    for (int round = 0; round < 6; ++round) {
        const int w = sides[round][0], h = sides[round][1];
        FloatGrid grid(w, h);
        GrayImage gray(w, h);
        const double p = phase(random), f = 0.08 + 0.05 * round;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const double v = round % 2 == 0 ? level(random) : 128 + 100 * std::sin(f * x + p) * std::cos(f * y);
                grid.At(x, y) = static_cast<float>(round == 3 ? v : v + 0.37 * std::sin(x * 0.7));
                gray.Pixels[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
            }
        }
        const LevelLineField field(grid, LineSegmentDetector::kTolerance);
        const double threshold = 2.0 / std::sin(LineSegmentDetector::kTolerance);
        float max = 0;
        for (int y = 0; y + 1 < h; ++y) {
            for (int x = 0; x + 1 < w; ++x) {
                const float com1 = grid.At(x + 1, y + 1) - grid.At(x, y), com2 = grid.At(x + 1, y) - grid.At(x, y + 1);
                const double gx = (static_cast<double>(com1) + com2) / 2, gy = (static_cast<double>(com1) - com2) / 2;
                const float m = static_cast<float>(std::sqrt(gx * gx + gy * gy));
                ASSERT_EQ(field.Magnitudes.At(x, y), m) << round << " " << x << " " << y;
                const float a = m > threshold ? static_cast<float>(std::atan2(gx, -gy)) : LevelLineField::kNotDefined;
                ASSERT_EQ(field.Angles.At(x, y), a) << round << " " << x << " " << y;
                const size_t k = static_cast<size_t>(y * w + x);
                ASSERT_EQ(field.CosineSine[2 * k], m > threshold ? std::cos(a) : 0.0f);
                ASSERT_EQ(field.CosineSine[2 * k + 1], m > threshold ? std::sin(a) : 0.0f);
                max = std::max(max, m);
            }
        }
        for (int y = 0; y < h; ++y) {
            ASSERT_EQ(field.Magnitudes.At(w - 1, y), 0.0f);
            ASSERT_EQ(field.Angles.At(w - 1, y), LevelLineField::kNotDefined);
        }
        for (int x = 0; x < w; ++x) ASSERT_EQ(field.Angles.At(x, h - 1), LevelLineField::kNotDefined);
        // The order: strongest bin first, x then y within a bin.
        std::vector<std::pair<int, PackedPixel>> plain;
        for (int x = 0; x + 1 < w; ++x) {
            for (int y = 0; y + 1 < h; ++y) {
                if (!(field.Angles.At(x, y) > LevelLineField::kNotDefined)) continue;
                const int bin = max <= 0 ? 0 : std::min(static_cast<int>(static_cast<double>(field.Magnitudes.At(x, y)) * 1024 / max), 1023);
                plain.push_back({1023 - bin, {static_cast<int16_t>(x), static_cast<int16_t>(y)}});
            }
        }
        std::stable_sort(plain.begin(), plain.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        ASSERT_EQ(field.Order.size(), plain.size()) << round;
        for (size_t k = 0; k < plain.size(); ++k) {
            ASSERT_EQ(field.Order[k].X, plain[k].second.X) << round << " " << k;
            ASSERT_EQ(field.Order[k].Y, plain[k].second.Y) << round << " " << k;
        }
        const auto fromGray = LineSegmentDetector::Detect(gray);
        const auto fromFloats = LineSegmentDetector::Detect(ToFloatGrid(gray));
        ASSERT_EQ(fromGray.size(), fromFloats.size()) << round;
        for (size_t k = 0; k < fromGray.size(); ++k) {
            EXPECT_EQ(fromGray[k].X1, fromFloats[k].X1);
            EXPECT_EQ(fromGray[k].Y2, fromFloats[k].Y2);
            EXPECT_EQ(fromGray[k].Width, fromFloats[k].Width);
            EXPECT_EQ(fromGray[k].Angle, fromFloats[k].Angle);
        }
    }
}

TEST(LineSegmentDetector, ExcludedPixelsNeitherSeedNorJoin) {
    // The step along column 19 of a 40 x 40 grid runs its whole height.
    const FloatGrid step = Step(40, 40, 20);
    const auto whole = LineSegmentDetector::Detect(step);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_LT(std::min(whole[0].Y1, whole[0].Y2), 2.0);
    // With its upper half excluded, only the lower half is found.
    std::vector<uint8_t> upper(40 * 40, 0);
    std::fill(upper.begin(), upper.begin() + 20 * 40, 1);
    const auto lower = LineSegmentDetector::Detect(step, &upper);
    ASSERT_EQ(lower.size(), 1u);
    EXPECT_GT(std::min(lower[0].Y1, lower[0].Y2), 19.0);
    EXPECT_GT(std::max(lower[0].Y1, lower[0].Y2), 37.0);
    const std::vector<uint8_t> all(40 * 40, 1);
    EXPECT_TRUE(LineSegmentDetector::Detect(step, &all).empty());
    // A mask of another size is a caller's fault.
    const std::vector<uint8_t> short_(40, 1);
    EXPECT_THROW(LineSegmentDetector::Detect(step, &short_), ArgumentException);
}

TEST(DataMatrixReadOutlines, InteriorMaskKeepsTheOuterEdges) {
    // A read square from (20, 20) to (100, 100), on a grid at half the scale.
    ResultLog results;
    results.push_back(DecodedResult::FromTextAndPoints(u"A", 1, {{100, 20}, {20, 20}, {100, 100}, {20, 100}}));
    results.push_back(DecodedResult::FromText(u"no corners", 1));
    const auto rings = DataMatrixReadOutlines::Rings(results, 0);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_TRUE(DataMatrixReadOutlines::Contains(rings[0], {60, 60}));
    EXPECT_TRUE(DataMatrixReadOutlines::Contains(rings[0], {20, 60}));  // on the side
    EXPECT_FALSE(DataMatrixReadOutlines::Contains(rings[0], {19, 60}));
    EXPECT_TRUE(DataMatrixReadOutlines::Rings(results, 1).empty());
    const auto mask = DataMatrixReadOutlines::InteriorMask(rings, 70, 70, 0.5, 0.9);
    ASSERT_EQ(mask.size(), 70u * 70u);
    // Shrunk to 9/10 about (60, 60): 24 .. 96 in the image, 12 .. 48 on the grid.
    const struct {
        int x, y;
        uint8_t masked;
    } cases[] = {{30, 30, 1}, {13, 30, 1}, {47, 47, 1}, {11, 30, 0}, {30, 48, 0}, {10, 10, 0}, {60, 60, 0}};
    for (const auto& c : cases) EXPECT_EQ(mask[static_cast<size_t>(c.y * 70 + c.x)], c.masked) << c.x << "," << c.y;
    EXPECT_TRUE(DataMatrixReadOutlines::InteriorMask(rings, 0, 10, 0.5, 0.9).empty());
}

TEST(DataMatrixLFinderSearch, ScaleMergeAndPairing) {
    const std::pair<std::pair<int, int>, double> scales[] = {
        {{1000, 1000}, 0.8}, {{3000, 2000}, 0.5}, {{4000, 3000}, 0.2}, {{2500, 2000}, 0.6}, {{2000, 2000}, 0.8}};
    for (const auto& [size, scale] : scales) {
        GrayImage image;
        image.Width = size.first;
        image.Height = size.second;
        EXPECT_DOUBLE_EQ(DataMatrixLFinderSearch::ComputeScale(image), scale) << size.first;
    }
    // Two pieces of one edge 4 pixels apart merge; angles of 3.13 and -3.13 do not.
    SegmentRectangle a = Horizontal(0, 40, 10, 2), b = Horizontal(44, 80, 10, 2.4);
    b.Angle = 0.04;
    // The merged segment spans the outermost ends along the later-listed
    // segment, whichever is listed first, end to end or side by side (it once
    // ran from the later one's first end to the earlier one's second: here
    // the 4-pixel gap, and a stub for overlapping segments).
    const SegmentRectangle aBack = Horizontal(40, 0, 10, 2), bBack = Horizontal(80, 44, 10, 2.4);
    const SegmentRectangle inner = Horizontal(2, 38, 11, 2.2);
    const struct {
        SegmentRectangle earlier, later;
        double x1, x2;
    } joins[] = {
        {a, b, 0, 80},          // the later one runs on from the earlier
        {b, a, 0, 80},          // the later one ends where the earlier starts
        {bBack, aBack, 80, 0},  // both run backwards
        {inner, a, 0, 40},      // side by side, the later one longer
        {a, inner, 0, 40},      // side by side, the later one shorter
    };
    for (const auto& c : joins) {
        SegmentRectangle earlier = c.earlier, later = c.later;
        earlier.Angle = later.Angle = 0.01;
        const auto one = DataMatrixLFinderSearch::MergeCollinearSegments({earlier, later});
        ASSERT_EQ(one.size(), 1u) << c.x1 << " " << c.x2;
        EXPECT_EQ(one[0].X1, c.x1);
        EXPECT_EQ(one[0].X2, c.x2);
    }
    auto merged = DataMatrixLFinderSearch::MergeCollinearSegments({a, b});
    ASSERT_EQ(merged.size(), 1u);
    a.Angle = 3.13;
    b.Angle = -3.13;
    EXPECT_EQ(DataMatrixLFinderSearch::MergeCollinearSegments({a, b}).size(), 2u);

    // Pairs: 61 degrees pair, 59 do not; length ratio 5 does not.
    auto ray = [](double degrees, double length) {
        const double r = degrees * LsdAngles::kPi / 180;
        SegmentRectangle s = Horizontal(0, 0, 0, 1);
        s.X1 = 100;
        s.Y1 = 100;
        s.DirX = std::cos(r);
        s.DirY = std::sin(r);
        s.X2 = 100 + length * s.DirX;
        s.Y2 = 100 + length * s.DirY;
        return s;
    };
    EXPECT_EQ(DataMatrixCornerCandidate({ray(0, 100), ray(61, 100)}).FindPairs().size(), 2u);
    EXPECT_TRUE(DataMatrixCornerCandidate({ray(0, 100), ray(59, 100)}).FindPairs().empty());
    EXPECT_TRUE(DataMatrixCornerCandidate({ray(0, 100), ray(90, 20)}).FindPairs().empty());
    EXPECT_EQ(DataMatrixCornerCandidate({ray(0, 100), ray(90, 21)}).FindPairs().size(), 2u);
    EXPECT_EQ(DataMatrixCornerCandidate({ray(0, 100), ray(90, 100), ray(89, 100)}).FindPairs().size(), 2u);
}

// Many short segments crowded together (near ends, similar angles and
// widths, long ones reaching far): merging and pairing keep the first
// partner in list order, as trying every earlier or later segment does.
TEST(DataMatrixLFinderSearch, NearSegmentsAloneDecideMergesAndPairs) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> position(0, 300), unit(0, 1);
    std::vector<SegmentRectangle> segments;
    for (int k = 0; k < 1500; ++k) {
        const double angle = (unit(rng) < 0.5 ? 0.0 : LsdAngles::kPi / 2) + 0.06 * (unit(rng) - 0.5);
        const double length = unit(rng) < 0.05 ? 200 + 400 * unit(rng) : 3 + 40 * unit(rng);
        SegmentRectangle s = Horizontal(0, 0, 0, 1 + unit(rng));
        s.X1 = std::floor(position(rng));
        s.Y1 = std::floor(position(rng));
        s.Angle = angle;
        s.DirX = std::cos(angle);
        s.DirY = std::sin(angle);
        s.X2 = s.X1 + length * s.DirX;
        s.Y2 = s.Y1 + length * s.DirY;
        segments.push_back(s);
    }
    // Merging: the first earlier entry still present with near ends, angle and width.
    std::vector<std::optional<SegmentRectangle>> list(segments.begin(), segments.end());
    size_t merges = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        for (size_t j = 0; j < i && list[i]; ++j) {
            if (!list[j]) continue;
            const SegmentRectangle &r = segments[i], &q = segments[j];
            const auto m = [](double x1, double y1, double x2, double y2) {
                return std::fabs(static_cast<float>(x1) - static_cast<float>(x2)) + std::fabs(static_cast<float>(y1) - static_cast<float>(y2));
            };
            const float nearest = std::min({m(r.X1, r.Y1, q.X1, q.Y1), m(r.X1, r.Y1, q.X2, q.Y2), m(r.X2, r.Y2, q.X1, q.Y1),
                                            m(r.X2, r.Y2, q.X2, q.Y2)});
            if (nearest < 5 && std::fabs(r.Angle - q.Angle) < 0.05 && std::fabs(r.Width - q.Width) < 0.5) {
                list[i].reset();
                list[j].reset();
                // The outermost two of the four ends along r.
                const double ax = r.X2 - r.X1, ay = r.Y2 - r.Y1;
                const std::pair<double, double> points[4] = {{r.X1, r.Y1}, {r.X2, r.Y2}, {q.X1, q.Y1}, {q.X2, q.Y2}};
                const auto along = [&](const std::pair<double, double>& p) {
                    return (p.first - r.X1) * ax + (p.second - r.Y1) * ay;
                };
                int low = 0, high = 1;
                for (int e = 2; e < 4; ++e) {
                    if (along(points[e]) < along(points[low])) low = e;
                    if (along(points[e]) > along(points[high])) high = e;
                }
                SegmentRectangle joined = r;
                joined.X1 = points[low].first;
                joined.Y1 = points[low].second;
                joined.X2 = points[high].first;
                joined.Y2 = points[high].second;
                list.push_back(joined);
                ++merges;
            }
        }
    }
    const auto merged = DataMatrixLFinderSearch::MergeCollinearSegments(segments);
    std::vector<SegmentRectangle> expected;
    for (const auto& e : list)
        if (e) expected.push_back(*e);
    ASSERT_GT(merges, 50u);
    ASSERT_EQ(merged.size(), expected.size());
    for (size_t k = 0; k < merged.size(); ++k) {
        EXPECT_EQ(merged[k].X1, expected[k].X1) << k;
        EXPECT_EQ(merged[k].Y1, expected[k].Y1) << k;
        EXPECT_EQ(merged[k].X2, expected[k].X2) << k;
        EXPECT_EQ(merged[k].Y2, expected[k].Y2) << k;
    }
    // Pairing: the first later free segment that passes the three tests.
    const DataMatrixCornerCandidate corners(segments);
    std::vector<bool> taken(segments.size(), false);
    std::vector<std::pair<double, double>> pairs;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (taken[i]) continue;
        for (size_t j = i + 1; j < segments.size(); ++j) {
            if (taken[j] || !corners.EndsMeet(i, j)) continue;
            const double li = DataMatrixCornerCandidate::SegmentLength(segments[i]);
            const double lj = DataMatrixCornerCandidate::SegmentLength(segments[j]);
            const double angle = DataMatrixCornerCandidate::AngleBetween(segments[i], segments[j]);
            if (!(std::max(li, lj) / std::min(li, lj) < 5) || !(angle > LsdAngles::kPi / 3 && angle < 2 * LsdAngles::kPi / 3))
                continue;
            taken[i] = taken[j] = true;
            pairs.push_back({segments[i].X1, segments[j].X1});
            break;
        }
    }
    const auto found = corners.FindPairs();
    ASSERT_GT(pairs.size(), 20u);
    ASSERT_EQ(found.size(), 2 * pairs.size());
    for (size_t k = 0; k < pairs.size(); ++k) {
        EXPECT_EQ(found[2 * k].X1, pairs[k].first) << k;
        EXPECT_EQ(found[2 * k + 1].X1, pairs[k].second) << k;
    }
}

TEST(DataMatrixLFinderSearch, ACleanLGivesAnUprightSubImage) {
    // A solid L of side 100 along the left and bottom of a square, turned by 30 degrees.
    BitGrid l(50, 50);
    for (int i = 0; i < 50; ++i) {
        l.Set(0, i, true);
        l.Set(1, i, true);
        l.Set(i, 49, true);
        l.Set(i, 48, true);
    }
    const GrayImage image = testing::RenderGrid(l, 2, 20, 30);
    DataMatrixLFinderSearch search(image);
    ASSERT_TRUE(search.HasMoreCandidates());
    const auto proposal = search.NextCandidateImage(image);
    ASSERT_TRUE(proposal.has_value());
    // About 1.2 times the side, with the L dark along the left and bottom edges.
    EXPECT_NEAR(proposal->Image.Width, 121, 8);
    EXPECT_NEAR(proposal->Image.Height, 121, 8);
    const GrayImage& sub = proposal->Image;
    auto at = [&](int x, int y) { return sub.Pixels[static_cast<size_t>(y * sub.Width + x)]; };
    bool left = false, bottom = false;
    for (int i = 0; i < sub.Width / 5; ++i) {
        left = left || at(i, sub.Height / 2) < 128;
        bottom = bottom || at(sub.Width / 2, sub.Height - 1 - i) < 128;
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(bottom);
    EXPECT_GT(at(sub.Width / 2, sub.Height / 2), 128);
    EXPECT_TRUE(search.RefinedCandidateImage(image).has_value());
    // Without straight edges there is nothing.
    EXPECT_FALSE(DataMatrixLFinderSearch(GrayImage(200, 200, 128)).HasMoreCandidates());
    // Inside a symbol read already no edge is looked for; a symbol read
    // elsewhere changes nothing.
    const auto ring = [](float l, float t, float r, float b) {
        return std::array<PointF, 4>{PointF{l, t}, PointF{r, t}, PointF{r, b}, PointF{l, b}};
    };
    const QuadrilateralF& q = search.SourceQuadrilaterals()[0];
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const PointF& p : {q.First, q.Second, q.Third, q.Fourth})
        x0 = std::min(x0, p.X), x1 = std::max(x1, p.X), y0 = std::min(y0, p.Y), y1 = std::max(y1, p.Y);
    EXPECT_FALSE(DataMatrixLFinderSearch(image, {ring(x0 - 20, y0 - 20, x1 + 20, y1 + 20)}).HasMoreCandidates());
    const DataMatrixLFinderSearch beside(image, {ring(0, 0, 15, 15)});
    ASSERT_EQ(beside.CandidateCount(), search.CandidateCount());
    for (int k = 0; k < search.CandidateCount(); ++k) {
        const QuadrilateralF& a = search.SourceQuadrilaterals()[static_cast<size_t>(k)];
        const QuadrilateralF& b = beside.SourceQuadrilaterals()[static_cast<size_t>(k)];
        EXPECT_EQ(a.First.X, b.First.X) << k;
        EXPECT_EQ(a.Third.Y, b.Third.Y) << k;
    }
}

}  // namespace
}  // namespace zelkar::recognition
