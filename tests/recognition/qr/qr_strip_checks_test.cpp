// The quick forms of the finder search's strip checks give what the plain
// rules give: the strip level of short strips, the run-ratio pre-check
// before the pattern match, the merges of the second pass, the grid walk
// that drops clustered hits, and the lookup of segment hits among the row
// hits.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

#include "recognition/core/scan_run_analysis.hpp"
#include "recognition/qr/qr_finder_pattern.hpp"
#include "recognition/qr/qr_finder_pattern_finder.hpp"

namespace zelkar::recognition {
namespace {

using F = QrFinderPatternFinder;

// The plain rule: StripLevel of the strip's counts between its extremes.
std::optional<int32_t> PlainLevel(const std::vector<uint8_t>& pixels, int32_t smallestRange) {
    if (pixels.empty()) return std::nullopt;
    const auto [lo, hi] = std::minmax_element(pixels.begin(), pixels.end());
    if (*hi - *lo < smallestRange) return std::nullopt;
    std::array<int32_t, 256> counts{};
    for (uint8_t v : pixels) ++counts[v];
    return static_cast<uint8_t>(F::StripLevel(counts, *lo, *hi));
}

TEST(QrStripChecks, ContrastLevelIsTheStripLevelOfTheCounts) {
    std::mt19937 random(11);
    for (int trial = 0; trial < 20000; ++trial) {
        // Lengths on both sides of the short-strip limit; two-level, narrow,
        // flat and full-range strips.
        std::vector<uint8_t> pixels(static_cast<size_t>(random() % 300));
        const int kind = trial % 4;
        const int base = static_cast<int>(random() % 200), spread = 1 + static_cast<int>(random() % 56);
        for (uint8_t& p : pixels) {
            if (kind == 0) p = static_cast<uint8_t>(random());
            if (kind == 1) p = static_cast<uint8_t>(random() % 2 == 0 ? base : std::min(255, base + spread));
            if (kind == 2) p = static_cast<uint8_t>(base + static_cast<int>(random() % static_cast<uint32_t>(spread)));
            if (kind == 3) p = static_cast<uint8_t>(random() % 3 == 0 ? 0 : 255 - static_cast<int>(random() % 4));
        }
        ASSERT_EQ(F::ContrastLevel(pixels, 25), PlainLevel(pixels, 25)) << trial;
    }
}

// The plain rule of the match: every window of five runs whose middle run is
// dark and 3 pixels or more, then the windows of the runs with one-pixel
// specks absorbed that no match of the first pass already holds.
std::vector<RunPatternMatch> PlainMatches(const std::vector<PixelRun>& runs, float tolerance, float quality) {
    static constexpr std::array<uint8_t, 5> kPattern = {1, 1, 3, 1, 1};
    const auto pass = [&](const std::vector<PixelRun>& list) {
        std::vector<RunPatternMatch> found;
        for (size_t i = 2; i + 2 < list.size(); ++i)
            if (list[i].Colour == 0 && list[i].Length >= 3)
                if (auto m = ScanRunAnalysis::MatchRunPattern(std::span<const PixelRun>(list), static_cast<int32_t>(i) - 2,
                                                              kPattern, 7.0f, tolerance, quality))
                    found.push_back(*m);
        return found;
    };
    std::vector<RunPatternMatch> matches = pass(runs);
    if (runs.empty()) return matches;
    std::vector<PixelRun> once, twice;
    ScanRunAnalysis::MergeShortRunValues(runs, 255, 1, once);
    ScanRunAnalysis::MergeShortRunValues(once, 0, 1, twice);
    if (twice.size() == runs.size()) return matches;
    for (const RunPatternMatch& m : pass(twice))
        if (ScanRunAnalysis::FindMatchingRun(matches, m, 2) < 0) matches.push_back(m);
    return matches;
}

TEST(QrStripChecks, PreCheckedMatchesAreThePlainMatches) {
    std::mt19937 random(23);
    QrStripScratch scratch;
    std::vector<PixelRun> runs;
    size_t total = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        // Runs of 1-8 pixels, often in module multiples of a finder, so that
        // windows fall on both sides of every bound.
        std::vector<uint8_t> strip;
        const int module = 1 + static_cast<int>(random() % 4);
        uint8_t colour = random() % 2 == 0 ? 0 : 255;
        while (strip.size() < 20 + random() % 200) {
            const int modules = random() % 3 == 0 ? 3 : 1;
            const int length = std::max(1, modules * module + static_cast<int>(random() % 5) - 2);
            strip.insert(strip.end(), static_cast<size_t>(length), colour);
            colour = static_cast<uint8_t>(~colour);
        }
        const float tolerance = trial % 2 == 0 ? 0.8f : 0.7f;
        const float quality = trial % 3 == 0 ? 0.55f : trial % 3 == 1 ? 0.65f : 0.75f;
        ScanRunAnalysis::RunValuesOfRow(strip, runs);
        const std::vector<RunPatternMatch> expected = PlainMatches(runs, tolerance, quality);
        const std::vector<RunPatternMatch>& got = F::MatchFinderRuns(strip, tolerance, quality, scratch);
        ASSERT_EQ(got.size(), expected.size()) << trial;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Start, expected[i].Start);
            EXPECT_EQ(got[i].End, expected[i].End);
            EXPECT_EQ(got[i].Score, expected[i].Score);
        }
        total += got.size();
    }
    EXPECT_GT(total, 1000u);  // the strips hold matches to compare
}

