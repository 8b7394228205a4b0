// The scan lines of the MicroPDF417 line reader: lines that are whole rows
// or columns of the picture take their levels from the scan's line levels
// and read the same rows as lines that work their levels out; the lines
// chosen in parts read the rows of all lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "pdf417_test_support.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/scan_threshold.hpp"
#include "recognition/pdf417/micro_pdf417_line_scan.hpp"

namespace zelkar::recognition {
namespace {

using testing::TempFolder;

std::vector<MicroPdf417LineRow> Scan(const GrayImage& image, double degrees, LineLevels* levels) {
    const MicroPdf417LineGate gate(image);
    const MicroPdf417LineScan::ScanBox box{0, 0, static_cast<double>(image.Width), static_cast<double>(image.Height)};
    MicroPdf417LineMatches matches;
    std::vector<MicroPdf417LineRow> rows;
    MicroPdf417LineScan::ScanAngle(image, gate, degrees, box, 2.0, matches, rows, levels);
    return rows;
}

void ExpectSameRows(const std::vector<MicroPdf417LineRow>& a, const std::vector<MicroPdf417LineRow>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(a[k].RowAddress, b[k].RowAddress);
        EXPECT_EQ(a[k].Codewords, b[k].Codewords);
        EXPECT_EQ(a[k].RowAddresses, b[k].RowAddresses);
        EXPECT_EQ(a[k].CentreAfter, b[k].CentreAfter);
        EXPECT_EQ(a[k].RightAddress, b[k].RightAddress);
        EXPECT_EQ(a[k].Complete, b[k].Complete);
        EXPECT_EQ(a[k].Start.X, b[k].Start.X);
        EXPECT_EQ(a[k].Start.Y, b[k].Start.Y);
        EXPECT_EQ(a[k].End.X, b[k].End.X);
        EXPECT_EQ(a[k].End.Y, b[k].End.Y);
        EXPECT_EQ(a[k].Angle, b[k].Angle);
    }
}

TEST(MicroPdf417LineScan, WholeRowsAndColumnsTakeTheKeptLevels) {
    // A symbol wider than high, upright and a quarter turn round, on a
    // picture whose rows and columns differ in length and in gray: the lines
    // along and across it at 0, 90, 180 and 270 degrees are whole rows and
    // columns. Levels kept before the scan (by another stage) or on the way
    // give the rows of levels worked out along each line.
    TempFolder folder;
    const std::string path = testing::ZintPng(folder, "-b 84 --cols=4 --scale=1.5", "Whole lines 0123456789");
    ASSERT_FALSE(path.empty());
    GrayImage upright = testing::LoadGray(path);
    for (int32_t y = 0; y < upright.Height; ++y)
        for (int32_t x = 0; x < upright.Width / 3; ++x) {
            uint8_t& p = upright.Pixels[static_cast<size_t>(x + y * upright.Width)];
            p = static_cast<uint8_t>(p / 2 + 40 + y % 7);  // a darker, uneven left part
        }
    const GrayImage turned = ImageOps::Rotate90(upright);
    size_t complete = 0;
    for (const GrayImage* picture : {static_cast<const GrayImage*>(&upright), &turned}) {
        for (const double degrees : {0.0, 90.0, 180.0, 270.0}) {
            SCOPED_TRACE(degrees);
            const auto own = Scan(*picture, degrees, nullptr);
            LineLevels fresh, kept;
            for (int32_t y = 0; y < picture->Height; y += 2) kept.Row(*picture, y);
            for (int32_t x = 1; x < picture->Width; x += 3) kept.Column(*picture, x);
            ExpectSameRows(Scan(*picture, degrees, &fresh), own);
            ExpectSameRows(Scan(*picture, degrees, &kept), own);
            for (const auto& r : own) complete += r.Complete ? 1 : 0;
        }
    }
    EXPECT_GT(complete, 10u);  // the lines along the rows read them
}

TEST(MicroPdf417LineScan, LineLevelIsTheSearchedLevel) {
    // Two gray values (the search skipped) at the ends of the range, next to
    // each other and with one pixel of either, and lines of more values,
    // against the search over the same counts.
    struct Case {
        std::vector<std::pair<int32_t, int64_t>> counts;  // level, pixels
    };
    const Case cases[] = {
        {{{0, 40}, {255, 60}}}, {{{0, 1}, {255, 99}}},   {{{0, 99}, {255, 1}}},  {{{254, 3}, {255, 5}}},
        {{{0, 7}, {1, 9}}},     {{{17, 200}, {180, 2}}}, {{{90, 5}, {91, 5}}},   {{{0, 10}, {128, 1}, {255, 10}}},
        {{{3, 4}, {9, 4}, {200, 30}, {201, 2}}},         {{{40, 1}, {41, 1}, {42, 1}}},
    };
    for (const Case& c : cases) {
        std::array<int64_t, 256> histogram{};
        int64_t count = 0;
        int32_t lowest = 255, highest = 0;
        for (const auto& [level, pixels] : c.counts) {
            histogram[static_cast<size_t>(level)] = pixels;
            count += pixels;
            lowest = std::min(lowest, level);
            highest = std::max(highest, level);
        }
        SCOPED_TRACE(::testing::PrintToString(c.counts));
        EXPECT_EQ(MicroPdf417LineScan::LineLevel(histogram, count, lowest, highest),
                  OtsuThresholdOfHistogram(histogram, count, lowest, highest));
    }
}

TEST(MicroPdf417LineScan, ChosenLinesTogetherReadEveryLine) {
    // Every third line and the lines between (through a window over the
    // whole picture) give the rows of every line, each beside its line's
    // number; through a window off the picture the lines between read none.
    TempFolder folder;
    const std::string path = testing::ZintPng(folder, "-b 84 --cols=2 --scale=2", "Chosen lines 0123");
    ASSERT_FALSE(path.empty());
    const GrayImage image = testing::LoadGray(path);
    const MicroPdf417LineGate gate(image);
    const MicroPdf417LineScan::ScanBox box{0, 0, static_cast<double>(image.Width), static_cast<double>(image.Height)};
    const MicroPdf417LineScan::ScanBox off[] = {{-90, -90, -40, -40}};
    for (const double degrees : {0.0, 1.0, 180.0}) {
        SCOPED_TRACE(degrees);
        MicroPdf417LineMatches matches;
        std::vector<MicroPdf417LineRow> every, rows, none;
        MicroPdf417LineScan::ScanAngle(image, gate, degrees, box, 2.0, matches, every);
        std::vector<uint32_t> lines, noLines;
        MicroPdf417LineScan::ScanAngle(image, gate, degrees, box, 2.0, matches, rows, nullptr, {3, false, {}}, &lines);
        const size_t first = rows.size();
        MicroPdf417LineScan::ScanAngle(image, gate, degrees, box, 2.0, matches, rows, nullptr, {3, true, {&box, 1}},
                                       &lines);
        ASSERT_EQ(lines.size(), rows.size());
        for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k] % 3 == 0, k < first) << k;
        EXPECT_GT(first, 0u);
        EXPECT_GT(rows.size(), first);
        std::vector<size_t> order(rows.size());
        for (size_t k = 0; k < order.size(); ++k) order[k] = k;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lines[a] < lines[b]; });
        std::vector<MicroPdf417LineRow> sorted;
        for (const size_t k : order) sorted.push_back(rows[k]);
        ExpectSameRows(sorted, every);
        MicroPdf417LineScan::ScanAngle(image, gate, degrees, box, 2.0, matches, none, nullptr, {3, true, off},
                                       &noLines);
        EXPECT_TRUE(none.empty());
        EXPECT_TRUE(noLines.empty());
    }
}

}  // namespace
}  // namespace zelkar::recognition
