// The level-line field of 8-bit gray levels against the field of their
// float copy: every magnitude, angle, cosine and sine, and the order.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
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
        // The angles of the gray path from the plain formula itself (the
        // table of whole differences is shared by both paths).
        for (int y = 0; y + 1 < c.H; ++y) {
            for (int x = 0; x + 1 < c.W; ++x) {
                const float a = fromGray.Angles.At(x, y);
                if (!(a > LevelLineField::kNotDefined)) continue;
                const auto level = [&](int px, int py) {
                    const size_t i = static_cast<size_t>(py * c.W + px);
                    return i < gray.Pixels.size() ? static_cast<float>(gray.Pixels[i]) : 0.0f;
                };
                const float com1 = level(x + 1, y + 1) - level(x, y), com2 = level(x + 1, y) - level(x, y + 1);
                const double gx = (static_cast<double>(com1) + com2) / 2, gy = (static_cast<double>(com1) - com2) / 2;
                const auto plain = static_cast<float>(std::atan2(gx, -gy));
                const size_t k = static_cast<size_t>(y * c.W + x);
                ASSERT_EQ(a, plain) << label << " " << x << " " << y;
                ASSERT_EQ(fromGray.CosineSine[2 * k], std::cos(plain)) << label << " " << x << " " << y;
                ASSERT_EQ(fromGray.CosineSine[2 * k + 1], std::sin(plain)) << label << " " << x << " " << y;
            }
        }
        ASSERT_EQ(fromGray.Order.size(), fromFloats.Order.size()) << label;
        for (size_t k = 0; k < fromGray.Order.size(); ++k) {
            ASSERT_EQ(fromGray.Order[k].X, fromFloats.Order[k].X) << label << " " << k;
            ASSERT_EQ(fromGray.Order[k].Y, fromFloats.Order[k].Y) << label << " " << k;
        }
    }
}

}  // namespace
}  // namespace zelkar::recognition