TEST(QrStripChecks, SpecksOfOneColourAndWideTolerancesGiveThePlainMatches) {
    // The second pass skips the merge of a colour without inner specks, and
    // the pre-check leaves out cores no longer than a neighbour only while
    // the core's bounds lie above the ones' (tolerances below 0.95).
    struct Case {
        bool lightSpecks, darkSpecks;
        float tolerance;
    };
    const Case cases[] = {{true, false, 0.8f}, {false, true, 0.8f}, {true, false, 0.7f}, {false, true, 0.7f},
                          {true, true, 0.8f},  {true, true, 0.95f}, {true, true, 1.2f},  {false, false, 1.0f}};
    std::mt19937 random(57);
    QrStripScratch scratch;
    std::vector<PixelRun> runs;
    for (const Case& c : cases) {
        size_t total = 0;
        for (int trial = 0; trial < 4000; ++trial) {
            std::vector<uint8_t> strip;
            const int module = 1 + static_cast<int>(random() % 4);
            uint8_t colour = random() % 2 == 0 ? 0 : 255;
            while (strip.size() < 20 + random() % 200) {
                const int modules = random() % 3 == 0 ? 3 : 1;
                int length = std::max(1, modules * module + static_cast<int>(random() % 5) - 2);
                if (random() % 6 == 0) length = 1;
                if (length == 1 && !(colour == 0 ? c.darkSpecks : c.lightSpecks)) length = 2;
                strip.insert(strip.end(), static_cast<size_t>(length), colour);
                colour = static_cast<uint8_t>(~colour);
            }
            ScanRunAnalysis::RunValuesOfRow(strip, runs);
            const std::vector<RunPatternMatch> expected = PlainMatches(runs, c.tolerance, 0.55f);
            const std::vector<RunPatternMatch>& got = F::MatchFinderRuns(strip, c.tolerance, 0.55f, scratch);
            ASSERT_EQ(got.size(), expected.size()) << c.tolerance << " " << trial;
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].Start, expected[i].Start);
                EXPECT_EQ(got[i].End, expected[i].End);
                EXPECT_EQ(got[i].Score, expected[i].Score);
            }
            total += got.size();
        }
        EXPECT_GT(total, 500u) << c.tolerance;
    }
}

TEST(QrStripChecks, GridVisitsWhatTheQueryListsLessTheDroppedItems) {
    std::mt19937 random(5);
    SpatialGrid grid(700, 500);
    std::vector<Point> places(3000);
    for (size_t i = 0; i < places.size(); ++i) {
        places[i] = {static_cast<int32_t>(random() % 700), static_cast<int32_t>(random() % 500)};
        grid.Add(static_cast<int32_t>(i), places[i]);
    }
    std::vector<bool> dropped(places.size(), false);
    std::vector<int32_t> listed, visited;
    for (int query = 0; query < 400; ++query) {
        const Point at{static_cast<int32_t>(random() % 700), static_cast<int32_t>(random() % 500)};
        const double radius = 1 + random() % 60;
        grid.QueryRadius(at, radius, listed);
        std::erase_if(listed, [&](int32_t i) { return dropped[static_cast<size_t>(i)]; });
        visited.clear();
        grid.VisitRadius(at, radius, [&](int32_t i) {
            visited.push_back(i);
            if (random() % 4 == 0) dropped[static_cast<size_t>(i)] = true;
            return !dropped[static_cast<size_t>(i)];
        });
        ASSERT_EQ(visited, listed) << query;
    }
}

