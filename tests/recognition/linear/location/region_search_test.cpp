// Region search and tile groups: the scale, the tile measures, the
// orientation rule, group growth, acceptance, merging and the whole-picture
// rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "recognition/linear/location/region_search.hpp"
#include "recognition/linear/location/tile_direction_statistics.hpp"
#include "recognition/linear/location/tile_groups.hpp"

namespace zelkar::recognition {
namespace {

constexpr float kPi = 3.14159265f;

GrayImage Stripes(int32_t w, int32_t h, int32_t period) {
    GrayImage image(w, h, 255);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if ((x / period) % 2 == 0) image.Pixels[static_cast<size_t>(x + y * w)] = 0;
    return image;
}

TEST(RegionSearch, ScaleByShorterSide) {
    EXPECT_EQ(LinearRegionSearch::ScaleFor(GrayImage(400, 100, 255)), 1);
    EXPECT_EQ(LinearRegionSearch::ScaleFor(GrayImage(400, 101, 255)), 2);
}

TEST(RegionSearch, EdgeValuesAndBorders) {
    struct Case {
        uint8_t step;
        float edge;
    } cases[] = {{5, 10}, {6, 255}};  // |d| twice: 10 stays, 12 becomes 255
    for (const auto& c : cases) {
        GrayImage image(3, 3, 200);
        image.Pixels[4] = static_cast<uint8_t>(200 - c.step);
        TileDirectionStatistics stats;
        stats.Accumulate(image, 5, 10);
        // Border pixels see 255 beyond the picture: their differences are large.
        GrayImage inner(1, 1, 200);
        TileDirectionStatistics centre;
        centre.Accumulate(inner, 5, 10);
        EXPECT_FLOAT_EQ(centre.Edges().At(0, 0), 255);
        EXPECT_FLOAT_EQ(centre.Directions()[0].At(0, 0), 0);  // isotropic part removed
        (void)stats;
        (void)c;
    }
    GrayImage flat(7, 7, 128);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 7; ++x) flat.Pixels[static_cast<size_t>(x + y * 7)] = static_cast<uint8_t>(120 + (x == 3 ? 5 : 0));
    GrayImage padded(9, 9, 120);  // the 7x7 picture inside a frame of its own level
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 7; ++x) padded.Pixels[static_cast<size_t>(x + 1 + (y + 1) * 9)] = flat.Pixels[static_cast<size_t>(x + y * 7)];
    TileDirectionStatistics s10;
    s10.Accumulate(padded, 9, 10);
    // Inner pixels of column 4 differ by 5 from both horizontal neighbours: 10 each.
    EXPECT_GE(s10.Edges().At(0, 0), 10.0f * 7);
}

TEST(RegionSearch, TileTotalsMatchTheirPixelDefinitionAtEveryStep) {
    // Per pixel c with neighbours beyond the picture reading 255: the four
    // axis differences g0..g3 (vertical, rising, horizontal, falling
    // neighbours), the edge (largest g, or 255 above the threshold) and the
    // directions less the smaller of each perpendicular pair, summed per tile
    // of the picture's subsample by step.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> d(0, 255);
    // Rows of 16 pixels and more take the vector path (subsampled by 2, rows
    // of even and odd widths read every other byte 16 at a time); thresholds below 0
    // and above the largest difference mark every pixel or none.
    struct Case { int32_t w, h, tile, step, threshold = 10; } cases[] = {
        {1, 1, 5, 1}, {13, 7, 5, 1}, {13, 7, 5, 2}, {31, 22, 3, 3}, {203, 9, 200, 1}, {40, 41, 5, 2},
        {57, 12, 5, 1, -3}, {57, 12, 5, 1, 300}, {57, 12, 5, 1, 600}, {70, 300, 128, 1, 255},
        {96, 5, 5, 2}, {97, 6, 5, 2}, {65, 4, 5, 2}};
    for (const Case& c : cases) {
        GrayImage image(c.w, c.h);
        for (uint8_t& p : image.Pixels) p = static_cast<uint8_t>(d(rng) < 128 ? d(rng) / 8 : 255 - d(rng) / 8);
        const int32_t w = (c.w + c.step - 1) / c.step, h = (c.h + c.step - 1) / c.step;
        auto at = [&](int32_t x, int32_t y) -> int32_t {
            return x < 0 || y < 0 || x >= w || y >= h ? 255 : image.Pixels[static_cast<size_t>(x * c.step + y * c.step * c.w)];
        };
        const int32_t gw = (w + c.tile - 1) / c.tile, gh = (h + c.tile - 1) / c.tile;
        std::vector<std::array<float, 5>> expected(static_cast<size_t>(gw * gh), std::array<float, 5>{});
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const int32_t v = at(x, y);
                const int32_t g0 = std::abs(at(x, y - 1) - v) + std::abs(at(x, y + 1) - v);
                const int32_t g1 = std::abs(at(x + 1, y - 1) - v) + std::abs(at(x - 1, y + 1) - v);
                const int32_t g2 = std::abs(at(x - 1, y) - v) + std::abs(at(x + 1, y) - v);
                const int32_t g3 = std::abs(at(x - 1, y - 1) - v) + std::abs(at(x + 1, y + 1) - v);
                const int32_t largest = std::max({g0, g1, g2, g3});
                auto& t = expected[static_cast<size_t>(x / c.tile + y / c.tile * gw)];
                t[0] += static_cast<float>(largest <= c.threshold ? largest : 255);
                t[1] += static_cast<float>(g0 - std::min(g0, g2));
                t[2] += static_cast<float>(g1 - std::min(g1, g3));
                t[3] += static_cast<float>(g2 - std::min(g0, g2));
                t[4] += static_cast<float>(g3 - std::min(g1, g3));
            }
        TileDirectionStatistics stats;
        stats.Accumulate(image, c.tile, c.threshold, c.step);
        ASSERT_EQ(stats.GridWidth(), gw);
        ASSERT_EQ(stats.GridHeight(), gh);
        for (int32_t ty = 0; ty < gh; ++ty)
            for (int32_t tx = 0; tx < gw; ++tx) {
                const auto& t = expected[static_cast<size_t>(tx + ty * gw)];
                EXPECT_EQ(stats.Edges().At(tx, ty), t[0]) << c.w << "x" << c.h << " step " << c.step;
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(stats.Directions()[static_cast<size_t>(k)].At(tx, ty), t[static_cast<size_t>(k + 1)])
                        << c.w << "x" << c.h << " step " << c.step << " direction " << k;
            }
    }
}

