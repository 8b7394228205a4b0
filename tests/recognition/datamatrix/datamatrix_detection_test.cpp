// Data Matrix detection: region finding, contour tracing and orientation,
// track counting of the grid locator, the two sampling paths and deskewing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>

#include "recognition/core/scan_threshold.hpp"
#include "recognition/datamatrix/contour_leg_trace.hpp"
#include "recognition/datamatrix/datamatrix_contour_tracer.hpp"
#include "recognition/datamatrix/datamatrix_decoder.hpp"
#include "recognition/datamatrix/datamatrix_deskewer.hpp"
#include "recognition/datamatrix/datamatrix_grid_locator.hpp"
#include "recognition/datamatrix/datamatrix_grid_sampler.hpp"
#include "recognition/datamatrix/datamatrix_region_finder.hpp"
#include "recognition/datamatrix/datamatrix_test_support.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

BitGrid Turned(const BitGrid& g, int quarter) {  // clockwise quarter turns
    BitGrid out = g;
    for (int q = 0; q < quarter; ++q) {
        BitGrid t(out.VectorCount(), out.BitsPerVector());
        for (int y = 0; y < out.VectorCount(); ++y)
            for (int x = 0; x < out.BitsPerVector(); ++x) t.Set(out.VectorCount() - 1 - y, x, out.Get(x, y));
        out = t;
    }
    return out;
}

DataMatrixCandidate Box(int l, int t, int r, int b) {
    DataMatrixCandidate c;
    c.Include(l, t);
    c.Include(r, b);
    return c;
}

TEST(DataMatrixRegionFinder, PlausibleSizesAndSeedRows) {
    EXPECT_FALSE(DataMatrixRegionFinder::IsPlausibleSize(Box(0, 0, 14, 40)));
    EXPECT_TRUE(DataMatrixRegionFinder::IsPlausibleSize(Box(0, 0, 15, 120)));
    EXPECT_FALSE(DataMatrixRegionFinder::IsPlausibleSize(Box(0, 0, 15, 121)));
    EXPECT_FALSE(DataMatrixRegionFinder::IsPlausibleSize(DataMatrixCandidate()));  // no pixel

    // A dark square is found only from a seed row (10, 30, ...).
    GrayImage low(60, 19, 255);
    for (int y = 2; y < 19; ++y)
        for (int x = 5; x < 40; ++x) low.Pixels[static_cast<size_t>(y * 60 + x)] = 0;
    EXPECT_TRUE(DataMatrixRegionFinder(low).Candidates().empty());
    GrayImage missed(60, 60, 255);
    for (int y = 12; y < 28; ++y)
        for (int x = 5; x < 40; ++x) missed.Pixels[static_cast<size_t>(y * 60 + x)] = 0;
    EXPECT_TRUE(DataMatrixRegionFinder(missed).Candidates().empty());
}

TEST(DataMatrixRegionFinder, SeedsAcrossTheRow) {
    // Symbols side by side on the seed rows, starting at the row's first
    // pixel, on either side of 64-pixel word edges and ending at its last:
    // each is found once, its box where it was placed.
    const GrayImage symbol = testing::RenderGrid(testing::ZintDataMatrixGrid(5, "SEEDS"), 3, 0);  // 54 x 54
    const int32_t lefts[] = {0, 63, 127, 192, 320 - symbol.Width};
    GrayImage image(320, 100, 255);
    for (const int32_t left : lefts)
        for (int32_t y = 0; y < symbol.Height; ++y)
            for (int32_t x = 0; x < symbol.Width; ++x)
                image.Pixels[static_cast<size_t>((y + 20) * image.Width + left + x)] =
                    symbol.Pixels[static_cast<size_t>(y * symbol.Width + x)];
    const DataMatrixRegionFinder finder(image);
    std::vector<int32_t> found;
    for (const DataMatrixCandidate& c : finder.Candidates()) {
        found.push_back(c.Left);
        EXPECT_EQ(c.Right - c.Left, symbol.Width - 1) << c.Left;
        EXPECT_EQ(c.Top, 20) << c.Left;
        EXPECT_EQ(c.Bottom, 20 + symbol.Height - 1) << c.Left;
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, std::vector<int32_t>(std::begin(lefts), std::end(lefts)));
}

TEST(DataMatrixContourTracer, OrientationFollowsTheSolidL) {
    const BitGrid symbol = testing::ZintDataMatrixGrid(5, "ORIENT");  // 18 x 18
    const uint32_t codes[4] = {1, 2, 4, 8};
    for (int quarter = 0; quarter < 4; ++quarter) {
        const GrayImage image = testing::RenderGrid(Turned(symbol, quarter), 5, 3);
        const DataMatrixRegionFinder finder(image);
        ASSERT_EQ(finder.Candidates().size(), 1u) << quarter;
        const DataMatrixCandidate& c = finder.Candidates()[0];
        EXPECT_EQ(c.Orientation, codes[quarter]) << quarter;
        EXPECT_EQ(c.Left, 15);
        EXPECT_EQ(c.Right, 15 + 18 * 5 - 1);
        // Located at every orientation, corners of the upright frame.
        const auto located = DataMatrixGridLocator::Locate(image, c, 0);
        ASSERT_TRUE(located.Grid.has_value()) << quarter;
        EXPECT_EQ(located.Angle, 90.0f * quarter);
        EXPECT_EQ(DataMatrixDecoder::Decode(*located.Grid), std::u16string(u"ORIENT")) << quarter;
    }
}

