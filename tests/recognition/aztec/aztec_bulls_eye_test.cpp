// The bull's-eye search: the ring-pattern tests, the candidate's centre on
// its line, one candidate per bull's eye over the scanned rows, re-centring,
// grouping, and the small pixel walks.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "recognition/aztec/aztec_ring_window.hpp"
#include "recognition/aztec/aztec_test_support.hpp"

namespace zelkar::recognition {
namespace {

using aztec_test::Render;
using aztec_test::ZintWindow;

std::vector<AztecBullsEyeCandidate> ScanRows(AztecScanImage& image) {
    std::vector<AztecBullsEyeCandidate> found;
    for (int32_t y = 1; y < image.Height(); y += 2)
        AztecReader::FindBullsEyes(image.Runs({0, y}, {image.Width() - 1, y}, image.RowThreshold(y)), 0, {0, y},
                                   {image.Width(), y}, found, image);
    return found;
}

TEST(AztecBullsEye, RingPatternTolerance) {
    struct Case {
        std::vector<int32_t> runs;
        bool ring;
    };
    const Case cases[] = {
        {{3, 3, 3, 3, 3, 3, 3}, true},
        {{3, 3, 3, 5, 3, 3, 3}, true},    // centre within the tolerance (2)
        {{3, 3, 3, 6, 3, 3, 3}, false},   // centre beyond it
        {{2, 3, 4, 3, 2, 3, 4}, true},    // others differ by 2
        {{1, 3, 4, 3, 2, 3, 4}, false},   // by 3
        {{6, 6, 6, 10, 6, 6, 6}, true},   // tolerance 4.5 rounds to 4 (halves to even)
        {{6, 6, 6, 11, 6, 6, 6}, false},
        {{3, 3, 3, 3, 3, 3}, false},      // even count
    };
    for (const Case& c : cases) {
        const int32_t count = static_cast<int32_t>(c.runs.size());
        EXPECT_EQ(AztecReader::RunsLookLikeRings(c.runs, 0, count), c.ring) << ::testing::PrintToString(c.runs);
        EXPECT_EQ(AztecReader::TryCandidateAt(c.runs, 0, count, {0, 9}, {100, 9}).has_value(), c.ring)
            << ::testing::PrintToString(c.runs);
    }
    // The window must lie within the runs.
    const std::vector<int32_t> runs(10, 2);
    EXPECT_FALSE(AztecReader::RunsLookLikeRings(runs, 4, 7));
    EXPECT_FALSE(AztecReader::TryCandidateAt(runs, 0, 11, {0, 0}, {10, 0}));
    EXPECT_FALSE(AztecReader::TryCandidateAt(runs, -1, 7, {0, 0}, {10, 0}));
}

TEST(AztecBullsEye, CandidateCentreOnItsLine) {
    const std::vector<int32_t> runs = {5, 3, 3, 3, 3, 3, 3, 3, 9};
    auto c = AztecReader::TryCandidateAt(runs, 1, 7, {0, 7}, {60, 7});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->StartOffset, 5);
    EXPECT_EQ(c->EndOffset, 26);
    EXPECT_EQ(c->PatternWidth, 21);
    EXPECT_EQ(c->ModuleEstimate, 3.0f);  // 21 / 6 in integers
    EXPECT_FALSE(c->IsFullRange);
    EXPECT_TRUE(c->IsHorizontal);
    EXPECT_EQ(c->Centre(), (Point{15, 7}));
    EXPECT_EQ(c->GroupIndex, -1);
    // A vertical line and a shallow one.
    c = AztecReader::TryCandidateAt(runs, 1, 7, {4, 10}, {4, 90});
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->IsHorizontal);
    EXPECT_EQ(c->Centre(), (Point{4, 25}));
    c = AztecReader::TryCandidateAt(runs, 1, 7, {0, 0}, {100, 50});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Centre(), (Point{15, 8}));  // 7.5 + 0.5 truncated
    const std::vector<int32_t> eleven(11, 4);
    c = AztecReader::TryCandidateAt(eleven, 0, 11, {0, 0}, {100, 0});
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->IsFullRange);
    EXPECT_EQ(c->ModuleEstimate, 4.0f);
}

