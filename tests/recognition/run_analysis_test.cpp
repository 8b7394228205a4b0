// Edge orientation, point bounds, pixel bands, runs of a row, merging of
// short runs, pattern matching of runs and the window comparer.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "recognition/core/edge_orientation.hpp"
#include "recognition/core/point_bounds.hpp"
#include "recognition/core/scan_run_analysis.hpp"
#include "recognition/core/corner_points.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

// Checks small recognition steps against hand-worked values, and the point bounds also against a
// plain search over random points. Contrast gathered around points feeds the choice of an edge
// angle. Gray pixels are cut into bands, a row becomes runs, short runs are merged, and a stretch
// of runs is compared with a width pattern whose matches can then be looked up. Merging changes
// the run records it is given, so a test that still needs its source works on a copy.
TEST(EdgeOrientation, DominantAngle) {
    struct Case {
        std::array<float, 4> sums;
        float angle;
    };
    // Slots 0 to 3 stand for 0, pi/4, pi/2 and -pi/4. Once opposites have cancelled, at most one
    // neighbour of the peak is left, and it pulls the angle towards itself by its share of the
    // peak times pi/8: {10, 5, 0, 0} gives 0.5 * 0.3927 = 0.1963. The slots form a ring, so slot 3
    // pulls slot 0 below zero.
    const Case cases[] = {
        {{10, 0, 0, 0}, 0.0f},
        {{10, 5, 0, 0}, 0.19634954f},
        {{10, 0, 0, 5}, -0.19634954f},
        {{0, 0, 10, 0}, 1.5707964f},
        {{0, 10, 0, 0}, 0.7853982f},
        {{0, 0, 0, 10}, -0.7853982f},
        {{0, 10, 4, 0}, 0.7853982f + 0.4f * 0.3926991f},
        {{6, 10, 0, 0}, 0.7853982f - 0.6f * 0.3926991f},
        {{0, 4, 10, 0}, 1.5707964f - 0.4f * 0.3926991f},
        {{0, 0, 10, 4}, 1.5707964f + 0.4f * 0.3926991f},
        {{0, 0, 4, 10}, -0.7853982f - 0.4f * 0.3926991f},
        // Opposite directions cancel before the choice.
        {{13, 2, 3, 0}, 0.2f * 0.3926991f},
        {{5, 5, 5, 5}, 0.0f},
        {{0, 0, 0, 0}, 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(EdgeOrientation::DominantAngle(c.sums), c.angle) << c.sums[0];
    // Three sums cannot cover four directions, so the call must throw instead of reading a missing
    // slot.
    const std::array<float, 3> shortSums{1, 2, 3};
    EXPECT_THROW(EdgeOrientation::DominantAngle(shortSums), IndexOutOfRangeException);

    // Angles half a turn apart describe the same line: -0.5 gains pi, 3.5 loses pi, and 0.5 is
    // already in range.
    EXPECT_FLOAT_EQ(EdgeOrientation::FoldAngle(-0.5f), static_cast<float>(std::numbers::pi - 0.5));
    EXPECT_FLOAT_EQ(EdgeOrientation::FoldAngle(0.5f), 0.5f);
    EXPECT_NEAR(EdgeOrientation::FoldAngle(3.5f), 3.5 - std::numbers::pi, 1e-6);
}

TEST(EdgeOrientation, AccumulatesContrastOfInnerPoints) {
    // Dark rows 0-2 over light rows 3-5: a horizontal edge, pairs across it
    // vertical and diagonal; the diagonals cancel.
    GrayImage image(6, 6, 255);
    for (int32_t i = 0; i < 18; ++i) image.Pixels[static_cast<size_t>(i)] = 0;
    // Starts at 1 to show that the call adds to the sums it is given and does not reset them.
    std::array<float, 4> sums{1, 0, 0, 0};
    // Only {2, 2} and {2, 3} have all eight neighbours inside the picture, and each adds 255 - 0
    // across the edge. The three border points add nothing.
    const std::vector<Point> points{{2, 2}, {0, 2}, {5, 3}, {2, 3}, {3, 0}};
    const auto last = EdgeOrientation::AccumulateDirectionalContrast(points, image, sums);
    EXPECT_EQ(sums, (std::array<float, 4>{1 + 255 + 255, 0, 0, 0}));
    // The return value is one point's contrast, not the total, and the skipped border point at the
    // end of the list does not clear it.
    EXPECT_EQ(last, (std::array<int32_t, 4>{255, 0, 0, 0}));
    EXPECT_FLOAT_EQ(EdgeOrientation::DominantAngle(sums), 0.0f);

    // A vertical edge gives pi/2.
    GrayImage vertical(6, 6, 255);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 3; ++x) vertical.Pixels[static_cast<size_t>(x + y * 6)] = 0;
    std::array<float, 4> vsums{};
    EdgeOrientation::AccumulateDirectionalContrast({{2, 2}, {3, 3}}, vertical, vsums);
    EXPECT_FLOAT_EQ(EdgeOrientation::DominantAngle(vsums), 1.5707964f);

    std::array<float, 2> tooShort{};
    EXPECT_THROW(EdgeOrientation::AccumulateDirectionalContrast(points, image, tooShort), IndexOutOfRangeException);
}

TEST(PointBounds, ExtremesAndRectangle) {
    // Ties go to the earlier point: {5, 5} and {2, 5} share the top row and {5, 5} is kept, while
    // {2, 5} beats {2, 9} for the left.
    PointBounds bounds({{5, 5}, {2, 5}, {2, 9}});
    EXPECT_EQ(bounds.Top, (Point{5, 5}));
    EXPECT_EQ(bounds.Bottom, (Point{2, 9}));
    EXPECT_EQ(bounds.Left, (Point{2, 5}));
    EXPECT_EQ(bounds.Right, (Point{5, 5}));
    // Both ends count, so the width is 5 - 2 + 1 = 4 and the height 9 - 5 + 1 = 5.
    EXPECT_EQ(bounds.GetRectangle(), (Rectangle{2, 5, 4, 5}));
    EXPECT_THROW(PointBounds({}), ArgumentException);

    // The corners surround the old points, so all four extremes move. Corner order settles the
    // ties here too: {8, 1} comes before {8, 12} and becomes the right extreme.
    bounds.IncludeQuadrilateral(Quadrilateral{{1, 1}, {8, 1}, {8, 12}, {1, 12}});
    EXPECT_EQ(bounds.Top, (Point{1, 1}));
    EXPECT_EQ(bounds.Right, (Point{8, 1}));
    EXPECT_EQ(bounds.Bottom, (Point{8, 12}));
    EXPECT_EQ(bounds.Left, (Point{1, 1}));
    EXPECT_EQ(bounds.GetRectangle(), (Rectangle{1, 1, 8, 12}));

    std::mt19937 random(2);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<Point> points(1 + random() % 20);
        // Coordinates run from -25 to 24, which covers negative positions and lets points share a
        // row or column.
        for (auto& p : points) p = {static_cast<int32_t>(random() % 50) - 25, static_cast<int32_t>(random() % 50) - 25};
        const PointBounds b(points);
        int32_t minX = points[0].X, maxX = minX, minY = points[0].Y, maxY = minY;
        for (const Point& p : points) {
            minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
            minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
        }
        ASSERT_EQ(b.GetRectangle(), (Rectangle{minX, minY, maxX - minX + 1, maxY - minY + 1}));
        // find_if returns the first point on the extreme row, so this checks the tie rule as well
        // as the value.
        ASSERT_EQ(b.Top, *std::find_if(points.begin(), points.end(), [&](const Point& p) { return p.Y == minY; }));
        ASSERT_EQ(b.Right, *std::find_if(points.begin(), points.end(), [&](const Point& p) { return p.X == maxX; }));
    }
}