TEST(DataMatrixContourTracer, UnscoredCornersPassAsScoredOnes) {
    // A symbol (one corner holds the L) and a solid square (every corner
    // passes, the runs decide): a corner passes unscored exactly when it
    // passes scored, with no runs counted; the candidate keeps its L.
    const GrayImage symbol = testing::RenderGrid(testing::ZintDataMatrixGrid(5, "ORIENT"), 5, 3);
    GrayImage square(80, 80, 255);
    for (int32_t y = 20; y < 60; ++y)
        for (int32_t x = 20; x < 60; ++x) square.Pixels[static_cast<size_t>(y * 80 + x)] = 0;
    const GrayImage* const pictures[] = {&symbol, &square};
    for (const GrayImage* image : pictures) {
        const DataMatrixRegionFinder finder(*image);
        ASSERT_EQ(finder.Candidates().size(), 1u);
        DataMatrixCandidate c = finder.Candidates()[0];
        size_t passing = 0;
        for (const bool perspective : {false, true}) {
            for (const uint32_t code : {1u, 2u, 4u, 8u}) {
                DataMatrixContourTracer::CornerTrace trace;
                const auto unscored =
                    DataMatrixContourTracer::TraceCorner(c, *image, code, perspective, nullptr, &trace, false);
                EXPECT_FALSE(trace.SideRuns.has_value());
                const auto scored = DataMatrixContourTracer::TraceCorner(c, *image, code, perspective, nullptr, &trace);
                ASSERT_EQ(unscored.has_value(), scored.has_value()) << code << " " << perspective;
                if (!unscored) continue;
                ++passing;
                EXPECT_EQ(unscored->Score, 0);
                EXPECT_EQ(unscored->Code, code);
            }
        }
        EXPECT_GE(passing, image == &square ? 4u : 1u);
        const uint32_t orientation = c.Orientation;
        ASSERT_TRUE(DataMatrixContourTracer::TraceCandidate(c, *image));
        EXPECT_EQ(c.Orientation, orientation);
    }
}

TEST(DataMatrixContourTracer, WalksJumpsAndAngleTolerances) {
    GrayImage image(30, 30, 255);
    const std::vector<Point> leg = {{5, 20}, {5, 19}, {5, 18}, {5, 17}, {5, 16}, {5, 15}};
    image.Pixels[14 * 30 + 5] = 0;
    EXPECT_EQ(DataMatrixContourTracer::JumpGap({0, -2}, leg, image), (Point{5, 14}));
    image.Pixels[16 * 30 + 5] = 0;
    EXPECT_EQ(DataMatrixContourTracer::JumpGap({0, -2}, leg, image), (Point{5, 16}));
    EXPECT_FALSE(DataMatrixContourTracer::JumpGap({0, -2}, {{5, 20}}, image).has_value());

    GrayImage walk(60, 60, 255);
    walk.Pixels[20 * 60 + 20] = 128;  // 128 stops the walk
    EXPECT_EQ(DataMatrixContourTracer::WalkInFromCorner({0, 40}, {1, -1}, walk), (Point{20, 20}));
    EXPECT_FALSE(DataMatrixContourTracer::WalkInFromCorner({0, 59}, {1, -1}, walk).has_value());

    const double deg = 3.141592653589793 / 180;
    EXPECT_TRUE(DataMatrixContourTracer::IsNearRightAngle(true, 84.3 * deg));
    EXPECT_FALSE(DataMatrixContourTracer::IsNearRightAngle(true, 84.2 * deg));
    EXPECT_TRUE(DataMatrixContourTracer::IsNearRightAngle(false, 91.7 * deg));
    EXPECT_FALSE(DataMatrixContourTracer::IsNearRightAngle(false, 91.8 * deg));

    // A box above 2,000,000 square pixels is not traced.
    DataMatrixCandidate huge = Box(0, 0, 2000, 1001);
    EXPECT_FALSE(DataMatrixContourTracer::TraceCandidate(huge, image));
}

TEST(DataMatrixContourTracer, LegTracesKnowTheirPoints) {
    // Membership matches a plain set while the table grows (past 128 and
    // 256 points), (-1, -1) (held apart from the table) and repeats included.
    uint32_t seed = 3;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int32_t>((seed >> 8) % n);
    };
    for (const int length : {0, 1, 127, 128, 129, 600}) {
        LegTrace trace;
        std::set<std::pair<int32_t, int32_t>> plain;
        for (int i = 0; i < length; ++i) {
            const Point p = i % 7 == 3 ? Point{-1, -1} : Point{next(30) - 1, next(30) - 1};
            trace.Append(p);
            plain.insert({p.X, p.Y});
            for (int q = 0; q < 6; ++q) {
                const Point probe{next(32) - 2, next(32) - 2};
                ASSERT_EQ(trace.Contains(probe), plain.count({probe.X, probe.Y}) == 1) << length << " " << i;
            }
        }
        EXPECT_EQ(trace.Points().size(), static_cast<size_t>(length));
        EXPECT_EQ(trace.Contains({-1, -1}), plain.count({-1, -1}) == 1);
        EXPECT_EQ(plain.count({-1, -1}) == 1, length > 3);
    }
}

