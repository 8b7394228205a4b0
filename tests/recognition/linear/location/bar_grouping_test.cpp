// Bar grouping and group rules: the centre grid, joins, splits at gaps and
// by length, acceptance and edge fitting of regions.
#include <gtest/gtest.h>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/linear/bar_geometry.hpp"
#include "recognition/linear/location/bar_grouper.hpp"
#include "recognition/linear/location/group_geometry.hpp"
#include "recognition/linear/location/region_edge_fitter.hpp"

namespace zelkar::recognition {
namespace {

constexpr double kVertical = 1.5707963267948966;

// An upright bar of the given box, fitted at the vertical angle.
BarCandidatePtr Bar(int32_t left, int32_t top, int32_t width, int32_t length, int32_t stripes = 1, double fill = 1.0,
                    double straight = 1.0) {
    auto bar = std::make_shared<BarCandidate>();
    bar->Angle = kVertical;
    bar->Extremes = {{left + width / 2, top}, {left + width / 2, top + length}, {left, top + length / 2}, {left + width, top + length / 2}};
    bar->Bounds = {left, top, width + 1, length + 1};
    bar->PixelCount = (width + 1) * (length + 1);
    bar->StripeCount = stripes;
    bar->Fill = fill;
    bar->Straightness = straight;
    BarGeometry::FitBox(*bar, 1000, 1000, kVertical);
    return bar;
}

BarGroup GroupOf(std::vector<BarCandidatePtr> bars) {
    BarGroup g;
    g.Items = std::move(bars);
    g.Angle = kVertical;
    GroupGeometry::FitGroupBox(g, 1000, 1000);
    return g;
}

TEST(BarGrouping, CentreGridLayout) {
    struct Case {
        int32_t n, cells;
        float size;
    } cases[] = {{100, 7, 16}, {2047, 128, 16}, {2048, 128, 16}, {4000, 128, 31.25f}};
    for (const auto& c : cases) {
        int32_t cells = 0;
        float size = 0;
        CentreGrid::CellLayout(c.n, cells, size);
        EXPECT_EQ(cells, c.cells) << c.n;
        EXPECT_FLOAT_EQ(size, c.size) << c.n;
    }
}

TEST(BarGrouping, JoinsNeighboursOfSimilarLength) {
    // Bars 6 apart: the three of length 40 group; one of 200 beside them never joins (ratio 5).
    std::vector<BarCandidatePtr> bars{Bar(100, 100, 3, 40), Bar(109, 100, 3, 40), Bar(118, 100, 3, 40), Bar(127, 20, 3, 200)};
    const auto groups = BarGrouper::GrowGroups(bars, 1000, 1000, true, BarGrouper::kTolerance);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->Items.size(), 3u);
    EXPECT_EQ(groups[1]->Items.size(), 1u);
}

TEST(BarGrouping, GapRunsAndSplitAtGap) {
    const auto gaps = GroupSplitter::GapRuns({0, 0, 255, 255, 0, 255, 255, 255});
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_EQ(gaps[0].Start, 2);
    EXPECT_EQ(gaps[0].Length, 2);
    // Two clusters of bars 2 apart with a gap of 100 between them.
    std::vector<BarCandidatePtr> bars;
    for (int i = 0; i < 6; ++i) bars.push_back(Bar(100 + 5 * i, 100, 3, 60));
    for (int i = 0; i < 6; ++i) bars.push_back(Bar(230 + 5 * i, 100, 3, 60));
    BarGroupList list;
    auto g = std::make_shared<BarGroup>(GroupOf(bars));
    list.push_back(g);
    EXPECT_TRUE(GroupSplitter::SplitAtGap(*g, list, 1000, 1000));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(g->Items.size(), 6u);
    EXPECT_EQ(list[1]->Items.size(), 6u);
    EXPECT_FALSE(GroupSplitter::SplitAtGap(*g, list, 1000, 1000));
}

TEST(BarGrouping, SplitByLengthAndAcceptance) {
    std::vector<BarCandidatePtr> even{Bar(100, 100, 3, 40), Bar(106, 100, 3, 42), Bar(112, 100, 3, 44)};
    BarGroupList list;
    auto g = std::make_shared<BarGroup>(GroupOf(even));
    EXPECT_FALSE(GroupSplitter::SplitByLength(*g, list, 1000, 1000));  // deviation 2/42 below 0.25
    // Short bars side by side and long ones above them split apart.
    std::vector<BarCandidatePtr> mixed{Bar(100, 300, 3, 40), Bar(106, 300, 3, 40), Bar(112, 300, 3, 40),
                                       Bar(100, 100, 3, 150), Bar(106, 100, 3, 150)};
    auto m = std::make_shared<BarGroup>(GroupOf(mixed));
    list.push_back(m);
    EXPECT_TRUE(GroupSplitter::SplitByLength(*m, list, 1000, 1000));
    EXPECT_EQ(list.size(), 2u);

    // Five stripes, shortest 30 and longest 40: rejected.
    BarGroup five = GroupOf({Bar(100, 100, 3, 30), Bar(106, 100, 3, 40), Bar(112, 100, 3, 35), Bar(118, 100, 3, 35),
                             Bar(124, 100, 3, 35)});
    EXPECT_FALSE(GroupSplitter::Accept(five));
    EXPECT_EQ(five.StripeTotal, 5);
    // Twenty stripes in two wide members of straightness 0.6: accepted at once.
    BarGroup wide = GroupOf({Bar(100, 100, 60, 20, 10, 0.5, 0.6), Bar(170, 100, 60, 20, 10, 0.5, 0.6)});
    EXPECT_TRUE(GroupSplitter::Accept(wide));
    BarGroup one = GroupOf({Bar(100, 100, 3, 60)});
    EXPECT_FALSE(GroupSplitter::Accept(one));  // one stripe
    GroupGeometry::RefineAngle(one, 1000, 1000);
    EXPECT_DOUBLE_EQ(one.Angle, kVertical);
}

TEST(RegionEdges, WideningKeepsTheRegionInsideThePicture) {
    auto regionOf = [](int32_t left, int32_t width) {
        BarRegion r;
        r.Angle = kVertical;
        r.Items = {Bar(left, 10, 3, 40)};
        r.Items.push_back(Bar(left + width - 3, 10, 3, 40));
        for (auto& m : r.Items) {
            m->Items.clear();
            for (int32_t y = m->Extremes.Top.Y; y <= m->Extremes.Bottom.Y; ++y) {
                m->Items.push_back({m->Extremes.Left.X, y});
                m->Items.push_back({m->Extremes.Right.X, y});
            }
        }
        return r;
    };
    struct Case {
        int32_t left, pictureWidth;
        double widthAfter;
    } cases[] = {
        {20, 200, 12},  // 10 wide across the bars: 12 after widening
        {1, 200, 12},   // the left corner reaches x = 0
        {0, 200, 10},   // x = -1 would leave the picture
        {20, 31, 12},   // the right corner reaches x = W
        {20, 30, 10},   // x = W + 1
    };
    for (const auto& c : cases) {
        BarRegion r = regionOf(c.left, 10);
        RegionEdgeFitter::Summarise(r);
        EXPECT_EQ(r.StripeTotal, 2);
        RegionEdgeFitter::Fit(r, c.pictureWidth, 100);
        EXPECT_NEAR(r.Width, c.widthAfter, 0.01) << c.left << " " << c.pictureWidth;
        EXPECT_NEAR(r.Length, 40, 0.01);
    }
}

}  // namespace
}  // namespace zelkar::recognition