TEST(AztecBullsEye, OneCandidatePerBullsEye) {
    struct Case {
        const char* options;
        double module;
        bool fullRange;
    };
    for (const Case& c : {Case{"--vers=1", 3, false}, Case{"--vers=4", 4, false}, Case{"--vers=9", 3, true},
                          Case{"--vers=6", 5, true}}) {
        const GrayImage g = Render(ZintWindow("bull's eye", c.options), c.module, 3);
        AztecScanImage image(g);
        const auto found = ScanRows(image);
        ASSERT_EQ(found.size(), 1u) << c.options;
        EXPECT_EQ(found[0].IsFullRange, c.fullRange) << c.options;
        // The centre lies in the centre module, and re-centring puts it in
        // the module's middle.
        const int32_t n = ZintWindow("bull's eye", c.options).Width;
        const double middle = (3 + (n - 1) / 2.0 + 0.5) * c.module - 0.5;
        EXPECT_LE(std::abs(found[0].CentreX - middle), c.module / 2 + 0.5) << c.options;
        const Point p = AztecReader::RecentreCandidate(found[0], image);
        EXPECT_LE(std::abs(p.X - middle), 0.5) << c.options;
        EXPECT_LE(std::abs(p.Y - middle), 0.5) << c.options;
    }
    // Nothing in a blank picture or in bars.
    GrayImage blank(120, 80, 255);
    AztecScanImage b(blank);
    EXPECT_TRUE(ScanRows(b).empty());
}

TEST(AztecBullsEye, GroupsKeepTheBestCentredMember) {
    const GrayImage g = Render(ZintWindow("group", "--vers=2"), 4, 2);
    AztecScanImage image(g);
    auto found = ScanRows(image);
    ASSERT_EQ(found.size(), 1u);
    const Point p = AztecReader::RecentreCandidate(found[0], image);
    AztecBullsEyeCandidate exact = found[0], off = found[0], far = found[0];
    exact.CentreX = p.X, exact.CentreY = p.Y;
    off.CentreX = p.X + 1, off.CentreY = p.Y - 1;  // within one module estimate
    far.CentreX = p.X + 40;
    std::vector<AztecBullsEyeCandidate> list = {off, far, exact};
    AztecReader::GroupCandidates(list, image);
    ASSERT_EQ(list.size(), 3u);
    // Groups in order: (off, exact), then far.
    EXPECT_EQ(list[0].CentreX, off.CentreX);
    EXPECT_EQ(list[1].CentreX, exact.CentreX);
    EXPECT_EQ(list[0].GroupIndex, 0);
    EXPECT_EQ(list[1].GroupIndex, 0);
    EXPECT_EQ(list[2].GroupIndex, 1);
    EXPECT_FALSE(list[0].IsSelected);
    EXPECT_TRUE(list[1].IsSelected);
    EXPECT_TRUE(list[2].IsSelected);
    // Equal scores: the earlier member stays.
    std::vector<AztecBullsEyeCandidate> twins = {exact, exact};
    AztecReader::GroupCandidates(twins, image);
    EXPECT_TRUE(twins[0].IsSelected);
    EXPECT_FALSE(twins[1].IsSelected);
}

TEST(AztecBullsEye, PixelWalks) {
    // A dark run from x = 3 to 6 on row 2 of a 10 x 5 picture.
    GrayImage g(10, 5, 255);
    for (int32_t x = 3; x <= 6; ++x) g.Pixels[static_cast<size_t>(x + 2 * 10)] = 0;
    const AztecScanImage image(g);
    EXPECT_EQ(AztecReader::EdgeOfRun({4, 2}, 0, image), (Point{3, 2}));
    EXPECT_EQ(AztecReader::EdgeOfRun({4, 2}, 2, image), (Point{6, 2}));
    EXPECT_EQ(AztecReader::EdgeOfRun({4, 2}, 1, image), (Point{4, 2}));
    // Light all the way to the border: (0, 0).
    EXPECT_EQ(AztecReader::EdgeOfRun({8, 2}, 2, image), (Point{}));
    EXPECT_EQ(AztecReader::EdgeOfRun({1, 0}, 1, image), (Point{}));
    EXPECT_EQ(AztecReader::EdgeOfRun({0, 4}, 0, image), (Point{}));
    EXPECT_EQ(AztecReader::EdgeOfRun({4, 2}, 7, image), (Point{}));
    // Strictly inside on all four sides.
    EXPECT_TRUE(AztecReader::PointInBox({5, 5}, {0, 0}, {10, 10}));
    EXPECT_FALSE(AztecReader::PointInBox({0, 5}, {0, 0}, {10, 10}));
    EXPECT_FALSE(AztecReader::PointInBox({5, 10}, {0, 0}, {10, 10}));
    EXPECT_TRUE(AztecReader::PointInBox({9, 1}, {0, 0}, {10, 10}));
}

