// The DataBar line search's shared work: the sampling a line's readers share
// through its memo is the sampling of the line alone, the run count of a row
// is the size of the row, and a shared row is the row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "recognition/databar/databar_line_search.hpp"
#include "recognition/linear/line_memo.hpp"
#include "recognition/linear/result_collector.hpp"
#include "recognition/linear/scan_line.hpp"
#include "recognition/linear_test_support.hpp"

namespace zelkar::recognition::testing {
namespace {

using databar::DataBarLineSearch;

// Bars of random widths and grays across the picture, some noise on them.
GrayImage Stripes(std::mt19937& rng, int32_t width, int32_t height) {
    GrayImage image(width, height, 255);
    std::vector<uint8_t> column(static_cast<size_t>(width));
    for (int32_t x = 0; x < width;) {
        const int32_t run = 1 + static_cast<int32_t>(rng() % 6);
        const auto gray = static_cast<uint8_t>(rng() % 256);
        for (int32_t k = 0; k < run && x < width; ++k, ++x) column[static_cast<size_t>(x)] = gray;
    }
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // The remainder is made signed before 8 is taken off, so the noise is -8 to 8. Without
            // the clamp a gray of 3 with noise -8 would be stored as 251 instead of 0.
            const int32_t v = column[static_cast<size_t>(x)] + static_cast<int32_t>(rng() % 17) - 8;
            image.Pixels[static_cast<size_t>(x + y * width)] = static_cast<uint8_t>(std::clamp(v, 0, 255));
        }
    return image;
}

// Each line is read by two routes, SpanAcross with SharedSample and SharedRow against SampleAcross
// with RowAt, and the results are compared field by field.
TEST(DataBarLineSearch, SharedSamplingsAndRowsAreTheLinesOwn) {
    std::mt19937 rng(11);
    for (int trial = 0; trial < 40; ++trial) {
        GrayScene scene(Stripes(rng, 120 + static_cast<int32_t>(rng() % 200), 30 + static_cast<int32_t>(rng() % 40)));
        const GrayImage& image = *scene.context.Gray;
        auto collector = std::make_shared<ResultCollector>(std::make_shared<ResultsByType>());
        auto at = [&](int32_t limit) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(limit)); };
        // Both ends keep to the outer thirds, so x1 stays left of x2: at width 120, x1 is 0 to 39
        // and x2 is 80 to 119. The heights are independent, so the line may slant either way.
        const int32_t x1 = at(image.Width / 3), x2 = image.Width - 1 - at(image.Width / 3);
        const int32_t y1 = at(image.Height), y2 = at(image.Height);
        LocatedScanLine line(x1, y1, x2, y2, scene.context, collector);
        line.Reversed = trial % 3 == 0;
        std::vector<uint8_t> values;
        image.LineValues({x1, y1}, {x2, y2}, values);
        // BuildRuns gets a two-valued row: 127 becomes 0 and 128 becomes 255.
        for (uint8_t& v : values) v = v < 128 ? 0 : 255;
        line.BuildRuns(values);
        // The memo is not ended between module counts, so a sampling kept for one count and
        // wrongly handed out for another would show up as a difference.
        for (const int32_t modules : {17, 46, 50, 151, 349}) {
            const auto span = DataBarLineSearch::SpanAcross(line, modules);
            const auto alone = DataBarLineSearch::SampleAcross(line, modules);
            // Both routes must agree on whether the line can be sampled at all; only then is it
            // right to skip on span alone and dereference both below.
            ASSERT_EQ(span.has_value(), alone.has_value());
            if (!span) continue;
            const auto shared = DataBarLineSearch::SharedSample(line, *span);
            EXPECT_EQ(shared->Values, alone->Values);
            EXPECT_EQ(shared->Thresholds, alone->Thresholds);
            EXPECT_EQ(shared->From, alone->From);
            EXPECT_EQ(shared->To, alone->To);
            EXPECT_EQ(shared->LocatedFirst, alone->LocatedFirst);
            EXPECT_EQ(shared->LocatedLast, alone->LocatedLast);
            // The sampling's own first threshold joins the fixed ones, which needs Thresholds to
            // be non-empty. It may equal one of them, and then the same shared row is asked for
            // twice.
            for (const int32_t threshold : {0, 1, 60, 128, 200, 255, 256, shared->Thresholds.front()}) {
                const auto row = DataBarLineSearch::RowAt(*alone, threshold);
                EXPECT_EQ(DataBarLineSearch::RowRunCount(*alone, threshold), row.Runs.size());
                const auto& kept = DataBarLineSearch::SharedRow(line, shared, threshold);
                EXPECT_EQ(kept.Runs, row.Runs);
                EXPECT_EQ(kept.Lead, row.Lead);
                EXPECT_EQ(kept.CoverFirst, row.CoverFirst);
                EXPECT_EQ(kept.CoverLast, row.CoverLast);
            }
        }
        // The visit ends once per line, after the last comparison of its shared samplings and
        // rows; the continue above skips only a module count, not this call.
        line.Memo().EndVisit();
    }
}

// The default-constructed line covers the case of no samples; after that only Values is replaced.
TEST(DataBarLineSearch, RunCountOfFewSamples) {
    databar::SampledLine line;
    EXPECT_EQ(DataBarLineSearch::RowRunCount(line, 128), DataBarLineSearch::RowAt(line, 128).Runs.size());
    for (const std::vector<uint8_t>& values :
         {std::vector<uint8_t>{0}, {255}, {0, 255}, {255, 0}, {0, 0, 255, 255, 0}, {255, 0, 255, 0}}) {
        line.Values = values;
        // At 128 the values 0 and 255 part, so {0, 0, 255, 255, 0} has three stretches; at 256
        // both lie below the threshold and the samples form one.
        for (const int32_t threshold : {0, 128, 256})
            EXPECT_EQ(DataBarLineSearch::RowRunCount(line, threshold),
                      DataBarLineSearch::RowAt(line, threshold).Runs.size());
    }
}

}  // namespace
}  // namespace zelkar::recognition::testing
