// The L-finder's validation gate: which grown rectangles may still merge or
// pair once validated, and that leaving the others out changes no pair.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "recognition/datamatrix/datamatrix_lfinder_search.hpp"
#include "recognition/datamatrix/line_segment_detector.hpp"
#include "recognition/datamatrix/datamatrix_test_support.hpp"

namespace zelkar::recognition {
namespace {

// A grown rectangle from (x, y), `degrees` clockwise from the x axis.
SegmentRectangle Ray(double x, double y, double degrees, double length, double width = 1) {
    const auto angle = static_cast<float>(degrees * LsdAngles::kPi / 180);
    SegmentRectangle r;
    r.Angle = angle;
    r.DirX = std::cos(static_cast<double>(angle));
    r.DirY = std::sin(static_cast<double>(angle));
    r.X1 = x;
    r.Y1 = y;
    r.X2 = x + length * r.DirX;
    r.Y2 = y + length * r.DirY;
    r.CenterX = (r.X1 + r.X2) / 2;
    r.CenterY = (r.Y1 + r.Y2) / 2;
    r.Width = width;
    r.Probability = 0.125;
    r.Tolerance = 0.125 * LsdAngles::kPi;
    return r;
}

std::vector<uint8_t> Marks(const std::vector<SegmentRectangle>& rectangles) {
    std::vector<uint8_t> keep(rectangles.size(), 0);
    DataMatrixLFinderSearch::MarkPossiblePartners(rectangles, keep);
    return keep;
}

TEST(LFinderPartnerGate, MarksRectanglesThatMayMergeOrPair) {
    const SegmentRectangle base = Ray(100, 100, 0, 40, 3);
    const struct {
        const char* name;
        SegmentRectangle other;
        bool kept;
    } cases[] = {
        // A corner: the other starts where the first ends, turned 90 or 65 degrees.
        {"corner", Ray(140, 100, 90, 40, 3), true},
        {"corner 65", Ray(141, 101, 65, 30, 3), true},
        // Ends further apart than validation can bring them together.
        {"corner apart", Ray(150, 100, 90, 40, 3), false},
        // Too sharp or too flat a turn for a corner, even merged.
        {"turn 50", Ray(140, 100, 50, 40, 3), false},
        {"turn 130", Ray(140, 100, 130, 40, 3), false},
        // A collinear segment 6 pixels on: validation may bring it within 5.
        {"collinear", Ray(146, 100, 2, 40, 3), true},
        {"collinear turned", Ray(146, 100, 4, 40, 3), false},
        {"collinear far", Ray(154, 100, 2, 40, 3), false},
        // A corner of lengths over 5 apart never pairs; 3.75 apart it does, within
        // a tenth of the shorter length.
        {"ratio 5.1", Ray(140, 100, 90, 204, 3), false},
        {"ratio 3.75", Ray(145, 100, 90, 150, 3), true},
        {"ratio 3.75 apart", Ray(147, 100, 90, 150, 3), false},
    };
    for (const auto& c : cases) {
        const auto keep = Marks({base, c.other});
        EXPECT_EQ(keep[0] != 0, c.kept) << c.name;
        EXPECT_EQ(keep[1] != 0, c.kept) << c.name;
    }
    // A segment that may merge with another pairs as a member of a longer
    // segment: a tenth of the other's length reaches it.
    const SegmentRectangle p1 = Ray(0, 0, 0, 30), p2 = Ray(34, 0, 1, 30), t = Ray(70, 0, 90, 100);
    EXPECT_EQ(Marks({p1, p2, t}), (std::vector<uint8_t>{1, 1, 1}));
    EXPECT_EQ(Marks({p2, t}), (std::vector<uint8_t>{0, 0}));
    // A lone rectangle, and none at all.
    EXPECT_EQ(Marks({base}), std::vector<uint8_t>{0});
    EXPECT_TRUE(Marks({}).empty());
    // A value that is not finite: every rectangle is validated.
    SegmentRectangle broken = Ray(300, 300, 0, 10);
    broken.X2 = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Marks({base, Ray(500, 500, 0, 10), broken}), (std::vector<uint8_t>{1, 1, 1}));
}

// Every pair found without the gate is found with it, in the same order:
// the gate leaves out only segments that merge and pair with none.
TEST(LFinderPartnerGate, PairsOfGatedSegmentsAreThoseOfAll) {
    const auto pairsOf = [](const std::vector<SegmentRectangle>& segments) {
        return DataMatrixCornerCandidate(DataMatrixLFinderSearch::MergeCollinearSegments(segments)).FindPairs();
    };
    std::vector<GrayImage> pictures;
    // Turned symbols, then noise over them and over blobs.
    const BitGrid grid = testing::ZintDataMatrixGrid(8, "L-finder gate 0123456789");
    for (const double degrees : {0.0, 17.0, 38.0}) pictures.push_back(testing::RenderGrid(grid, 3.2, 2, degrees));
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0, 30);
    for (size_t k = 0; k < 3; ++k) {
        GrayImage noisy = pictures[k];
        for (uint8_t& p : noisy.Pixels) p = static_cast<uint8_t>(std::clamp(p + noise(rng), 0.0, 255.0));
        pictures.push_back(noisy);
    }
    GrayImage blobs(160, 120, 200);
    std::uniform_int_distribution<int> at(0, 159), size(2, 20), level(0, 255);
    for (int b = 0; b < 60; ++b) {
        const int x0 = at(rng), y0 = at(rng) % 120, s = size(rng);
        const auto v = static_cast<uint8_t>(level(rng));
        for (int y = y0; y < std::min(120, y0 + s); ++y)
            for (int x = x0; x < std::min(160, x0 + s); ++x) blobs.Pixels[static_cast<size_t>(y * 160 + x)] = v;
    }
    pictures.push_back(blobs);
    // Modules of little more than a pixel, and a turned checkerboard: many
    // short segments meeting at corners.
    pictures.push_back(testing::RenderGrid(grid, 1.3, 2, 23.0));
    BitGrid board(24, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) board.Set(x, y, (x + y) % 2 == 0);
    pictures.push_back(testing::RenderGrid(board, 5, 1, 30.0));
    size_t left = 0, pairs = 0;
    for (size_t k = 0; k < pictures.size(); ++k) {
        const auto all = LineSegmentDetector::Detect(pictures[k]);
        const auto gated =
            LineSegmentDetector::Detect(pictures[k], nullptr, &DataMatrixLFinderSearch::MarkPossiblePartners);
        // The gated segments are some of all, in their order.
        size_t next = 0;
        for (const SegmentRectangle& s : gated) {
            while (next < all.size() && !(all[next].X1 == s.X1 && all[next].Y1 == s.Y1 && all[next].X2 == s.X2 &&
                                          all[next].Y2 == s.Y2 && all[next].Width == s.Width))
                ++next;
            ASSERT_LT(next, all.size()) << k;
            ++next;
        }
        left += all.size() - gated.size();
        const auto expected = pairsOf(all), found = pairsOf(gated);
        ASSERT_EQ(found.size(), expected.size()) << k;
        for (size_t p = 0; p < found.size(); ++p) {
            EXPECT_EQ(found[p].X1, expected[p].X1) << k << " " << p;
            EXPECT_EQ(found[p].Y2, expected[p].Y2) << k << " " << p;
            EXPECT_EQ(found[p].Width, expected[p].Width) << k << " " << p;
        }
        pairs += found.size();
    }
    // The pictures hold both: segments the gate leaves out, and pairs.
    EXPECT_GT(left, 0u);
    EXPECT_GT(pairs, 0u);
}

}  // namespace
}  // namespace zelkar::recognition