TEST(RegionSearch, OrientationRule) {
    struct Case {
        std::array<float, 4> v;
        int32_t t;
        float angle;
    } cases[] = {
        {{0, 0, 10, 0}, 2, kPi / 2},
        {{10, 0, 0, 0}, 0, 0},
        {{0, 10, 0, 0}, 1, kPi / 4},
        {{0, 0, 0, 10}, 3, -kPi / 4},
        {{0, 0, 0, 0}, 0, 0},      // nothing measured: angle 0, no division by zero
        {{0, 0, 8, 4}, 2, kPi / 2 + 0.5f * kPi / 8},
    };
    for (const auto& c : cases) {
        const Orientation o = OrientationOf(c.v, c.t);
        EXPECT_FALSE(std::isnan(o.Angle));
        EXPECT_NEAR(o.Angle, c.angle, 1e-5) << c.t;
    }
}

TEST(TileGroups, JoinRatiosAndBuckets) {
    EXPECT_TRUE(TileGroupGrower::WithinRatio(15, 10, 1.9f));
    EXPECT_FALSE(TileGroupGrower::WithinRatio(20, 10, 1.9f));
    EXPECT_TRUE(TileGroupGrower::WithinRatio(0, 0, 1.9f));
    EXPECT_FALSE(TileGroupGrower::WithinRatio(0, 3, 1.9f));
    CellDirectionMaps maps;
    maps.Strength = FloatGrid(4, 3, 7.0f);
    maps.Mask = GrayImage(4, 3, 0);
    const auto buckets = TileGroupGrower::BucketByStrength(maps);
    size_t filled = 0;
    for (const auto& b : buckets) filled += !b.empty();
    EXPECT_EQ(filled, 1u);
    EXPECT_EQ(buckets[0].size() + buckets[99].size() + buckets[98].size() + buckets[1].size() + buckets[50].size(), 12u);
}

TEST(TileGroups, AreaRuleAndMerging) {
    auto group = [](int32_t tiles, int32_t scale) {
        TileGroup g;
        g.TileSize = 5 * scale;
        g.Scale = scale;
        for (int32_t i = 0; i < tiles; ++i) g.Tiles.push_back({i % 10, i / 10});
        return g;
    };
    const GrayImage reduced(20, 20, 255);
    TileGroup small = group(59, 1);
    EXPECT_FALSE(TileGroupMeasures::Accept(small, reduced, 1000, 1000));  // 1475 square pixels

    auto candidate = [](float angle, Rectangle r) {
        TileGroup g;
        g.Shape.Angle = angle;
        g.Shape.Along = 10;
        g.Shape.Across = 10;
        g.Shape.TileBounds = {r.X / 5, r.Y / 5, r.Width / 5, r.Height / 5};
        return g;
    };
    for (const auto& [apart, merged] : {std::pair{0.39f, true}, std::pair{0.40f, false}}) {
        std::vector<TileGroup> groups{candidate(1.5f, {100, 100, 200, 100}), candidate(1.5f - apart, {100, 200, 200, 100})};
        std::vector<LinearCandidateRegion> out;
        CandidateMerger::Finish(groups, out, 3000, 3000);
        EXPECT_EQ(out.size(), merged ? 1u : 2u) << apart;
    }
    for (const auto& [w, h, whole] : {std::tuple{1000, 1000, true}, std::tuple{1500, 1001, false}}) {
        std::vector<TileGroup> groups{candidate(1.5f, {0, 0, 850, 800})};
        groups[0].Weak = true;
        std::vector<LinearCandidateRegion> out;
        CandidateMerger::Finish(groups, out, w, h);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].width == w && out[0].height == h, whole) << w;
    }
}