// Runs along a row, cut sixteen pixels at a time, are those of the pixel
// walk: rows forwards and backwards, at every kind of threshold (none dark,
// all dark), clamped ends.
TEST(AztecBullsEye, RowRunsAreThoseOfThePixelWalk) {
    std::mt19937 random(12);
    GrayImage g(97, 9, 255);
    for (size_t i = 0; i < g.Pixels.size(); ++i)
        g.Pixels[i] = static_cast<uint8_t>(i % 9 < 2 ? random() % 256 : (i / 5) % 2 == 0 ? 40 + random() % 10 : 200);
    AztecScanImage image(g);
    const auto walked = [&](Point a, Point b, int32_t t) {
        std::vector<int32_t> runs;
        const int32_t step = a.X <= b.X ? 1 : -1;
        bool previous = false;
        for (int32_t x = std::clamp(a.X, 0, 96);; x += step) {
            const bool dark = g.Pixels[static_cast<size_t>(x + a.Y * 97)] < t;
            if (!runs.empty() && dark == previous) ++runs.back();
            else runs.push_back(1);
            previous = dark;
            if (x == std::clamp(b.X, 0, 96)) break;
        }
        return runs;
    };
    for (const int32_t t : {0, 1, 2, 45, 128, 200, 201, 255, 256, 300})
        for (const auto& [a, b] : {std::pair{Point{0, 3}, Point{96, 3}}, std::pair{Point{-5, 1}, Point{120, 1}},
                                   std::pair{Point{90, 7}, Point{4, 7}}, std::pair{Point{17, 8}, Point{17, 8}},
                                   std::pair{Point{3, 0}, Point{40, 0}}})
            EXPECT_EQ(image.Runs(a, b, t), walked(a, b, t)) << t << " " << a.X << ".." << b.X;
}

TEST(AztecBullsEye, WholeRowRunsIntoAReusedListAreTheLinesRuns) {
    // Every row (and rows beyond the picture, clamped) at fixed thresholds
    // and at the line's own (-1), one list reused throughout; a short pixel
    // array (read as 255 past its end) and one-pixel rows and columns.
    std::mt19937 random(21);
    const auto picture = [&](int32_t w, int32_t h, size_t cut) {
        GrayImage g(w, h, 255);
        for (auto& p : g.Pixels) p = static_cast<uint8_t>(random() % 3 == 0 ? random() % 256 : random() % 2 * 180 + 30);
        g.Pixels.resize(g.Pixels.size() - cut);
        return g;
    };
    const GrayImage pictures[] = {picture(53, 7, 0), picture(53, 7, 60), picture(1, 6, 0), picture(9, 1, 0)};
    for (const GrayImage& g : pictures) {
        AztecScanImage image(g);
        std::vector<int32_t> runs = {7, 7, 7};
        for (int32_t y = -2; y <= g.Height + 1; ++y)
            for (const int32_t t : {-1, 0, 1, 100, 211, 256}) {
                image.RowRunsOf(y, t, runs);
                ASSERT_EQ(runs, image.Runs({0, y}, {g.Width - 1, y}, t)) << g.Width << " x " << g.Height << ", row " << y;
            }
    }
    GrayImage empty;
    AztecScanImage none(empty);
    std::vector<int32_t> runs = {3};
    none.RowRunsOf(0, 100, runs);
    EXPECT_TRUE(runs.empty());
}