TEST(DataMatrixContourTracer, KeptWholeLineLevelsGiveTheTracesOfTheirOwn) {
    // Upright symbols and letter-like blocks on noisy grey: the levels of
    // whole columns and rows, kept for the image, give every line's level
    // and the same orientations as levels worked out line by line.
    const BitGrid symbol = testing::ZintDataMatrixGrid(6, "LEVELS");  // 20 x 20
    GrayImage image(200, 160, 200);
    uint32_t seed = 99;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (auto& p : image.Pixels) p = static_cast<uint8_t>(170 + next(60));
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            if (symbol.Get(x / 4, y / 4)) image.Pixels[static_cast<size_t>((y + 20) * 200 + x + 15)] = static_cast<uint8_t>(next(60));
    for (int k = 0; k < 6; ++k) {
        const int x0 = 110 + static_cast<int>(next(60)), y0 = 10 + static_cast<int>(next(110));
        for (int y = y0; y < y0 + 25 && y < 160; ++y)
            for (int x = x0; x < x0 + 20 && x < 200; ++x)
                if (x - x0 < 5 || y - y0 > 19 || k % 2 == 0) image.Pixels[static_cast<size_t>(y * 200 + x)] = 30;
    }
    WholeLineLevels levels(image);
    for (int k = 0; k < 400; ++k) {
        const Point a{static_cast<int32_t>(next(220)) - 10, static_cast<int32_t>(next(180)) - 10};
        Point b{static_cast<int32_t>(next(220)) - 10, static_cast<int32_t>(next(180)) - 10};
        if (k % 3 == 0) b.X = a.X;
        if (k % 3 == 1) b.Y = a.Y;
        EXPECT_EQ(DataMatrixContourTracer::LineLevel(image, a, b, &levels), image.OtsuThresholdAlongLine(a, b))
            << a.X << "," << a.Y << " " << b.X << "," << b.Y;
    }
    std::vector<DataMatrixCandidate> boxes = {Box(15, 20, 94, 99), Box(14, 19, 95, 100)};
    for (int k = 0; k < 30; ++k) {
        const int l = static_cast<int>(next(150)), t = static_cast<int>(next(110));
        boxes.push_back(Box(l, t, l + 20 + static_cast<int>(next(30)), t + 20 + static_cast<int>(next(30))));
    }
    int traced = 0;
    for (const DataMatrixCandidate& box : boxes) {
        DataMatrixCandidate alone = box, shared = box;
        const bool a = DataMatrixContourTracer::TraceCandidate(alone, image);
        EXPECT_EQ(DataMatrixContourTracer::TraceCandidate(shared, image, &levels), a);
        EXPECT_EQ(shared.Orientation, alone.Orientation);
        EXPECT_EQ(shared.Perspective, alone.Perspective);
        traced += a ? 1 : 0;
    }
    EXPECT_GT(traced, 0);
}

TEST(DataMatrixGridLocator, CountsCleaningAndReconciliation) {
    EXPECT_EQ(DataMatrixGridLocator::CountModules({5, 10, 10, 10, 30}), 3);
    EXPECT_EQ(DataMatrixGridLocator::CountModules({40}), 1);
    struct Clean {
        std::vector<int32_t> in, out;
    };
    const Clean cleans[] = {{{1, 1, 2}, {1, 1, 2}}, {{1, 1, 9}, {9}}, {{4, 1, 5, 1, 6}, {15}}, {{5, 1, 5, 5}, {10, 5}}};
    for (const auto& c : cleans) {
        auto runs = c.in;
        DataMatrixGridLocator::CleanRuns(runs);
        EXPECT_EQ(runs, c.out) << ::testing::PrintToString(c.in);
    }
    DataMatrixGridLocator::SizePair size{7, 9};
    DataMatrixGridLocator::ReconcileCounts({17, 18, 18, 17}, {18, 19, 19, 18}, size);
    EXPECT_EQ(size.Columns, 18);
    EXPECT_EQ(size.Rows, 18);
    DataMatrixGridLocator::ReconcileCounts({16, 16, 16}, {48, 48, 48}, size);
    EXPECT_EQ(size.Columns, 16);
    EXPECT_EQ(size.Rows, 48);
    DataMatrixGridLocator::ReconcileCounts({}, {}, size);
    EXPECT_EQ(size.Columns, 16);

    DataMatrixCandidate c = Box(10, 20, 110, 220);
    float angle = -1;
    for (const uint32_t code : {0u, 1u, 3u}) {
        c.Orientation = code;
        const auto q = DataMatrixGridLocator::CornersOf(c, angle);
        EXPECT_EQ(angle, 0);
        EXPECT_EQ(q.ToPointArray(), (std::vector<Point>{{10, 20}, {110, 20}, {110, 220}, {10, 220}}));
    }
    c.Orientation = 4;
    EXPECT_EQ(DataMatrixGridLocator::CornersOf(c, angle).P1, (Point{110, 220}));
    EXPECT_EQ(angle, 180);
}

TEST(DataMatrixGridSampler, RoundingAndLineDifferenceLevels) {
    EXPECT_EQ(DataMatrixGridSampler::RoundCoordinate(3.5f), 3);
    EXPECT_EQ(DataMatrixGridSampler::RoundCoordinate(3.6f), 4);
    EXPECT_EQ(DataMatrixGridSampler::RoundCoordinate(3.49f), 3);
    EXPECT_EQ(DataMatrixGridSampler::RoundCoordinate(2.5f), 2);
    GrayImage image(2, 10, 100);
    for (int y = 0; y < 10; ++y) image.Pixels[static_cast<size_t>(y * 2 + 1)] = 150;
    using Axis = DataMatrixGridSampler::Axis;
    EXPECT_EQ(DataMatrixGridSampler::LineDifference(image, 0, 1, 0, 10, Axis::Columns, 0.5f, false).Streaks, 0);
    EXPECT_EQ(DataMatrixGridSampler::LineDifference(image, 0, 1, 0, 10, Axis::Columns, 0.6f, false).Streaks, 2);
    EXPECT_EQ(DataMatrixGridSampler::LineDifference(image, 0, 1, 0, 10, Axis::Columns, 0.2f, false).Sum, 500);
    EXPECT_THROW(DataMatrixGridSampler::LineDifference(image, 0, 2, 0, 10, Axis::Columns, 0.5f, false), IndexOutOfRangeException);
}