GrayImage Numbered(int32_t w, int32_t h) {
    GrayImage image(w, h);
    // Values wrap after 255, so they are distinct only in pictures of up to 256 pixels.
    for (size_t i = 0; i < image.Pixels.size(); ++i) image.Pixels[i] = static_cast<uint8_t>(i + 1);
    return image;
}

TEST(ScanRunAnalysis, SampledPointsAndBands) {
    const GrayImage image = Numbered(4, 3);  // pixel (x, y) = 1 + x + 4y
    // Gives one pixel per point, in the order of the points. {3, 2} reads 1 + 3 + 8 = 12, and the
    // two points outside the picture take the filler 200.
    const GrayImage sampled = ScanRunAnalysis::SamplePoints(image, {{0, 0}, {3, 2}, {4, 0}, {-1, 1}, {1, 1}}, 200);
    EXPECT_EQ(sampled.Height, 1);
    EXPECT_EQ(sampled.Pixels, (std::vector<uint8_t>{1, 12, 200, 200, 6}));

    // Columns -3 to 9 are clipped to 0 to 3, but rows are not clipped: half 2 around row 1 asks
    // for rows -1 to 3, and the two missing ones are filled with 99.
    const GrayImage band = ScanRunAnalysis::ExtractRowBand(image, 1, -3, 9, 2, 99);
    EXPECT_EQ(band.Width, 4);
    EXPECT_EQ(band.Height, 5);
    EXPECT_EQ(band.Pixels, (std::vector<uint8_t>{99, 99, 99, 99, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 99, 99, 99, 99}));
    const GrayImage narrow = ScanRunAnalysis::ExtractRowBand(image, 0, 2, 1, 0, 99);  // end = max(first, last)
    EXPECT_EQ(narrow.Pixels, (std::vector<uint8_t>{3}));
    // The middle line itself must lie in the picture, although its neighbours need not.
    EXPECT_THROW(ScanRunAnalysis::ExtractRowBand(image, 3, 0, 3, 1, 0), ArgumentException);
    EXPECT_THROW(ScanRunAnalysis::ExtractRowBand(image, -1, 0, 3, 1, 0), ArgumentException);

    // A column band lies on its side: band row i is source column c + i - half.
    const GrayImage column = ScanRunAnalysis::ExtractColumnBand(image, 0, -1, 7, 1, 99);
    EXPECT_EQ(column.Width, 3);
    EXPECT_EQ(column.Height, 3);
    EXPECT_EQ(column.Pixels, (std::vector<uint8_t>{99, 99, 99, 1, 5, 9, 2, 6, 10}));
    // Row 1 of columns 2, 3 and 4 gives 7, 8 and the filler, as column 4 is outside.
    EXPECT_EQ(ScanRunAnalysis::ExtractColumnBand(image, 3, 1, 1, 1, 0).Pixels, (std::vector<uint8_t>{7, 8, 0}));
    EXPECT_THROW(ScanRunAnalysis::ExtractColumnBand(image, 4, 0, 2, 1, 0), ArgumentException);
}

