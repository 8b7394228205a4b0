// The streamed rows of Sauvola's windows against whole summed-area tables:
// every mean and spread sum to the bit, with rows added two at a time over
// odd and even heights, pictures lower than the window and one-pixel sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "recognition/core/integral_image.hpp"
#include "recognition/core/sauvola_window_rows.hpp"
#include "util/grids.hpp"

namespace zelkar::recognition {
namespace {

// Each case fills a picture with seeded noise and builds two summed-area tables, one of the gray
// levels and one of the spreads worked out from the first table's window means. SauvolaWindowRows
// gets only the raw pixels, the size and the radius, and is moved down the picture with SetRow.
// After each move its row range, means and spread sums are compared with the tables, so SetRow
// must come before the row's other reads.
GrayImage Noise(int32_t w, int32_t h, uint32_t seed) {
    GrayImage image(w, h);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(0, 255);
    for (uint8_t& p : image.Pixels) p = static_cast<uint8_t>(d(rng));
    return image;
}

TEST(SauvolaWindowRowsTest, MatchesWholeTables) {
    struct Case {
        int32_t W, H, R;
    };
    const Case cases[] = {{1, 1, 0}, {1, 1, 7}, {9, 1, 2}, {1, 12, 3}, {17, 4, 7}, {33, 30, 7},
                          {40, 7, 1}, {12, 11, 0}, {25, 16, 3}, {8, 9, 7}, {64, 3, 50}, {21, 5, 7},
                          {18, 6, 7}, {100, 9, 20}};
    uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << " x " << c.H << ", radius " << c.R);
        const GrayImage image = Noise(c.W, c.H, seed++);
        const IntegralImage levels = IntegralImage::FromGray(image);
        FloatGrid spreads(c.W, c.H);
        for (int32_t y = 0; y < c.H; ++y) {
            for (int32_t x = 0; x < c.W; ++x) {
                const float v = image.Pixels[static_cast<size_t>(y * c.W + x)];
                const float m = levels.WindowMean(x, y, c.R);
                // The window mean can exceed the pixel, hence the absolute value: v = 10 and m =
                // 20 give |100 - 400| = 300.
                spreads.Cells[static_cast<size_t>(y * c.W + x)] = std::fabs(v * v - m * m);
            }
        }
        const IntegralImage spreadTable = IntegralImage::FromFloat(spreads);
        SauvolaWindowRows rows(image.Pixels.data(), c.W, c.H, c.R);
        for (int32_t y = 0; y < c.H; ++y) {
            rows.SetRow(y);
            ASSERT_EQ(rows.FirstRow(), std::max(0, y - c.R));
            // The range is half open and cut at the picture's edges: height 30, radius 7 and y =
            // 25 give rows 18 up to but not including 30, so 12 rows.
            ASSERT_EQ(rows.EndRow(), std::min(c.H, y + c.R + 1));
            ASSERT_EQ(rows.WindowRows(), rows.EndRow() - rows.FirstRow());
            for (int32_t x = 0; x < c.W; ++x) {
                ASSERT_EQ(rows.Means()[x], levels.WindowMean(x, y, c.R)) << "mean at " << x << ", " << y;
                // SpreadSum takes columns already clipped, end excluded: at width 9 and radius 2,
                // x = 0 asks for 0 to 3 and x = 8 for 6 to 9.
                const auto x1 = static_cast<size_t>(std::max(0, x - c.R));
                const auto x2 = static_cast<size_t>(std::min(c.W, x + c.R + 1));
                ASSERT_EQ(rows.SpreadSum(x1, x2), spreadTable.WindowSum(x, y, c.R).Sum) << "spread at " << x << ", " << y;
            }
        }
    }
}

}  // namespace
}  // namespace zelkar::recognition