// The one-pass ring test against the plain rule: runs up to ten times the
// shortest, each within the rounded tolerance of the rings' mean, the rings
// within it of each other.
TEST(AztecBullsEye, OnePassRingTestIsThePlainRule) {
    const auto proportionate = [](const std::vector<int32_t>& runs) {
        const int32_t hi = *std::max_element(runs.begin(), runs.end()), lo = *std::min_element(runs.begin(), runs.end());
        return lo > 0 && hi / lo <= 10;
    };
    const auto withinTolerance = [](const std::vector<int32_t>& runs, int32_t count) {
        const int32_t mid = (count - 1) / 2;
        int64_t sum = 0;
        for (int32_t w : runs) sum += w;
        const float mean = static_cast<float>(sum - runs[static_cast<size_t>(mid)]) / static_cast<float>(count - 1);
        const double tolerance = std::nearbyint(static_cast<double>(mean) * 0.5 + static_cast<double>(mean) * 0.25);
        int32_t lo = INT32_MAX, hi = INT32_MIN;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t w = runs[static_cast<size_t>(i)];
            if (std::abs(static_cast<double>(w) - mean) > tolerance) return false;
            if (i == mid) continue;
            lo = std::min(lo, w);
            hi = std::max(hi, w);
        }
        return hi - lo <= tolerance;
    };
    std::mt19937 random(8);
    int rings = 0;
    for (int trial = 0; trial < 50000; ++trial) {
        const int32_t count = trial % 2 == 0 ? 7 : 11;
        const int32_t module = 1 + static_cast<int32_t>(random() % 12), spread = 1 + static_cast<int32_t>(random() % 8);
        std::vector<int32_t> runs(static_cast<size_t>(count));
        for (int32_t& w : runs)
            w = std::max(trial % 50 == 0 ? 0 : 1, module + static_cast<int32_t>(random() % spread) - spread / 2);
        if (trial % 3 == 0) runs[static_cast<size_t>((count - 1) / 2)] += static_cast<int32_t>(random() % 12);
        const bool ring = withinTolerance(runs, count);
        rings += ring;
        ASSERT_EQ(AztecReader::RunsLookLikeRings(runs, 0, count), ring) << trial;
        ASSERT_EQ(AztecReader::TryCandidateAt(runs, 0, count, {0, 0}, {100, 0}).has_value(),
                  proportionate(runs) && ring)
            << trial;
    }
    EXPECT_GT(rings, 1000);
}

TEST(AztecBullsEye, CommonRingsApartRuleOutBothWindows) {
    // Rings about a module with a random spread, the rings both windows
    // share (runs 0, 1, 2, 4 and 6) also drawn wide apart at times: whenever
    // those rule the windows out, neither the 7- nor the 11-run window is a
    // candidate; and windows that pass with those rings over three times
    // apart show the bound is close.
    std::mt19937 random(33);
    constexpr size_t kShared[] = {0, 1, 2, 4, 6};
    int32_t ruledOut = 0, passed = 0, closeToTheBound = 0;
    for (int trial = 0; trial < 200000; ++trial) {
        const int32_t module = 1 + static_cast<int32_t>(random() % 9);
        std::vector<int32_t> runs(11);
        for (int32_t& w : runs) w = std::max(1, module + static_cast<int32_t>(random() % (module + 3)) - (module + 3) / 2);
        if (trial % 4 == 0) runs[kShared[random() % 5]] = 1 + static_cast<int32_t>(random() % (5 * module + 4));
        const bool apart = RingWindow::CommonRingsApart(runs.data());
        const bool candidate = AztecReader::TryCandidateAt(runs, 0, 7, {0, 0}, {100, 0}).has_value() ||
                               AztecReader::TryCandidateAt(runs, 0, 11, {0, 0}, {100, 0}).has_value();
        if (apart) ASSERT_FALSE(candidate) << trial;
        ruledOut += apart;
        passed += candidate;
        int32_t lo = runs[0], hi = runs[0];
        for (const size_t k : kShared) lo = std::min(lo, runs[k]), hi = std::max(hi, runs[k]);
        closeToTheBound += candidate && hi > 3 * lo;
    }
    EXPECT_GT(ruledOut, 10000);
    EXPECT_GT(passed, 10000);
    EXPECT_GT(closeToTheBound, 0);
}

// The first runs of a walk are the walk's runs cut short: rows both ways,
// columns, oblique lines.
TEST(AztecBullsEye, FirstRunsAreTheWalksFirstRuns) {
    std::mt19937 random(13);
    GrayImage g(61, 47, 255);
    for (uint8_t& p : g.Pixels) p = static_cast<uint8_t>(random() % 3 == 0 ? random() % 256 : random() % 2 * 255);
    AztecScanImage image(g);
    for (int trial = 0; trial < 3000; ++trial) {
        const Point a{static_cast<int32_t>(random() % 70) - 5, static_cast<int32_t>(random() % 55) - 4};
        Point b{static_cast<int32_t>(random() % 70) - 5, static_cast<int32_t>(random() % 55) - 4};
        if (trial % 3 == 0) b.Y = a.Y;
        if (trial % 3 == 1) b.X = a.X;
        const int32_t t = trial % 5 == 0 ? -1 : static_cast<int32_t>(random() % 257);
        const std::vector<int32_t> all = image.Runs(a, b, t);
        for (size_t limit : {size_t{1}, size_t{4}, size_t{6}, size_t{1000}}) {
            const std::vector<int32_t> first(all.begin(), all.begin() + static_cast<ptrdiff_t>(std::min(limit, all.size())));
            ASSERT_EQ(image.Runs(a, b, t, limit), first) << trial << " " << limit;
        }
    }
}

}  // namespace
}  // namespace zelkar::recognition