void ExpectRuns(const PixelRunList& runs, const std::vector<std::array<int32_t, 3>>& expected) {
    // Stops this helper before the loop could index past the shorter list; the calling test still
    // goes on.
    ASSERT_EQ(runs.size(), expected.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i]->Colour, expected[i][0]) << i;
        EXPECT_EQ(runs[i]->Length, expected[i][1]) << i;
        EXPECT_EQ(runs[i]->Start, expected[i][2]) << i;
    }
}

TEST(ScanRunAnalysis, RunsAndMerging) {
    // Any value but 0 counts as light, so 7 and 255 form one run of colour 255.
    ExpectRuns(ScanRunAnalysis::RunsOfRow(std::vector<uint8_t>{0, 0, 7, 255, 0}), {{0, 2, 0}, {255, 2, 2}, {0, 1, 4}});
    EXPECT_TRUE(ScanRunAnalysis::RunsOfRow({}).empty());

    PixelRunList runs = ScanRunAnalysis::RunsOfRow(std::vector<uint8_t>{9, 9, 9, 9, 9, 0, 9, 9, 9, 9});
    // The dark run of 1 is within the limit of 2, so it joins both neighbours: 5 + 1 + 4 = 10.
    const PixelRunList merged = ScanRunAnalysis::MergeShortRuns(runs, 0, 2);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0], runs[0]);  // the input's own first record
    EXPECT_EQ(merged[0]->Length, 10);
    EXPECT_EQ(merged[0]->Colour, 255);

    // Long runs stay; the last run returns when the merged list ends in the other colour.
    const std::vector<uint8_t> row{0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 1};
    PixelRunList source = ScanRunAnalysis::RunsOfRow(row);
    PixelRunList copy = ScanRunAnalysis::CopyRuns(source);
    ASSERT_NE(copy[0], source[0]);
    // The light pixel at 3 dissolves into 3 + 1 + 3 = 7 dark ones. The light pixel at 12 is just
    // as short but stays, being the last run.
    ExpectRuns(ScanRunAnalysis::MergeShortRuns(copy, 255, 1), {{0, 7, 0}, {255, 4, 7}, {0, 1, 11}, {255, 1, 12}});
    // The merge lengthened the first record of the copy, so this holds only because CopyRuns made
    // new records.
    ExpectRuns(source, {{0, 3, 0}, {255, 1, 3}, {0, 3, 4}, {255, 4, 7}, {0, 1, 11}, {255, 1, 12}});
    ExpectRuns(ScanRunAnalysis::MergeShortRuns(ScanRunAnalysis::CopyRuns(source), 0, 1),
               {{0, 3, 0}, {255, 1, 3}, {0, 3, 4}, {255, 6, 7}});
    // The last run is appended when the merged list ends in the other colour.
    ExpectRuns(ScanRunAnalysis::MergeShortRuns(ScanRunAnalysis::RunsOfRow(std::vector<uint8_t>{0, 1}), 0, 5),
               {{0, 1, 0}, {255, 1, 1}});
    // RunsOfRow accepts an empty row but merging does not accept its empty result, so a caller has
    // to test for that in between.
    EXPECT_THROW(ScanRunAnalysis::MergeShortRuns({}, 0, 1), ArgumentOutOfRangeException);
}