TEST(DataMatrixGridSampler, ProjectionAndTransformPathsAgree) {
    const BitGrid symbol = testing::ZintDataMatrixGrid(27, "RECTANGLE 26");  // 12 x 26
    const int cols = symbol.BitsPerVector(), rows = symbol.VectorCount();
    for (const int module : {1, 4}) {
        const GrayImage image = testing::RenderGrid(symbol, module, 2);
        const int q = 2 * module, r = q + cols * module - 1, b = q + rows * module - 1;
        const Quadrilateral upright{{q, q}, {r, q}, {q, b}, {r, b}};
        const auto transform = DataMatrixGridSampler::GridTransform(image, upright, cols, rows);
        const auto projected = DataMatrixGridSampler::SampleGrid(image, upright, cols, rows, 128, transform, 0.5f);
        EXPECT_EQ(projected.has_value(), module == 4);
        if (projected) EXPECT_EQ(testing::RowsOfGrid(*projected), testing::RowsOfGrid(symbol));
        EXPECT_EQ(testing::RowsOfGrid(DataMatrixGridSampler::SampleQuadrilateral(image, upright, cols, rows, 128, 0.5f)),
                  testing::RowsOfGrid(symbol))
            << module;
    }
    // A rectangle turned by 180 degrees comes out of the projection path upright.
    const GrayImage turned = testing::RenderGrid(Turned(symbol, 2), 4, 2);
    const int r = 8 + cols * 4 - 1, b = 8 + rows * 4 - 1;
    const Quadrilateral frame{{r, b}, {8, b}, {r, 8}, {8, 8}};
    const auto transform = DataMatrixGridSampler::GridTransform(turned, frame, cols, rows);
    const auto grid = DataMatrixGridSampler::SampleGrid(turned, frame, cols, rows, 128, transform, 0.5f);
    ASSERT_TRUE(grid.has_value());
    EXPECT_EQ(testing::RowsOfGrid(*grid), testing::RowsOfGrid(symbol));
}

// The grid at `module` pixels a module from `origin` (pixels, both axes),
// each pixel gray by the share of dark in its 4 x 4 samples.
GrayImage RenderCovered(const BitGrid& grid, double module, double origin) {
    const int side = static_cast<int>(std::ceil(2 * origin + grid.BitsPerVector() * module));
    GrayImage image(side, side, 255);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int dark = 0;
            for (int k = 0; k < 16; ++k) {
                const int c = static_cast<int>(std::floor((x + (k % 4 + 0.5) / 4 - origin) / module));
                const int r = static_cast<int>(std::floor((y + (k / 4 + 0.5) / 4 - origin) / module));
                if (c >= 0 && r >= 0 && c < grid.BitsPerVector() && r < grid.VectorCount() && grid.Get(c, r)) ++dark;
            }
            image.Pixels[static_cast<size_t>(y * side + x)] = static_cast<uint8_t>(255 - dark * 255 / 16);
        }
    return image;
}

TEST(DataMatrixGridSampler, SmallModulesBetweenPixels) {
    const BitGrid symbol = testing::ZintDataMatrixGrid(5, "SMALL1");  // 18 x 18
    const int n = symbol.BitsPerVector();
    ASSERT_EQ(n, 18);
    EXPECT_DOUBLE_EQ(DataMatrixGridSampler::BorderScore(symbol), 1.0);
    // 1.5 px a module at phases that put module edges inside pixels; the
    // quadrilateral is the box of the outermost pixels, as the region finder
    // gives it, and the count from the tracks may be one off.
    for (const double origin : {3.0, 3.25, 3.5, 3.75}) {
        const GrayImage image = RenderCovered(symbol, 1.5, origin);
        const int lo = static_cast<int>(std::floor(origin + 0.2));
        const int hi = static_cast<int>(std::floor(origin + n * 1.5 - 0.2));
        const Quadrilateral upright{{lo, lo}, {hi, lo}, {lo, hi}, {hi, hi}};
        for (const int count : {n - 1, n, n + 1}) {
            const BitGrid grid = DataMatrixGridSampler::SampleQuadrilateral(image, upright, count, count, 128, 0.5f);
            EXPECT_EQ(testing::RowsOfGrid(grid), testing::RowsOfGrid(symbol))
                << "origin " << origin << " count " << count;
        }
    }
    // Larger modules take the other paths.
    const GrayImage large = RenderCovered(symbol, 2.5, 4);
    EXPECT_FALSE(DataMatrixGridSampler::SampleSmallModules(large, {{4, 4}, {48, 4}, {4, 48}, {48, 48}}, n, n, 128));
}

// The shape of the grid last sampled, as a reader's shape test.
int32_t sampledWidth = 0, sampledHeight = 0;
bool IsSampledShape(int32_t w, int32_t h) { return w == sampledWidth && h == sampledHeight; }
bool IsEvenFromTen(int32_t w, int32_t) { return w % 2 == 0 && w >= 10; }

