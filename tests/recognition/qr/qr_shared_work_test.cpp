// Work the QR readers share or skip: the one-pass row scan, runs cut from
// gray pixels, the warp histogram without the warp, and the samplings kept
// for a symbol attempt all give what the plain forms give.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <random>
#include <utility>
#include <vector>

#include "qr_test_support.hpp"
#include "recognition/core/binarizer.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/min_max_filter.hpp"
#include "recognition/qr/qr_corner_estimator.hpp"
#include "recognition/qr/qr_finder_pattern_finder.hpp"
#include "recognition/qr/qr_grid_sampler.hpp"
#include "recognition/qr/qr_sampling_memo.hpp"

namespace zelkar::recognition {
namespace {

using F = QrFinderPatternFinder;

// Rows of random bars (1-12 pixels) at random dark and light levels, with
// flat stretches and one-pixel specks: finder-like hits, contrast that
// differs between segments, rows without contrast.
GrayImage BarPicture(int32_t width, int32_t height, uint32_t seed) {
    // The standard fixes the number sequence of std::mt19937 for a given seed, and the values are
    // cut with % instead of a library distribution, so a width, height and seed name the same
    // picture on each platform.
    std::mt19937 random(seed);
    GrayImage image(width, height, 200);
    for (int32_t y = 0; y < height; ++y) {
        // Kind 0 is a flat row, 1 has bars whose levels are overwritten by 120-139, 2 has clean
        // bars, and 3 and 4 have bars with up to 15 levels of noise either way.
        const int kind = static_cast<int>(random() % 5);
        int32_t x = 0;
        bool dark = random() % 2 == 0;
        // Dark is 0-119 and light 130-255, so clean bars differ by at least 11 levels. Noise can
        // make them overlap: 119 + 15 = 134 lies above 130 - 15 = 115.
        const uint8_t darkLevel = static_cast<uint8_t>(random() % 120), lightLevel = static_cast<uint8_t>(130 + random() % 126);
        while (x < width) {
            const int32_t run = kind == 0 ? width : 1 + static_cast<int32_t>(random() % 12);
            for (int32_t i = 0; i < run && x < width; ++i, ++x) {
                int v = dark ? darkLevel : lightLevel;
                if (kind == 1) v = 120 + static_cast<int>(random() % 20);  // no contrast
                if (kind >= 3) v += static_cast<int>(random() % 31) - 15;   // noise
                // The clamp matters for noisy rows: a light 255 + 15 = 270 would wrap to 14 in a
                // byte and turn a light pixel dark.
                image.Pixels[static_cast<size_t>(x + y * width)] = static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
            dark = !dark;
        }
    }
    return image;
}

void ExpectSameHits(const QrHitList& a, const QrHitList& b) {
    // A failed ASSERT leaves only this helper, which keeps the loop from indexing past the shorter
    // list; the calling test carries on with its next comparison.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Start(), b[i].Start()) << i;
        EXPECT_EQ(a[i].End(), b[i].End()) << i;
        // Qualities are compared without a tolerance, so a scan that sums its floats in another
        // order can fail here even when it finds the same hits.
        EXPECT_EQ(a[i].Quality, b[i].Quality) << i;
    }
}

// The combined scan has to return two lists, each equal in content and order to the one its
// separate scan returns. Both sides must be given the same segment length, 512.
TEST(QrSharedWork, OnePassRowScanGivesTheRowAndSegmentHits) {
    // Widths around the segment length and its half, odd and even.
    for (int32_t width : {1, 7, 255, 256, 511, 512, 513, 767, 768, 1000, 1301}) {
        const GrayImage image = BarPicture(width, 24, static_cast<uint32_t>(width));
        const F::RowScanHits one = F::ScanRowsAndSegments(image, 512);
        ExpectSameHits(one.Rows, F::ScanRows(image, 1, 0, 0));
        ExpectSameHits(one.Segments, F::ScanRowSegments(image, 512));
    }
    // Rows that repeat the row above (their hits are the row above's).
    size_t repeated = 0;
    for (int32_t width : {40, 700, 1301}) {
        GrayImage image = BarPicture(width, 40, static_cast<uint32_t>(width) + 1);
        // Going down the picture makes the copies chain: row 1 takes row 0, row 2 takes the new
        // row 1, and so on to row 3. Row 4 keeps its own bars, so the 40 rows form ten groups of
        // four equal rows.
        for (int32_t y = 1; y < image.Height; ++y)
            if (y % 4 != 0)
                std::copy_n(image.Pixels.begin() + (y - 1) * width, width, image.Pixels.begin() + y * width);
        const F::RowScanHits one = F::ScanRowsAndSegments(image, 512);
        repeated += one.Rows.size();
        ExpectSameHits(one.Rows, F::ScanRows(image, 1, 0, 0));
        ExpectSameHits(one.Segments, F::ScanRowSegments(image, 512));
    }
    // Two empty lists would compare equal, so at least one hit has to come from the pictures with
    // repeated rows for the loop above to prove anything.
    EXPECT_GT(repeated, 0u);
    // A symbol on a light page wider than a segment.
    const GrayImage grid = qrtest::ZintGrid(58, "--vers=2", "ROW SCAN");
    // Skipping returns from the test here, but the comparisons above have already run and their
    // failures still count.
    if (grid.Width == 0) GTEST_SKIP() << "zint is not available";
    const GrayImage symbol = qrtest::DrawGrid(grid, 9.5, 4, 7);
    // The symbol is pasted from column 300, so it may be at most 900 pixels wide; a wider one
    // would spill into the next row and, on the last row, past the end of the buffer.
    GrayImage page(1200, symbol.Height, 250);
    for (int32_t y = 0; y < symbol.Height; ++y)
        for (int32_t x = 0; x < symbol.Width; ++x)
            page.Pixels[static_cast<size_t>(300 + x + y * page.Width)] = symbol.Pixels[static_cast<size_t>(x + y * symbol.Width)];
    const F::RowScanHits one = F::ScanRowsAndSegments(page, 512);
    EXPECT_FALSE(one.Rows.empty());
    ExpectSameHits(one.Rows, F::ScanRows(page, 1, 0, 0));
    ExpectSameHits(one.Segments, F::ScanRowSegments(page, 512));
}

TEST(QrSharedWork, RunsAtALevelAreTheRunsOfTheBinarisedStrip) {
    std::mt19937 random(37);
    // Both vectors live through the whole loop, so runs left over from an earlier trial in just
    // one of them would show up as a difference in size.
    std::vector<PixelRun> direct, binarised;
    for (int trial = 0; trial < 2000; ++trial) {
        std::vector<uint8_t> pixels(1 + random() % 70);
        // A flat strip holds only levels 100-102, so most random levels leave it as a single run,
        // while the other strips change colour often.
        const bool flat = trial % 3 == 0;
        for (uint8_t& p : pixels) p = flat ? static_cast<uint8_t>(100 + random() % 3) : static_cast<uint8_t>(random());
        // Each seventh trial takes an end of the range: trial 7 is odd and uses 255, trial 14 is
        // even and uses 0. Random levels would seldom land there.
        const int32_t level = trial % 7 == 0 ? (trial % 2 == 0 ? 0 : 255) : static_cast<int32_t>(random() % 256);
        // The image gets its own copy of the pixels, because the gray values are needed again
        // below for the direct cut.
        GrayImage strip(static_cast<int32_t>(pixels.size()), 1, std::vector<uint8_t>(pixels));
        const GrayImage bin = Binarizer::ApplyThreshold(strip, static_cast<uint8_t>(level));
        ScanRunAnalysis::RunValuesOfRow(bin.Pixels, binarised);
        F::RunsAtLevel(pixels, level, direct);
        ASSERT_EQ(direct.size(), binarised.size()) << trial;
        for (size_t i = 0; i < direct.size(); ++i) {
            EXPECT_EQ(direct[i].Start, binarised[i].Start);
            EXPECT_EQ(direct[i].Length, binarised[i].Length);
            EXPECT_EQ(direct[i].Colour, binarised[i].Colour);
        }
    }
}

TEST(QrSharedWork, StripLevelIsTheOtsuLevelOfTheCounts) {
    std::mt19937 random(91);
    std::array<int32_t, 256> counts;
    for (int trial = 0; trial < 3000; ++trial) {
        counts.fill(0);
        // Sparse and dense strips, a heavy dark level, and counts whose level
        // sums pass 2^24 (the running float sums round there).
        const int pixels = trial % 10 == 0 ? 200000 : 1 + static_cast<int>(random() % 1200);
        // The span is limited so that lo + span - 1 stays within the 256 counts: with lo = 199 it
        // is at most 57, and the top level is 199 + 56 = 255.
        const int lo = static_cast<int>(random() % 200), span = 1 + static_cast<int>(random() % (256 - lo));
        for (int p = 0; p < pixels; ++p) ++counts[static_cast<size_t>(lo + static_cast<int>(random() % span))];
        // Five million pixels at one level bring the level sum past 2^24 = 16777216 from level 4
        // on, where 4 x 5000000 = 20000000. The 200000-pixel strips get there once their mean
        // level is about 84.
        if (trial % 7 == 0) counts[static_cast<size_t>(lo)] += 5000000;
        // Each strip has at least one pixel, so both searches end on an occupied level, and first
        // never passes last.
        int first = 0, last = 255;
        while (first < 255 && counts[static_cast<size_t>(first)] == 0) ++first;
        while (last > 0 && counts[static_cast<size_t>(last)] == 0) --last;
        // The level is checked with the tightest bounds and then with the full range, since empty
        // levels at either end must not make the two forms differ.
        ASSERT_EQ(F::StripLevel(counts, first, last), Binarizer::OtsuThresholdOfCounts(counts, first, last)) << trial;
        ASSERT_EQ(F::StripLevel(counts, 0, 255), Binarizer::OtsuThresholdOfCounts(counts, 0, 255)) << trial;
    }
}

TEST(QrSharedWork, StripLevelOfFewOccupiedLevels) {
    // Empty levels inside, below and above the occupied ones split as the
    // occupied level before them: the level is an occupied one, as the plain
    // rule gives it, bounds beyond the occupied levels included.
    struct Case {
        std::vector<std::pair<int, int32_t>> levels;  // level, count
        int32_t lo, hi;
    };
    // The first two cases have one occupied level, so no split puts pixels on both sides. The case
    // 60..220 has empty levels below, between and above its two occupied ones, 100 and 180.
    const Case cases[] = {
        {{{0, 5}}, 0, 0},
        {{{90, 3}}, 0, 255},
        {{{10, 4}, {11, 4}}, 10, 11},
        {{{0, 1}, {255, 1}}, 0, 255},
        {{{40, 7}, {41, 1}, {200, 7}}, 0, 255},
        {{{30, 2}, {130, 50}, {131, 50}, {240, 2}}, 30, 240},
        {{{100, 6}, {180, 6}}, 60, 220},
        {{{5, 100000}, {250, 70000}}, 5, 250},
        // Counts on both sides of 2^15 over more than four levels.
        {{{3, 32767}, {4, 1}, {9, 5}, {200, 32767}, {255, 32767}}, 0, 255},
        {{{3, 32767}, {4, 1}, {9, 5}, {200, 32768}, {255, 32767}}, 0, 255},
        {{{20, 1}, {21, 2}, {22, 3}, {23, 4}, {24, 5}, {25, 6}, {26, 7}, {27, 8}, {28, 9}}, 20, 28},
    };
    for (const Case& c : cases) {
        std::array<int32_t, 256> counts{};
        // Counts are assigned, not added, so a level listed twice in one case would keep only its
        // last count.
        for (const auto& [level, count] : c.levels) counts[static_cast<size_t>(level)] = count;
        EXPECT_EQ(F::StripLevel(counts, c.lo, c.hi), Binarizer::OtsuThresholdOfCounts(counts, c.lo, c.hi))
            << c.levels.front().first << " " << c.lo << ".." << c.hi;
    }
    // No pixel between the bounds: level 0.
    std::array<int32_t, 256> counts{};
    // The nine pixels at level 3 lie below the lower bound 10 and must not influence the result.
    // The expected 0 is written out here instead of being taken from the plain rule.
    counts[3] = 9;
    EXPECT_EQ(F::StripLevel(counts, 10, 200), 0);
}

TEST(QrSharedWork, WarpHistogramCountsTheWarpedPixels) {
    const GrayImage image = BarPicture(90, 70, 5);
    // Inside, partly outside, turned, and a quadrilateral whose map has a
    // line at infinity inside the warp.
    const std::vector<QuadrilateralF> quads = {
        {{10, 10}, {60, 12}, {58, 55}, {8, 50}},
        {{-20, -15}, {100, -5}, {120, 90}, {-10, 80}},
        {{45, 0}, {89, 35}, {45, 69}, {0, 35}},
        {{10, 10}, {80, 10}, {11, 60}, {79, 60}},
    };
    for (const QuadrilateralF& q : quads) {
        for (const auto [w, h] : {std::pair{51, 46}, std::pair{1, 1}, std::pair{130, 20}}) {
            // The rectangle runs to the last pixel index, so a warp 51 wide uses 50. For the 1 by
            // 1 warp both sides are 0 and the rectangle has no extent.
            const HomographyMatrix m =
                QrGridSampler::RectangleToQuad(static_cast<float>(w - 1), static_cast<float>(h - 1), q);
            // Both forms get the same matrix, so only the sampling and counting are compared. The
            // plain warp is told to use 255, which the direct histogram has to match without being
            // given that value.
            const auto expected = MinMaxFilter::Histogram(QuadrilateralWarp::WarpNearest(image, w, h, m, 255));
            const auto counted = QrCornerEstimator::WarpedHistogram(image, w, h, m);
            // Three-iterator std::equal takes its length from the expected histogram, so the
            // counted one must have at least as many entries.
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), counted.begin()));
        }
    }
}

