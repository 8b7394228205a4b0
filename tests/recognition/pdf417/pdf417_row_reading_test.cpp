// The pieces of PDF417 row reading: start and stop tests, skew angle and
// error correction of the symbol reader, widths to modules, row indicators,
// row grouping, row counting and the scan grid's cells.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "generation/matrix/pdf417_encoder.hpp"
#include "recognition/pdf417/pdf417_row_grouper.hpp"
#include "recognition/pdf417/pdf417_row_patterns.hpp"
#include "recognition/pdf417/pdf417_row_reader.hpp"
#include "recognition/pdf417/pdf417_scan_grid.hpp"
#include "recognition/pdf417/pdf417_start_stop_finder.hpp"
#include "recognition/pdf417/pdf417_symbol_reader.hpp"

namespace zelkar::recognition {
namespace {

Pdf417RowReader Reader(float moduleWidth) {
    Pdf417RowHit hit;
    hit.ModuleWidth = moduleWidth;
    return Pdf417RowReader(hit);
}

// The element widths of a codeword of a cluster (0, 3 or 6).
std::vector<int32_t> Widths(int32_t codeword, int32_t cluster) {
    int32_t key = Pdf417ClusterTables::ClusterMap(cluster / 3).Keys()[static_cast<size_t>(codeword)];
    std::vector<int32_t> w(8);
    for (int i = 7; i >= 0; --i, key /= 10) w[static_cast<size_t>(i)] = key % 10;
    return w;
}

TEST(Pdf417SymbolReader, StartAndStopPatterns) {
    // Start pattern 16 px a module... at run 2, after a quiet zone of 8 or 9.
    const std::vector<int32_t> rejected = {5, 8, 16, 2, 2, 2, 2, 2, 2, 6, 40};
    const std::vector<int32_t> accepted = {5, 9, 16, 2, 2, 2, 2, 2, 2, 6, 40};
    EXPECT_EQ(Pdf417SymbolReader::StartPatternModuleWidth(rejected, 2), -1);
    EXPECT_FLOAT_EQ(Pdf417SymbolReader::StartPatternModuleWidth(accepted, 2), 2.0f);
    // At run 0 or 1 no quiet zone is needed.
    EXPECT_FLOAT_EQ(Pdf417SymbolReader::StartPatternModuleWidth(std::vector<int32_t>{1, 16, 2, 2, 2, 2, 2, 2, 6}, 1), 2.0f);

    // A stop pattern (9 runs) after the 8 start runs; at the end of the row it
    // needs no wider run after it, elsewhere it does.
    std::vector<int32_t> row = {16, 2, 2, 2, 2, 2, 2, 6, 14, 2, 2, 6, 2, 2, 2, 4, 2};
    EXPECT_EQ(Pdf417SymbolReader::StopPatternEnd(row, 0), 16);
    row.insert(row.end(), {20, 3, 3});
    EXPECT_EQ(Pdf417SymbolReader::StopPatternEnd(row, 0), 16);
    row[17] = 10;  // the run after the stop pattern narrower than its first bar
    EXPECT_EQ(Pdf417SymbolReader::StopPatternEnd(row, 0), -1);
}

// The start test's shortcuts (the first bar's share, the runs that cannot
// round to one module) pass every window the pattern matcher takes: windows
// near the start proportions, exact and wide, at several scales, against
// the matcher's own answer and the quiet zone rule.
TEST(Pdf417SymbolReader, StartTestAgreesWithThePatternMatcher) {
    Pdf417PatternDictionary start;
    start.Add(81111113, kPdf417StartValue);
    const Pdf417PatternDescriptor descriptor = Pdf417SymbolReader::PatternDescriptors()[0];
    std::mt19937 random(11);
    int32_t found = 0;
    for (int32_t trial = 0; trial < 40000; ++trial) {
        const auto scale = static_cast<int32_t>(1 + random() % 6);
        // Start widths 8 1 1 1 1 1 1 3 scaled and disturbed, one run in four
        // widened to several modules (the windows the shortcut gives up on).
        std::vector<int32_t> runs = {static_cast<int32_t>(1 + random() % 40)};
        for (const int32_t modules : {8, 1, 1, 1, 1, 1, 1, 3}) {
            int32_t r = modules * scale + static_cast<int32_t>(random() % (2 * scale + 1)) - scale;
            if (random() % 4 == 0) r += static_cast<int32_t>(random() % (6 * scale + 1));
            runs.push_back(std::max(1, r));
        }
        int64_t total = 0;
        for (size_t k = 1; k < 9; ++k) total += runs[k];
        const int32_t v = Pdf417PatternMatcher::Create(runs, start, 1, descriptor).Match(Pdf417MatchKind::Start);
        const int64_t first = runs[1];
        const bool share = 17 * first > 5 * total && 17 * first < 11 * total;
        for (const bool tight : {false, true}) {
            const bool quiet = tight ? first < 16 * int64_t{runs[0]} : first / 2 < runs[0];
            // The row scan never asks below index 2 for a quiet zone.
            Pdf417RunPrefix prefix;
            std::vector<int32_t> shifted = {1000};
            shifted.insert(shifted.end(), runs.begin(), runs.end());
            prefix.Assign(shifted);
            const float expected = share && v == kPdf417StartValue && quiet ? static_cast<float>(total) / 17.0f : -1.0f;
            ASSERT_EQ(Pdf417RowPatterns::StartWidth(shifted, prefix, 2, tight), expected) << "trial " << trial;
            if (expected > 0) ++found;
        }
    }
    EXPECT_GT(found, 1000);  // the windows reach both answers
}

TEST(Pdf417SymbolReader, SkewAngle) {
    struct Case {
        std::vector<Point> points;
        float angle;
    };
    const Case cases[] = {
        {{{0, 0}, {200, 0}, {200, 50}, {0, 50}}, 0.0f},
        {{{0, 0}, {50, 0}, {50, 200}, {0, 200}}, 90.0f},
        {{{0, 0}, {50, 0}, {50, 50}, {0, 50}}, 90.0f},
        {{{10, 10}, {300, 10}, {310, 110}, {20, 110}}, 5.7106f},
        {{{20, 10}, {300, 10}, {290, 110}, {10, 110}}, 5.7106f},
    };
    for (const auto& c : cases) EXPECT_NEAR(Pdf417SymbolReader::ComputeSkewAngle(c.points), c.angle, 1e-3);
}

TEST(Pdf417SymbolReader, ErrorCorrectionNeverPassesABadList) {
    // Level 0: two check codewords detect errors and correct none.
    std::vector<int32_t> symbol = {3, 1, 2};
    const auto check = generation::Pdf417Encoder::ErrorCorrection(symbol, 0);
    symbol.insert(symbol.end(), check.begin(), check.end());
    ASSERT_EQ(symbol.size(), 5u);
    EXPECT_EQ(Pdf417SymbolReader::CorrectErrors(symbol, 0), symbol);
    auto one = symbol;
    one[1] = 700;
    EXPECT_FALSE(Pdf417SymbolReader::CorrectErrors(one, 0).has_value());
    auto two = one;
    two[2] = 701;
    const auto fixed = Pdf417SymbolReader::CorrectErrors(two, 0);
    EXPECT_TRUE(!fixed || *fixed != two);
    // Level 1: four check codewords correct one error, not two (2t <= k - 2).
    std::vector<int32_t> wider = {4, 1, 2, 3};
    const auto check1 = generation::Pdf417Encoder::ErrorCorrection(wider, 1);
    wider.insert(wider.end(), check1.begin(), check1.end());
    auto wider1 = wider;
    wider1[2] = 700;
    EXPECT_EQ(Pdf417SymbolReader::CorrectErrors(wider1, 1), wider);
    auto wider2 = wider1;
    wider2[3] = 701;
    EXPECT_FALSE(Pdf417SymbolReader::CorrectErrors(wider2, 1).has_value());
    auto outside = symbol;
    outside[1] = 929;
    EXPECT_FALSE(Pdf417SymbolReader::CorrectErrors(outside, 0).has_value());
    // A level outside 0-8 corrects nothing.
    EXPECT_EQ(Pdf417SymbolReader::CorrectErrors(two, 9), two);
    EXPECT_EQ(Pdf417SymbolReader::CorrectErrors(two, -1), two);
}

TEST(Pdf417RowReader, WidthsToModules) {
    const Pdf417RowReader r = Reader(3.0f);
    // Exact widths at 3 px a module.
    const auto exact = Widths(0, 0);
    std::vector<int32_t> pixels;
    for (int32_t w : exact) pixels.push_back(3 * w);
    EXPECT_EQ(r.NormaliseCodewordWidths(pixels), exact);
    // A last width that is not exact is forced to a sum of 17.
    pixels.back() += 2;
    EXPECT_EQ(r.NormaliseCodewordWidths(pixels), exact);
    // A fraction near one half stops the pass and gives the element's index.
    const Pdf417RowReader half = Reader(2.0f);
    const std::vector<int32_t> ambiguous = {2, 2, 2, 3, 2, 2, 2, 18};
    EXPECT_EQ(half.NormaliseWidths(ambiguous, true).second, 3);
    // Both passes stop at element 3: the ends come from their passes, the
    // middle is normalised alone and the sum is made 17.
    EXPECT_EQ(half.NormaliseCodewordWidths(ambiguous), (std::vector<int32_t>{1, 1, 1, 2, 1, 1, 1, 9}));

    EXPECT_TRUE(Pdf417RowReader::PatternsClose(std::vector<int32_t>{7, 1, 1, 3, 1, 1, 1, 2},
                                               std::vector<int32_t>{7, 1, 1, 3, 1, 1, 2, 1}));
    EXPECT_FALSE(Pdf417RowReader::PatternsClose(std::vector<int32_t>{7, 1, 1, 3, 1, 1, 1, 2},
                                                std::vector<int32_t>{5, 1, 1, 3, 1, 1, 1, 4}));
    EXPECT_FALSE(Pdf417RowReader::PatternsClose(std::vector<int32_t>{}, std::vector<int32_t>{}));
}

TEST(Pdf417RowReader, WidthsIntoBuffersMatchTheLists) {
    const Pdf417RowReader r = Reader(2.0f);
    // Exact, carried, ambiguous one way, ambiguous both ways, and a list
    // longer than a codeword's stack buffer.
    const std::vector<std::vector<int32_t>> cases = {
        {16, 2, 2, 2, 2, 2, 2, 6},
        {15, 3, 2, 2, 3, 1, 2, 7},
        {2, 2, 2, 3, 2, 2, 2, 18},
        {3, 2, 2, 3, 2, 2, 2, 17},
        {4, 5, 3, 2, 2, 7, 2, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 5, 3, 2, 6},
    };
    for (const auto& widths : cases) {
        for (const bool ambiguous : {false, true}) {
            std::vector<int32_t> modules(widths.size(), -7);
            const int32_t index = r.NormaliseWidthsInto(widths, ambiguous, modules);
            const auto [list, listIndex] = r.NormaliseWidths(widths, ambiguous);
            EXPECT_EQ(modules, list);
            EXPECT_EQ(index, listIndex);
        }
        if (widths.size() != 8) continue;
        std::array<int32_t, 8> codeword;
        r.NormaliseCodewordInto(widths, codeword);
        EXPECT_EQ(std::vector<int32_t>(codeword.begin(), codeword.end()), r.NormaliseCodewordWidths(widths));
    }
    // Too small a buffer, or a codeword of another width count, is refused.
    std::vector<int32_t> shortBuffer(7);
    EXPECT_THROW(r.NormaliseWidthsInto(cases[0], false, shortBuffer), std::exception);
    std::array<int32_t, 8> codeword;
    EXPECT_THROW(r.NormaliseCodewordInto(cases[4], codeword), std::exception);
}

TEST(Pdf417RowReader, ShapeFromRowIndicatorsAndVotes) {
    // Rows 0-2 of a symbol of 12 rows, 4 data columns, level 2: left
    // indicators 3 (rows), 6 + 2 (level, rows mod 3), 3 (columns);
    // right: 3 (columns), 3 (rows), 8 (level).
    const auto line = [](int32_t row, int32_t left, int32_t right, std::vector<int32_t> data) {
        const int32_t cluster = (row % 3) * 3;
        std::vector<int32_t> modules = Widths(left, cluster);
        for (int32_t d : data) {
            const auto w = Widths(d, cluster);
            modules.insert(modules.end(), w.begin(), w.end());
        }
        const auto w = Widths(right, cluster);
        modules.insert(modules.end(), w.begin(), w.end());
        return modules;
    };
    std::vector<std::vector<int32_t>> lines = {
        line(0, 3, 3, {10, 11, 12, 13}), line(0, 3, 3, {10, 11, 12, 13}), line(1, 8, 3, {20, 21, 22, 23}),
        line(2, 3, 8, {30, 31, 32, 33}),
    };
    const auto shape = Pdf417RowReader::EstimateSymbolShape(lines);
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(shape->Rows, 12);
    EXPECT_EQ(shape->Columns, 4);
    EXPECT_EQ(shape->Level, 2);
    // Each codeword votes into its row by its cluster; unvoted cells read 0.
    const auto grid = Pdf417RowReader::FillCodewordGrid(lines, 4, 12);
    ASSERT_EQ(grid.size(), 48u);
    EXPECT_EQ((std::vector<int32_t>(grid.begin(), grid.begin() + 12)),
              (std::vector<int32_t>{10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33}));
    EXPECT_EQ(grid[12], 0);
    // A line whose indicators name rows 2 and 7 votes nothing.
    lines = {line(2, 3, 8, {30, 31, 32, 33})};
    auto far = line(2, 3, 8, {40, 41, 42, 43});
    const auto right7 = Widths(60 + 3, 3);  // row 7: group 2, cluster 3
    std::copy(right7.begin(), right7.end(), far.end() - 8);
    lines.push_back(far);
    EXPECT_EQ(Pdf417RowReader::FillCodewordGrid(lines, 4, 12)[8], 30);
}

TEST(Pdf417RowGrouper, RowsOfModules) {
    const std::vector<int32_t> start = {8, 1, 1, 1, 1, 1, 1, 3};
    const std::vector<int32_t> stop = {7, 1, 1, 3, 1, 1, 1, 2, 1};
    const auto row = [&](int32_t left, std::vector<int32_t> data, int32_t right, int32_t cluster) {
        std::vector<int32_t> runs = start;
        for (int32_t cw : std::vector<int32_t>{left}) {
            const auto w = Widths(cw, cluster);
            runs.insert(runs.end(), w.begin(), w.end());
        }
        for (int32_t cw : data) {
            const auto w = Widths(cw, cluster);
            runs.insert(runs.end(), w.begin(), w.end());
        }
        const auto w = Widths(right, cluster);
        runs.insert(runs.end(), w.begin(), w.end());
        runs.insert(runs.end(), stop.begin(), stop.end());
        return runs;
    };
    // Indicators only: nothing, unless one of them is codeword 0.
    auto bare = row(5, {}, 7, 0);
    EXPECT_FALSE(Pdf417RowCodewordDecoder::DecodeRow(bare, 0).has_value());
    auto zero = row(0, {}, 7, 0);
    const auto empty = Pdf417RowCodewordDecoder::DecodeRow(zero, 0);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->Codewords.empty());
    // A run that reaches over the end of a character is split at 17 modules:
    // the rest starts the next character.
    int32_t second = 0;
    while (Widths(second, 0).front() < 2) ++second;
    std::vector<int32_t> merged = start;
    const auto indicator = Widths(9, 0), a = Widths(12, 0), b = Widths(second, 0), right = Widths(9, 0);
    merged.insert(merged.end(), indicator.begin(), indicator.end());
    merged.insert(merged.end(), a.begin(), a.end() - 1);
    merged.push_back(a.back() + b.front());
    merged.insert(merged.end(), b.begin() + 1, b.end());
    merged.insert(merged.end(), right.begin(), right.end());
    merged.insert(merged.end(), stop.begin(), stop.end());
    const auto splitRow = Pdf417RowCodewordDecoder::DecodeRow(merged, 0);
    ASSERT_TRUE(splitRow.has_value());
    EXPECT_EQ(splitRow->Codewords, (std::vector<int32_t>{12, second}));
    EXPECT_THROW(Pdf417RowCodewordDecoder::DecodeRow(merged, 3), IndexOutOfRangeException);