TEST(ScanRunAnalysis, PatternMatching) {
    const std::vector<uint8_t> finder{1, 1, 3, 1, 1};
    std::vector<uint8_t> row;
    // Each width becomes a run of the other colour, starting with dark, because the value depends
    // on the last pixel already in the row.
    for (int32_t width : {3, 2, 2, 6, 2, 2, 4})
        row.insert(row.end(), static_cast<size_t>(width), static_cast<uint8_t>(row.empty() || row.back() ? 0 : 1));
    const PixelRunList runs = ScanRunAnalysis::RunsOfRow(row);
    ASSERT_EQ(runs.size(), 7u);
    // Runs 1 to 5 are 2, 2, 6, 2, 2: 14 pixels over 7 modules, exactly 2 a module. They begin
    // after the 3 dark pixels and End is inclusive, 3 + 14 - 1 = 16.
    const auto exact = ScanRunAnalysis::MatchRunPattern(runs, 1, finder, 7, 0.5f, 0.5f);
    ASSERT_TRUE(exact.has_value());
    EXPECT_FLOAT_EQ(exact->Score, 1.0f);
    EXPECT_EQ(exact->Start, 3);
    EXPECT_EQ(exact->End, 16);
    EXPECT_EQ(exact->Colour, 255);
    // Shifted by one run, the widths 3, 2, 2, 6, 2 deviate too far.
    EXPECT_FALSE(ScanRunAnalysis::MatchRunPattern(runs, 0, finder, 7, 0.5f, 0.5f).has_value());
    const auto loose = ScanRunAnalysis::MatchRunPattern(runs, 0, finder, 7, 10.0f, 0.0f);
    ASSERT_TRUE(loose.has_value());
    // Modules per pixel: 7 modules over 3 + 2 + 2 + 6 + 2 = 15 pixels. The deviations add up to
    // about 4.4, so the score is about 2.6 / 7 = 0.37.
    const float s = 7.0f / 15.0f;
    const float deviations = std::fabs(1 - s * 3) + std::fabs(1 - s * 2) + std::fabs(3 - s * 2) + std::fabs(1 - s * 6) +
                             std::fabs(1 - s * 2);
    EXPECT_FLOAT_EQ(loose->Score, (7 - deviations) / 7);
    EXPECT_FALSE(ScanRunAnalysis::MatchRunPattern(runs, 0, finder, 7, 10.0f, loose->Score + 0.01f).has_value());
    // Five runs from index 3 would need index 7, and the last one is 6.
    EXPECT_THROW(ScanRunAnalysis::MatchRunPattern(runs, 3, finder, 7, 1, 0), IndexOutOfRangeException);
    EXPECT_THROW(ScanRunAnalysis::MatchRunPattern(runs, -1, finder, 7, 1, 0), IndexOutOfRangeException);

    const std::vector<RunPatternMatch> matches{{1, 0, 10, 0}, {1, 20, 30, 0}, {1, 21, 29, 255}};
    // Both ends must lie within the tolerance: 21 and 29 are each 1 away, 20 and 30 are 2 away.
    // Colour is not compared, as the match found is 255 and the wanted one 0.
    EXPECT_EQ(ScanRunAnalysis::FindMatchingRun(matches, {0, 22, 28, 0}, 1), 2);
    // With tolerance 2 both candidates fit and the first in the list wins, not the closest.
    EXPECT_EQ(ScanRunAnalysis::FindMatchingRun(matches, {0, 22, 28, 0}, 2), 1);
    // The end 12 is within 2 of the first match's 10, but its start is 22 away.
    EXPECT_EQ(ScanRunAnalysis::FindMatchingRun(matches, {0, 22, 12, 0}, 2), -1);
}

TEST(WindowComparer, SameContent) {
    // Grids a and c hold the same six ones, so only their shape tells them apart.
    Grid<uint8_t> a(3, 2, 1), b(3, 2, 1), c(2, 3, 1);
    EXPECT_TRUE(WindowComparer::SameContent(a, b));
    EXPECT_FALSE(WindowComparer::SameContent(a, c));
    // Changes the last cell, which a comparison that stopped early would miss.
    b.At(2, 1) = 0;
    EXPECT_FALSE(WindowComparer::SameContent(a, b));
}

}  // namespace
}  // namespace zelkar::recognition