TEST(QrSharedWork, DarkFractionCountsTheSampledLine) {
    const GrayImage image = BarPicture(40, 30, 7);
    std::mt19937 random(3);
    for (int trial = 0; trial < 500; ++trial) {
        // Coordinates reach ten pixels beyond the image on both sides, -10 to 49 for the width of
        // 40. The remainder is made signed before 10 is taken off, as an unsigned one would wrap
        // below zero.
        const auto coordinate = [&](int32_t size) { return static_cast<int32_t>(random() % (size + 20)) - 10; };
        const Point p{coordinate(40), coordinate(30)}, q{coordinate(40), coordinate(30)};
        const int32_t threshold = static_cast<int32_t>(random() % 256);
        const GrayImage strip = ImageOps::SampleLine(image, p, q, 255);
        // A pixel exactly at the threshold counts as dark.
        const auto dark = std::count_if(strip.Pixels.begin(), strip.Pixels.end(), [&](uint8_t v) { return v <= threshold; });
        // Both sides must divide the same two whole numbers for the doubles to be equal. An empty
        // strip would give 0 / 0, a NaN that equals nothing, so the line needs at least one pixel
        // even when its ends coincide.
        EXPECT_EQ(QrCornerEstimator::DarkFraction(p, q, image, threshold),
                  static_cast<double>(dark) / static_cast<double>(strip.Pixels.size()));
    }
}