    Pdf417RowGrouper grouper;
    EXPECT_TRUE(grouper.Group(row(1, {100}, 2, 0), 0));
    EXPECT_TRUE(grouper.Group(row(1, {100}, 2, 0), 0));
    EXPECT_TRUE(grouper.Group(row(4, {200}, 5, 3), 1));
    EXPECT_TRUE(grouper.Group(row(1, {100}, 2, 0), 0));
    ASSERT_EQ(grouper.Rows().size(), 3u);
    EXPECT_FALSE(grouper.Group(row(1, {}, 2, 0), 0));
    std::vector<int32_t> codewords;
    EXPECT_TRUE(grouper.AppendCodewords(codewords));
    EXPECT_EQ(codewords, (std::vector<int32_t>{100, 200, 100}));

    // A fourth row with a smaller indicator than the first: read bottom up.
    Pdf417RowGrouper upward;
    upward.Group(row(33, {1}, 33, 0), 0);
    upward.Group(row(34, {2}, 34, 3), 1);
    upward.Group(row(35, {3}, 35, 6), 2);
    upward.Group(row(3, {4}, 3, 0), 0);
    codewords.clear();
    upward.AppendCodewords(codewords);
    EXPECT_EQ(codewords, (std::vector<int32_t>{4, 3, 2, 1}));
}

TEST(Pdf417ModuleGrid, RowCounts) {
    // A 0/1 box of three stretches of equal height.
    GrayImage box(20, 30);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 20; ++x)
            box.Pixels[static_cast<size_t>(x + 20 * y)] = ((x / 2 + y / 10) % 2) ? 1 : 0;
    Pdf417RowReader r = Reader(2.0f);
    EXPECT_EQ(r.CountRows(box), 3);
    EXPECT_FLOAT_EQ(r.RowHeight, 10.0f);
    EXPECT_EQ(r.CountRows(GrayImage()), -1);