TEST(DataMatrixGridSampler, SampledShapesAreAmongThoseTheGateAllows) {
    // Small and large modules, upright and turned quadrilaterals, counts
    // round the symbol's and far from it: every sampled grid's shape is one
    // MayGiveShape allows for its counts (so a gate on it drops no grid a
    // reader takes), and a shape-blind reader's gate passes only such shapes.
    const BitGrid symbol = testing::ZintDataMatrixGrid(5, "SHAPES");  // 18 x 18
    int small = 0, dropped = 0;
    for (const double module : {1.5, 4.0}) {
        const GrayImage image = RenderCovered(symbol, module, 3);
        const int lo = 3, hi = static_cast<int>(std::floor(3 + 18 * module - 0.2));
        const Quadrilateral quads[] = {{{lo, lo}, {hi, lo}, {lo, hi}, {hi, hi}},
                                       {{hi, hi}, {lo, hi}, {hi, lo}, {lo, lo}},
                                       {{lo + 2, lo}, {hi, lo + 3}, {lo, hi - 2}, {hi - 3, hi}}};
        for (const Quadrilateral& quad : quads) {
            for (const int columns : {2, 7, 8, 9, 17, 18, 19, 40}) {
                for (const int rows : {2, 8, 9, 18, 21}) {
                    small += DataMatrixGridSampler::HasSmallModules(image, quad, columns, rows) ? 1 : 0;
                    const BitGrid grid = DataMatrixGridSampler::SampleQuadrilateral(image, quad, columns, rows, 128, 0.5f);
                    sampledWidth = grid.BitsPerVector(), sampledHeight = grid.VectorCount();
                    EXPECT_TRUE(DataMatrixGridSampler::MayGiveShape(image, quad, columns, rows, IsSampledShape))
                        << module << " " << columns << " x " << rows << " gave " << sampledWidth << " x "
                        << sampledHeight;
                    if (!DataMatrixGridSampler::MayGiveShape(image, quad, columns, rows, IsEvenFromTen)) {
                        EXPECT_FALSE(IsEvenFromTen(sampledWidth, sampledHeight)) << module << " " << columns << " x " << rows;
                        ++dropped;
                    }
                }
            }
        }
    }
    EXPECT_GT(small, 0);
    EXPECT_GT(dropped, 0);
}

// Attempts sharing one memo give the grids they give alone, except a grid
// an earlier attempt already gave (none then); the size estimate is the same.
TEST(DataMatrixGridLocator, AttemptsSharingAMemoGiveTheirOwnGrids) {
    const BitGrid symbol = testing::ZintDataMatrixGrid(7, "MEMO 22");  // 22 x 22
    std::vector<GrayImage> images = {RenderCovered(symbol, 3.0, 6), RenderCovered(symbol, 4.5, 9.25)};
    GrayImage noise(80, 80);
    uint32_t seed = 12345;
    for (auto& v : noise.Pixels) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<uint8_t>((seed >> 16) & 0xFF);
    }
    images.push_back(noise);
    int repeats = 0, grids = 0;
    for (const GrayImage& image : images) {
        const int side = image.Width;
        for (const int inset : {0, 3, 7}) {
            for (const uint32_t orientation : {1u, 2u, 4u, 8u}) {
                for (const bool perspective : {false, true}) {
                    DataMatrixCandidate c = Box(5 + inset, 6, side - 6, side - 5 - inset);
                    c.Orientation = orientation;
                    c.Perspective = perspective;
                    c.DominantShare = 0.5f;
                    DataMatrixGridLocator::AttemptMemo memo;
                    std::vector<std::vector<std::string>> earlier;
                    for (int32_t attempt = 0; attempt < 6; ++attempt) {
                        const auto alone = DataMatrixGridLocator::Locate(image, c, attempt);
                        const auto shared = DataMatrixGridLocator::Locate(image, c, attempt, &memo);
                        EXPECT_EQ(shared.Corners, alone.Corners);
                        EXPECT_EQ(shared.Angle, alone.Angle);
                        if (alone.Grid) {
                            const auto rows = testing::RowsOfGrid(*alone.Grid);
                            if (shared.Grid) {
                                EXPECT_EQ(testing::RowsOfGrid(*shared.Grid), rows) << "attempt " << attempt;
                                ++grids;
                            } else {
                                EXPECT_NE(std::find(earlier.begin(), earlier.end(), rows), earlier.end())
                                    << "attempt " << attempt;
                                ++repeats;
                            }
                            earlier.push_back(rows);
                        } else {
                            EXPECT_FALSE(shared.Grid) << "attempt " << attempt;
                        }
                        const auto a = DataMatrixGridLocator::EstimateSize(image, c, attempt);
                        const auto b = DataMatrixGridLocator::EstimateSize(image, c, attempt, &memo);
                        EXPECT_EQ(a.Columns, b.Columns);
                        EXPECT_EQ(a.Rows, b.Rows);
                    }
                }
            }
        }
    }
    EXPECT_GT(repeats, 0);
    EXPECT_GT(grids, 0);
}