TEST(QrSharedWork, KeptSamplingsAreThoseOfTheirOwnPicture) {
    const GrayImage a = BarPicture(80, 80, 11), b = BarPicture(80, 80, 12);
    const QuadrilateralF quad{{5, 6}, {70, 4}, {72, 75}, {3, 70}};
    // The reference samplings are taken before the memo scope below opens, so they cannot come
    // from samplings kept by it.
    const GrayImage plainA = QrGridSampler::WarpRegion(quad, a, 21, 21, 5, true);
    const GrayImage plainB = QrGridSampler::WarpRegion(quad, b, 21, 21, 5, true);
    const GrayImage plainNearest = QrGridSampler::WarpRegion(quad, a, 21, 21, 5, false);
    const GrayImage plainModules = QrGridSampler::SampleModules(quad, a, 21, 21);
    // If both pictures gave the same pixels, handing out the sampling of the wrong one would go
    // unnoticed below.
    ASSERT_NE(plainA.Pixels, plainB.Pixels);
    const QrSamplingMemo::Scope memo;
    // The first round gives the memo samplings to keep, and the second asks for the same ones
    // again after other pictures and filters have been sampled in between.
    for (int round = 0; round < 2; ++round) {
        // Same quadrilateral and size, another picture or another filter: never the kept one.
        EXPECT_EQ(QrGridSampler::WarpRegion(quad, a, 21, 21, 5, true).Pixels, plainA.Pixels);
        EXPECT_EQ(QrGridSampler::WarpRegion(quad, b, 21, 21, 5, true).Pixels, plainB.Pixels);
        EXPECT_EQ(QrGridSampler::WarpRegion(quad, a, 21, 21, 5, false).Pixels, plainNearest.Pixels);
        EXPECT_EQ(QrGridSampler::SampleModules(quad, a, 21, 21).Pixels, plainModules.Pixels);
        {
            // A picture made and dropped inside a nested scope leaves nothing behind.
            const QrSamplingMemo::Scope inner;
            // Declared after the inner scope, this picture is destroyed before that scope closes.
            // The next round makes a new one, possibly at the same address, so a kept sampling
            // must not outlive it.
            const GrayImage c = BarPicture(80, 80, 13);
            // The expected pixels come from the warp itself, not from WarpRegion: 21 modules of 5
            // pixels make 105, and the map runs to the last index, 104.
            EXPECT_EQ(QrGridSampler::WarpRegion(quad, c, 21, 21, 5, true).Pixels,
                      QuadrilateralWarp::WarpInterpolated(
                          c, 105, 105, QrGridSampler::RectangleToQuad(104, 104, quad), 255).Pixels);
        }
    }
}