QrFinderRowHit RowHit(int32_t y, int32_t x0, int32_t x1) { return QrFinderRowHit::Make(0.9f, {x0, y}, {x1, y}); }

TEST(QrStripChecks, SegmentHitsCountOnceByTheirRowAndBothEnds) {
    constexpr int32_t kFar = 1 << 20;
    const struct {
        const char* what;
        QrHitList rows, segments;
        std::vector<bool> kept;
    } cases[] = {
        {"the hit of the whole row", {RowHit(3, 10, 40), RowHit(4, 10, 40)}, {RowHit(4, 10, 40)}, {false}},
        {"the same ends on another row", {RowHit(3, 10, 40)}, {RowHit(2, 10, 40), RowHit(4, 10, 40)}, {true, true}},
        {"one end off by a pixel", {RowHit(3, 10, 40)}, {RowHit(3, 11, 40), RowHit(3, 10, 41)}, {true, true}},
        {"no row hits", {}, {RowHit(0, 1, 9), RowHit(7, 1, 9)}, {true, true}},
        // Hits a million pixels apart, whose row, start and end folded into
        // one word by shifts and exclusive or would be the same.
        {"a wide picture, rows apart", {RowHit(0, kFar + 101, kFar + 130)}, {RowHit(1, 100, 130)}, {true}},
        {"a wide picture, one row", {RowHit(5, 1, 50)}, {RowHit(5, 0, kFar + 50)}, {true}},
        {"row hits on the rows around", {RowHit(1, 5, 30), RowHit(2, 60, 90), RowHit(2, 5, 30), RowHit(3, 5, 30)},
         {RowHit(2, 5, 30), RowHit(2, 6, 30), RowHit(2, 60, 90)}, {false, true, false}},
    };
    for (const auto& c : cases) {
        QrHitList hits = c.rows;
        F::AddSegmentHits(hits, c.segments);
        QrHitList expected = c.rows;
        for (size_t i = 0; i < c.segments.size(); ++i)
            if (c.kept[i]) expected.push_back(c.segments[i]);
        ASSERT_EQ(hits.size(), expected.size()) << c.what;
        for (size_t i = 0; i < hits.size(); ++i) {
            EXPECT_EQ(hits[i].Start(), expected[i].Start()) << c.what;
            EXPECT_EQ(hits[i].End(), expected[i].End()) << c.what;
        }
    }
    // Dense rows of hits against the plain lookup among every row hit.
    std::mt19937 random(17);
    QrHitList rows, segments;
    for (int32_t y = 0; y < 300; ++y) {
        for (int n = static_cast<int>(random() % 6); n > 0; --n) {
            const int32_t x = static_cast<int32_t>(random() % 40);
            rows.push_back(RowHit(y, x, x + static_cast<int32_t>(random() % 4)));
        }
        for (int32_t x = 0; x < 40; x += 1 + static_cast<int32_t>(random() % 3))
            if (random() % 3 == 0) segments.push_back(RowHit(y, x, x + static_cast<int32_t>(random() % 4)));
    }
    std::erase_if(segments, [&, before = std::optional<QrFinderRowHit>{}](const QrFinderRowHit& h) mutable {
        const bool same = before && before->StartY == h.StartY && before->StartX == h.StartX && before->EndX == h.EndX;
        before = h;
        return same;
    });
    QrHitList expected = rows;
    for (const QrFinderRowHit& h : segments)
        if (std::none_of(rows.begin(), rows.end(), [&](const QrFinderRowHit& r) {
                return r.StartY == h.StartY && r.StartX == h.StartX && r.EndX == h.EndX;
            }))
            expected.push_back(h);
    QrHitList hits = rows;
    F::AddSegmentHits(hits, segments);
    ASSERT_EQ(hits.size(), expected.size());
    for (size_t i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(hits[i].Start(), expected[i].Start()) << i;
        EXPECT_EQ(hits[i].End(), expected[i].End()) << i;
    }
    EXPECT_GT(hits.size(), rows.size() + 100);
    EXPECT_LT(hits.size(), rows.size() + segments.size());
}

}  // namespace
}  // namespace zelkar::recognition
