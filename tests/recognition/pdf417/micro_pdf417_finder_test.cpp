// The MicroPDF417 rectangle search and sampling: layouts from element
// counts, row starts, stacked candidates, row counts and width quantising.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "recognition/pdf417/micro_pdf417_candidate_finder.hpp"
#include "recognition/pdf417/micro_pdf417_reader.hpp"
#include "recognition/pdf417/micro_pdf417_symbol_sampler.hpp"

namespace zelkar::recognition {
namespace {

TEST(MicroPdf417Finder, LayoutsByElementCount) {
    const std::pair<size_t, size_t> cases[] = {{21, 3}, {25, 3}, {26, 4}, {33, 4}, {34, 6}, {47, 6}, {48, 7}, {55, 7}};
    for (const auto& [elements, layout] : cases) {
        const auto l = MicroPdf417ColumnLayout::ColumnsFromElementCount(std::vector<int32_t>(elements, 1));
        ASSERT_TRUE(l.has_value()) << elements;
        EXPECT_EQ(l->size(), layout) << elements;
    }
    EXPECT_FALSE(MicroPdf417ColumnLayout::ColumnsFromElementCount(std::vector<int32_t>(56, 1)).has_value());
}

TEST(MicroPdf417Finder, RowStartsAtARowAddressBeforeACodeword) {
    // A dark row: 6 runs of 10 modules, then 8 runs of 17 modules, at 2 px a module.
    GrayImage row(200, 1, 0);
    std::vector<int32_t> runs = {4, 4, 2, 6, 2, 2, 6, 2, 2, 2, 2, 2, 2, 14};
    runs.insert(runs.end(), 7, 2);
    EXPECT_EQ(MicroPdf417ColumnLayout::TestRowStartAt(0, runs, 0, row), 0);
    EXPECT_EQ(MicroPdf417ColumnLayout::FindRowStart(runs, 0, row), 0);  // exactly 21 runs: tested at run 0 only
    // A codeword far wider than 17/10 of the row address pattern: no start.
    auto wide = runs;
    wide[13] = 40;
    EXPECT_EQ(MicroPdf417ColumnLayout::TestRowStartAt(0, wide, 0, row), -1);
    // A light pixel at the start position: no start.
    GrayImage light(200, 1, 255);
    EXPECT_EQ(MicroPdf417ColumnLayout::TestRowStartAt(0, runs, 0, light), -1);
}

TEST(MicroPdf417Finder, StackedCandidatesMergeOnlyWhenTheyContinueEachOther) {
    std::vector<MicroPdf417Candidate> c = {
        MicroPdf417Candidate(10, 10, 100, 40, {0, 1, 0}),
        MicroPdf417Candidate(12, 55, 100, 40, {0, 1, 0}),   // 2 px to the side, 5 px below: merged
        MicroPdf417Candidate(10, 300, 100, 40, {0, 1, 0}),  // same edge, far below: another symbol
        MicroPdf417Candidate(13, 140, 100, 40, {0, 1, 0}),  // 3 px to the side: apart
    };
    MicroPdf417CandidateFinder::MergeStacked(c);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].Y, 10);
    EXPECT_EQ(c[0].Height, 85);
    EXPECT_EQ(c[0].Corners.P3.Y, 95);  // the corners follow the merge
    EXPECT_EQ(c[0].Corners.P4.Y, 95);
    EXPECT_EQ(c[1].Y, 300);

    std::vector<MicroPdf417Candidate> invalid = {MicroPdf417Candidate(-1, 0, 5, 5, {0, 1, 0}),
                                                 MicroPdf417Candidate(0, 0, 0, 5, {0, 1, 0}),
                                                 MicroPdf417Candidate(0, 0, 5, 5, {0, 1, 0})};
    MicroPdf417CandidateFinder::RemoveInvalid(invalid);
    EXPECT_EQ(invalid.size(), 1u);
}

TEST(MicroPdf417Sampler, RowCountsAndQuantising) {
    // Stripes of 11 symbol rows, 4 pixels each, over 40 columns.
    GrayImage box(40, 44);
    for (int32_t y = 0; y < 44; ++y)
        for (int32_t x = 0; x < 40; ++x) box.Pixels[static_cast<size_t>(x + 40 * y)] = ((x / 3 + y / 4) % 2) ? 1 : 0;
    EXPECT_EQ(MicroPdf417ModuleGrid::CountRows(box), 11);
    EXPECT_EQ(MicroPdf417ModuleGrid::CountRows(GrayImage(40, 1)), -1);
    // A wide box whose rows differ in 300 columns inside a symbol row and in
    // 600 between symbol rows: the Otsu level of 300 is kept whole (300 mod
    // 256 would make every row a boundary).
    GrayImage wide(600, 12);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 600; ++x)
            wide.Pixels[static_cast<size_t>(x + 600 * y)] = (x < 300 ? (x + y / 4) % 2 : (x + y) % 2) ? 1 : 0;
    EXPECT_EQ(MicroPdf417ModuleGrid::CountRows(wide), 3);

    EXPECT_EQ(MicroPdf417ModuleGrid::SnapRowCount(14, 1), 14);
    EXPECT_EQ(MicroPdf417ModuleGrid::SnapRowCount(12, 1), 14);
    EXPECT_EQ(MicroPdf417ModuleGrid::SnapRowCount(-1, 2), 8);
    EXPECT_EQ(MicroPdf417ModuleGrid::SnapRowCount(30, 1), -1);
    EXPECT_EQ(MicroPdf417ModuleGrid::SnapRowCount(10, 5), -1);

    const MicroPdf417Candidate candidate(0, 0, 10, 10, {0, 1, 0});
    MicroPdf417SymbolSampler sampler(candidate);
    sampler.ModuleWidth = 3;
    // Widths near whole modules sum to 10 and to 17.
    const auto rap = sampler.Quantise(std::vector<int32_t>{7, 3, 4, 8, 5, 3}, 10);
    ASSERT_TRUE(rap.has_value());
    EXPECT_EQ(std::accumulate(rap->begin(), rap->end(), 0), 10);
    const auto cw = sampler.Quantise(std::vector<int32_t>{9, 3, 3, 3, 3, 3, 9, 20}, 17);
    ASSERT_TRUE(cw.has_value());
    EXPECT_EQ(*cw, (std::vector<int32_t>{3, 1, 1, 1, 1, 1, 3, 6}));
    // A width that comes out at no module rejects the group.
    EXPECT_FALSE(sampler.Quantise(std::vector<int32_t>{90, 1, 1, 1, 1, 1}, 10).has_value());
}

TEST(MicroPdf417Reader, AnglesOfRectangles) {
    EXPECT_EQ(MicroPdf417Reader::ComputeSkewAngle({{0, 0}, {200, 0}, {200, 50}, {0, 50}}), 0.0f);
    EXPECT_EQ(MicroPdf417Reader::ComputeSkewAngle({{0, 0}, {50, 0}, {50, 200}, {0, 200}}), 90.0f);
    EXPECT_EQ(MicroPdf417Reader::RectangleAngle({{0, 0}, {50, 0}, {60, 200}, {0, 200}}), -1.0f);
}

}  // namespace
}  // namespace zelkar::recognition