TEST(DataMatrixDeskewer, SkewedSymbolsComeBackUpright) {
    const BitGrid symbol = testing::ZintDataMatrixGrid(8, "DESKEW ME 2024");  // 24 x 24
    // Edge runs must span 90 % of the box height: turns of a few degrees,
    // measured to within the spacing of the candidate lines.
    const std::pair<int, double> cases[] = {{8, 2.0}, {8, -2.0}, {8, 4.0}, {8, -4.0}, {6, 5.0}, {4, 1.0}};
    for (const auto& [module, degrees] : cases) {
        // The deskewer reads only the box of the dark region.
        const GrayImage image = testing::RenderGrid(symbol, module, 4, degrees);
        DataMatrixCandidate box;
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x)
                if (image.Pixels[static_cast<size_t>(y * image.Width + x)] == 0) box.Include(x, y);
        const auto deskewed = DataMatrixDeskewer::DeskewCandidate(image, box);
        ASSERT_TRUE(deskewed.has_value()) << degrees;
        EXPECT_NEAR(deskewed->SkewDegrees, degrees, 1.0);
        EXPECT_GE(std::fabs(deskewed->SkewDegrees), 0.5f);
        for (uint8_t p : deskewed->Image.Pixels) ASSERT_LE(p, 1);
        std::optional<std::u16string> text;
        for (int attempt = 0; attempt < 6 && !text; ++attempt) {
            try {  // a failed attempt (a uniform track, say) is followed by the next
                const auto grid = DataMatrixGridLocator::Sample(deskewed->Image, deskewed->Frame, attempt, 0, 0);
                if (grid) text = DataMatrixDecoder::Decode(*grid);
            } catch (const std::exception&) {
            }
        }
        EXPECT_EQ(text, std::u16string(u"DESKEW ME 2024")) << module << " " << degrees;
    }
    // Upright symbols and large boxes are not deskewed.
    const GrayImage upright = testing::RenderGrid(symbol, 4, 4);
    const DataMatrixRegionFinder finder(upright);
    ASSERT_FALSE(finder.Candidates().empty());
    EXPECT_FALSE(DataMatrixDeskewer::DeskewCandidate(upright, finder.Candidates()[0]).has_value());
    EXPECT_FALSE(DataMatrixDeskewer::DeskewCandidate(upright, Box(0, 0, 600, 500)).has_value());
    // The turn keeps the whole crop: a dark square turned by 20 degrees keeps its area.
    GrayImage square(60, 60, 255);
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 50; ++x) square.Pixels[static_cast<size_t>(y * 60 + x)] = 0;
    const GrayImage turned = DataMatrixDeskewer::RotateRegion(square, {{6, 6}, {53, 6}, {6, 53}, {53, 53}}, 20);
    EXPECT_NEAR(std::count(turned.Pixels.begin(), turned.Pixels.end(), 0), 1600, 80);
    EXPECT_TRUE(DataMatrixDeskewer::HasEqualOppositeSides({0, 0}, {100, 0}, {0, 100}, {100, 105}));
    EXPECT_FALSE(DataMatrixDeskewer::HasEqualOppositeSides({0, 0}, {100, 0}, {0, 100}, {100, 120}));
    EXPECT_EQ(DataMatrixDeskewer::IntersectLines({0, 0}, {10, 10}, {0, 10}, {10, 0}), (Point{5, 5}));
    EXPECT_EQ(DataMatrixDeskewer::IntersectLines({0, 0}, {10, 0}, {0, 5}, {10, 5}), (Point{-1, -1}));
}

TEST(DataMatrixDeskewer, EdgeRunsBesideTheLinesExtremes) {
    // One upright line of a 40-row box: a kept run spans at least 36 rows, so
    // every such run covers rows 4 .. 35. An extreme level just outside them
    // leaves the run; one inside them breaks every run.
    struct Case {
        int bright;       // the row of the one 255 pixel
        int darkFrom, darkTo;
        bool kept;
        Point first, last;
    };
    const Case cases[] = {
        {3, 4, 39, true, {5, 4}, {5, 39}},   // rows 0 .. 2 grey, dark after the bright row
        {36, 0, 35, true, {5, 0}, {5, 36}},  // dark before it, grey after it
        {4, 5, 39, false, {}, {}},           // 35 dark rows: one short
        {20, 0, 39, false, {}, {}},          // the bright row splits the dark
    };
    for (const Case& c : cases) {
        GrayImage image(10, 40, 100);
        for (int y = c.darkFrom; y <= c.darkTo; ++y) image.Pixels[static_cast<size_t>(y * 10 + 5)] = 0;
        image.Pixels[static_cast<size_t>(c.bright * 10 + 5)] = 255;
        const auto found = DataMatrixDeskewer::SelectEdgeSegments(image, {0, 0}, {9, 39}, {{{5, 0}, {5, 39}}});
        ASSERT_EQ(found.size(), c.kept ? 1u : 0u) << c.bright;
        if (!c.kept) continue;
        EXPECT_EQ(found[0].first, c.first) << c.bright;
        EXPECT_EQ(found[0].second, c.last) << c.bright;
    }
}

// The edge segments of the plain rule: each line's own Otsu level, its runs,
// and the dark runs of the longest length, the five most recent kept.
std::vector<DataMatrixDeskewer::Segment> PlainEdgeSegments(const GrayImage& image, Point tl, Point br,
                                                          const std::vector<DataMatrixDeskewer::Segment>& lines) {
    const double h = std::abs(static_cast<double>(tl.Y) - br.Y);
    int32_t best = std::numeric_limits<int32_t>::min();
    std::vector<DataMatrixDeskewer::Segment> result;
    for (const auto& [a, b] : lines) {
        const int32_t t = image.OtsuThresholdAlongLine(a, b);
        const auto runs = image.RunLengthsAlongLine(a, b, t);
        if (runs.empty()) continue;
        const int32_t longest = *std::max_element(runs.begin(), runs.end());
        if (longest < 0.9 * h) continue;
        const auto points = image.LinePoints(a, b);
        size_t offset = 0;
        for (const int32_t run : runs) {
            const size_t start = offset;
            offset += static_cast<size_t>(run);
            if (run != longest) continue;
            if (image.GetPixel(points[start].X, points[start].Y) >= t || longest < best) continue;
            if (result.size() == 5) result.erase(result.begin());
            result.push_back({points[start], offset < points.size() ? points[offset] : points.back()});
            best = longest;
        }
    }
    return result;
}