// The finder search step by step, each step over the whole list.
std::vector<QrFinderPatternPtr> StagedSearch(const GrayImage& image) {
    const F::RowScanHits scanned = F::ScanRowsAndSegments(image, 512);
    QrHitList hits = scanned.Rows;
    // Segment hits are added after all row hits, and only if no hit in the list has the same row,
    // start and end. Quality is not compared, so the hit already listed stays. Hits added earlier
    // in this loop are searched too.
    for (const QrFinderRowHit& h : scanned.Segments) {
        const bool seen = std::any_of(hits.begin(), hits.end(), [&](const QrFinderRowHit& o) {
            return o.StartY == h.StartY && o.StartX == h.StartX && o.EndX == h.EndX;
        });
        if (!seen) hits.push_back(h);
    }
    std::vector<QrFinderPatternPtr> candidates = F::BuildCandidates(hits, HitClusterParams{}, true);
    // The order matters: the rescan works on the candidates in place before the row check sifts
    // them, and the column hits are added before the cross check. Each Keep step returns the list
    // that the next step works on.
    F::RescanRowsAll(candidates, image, HitClusterParams{});
    candidates = F::KeepRowCheckedAndMerge(candidates);
    F::AddColumnHitsAll(candidates, image, HitClusterParams{});
    candidates = F::KeepCrossChecked(candidates);
    F::FinalizePatterns(candidates, image);
    return F::KeepAxisConsistent(candidates);
}

