// The column half of the finder check: a candidate whose middle columns hold
// no column hit cannot pass the cross check, and the search that leaves its
// other columns unread keeps the candidates of the full column scans.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "recognition/core/image_ops.hpp"
#include "recognition/qr/qr_finder_pattern_finder.hpp"

namespace zelkar::recognition {
namespace {

using F = QrFinderPatternFinder;

// A candidate of row hits over x = 50 .. 150, rows 90 .. 110 (middle column 100).
QrFinderPattern RowCandidate() {
    QrFinderPattern c;
    for (int32_t y = 90; y <= 110; ++y) c.RowHits.push_back(QrFinderRowHit::Make(0.9f, {50, y}, {150, y}));
    c.Bounds.emplace(F::BoundsOfHits(c.RowHits));
    return c;
}

int32_t NearestToMiddle(const QrHitList& hits, int32_t middle) {
    int32_t best = 1 << 30;
    for (const QrFinderRowHit& h : hits) best = std::min(best, std::abs(h.CentreX - middle));
    return best;
}

TEST(QrCrossCheck, EveryPassingClusterHasAHitWithinTheReach) {
    // Chains of column hits of three lengths (cluster radii of 8, 20 and 32)
    // with gaps up to beyond the largest radius, anywhere across the box,
    // clustered as the check clusters them: each cluster that passes has a
    // hit within the reach of the middle column. The table holds the
    // tightest cases (a gap of 20 around the middle, hits of one column 9
    // columns off).
    const QrFinderPattern rows = RowCandidate();
    const int32_t middle = 100;
    struct Case {
        int32_t first, gap, count, length;
    };
    std::vector<Case> cases = {{90, 20, 2, 101}, {91, 0, 2, 101}, {109, 0, 2, 101}, {85, 30, 2, 161},
                               {80, 20, 3, 101}, {100, 1, 3, 41},  {70, 20, 4, 101}};
    std::mt19937 random(7);
    for (int k = 0; k < 6000; ++k)
        cases.push_back({60 + static_cast<int32_t>(random() % 60), static_cast<int32_t>(random() % 34),
                         2 + static_cast<int32_t>(random() % 5), 41 + 60 * static_cast<int32_t>(random() % 3)});
    for (const float largest : {20.0f, 8.0f, 30.0f}) {
        HitClusterParams params;
        params.LargestRadius = largest;
        const int32_t reach = F::CrossingReach(params);
        size_t passed = 0, atReach = 0;
        for (const Case& c : cases) {
            QrHitList hits;
            for (int32_t i = 0; i < c.count; ++i) {
                const int32_t x = c.first + i * c.gap;
                // Two hits a column, their widths within the cluster's tolerance.
                const int32_t top = 100 - c.length / 2;
                hits.push_back(QrFinderRowHit::Make(0.9f, {x, top + i % 2}, {x, top + c.length - 1}));
                hits.push_back(QrFinderRowHit::Make(0.9f, {x, top + 1}, {x, top + c.length - 1 - i % 2}));
            }
            for (const QrHitList& cluster : F::ClusterHits(hits, params, false)) {
                QrFinderPattern candidate = rows;
                candidate.ColumnHits = cluster;
                if (!F::PassesCrossCheck(candidate)) continue;
                ++passed;
                const int32_t nearest = NearestToMiddle(cluster, middle);
                EXPECT_LE(nearest, reach) << largest << " " << c.first << " " << c.gap << " " << c.count << " " << c.length;
                if (nearest == reach) ++atReach;
            }
        }
        EXPECT_GT(passed, 100u) << largest;
        // The reach is as tight as the clusters allow.
        EXPECT_GT(atReach, 0u) << largest;
    }
    HitClusterParams unbounded;
    unbounded.LargestRadius = std::numeric_limits<float>::infinity();
    EXPECT_GT(F::CrossingReach(unbounded), 1 << 20);
}

// Finder patterns of 3 pixels a module among random cells and vertical
// copies of a finder's profile set off to the side of row-only patterns
// (column hits outside the middle columns).
GrayImage CrossPicture(uint32_t seed) {
    std::mt19937 random(seed);
    GrayImage image(240, 240, 200);
    for (uint8_t& p : image.Pixels) p = static_cast<uint8_t>(random() % 3 == 0 ? 40 + random() % 30 : 170 + random() % 60);
    const auto finder = [&](int32_t x0, int32_t y0, int32_t m, bool columns, bool rows) {
        for (int32_t v = 0; v < 7 * m; ++v)
            for (int32_t u = 0; u < 7 * m; ++u) {
                const int32_t du = std::abs(u / m - 3), dv = std::abs(v / m - 3);
                int32_t ring = std::max(du, dv);
                if (!columns) ring = du;  // vertical bars: a finder's profile along rows only
                if (!rows) ring = dv;
                image.Pixels[static_cast<size_t>(x0 + u + (y0 + v) * image.Width)] = ring == 2 ? 225 : 30;
            }
    };
    finder(10, 10, 3, true, true);
    finder(150, 20, 4, true, true);
    // Vertical bars with horizontal ones of a smaller module just above
    // their left edge: column hits in the box but off its middle columns.
    for (const int32_t x0 : {20, 140}) {
        const int32_t y0 = 150;
        for (int32_t y = y0 - 25; y < y0; ++y)
            for (int32_t x = x0; x < x0 + 35; ++x) image.Pixels[static_cast<size_t>(x + y * image.Width)] = 210;
        finder(x0, y0, 5, false, true);
        finder(x0, y0 - 17, 2, true, false);
    }
    return image;
}

TEST(QrCrossCheck, CrossingColumnsAreThoseOfTheWholeBoxOrNone) {
    size_t read = 0, left = 0;
    for (const uint32_t seed : {1u, 2u, 3u}) {
        const GrayImage image = CrossPicture(seed);
        const F::RowScanHits scanned = F::ScanRowsAndSegments(image, 512);
        std::vector<QrFinderPatternPtr> candidates = F::BuildCandidates(scanned.Rows, HitClusterParams{}, true);
        F::RescanRowsAll(candidates, image, HitClusterParams{});
        for (const QrFinderPatternPtr& c : candidates) {
            const Rectangle r = c->BoundsRectangle();
            const Rectangle box = ImageOps::ClipToImage(image, {r.X, (2 * r.Y + r.Height) / 2 - r.Width, r.Width, 2 * r.Width});
            const QrHitList all = F::ScanColumnsInBox(image, box);
            const std::optional<QrHitList> crossing = F::ScanCrossingColumns(image, *c, HitClusterParams{});
            QrFinderPattern full = *c;
            F::AddColumnHits(full, image, HitClusterParams{});
            if (!crossing) {
                // No hit near the middle: the whole box cannot give a passing cluster.
                EXPECT_FALSE(F::PassesCrossCheck(full));
                ++left;
                continue;
            }
            ++read;
            ASSERT_EQ(crossing->size(), all.size());
            for (size_t i = 0; i < all.size(); ++i) {
                EXPECT_EQ((*crossing)[i].Start(), all[i].Start()) << i;
                EXPECT_EQ((*crossing)[i].End(), all[i].End()) << i;
                EXPECT_EQ((*crossing)[i].Quality, all[i].Quality) << i;
            }
        }
        // The search keeps the candidates of the full column scans.
        std::vector<QrFinderPatternPtr> plain;
        for (const QrFinderPatternPtr& c : F::KeepRowCheckedAndMerge(candidates)) plain.push_back(c->CopyFrom());
        std::vector<QrFinderPatternPtr> gated;
        for (const QrFinderPatternPtr& c : plain) gated.push_back(c->CopyFrom());
        F::AddColumnHitsAll(plain, image, HitClusterParams{});
        plain = F::KeepCrossChecked(plain);
        gated = F::CrossCheckedCandidates(gated, image);
        ASSERT_EQ(gated.size(), plain.size()) << seed;
        for (size_t i = 0; i < plain.size(); ++i) {
            EXPECT_EQ(gated[i]->ColumnHits.size(), plain[i]->ColumnHits.size()) << i;
            EXPECT_EQ(gated[i]->BoundsRectangle(), plain[i]->BoundsRectangle()) << i;
        }
        EXPECT_GE(plain.size(), 2u) << seed;
    }
    EXPECT_GT(read, 3u);
    EXPECT_GT(left, 3u);
    // A candidate without row hits has every column read.
    {
        const GrayImage image = CrossPicture(1);
        QrFinderPattern bare;
        bare.Bounds.emplace(std::vector<Point>{{150, 34}, {178, 34}});
        const std::optional<QrHitList> crossing = F::ScanCrossingColumns(image, bare, HitClusterParams{});
        ASSERT_TRUE(crossing.has_value());
        EXPECT_EQ(crossing->size(), F::ScanColumnsInBox(image, {150, 34 - 29, 29, 58}).size());
        EXPECT_FALSE(crossing->empty());
    }
    // Out of time: nothing more is checked.
    const std::atomic<bool> expired{true};
    const GrayImage image = CrossPicture(1);
    std::vector<QrFinderPatternPtr> candidates = F::BuildCandidates(F::ScanRows(image, 1, 0, 0), HitClusterParams{}, true);
    EXPECT_TRUE(F::CrossCheckedCandidates(candidates, image, &expired).empty());
}

TEST(QrCrossCheck, TooFewFindersGiveNothing) {
    // Two finders, then a third: below the fewest wanted the search gives
    // nothing, else the candidates of the plain search.
    GrayImage two = CrossPicture(4), three = two;
    for (int32_t v = 0; v < 21; ++v)
        for (int32_t u = 0; u < 21; ++u) {
            const int32_t ring = std::max(std::abs(u / 3 - 3), std::abs(v / 3 - 3));
            three.Pixels[static_cast<size_t>(10 + u + (80 + v) * three.Width)] = ring == 2 ? 225 : 30;
        }
    for (const GrayImage* image : {&two, &three}) {
        const std::vector<QrFinderPatternPtr> all = F::FindFinderPatterns(*image);
        ASSERT_GE(all.size(), 2u);
        for (const size_t fewest : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{4}, all.size(), all.size() + 1}) {
            const std::vector<QrFinderPatternPtr> some = F::FindFinderPatterns(*image, nullptr, fewest);
            if (all.size() < fewest) {
                EXPECT_TRUE(some.empty()) << fewest;
                continue;
            }
            ASSERT_EQ(some.size(), all.size()) << fewest;
            for (size_t i = 0; i < all.size(); ++i) {
                EXPECT_EQ(some[i]->CentreX, all[i]->CentreX);
                EXPECT_EQ(some[i]->CentreY, all[i]->CentreY);
                EXPECT_EQ(some[i]->Coverage, all[i]->Coverage);
            }
        }
    }
    EXPECT_LT(F::FindFinderPatterns(two).size(), F::FindFinderPatterns(three).size());
}

TEST(QrCrossCheck, FinishingStopsOnlyWhenTooFewCanBeKept) {
    // Cross-checked candidates after copies of them moved off their finders
    // (turned down when finished): the list finishes as the whole list
    // wherever enough are kept.
    const GrayImage image = CrossPicture(5);
    const F::RowScanHits scanned = F::ScanRowsAndSegments(image, 512);
    std::vector<QrFinderPatternPtr> candidates = F::RowCheckedCandidates(scanned.Rows, image);
    F::MergeRowChecked(candidates);
    candidates = F::CrossCheckedCandidates(candidates, image);
    ASSERT_GE(candidates.size(), 2u);
    std::vector<QrFinderPatternPtr> list;
    for (const QrFinderPatternPtr& c : candidates) {
        // Moved onto the random cells in the middle of the picture.
        const int32_t dx = 95 - static_cast<int32_t>(c->CentreX), dy = 95 - static_cast<int32_t>(c->CentreY);
        QrFinderPatternPtr off = std::make_shared<QrFinderPattern>();
        for (const auto* from : {&c->RowHits, &c->ColumnHits})
            for (const QrFinderRowHit& h : *from)
                (from == &c->RowHits ? off->RowHits : off->ColumnHits)
                    .push_back(QrFinderRowHit::Make(h.Quality, {h.StartX + dx, h.StartY + dy}, {h.EndX + dx, h.EndY + dy}));
        off->Bounds.emplace(F::BoundsOfHits(off->RowHits));
        off->CentreX = c->CentreX + static_cast<float>(dx);
        off->CentreY = c->CentreY + static_cast<float>(dy);
        off->MeanRowWidth = c->MeanRowWidth;
        list.push_back(off);
    }
    for (const QrFinderPatternPtr& c : candidates) list.push_back(c);
    const auto copies = [&] {
        std::vector<QrFinderPatternPtr> out;
        for (const QrFinderPatternPtr& c : list) out.push_back(c->CopyFrom());
        return out;
    };
    const std::vector<QrFinderPatternPtr> all = F::FinishCandidates(copies(), image);
    ASSERT_GE(all.size(), 2u);
    ASSERT_LT(all.size(), list.size());
    for (size_t fewest = 0; fewest <= list.size() + 1; ++fewest) {
        const std::vector<QrFinderPatternPtr> some = F::FinishCandidates(copies(), image, fewest);
        if (all.size() < fewest) {
            EXPECT_LT(some.size(), fewest);
            continue;
        }
        ASSERT_EQ(some.size(), all.size()) << fewest;
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(some[i]->CentreX, all[i]->CentreX) << fewest;
            EXPECT_EQ(some[i]->Coverage, all[i]->Coverage) << fewest;
        }
    }
}

}  // namespace
}  // namespace zelkar::recognition