TEST(DataMatrixDeskewer, EdgeSegmentsFollowThePlainRule) {
    // Dark turned squares on grey or two-level ground with noise: every
    // candidate line of both directions, as the corner search draws them.
    uint32_t seed = 777;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int kept = 0;
    for (int trial = 0; trial < 12; ++trial) {
        const bool twoLevels = trial % 3 == 2;
        GrayImage image(90, 90, twoLevels ? 255 : static_cast<uint8_t>(150 + next(80)));
        const double angle = (static_cast<double>(next(200)) - 100) / 1000.0;
        const double c = std::cos(angle), sn = std::sin(angle);
        const int noise = twoLevels ? 0 : static_cast<int>(next(60));
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 90; ++x) {
                const double u = c * (x - 45) + sn * (y - 45), v = -sn * (x - 45) + c * (y - 45);
                auto& p = image.Pixels[static_cast<size_t>(y * 90 + x)];
                if (std::fabs(u) < 30 && std::fabs(v) < 30 && (u < -24 || v > 24 || next(3) != 0)) p = 20;
                if (noise > 0) p = static_cast<uint8_t>(std::clamp(static_cast<int>(p) + static_cast<int>(next(2 * noise)) - noise, 0, 255));
            }
        const Point tl{12, 12}, br{78, 78};
        for (const bool vertical : {true, false}) {
            std::vector<DataMatrixDeskewer::Segment> lines;
            for (int32_t g = 12; g <= 78; g += 3)
                for (int32_t k = 12; k <= 78; k += 3)
                    lines.push_back(vertical ? DataMatrixDeskewer::Segment{{g, 12}, {k, 78}}
                                             : DataMatrixDeskewer::Segment{{12, g}, {78, k}});
            const auto expected = PlainEdgeSegments(image, tl, br, lines);
            EXPECT_EQ(DataMatrixDeskewer::SelectEdgeSegments(image, tl, br, lines), expected) << "trial " << trial;
            kept += static_cast<int>(expected.size());
        }
    }
    EXPECT_GT(kept, 0);
}

TEST(DataMatrixDeskewer, EdgeSegmentsOfOneLevelLinesFollowThePlainRule) {
    // A line of one level splits at 2: all of it one dark run at levels 0
    // and 1, none at 2 and above. A black square on white (a binarised
    // picture): diagonal lines inside it are such lines, the rest cross white.
    for (const uint8_t level : {0, 1, 2, 255}) {
        const GrayImage flat(60, 60, level);
        std::vector<DataMatrixDeskewer::Segment> lines;
        for (int32_t g = 5; g <= 55; g += 5)
            for (int32_t k = 5; k <= 55; k += 5) lines.push_back({{g, 5}, {k, 55}});
        const auto expected = PlainEdgeSegments(flat, {5, 5}, {55, 55}, lines);
        EXPECT_EQ(expected.empty(), level >= 2) << int{level};
        EXPECT_EQ(DataMatrixDeskewer::SelectEdgeSegments(flat, {5, 5}, {55, 55}, lines), expected) << int{level};
    }
    GrayImage square(80, 80, 255);
    for (int y = 10; y < 70; ++y)
        for (int x = 10; x < 70; ++x) square.Pixels[static_cast<size_t>(y * 80 + x)] = 0;
    for (const bool vertical : {true, false}) {
        std::vector<DataMatrixDeskewer::Segment> lines;
        for (int32_t g = 8; g <= 72; g += 4)
            for (int32_t k = 8; k <= 72; k += 4)
                lines.push_back(vertical ? DataMatrixDeskewer::Segment{{g, 8}, {k, 72}}
                                         : DataMatrixDeskewer::Segment{{8, g}, {72, k}});
        const auto expected = PlainEdgeSegments(square, {8, 8}, {72, 72}, lines);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(DataMatrixDeskewer::SelectEdgeSegments(square, {8, 8}, {72, 72}, lines), expected);
    }
    // Ends beyond the picture's sides and corners are clamped into it.
    std::vector<DataMatrixDeskewer::Segment> beyond;
    for (int32_t g = -8; g <= 88; g += 8)
        for (int32_t k = -8; k <= 88; k += 8) beyond.push_back({{g, -4}, {k, 85}});
    const auto expected = PlainEdgeSegments(square, {8, 8}, {72, 72}, beyond);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(DataMatrixDeskewer::SelectEdgeSegments(square, {8, 8}, {72, 72}, beyond), expected);
}

TEST(DataMatrixDeskewer, UprightAndLevelLinesSplitAtTheirWholeLinesLevel) {
    // A box inside a larger picture: the split of an upright (level) line is
    // that of its whole column (row), whose highest level may lie outside
    // the box, inside its core or nowhere above the line's own values. Each
    // column and row holds a long dark run with one brighter pixel in it or
    // beside it, at levels round the whole line's split.
    uint32_t seed = 99;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int kept = 0;
    for (int trial = 0; trial < 8; ++trial) {
        GrayImage image(70, 70, 120);
        for (int y = 10; y < 60; ++y)
            for (int x = 10; x < 60; ++x)
                if (x < 15 || y > 54 || next(4) == 0) image.Pixels[static_cast<size_t>(y * 70 + x)] = 10;
        for (int k = 0; k < 70; ++k) {
            const int where = static_cast<int>(next(70));
            const uint8_t level = static_cast<uint8_t>(next(3) == 0 ? 255 : 60 + next(120));
            image.Pixels[static_cast<size_t>(where * 70 + k)] = level;          // in column k
            image.Pixels[static_cast<size_t>(k * 70 + next(70))] = level;       // in row k
        }
        const Point tl{10, 10}, br{59, 59};
        std::vector<DataMatrixDeskewer::Segment> upright, level;
        for (int32_t g = 10; g <= 59; ++g) {
            upright.push_back({{g, 10}, {g, 59}});
            level.push_back({{10, g}, {59, g}});
        }
        for (const auto& lines : {upright, level}) {
            const auto expected = PlainEdgeSegments(image, tl, br, lines);
            EXPECT_EQ(DataMatrixDeskewer::SelectEdgeSegments(image, tl, br, lines), expected) << "trial " << trial;
            kept += static_cast<int>(expected.size());
        }
    }
    EXPECT_GT(kept, 0);
}