TEST(QrSharedWork, FinderSearchKeepsTheCandidatesOfItsSteps) {
    // Symbols on grain dense enough for thousands of first candidates, most
    // of them turned down by the row check, and bar rows.
    const GrayImage grid = qrtest::ZintGrid(58, "--vers=3", "STEPS OF THE SEARCH");
    if (grid.Width == 0) GTEST_SKIP() << "zint is not available";
    const GrayImage symbol = qrtest::DrawGrid(grid, 4.5, 4, 9);
    std::mt19937 random(11);
    GrayImage grain(700, 420);
    // Each pixel is drawn alone, dark at 40-79 or light at 170-229, so short runs of strong
    // contrast abound and chance finder ratios are frequent.
    for (uint8_t& p : grain.Pixels) p = static_cast<uint8_t>(random() % 2 == 0 ? 40 + random() % 40 : 170 + random() % 60);
    for (int32_t y = 0; y < symbol.Height && y < grain.Height; ++y)
        for (int32_t x = 0; x < symbol.Width && 350 + x < grain.Width; ++x)
            grain.Pixels[static_cast<size_t>(350 + x + y * grain.Width)] = symbol.Pixels[static_cast<size_t>(x + y * symbol.Width)];
    size_t found = 0;
    // The cast gives both list elements the type const GrayImage*; grain is not const, and a
    // braced list of two different pointer types would not compile.
    for (const GrayImage* image : {static_cast<const GrayImage*>(&grain), &symbol}) {
        const std::vector<QrFinderPatternPtr> staged = StagedSearch(*image);
        const std::vector<QrFinderPatternPtr> search = F::FindFinderPatterns(*image);
        ASSERT_EQ(search.size(), staged.size());
        // Candidates are compared by position, so the search must also return them in the order of
        // the staged steps, with exactly equal centres.
        for (size_t i = 0; i < search.size(); ++i) {
            EXPECT_EQ(search[i]->CentreX, staged[i]->CentreX) << i;
            EXPECT_EQ(search[i]->CentreY, staged[i]->CentreY) << i;
            EXPECT_EQ(search[i]->RowHits.size(), staged[i]->RowHits.size()) << i;
            EXPECT_EQ(search[i]->ColumnHits.size(), staged[i]->ColumnHits.size()) << i;
            EXPECT_EQ(search[i]->Primary().Width, staged[i]->Primary().Width) << i;
            EXPECT_EQ(search[i]->Secondary().Width, staged[i]->Secondary().Width) << i;
            EXPECT_EQ(search[i]->Coverage, staged[i]->Coverage) << i;
        }
        found += search.size();
    }
    // A QR symbol has three finder patterns and both pictures hold the symbol, hence 2 x 3 = 6.
    // The bound also keeps two empty results from passing as agreement.
    EXPECT_GE(found, 6u);
    const GrayImage bars = BarPicture(1301, 60, 5);
    // For the bar rows only the number of candidates is compared, not their places.
    EXPECT_EQ(F::FindFinderPatterns(bars).size(), StagedSearch(bars).size());
    // A search out of time gives nothing.
    const std::atomic<bool> expired{true};
    // The flag is already set when the search starts and is passed by address, so the search reads
    // it through the pointer; the calls above leave it out and run without a limit.
    EXPECT_TRUE(F::FindFinderPatterns(grain, &expired).empty());
}

}  // namespace
}  // namespace zelkar::recognition