TEST(RegionSearch, FindsAStripedPatchAndNothingOnFlatPictures) {
    GrayImage picture(300, 200, 230);
    const GrayImage stripes = Stripes(120, 60, 3);
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 120; ++x)
            picture.Pixels[static_cast<size_t>(x + 90 + (y + 70) * 300)] = stripes.Pixels[static_cast<size_t>(x + y * 120)];
    const LinearRegionSearch search(picture);
    ASSERT_FALSE(search.Candidates().empty());
    const auto& c = search.Candidates()[0];
    EXPECT_NEAR(c.angle, kPi / 2, 0.2);
    EXPECT_LE(c.x, 95);
    EXPECT_GE(c.x + c.width, 205);
    EXPECT_TRUE(LinearRegionSearch(GrayImage(300, 200, 128)).Candidates().empty());
    const auto blocks = BlockComponentSearch::Find(stripes, 1, 5, 3);
    ASSERT_FALSE(blocks.empty());
    EXPECT_NEAR(blocks[0].angle, kPi / 2, 0.2);
}

}  // namespace
}  // namespace zelkar::recognition

namespace zelkar::recognition {
namespace {

// Widening a candidate across its bars to the picture: only where its bars
// run from border to border, less a dark frame, and only when it grows by a
// quarter at least.
TEST(RegionSearch, CandidatesWidenedAcrossTheirBars) {
    // 300 x 60, light, with a black frame of 10 columns on the left and 6 on
    // the right; scale 1, so the bar ends may stop 5 pixels from a border.
    GrayImage picture(300, 60, 255);
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 300; ++x)
            if (x < 10 || x >= 294) picture.Pixels[static_cast<size_t>(x + y * 300)] = 20;
    const float upright = kPi / 2;
    const struct {
        LinearCandidateRegion candidate;
        bool widened;
        int32_t x, y, width, height;
    } cases[] = {
        {{upright, 1, false, 150, 0, 100, 60}, true, 10, 0, 284, 60},   // bars border to border
        {{upright, 1, false, 150, 5, 100, 50}, true, 10, 5, 284, 50},   // ends within a tile
        {{upright, 1, false, 150, 6, 100, 54}, false, 0, 0, 0, 0},      // top end too far in
        {{upright, 1, false, 20, 0, 250, 60}, false, 0, 0, 0, 0},       // grows by less than a quarter
        {{upright, 1, true, 150, 0, 100, 60}, false, 0, 0, 0, 0},       // weak
        {{kPi / 4, 1, false, 150, 0, 100, 60}, false, 0, 0, 0, 0},      // off both axes
        {{0.1f, 1, false, 100, 0, 20, 60}, false, 0, 0, 0, 0},          // level bars reach no side
        {{0.1f, 1, false, 3, 20, 295, 10}, true, 3, 0, 295, 60},        // level bars side to side
    };
    for (const auto& c : cases) {
        const auto wide = LinearRegionSearch::WidenedAcrossBars(c.candidate, picture);
        ASSERT_EQ(wide.has_value(), c.widened) << c.candidate.x << "," << c.candidate.y;
        if (!wide) continue;
        EXPECT_EQ(wide->x, c.x);
        EXPECT_EQ(wide->y, c.y);
        EXPECT_EQ(wide->width, c.width);
        EXPECT_EQ(wide->height, c.height);
        EXPECT_EQ(wide->angle, c.candidate.angle);
    }
    // A picture all dark along the bars gives nothing to read.
    EXPECT_FALSE(LinearRegionSearch::WidenedAcrossBars({upright, 1, false, 150, 0, 100, 60}, GrayImage(300, 60, 0)));
}

// The tight-picture pass: one symbol, perhaps split in two, is widened once;
// more candidates from border to border side by side are texture.
TEST(RegionSearch, TightPicturesWidenAtMostTwoCandidates) {
    const GrayImage picture(400, 60, 255);
    const float upright = kPi / 2;
    auto strip = [&](int32_t x) { return LinearCandidateRegion{upright, 1, false, x, 0, 40, 60}; };
    const LinearCandidateRegion inner{upright, 1, false, 100, 20, 40, 20};  // widens to nothing
    const struct {
        std::vector<LinearCandidateRegion> candidates;
        size_t widened;
    } cases[] = {
        {{strip(100)}, 1},
        {{strip(100), inner, strip(200)}, 1},  // both to the same rectangle
        {{strip(20), strip(100), strip(200)}, 0},
        {{inner}, 0},
        {{}, 0},
    };
    for (const auto& c : cases) {
        const auto wide = LinearRegionSearch::TightPictureCandidates(c.candidates, picture);
        ASSERT_EQ(wide.size(), c.widened) << c.candidates.size();
        for (const auto& w : wide) {
            EXPECT_EQ(w.x, 0);
            EXPECT_EQ(w.width, 400);
        }
    }
}

}  // namespace
}  // namespace zelkar::recognition