TEST(DataMatrixDeskewer, SkewedOnlySearchGivesTheFullSearchsAnswer) {
    // Symbols upright, within half a degree and beyond it: the search that
    // stops after the upright edges when the left side leans too little
    // gives none exactly where the full search's quadrilateral has no skew,
    // and the same quadrilateral elsewhere.
    const BitGrid symbol = testing::ZintDataMatrixGrid(8, "SKEW TEST");
    int skewed = 0, level = 0;
    for (const double degrees : {0.0, 0.2, -0.4, 0.7, 1.5, -2.5, 4.0, -6.0}) {
        const GrayImage image = testing::RenderGrid(symbol, 8, 4, degrees);
        DataMatrixCandidate box;
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x)
                if (image.Pixels[static_cast<size_t>(y * image.Width + x)] == 0) box.Include(x, y);
        const Point tl{box.Left, box.Top}, br{box.Right, box.Bottom};
        const auto full = DataMatrixDeskewer::FindEdgeQuadrilateral(image, tl, br, nullptr, false);
        const auto only = DataMatrixDeskewer::FindEdgeQuadrilateral(image, tl, br, nullptr, true);
        const bool expectSkew = full && DataMatrixDeskewer::Skew(full->P1, full->P3).has_value();
        ASSERT_EQ(only.has_value(), expectSkew) << degrees;
        if (only) {
            EXPECT_EQ(only->P1, full->P1);
            EXPECT_EQ(only->P2, full->P2);
            EXPECT_EQ(only->P3, full->P3);
            EXPECT_EQ(only->P4, full->P4);
        }
        (expectSkew ? skewed : level) += 1;
    }
    EXPECT_GT(skewed, 0);
    EXPECT_GT(level, 0);
}

TEST(DataMatrixDeskewer, WholeLineLevelsAreSharedByTheCandidates) {
    // Two turned symbols side by side: deskewed with one set of whole-line
    // levels, each comes out as it does alone.
    const BitGrid symbol = testing::ZintDataMatrixGrid(8, "DESKEW ME 2024");
    const GrayImage one = testing::RenderGrid(symbol, 8, 4, 4.0);
    const GrayImage two = testing::RenderGrid(symbol, 8, 4, -2.0);
    GrayImage page(one.Width + two.Width + 40, std::max(one.Height, two.Height) + 20, 255);
    std::vector<DataMatrixCandidate> boxes(2);
    const auto paste = [&](const GrayImage& tile, int left, int top, DataMatrixCandidate& box) {
        for (int y = 0; y < tile.Height; ++y) {
            for (int x = 0; x < tile.Width; ++x) {
                const uint8_t v = tile.Pixels[static_cast<size_t>(y * tile.Width + x)];
                page.Pixels[static_cast<size_t>((top + y) * page.Width + left + x)] = v;
                if (v == 0) box.Include(left + x, top + y);
            }
        }
    };
    paste(one, 10, 10, boxes[0]);
    paste(two, one.Width + 30, 10, boxes[1]);
    WholeLineLevels levels(page);
    for (const DataMatrixCandidate& c : boxes) {
        const auto shared = DataMatrixDeskewer::DeskewCandidate(page, c, &levels);
        const auto alone = DataMatrixDeskewer::DeskewCandidate(page, c);
        ASSERT_TRUE(shared.has_value());
        ASSERT_TRUE(alone.has_value());
        EXPECT_EQ(shared->SkewDegrees, alone->SkewDegrees);
        EXPECT_EQ(shared->Image.Pixels, alone->Image.Pixels);
    }
    EXPECT_LT(boxes[0].Right, boxes[1].Left);
    // A column's levels are those of its pixels; a row's likewise.
    std::vector<uint8_t> column;
    for (int y = 0; y < page.Height; ++y) column.push_back(page.Pixels[static_cast<size_t>(y * page.Width + 40)]);
    EXPECT_EQ(levels.Column(40).Threshold, OtsuThresholdOfValues(column));
    EXPECT_EQ(levels.Column(40).Lowest, *std::min_element(column.begin(), column.end()));
    const std::vector<uint8_t> row(page.Pixels.begin() + 30 * page.Width, page.Pixels.begin() + 31 * page.Width);
    EXPECT_EQ(levels.Row(30).Threshold, OtsuThresholdOfValues(row));
    EXPECT_EQ(levels.Row(30).Highest, *std::max_element(row.begin(), row.end()));
    EXPECT_THROW(levels.Column(page.Width), std::out_of_range);
    // Levels of another picture are not used for this one.
    WholeLineLevels other(one);
    const auto c = boxes[0];
    const auto withOther = DataMatrixDeskewer::DeskewCandidate(page, c, &other);
    const auto alone = DataMatrixDeskewer::DeskewCandidate(page, c);
    ASSERT_EQ(withOther.has_value(), alone.has_value());
    if (alone) EXPECT_EQ(withOther->Image.Pixels, alone->Image.Pixels);
}

}  // namespace
}  // namespace zelkar::recognition
