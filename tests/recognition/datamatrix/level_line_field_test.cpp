// The level-line field of 8-bit gray levels against the field of their
// float copy: every magnitude, angle, cosine and sine, and the order.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/datamatrix/line_segment_detector.hpp"

namespace zelkar::recognition {
namespace {

TEST(LevelLineField, GrayLevelsGiveTheFieldOfTheirFloats) {
    // Widths round the eight-pixel blocks, noise, hard steps (the largest
    // differences, of both signs) and smooth ramps near the threshold, and
    // pixel arrays cut short (the missing pixels read as 0).
    struct Case {
        int W, H, Pattern;
        size_t Missing;
    };
    const Case cases[] = {{1, 5, 0, 0},  {2, 2, 1, 0},  {8, 6, 0, 0},   {9, 7, 1, 0},  {10, 3, 2, 0}, {17, 9, 0, 0},
                          {33, 20, 1, 0}, {64, 31, 2, 0}, {25, 12, 0, 40}, {16, 9, 1, 16}, {12, 4, 2, 47}};
    std::mt19937 random(5);
    std::uniform_int_distribution<int> level(0, 255);
    for (const Case& c : cases) {
        GrayImage gray(c.W, c.H);
        for (int y = 0; y < c.H; ++y) {
            for (int x = 0; x < c.W; ++x) {
                const int v = c.Pattern == 0 ? level(random) : c.Pattern == 1 ? ((x / 2 + y) % 2) * 255 : 100 + 3 * x + (y % 3);
                gray.Pixels[static_cast<size_t>(y * c.W + x)] = static_cast<uint8_t>(v);
            }
        }
        gray.Pixels.resize(gray.Pixels.size() - c.Missing);
        const LevelLineField fromGray(gray, LineSegmentDetector::kTolerance);
        const LevelLineField fromFloats(ToFloatGrid(gray), LineSegmentDetector::kTolerance);
        const std::string label = std::to_string(c.W) + "x" + std::to_string(c.H);
        ASSERT_EQ(fromGray.Magnitudes.Cells, fromFloats.Magnitudes.Cells) << label;
        ASSERT_EQ(fromGray.Angles.Cells, fromFloats.Angles.Cells) << label;
        ASSERT_EQ(fromGray.CosineSine, fromFloats.CosineSine) << label;
        ASSERT_EQ(fromGray.Order.size(), fromFloats.Order.size()) << label;
        for (size_t k = 0; k < fromGray.Order.size(); ++k) {
            ASSERT_EQ(fromGray.Order[k].X, fromFloats.Order[k].X) << label << " " << k;
            ASSERT_EQ(fromGray.Order[k].Y, fromFloats.Order[k].Y) << label << " " << k;
        }
    }
}

}  // namespace
}  // namespace zelkar::recognition