    // Heights 10, 10, 10, 3, 7, 10: 3 and 7 make one row.
    std::vector<int32_t> flags;
    for (int32_t h : {10, 10, 10, 3, 7, 10}) {
        flags.push_back(1);
        for (int32_t k = 1; k < h; ++k) flags.push_back(0);
    }
    flags.erase(flags.begin());
    EXPECT_EQ(Pdf417RowReader::RefineRowCount(flags, 6), 5);
}

TEST(Pdf417ScanGrid, CellsAndPatterns) {
    EXPECT_EQ(Pdf417BucketPattern::ModuleWidths(std::vector<int32_t>{6, 2, 2, 2, 2, 2, 6, 12}),
              (std::array<int32_t, 8>{3, 1, 1, 1, 1, 1, 3, 6}));
    EXPECT_EQ(Pdf417BucketPattern::ModuleWidths(std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 50}),
              (std::array<int32_t, 8>{0, 1, 1, 1, 1, 1, 1, 11}));
    const Pdf417CodewordCell zero({6, 2, 2, 2, 2, 2, 6, 12});
    EXPECT_EQ(zero.Value, 0);
    EXPECT_EQ(zero.Cluster, 0);
    EXPECT_EQ(zero.ComputeRow(), 0);
    // Invalid widths take the nearest pattern; no runs, no codeword.
    EXPECT_GE(Pdf417CodewordCell({1, 1, 1, 1, 1, 1, 1, 50}).Value, 0);
    EXPECT_EQ(Pdf417CodewordCell({0, 0, 0, 0, 0, 0, 0, 0}).Value, -1);

    const std::vector<int32_t> runs = {0, 5, 4, 3, 2};
    EXPECT_EQ(Pdf417ModuleCounter::BarIndexAt(runs, 0), 0);   // the empty bar at the first pixel of the space
    EXPECT_EQ(Pdf417ModuleCounter::BarIndexAt(runs, 2), 2);   // inside a space: the following bar
    EXPECT_EQ(Pdf417ModuleCounter::BarIndexAt(runs, 6), 2);   // inside a bar
    Pdf417CodewordCell a({6, 2, 2, 2, 2, 2, 6, 12}), b({6, 2, 2, 2, 2, 2, 6, 12});
    a.Value = 5;
    b.Value = 7;
    Pdf417CodewordCell c = a, d = b;
    const std::vector<const Pdf417CodewordCell*> cells = {&b, &a, &d, &c};
    const auto winner = Pdf417ModuleCounter::MostFrequentValue(cells);
    ASSERT_TRUE(winner.has_value());
    EXPECT_EQ(winner->second, 5);
    EXPECT_EQ(winner->first, &a);
    EXPECT_FALSE(Pdf417ModuleCounter::MostFrequentValue({}).has_value());

    const std::vector<int32_t> pattern = {8, 1, 1, 1, 1, 1, 1, 3};
    EXPECT_EQ(Pdf417StartStopFinder::PatternMatchVariance(std::vector<int32_t>{32, 4, 4, 4, 4, 4, 4, 12}, pattern), 0);
    EXPECT_EQ(Pdf417StartStopFinder::PatternMatchVariance(std::vector<int32_t>{8, 1, 1, 1, 1, 1, 1, 2}, pattern),
              2147483647);
    EXPECT_EQ(Pdf417StartStopFinder::PatternMatchVariance(std::vector<int32_t>{32, 8, 4, 4, 4, 4, 4, 8}, pattern),
              2147483647);
}

}  // namespace
}  // namespace zelkar::recognition
