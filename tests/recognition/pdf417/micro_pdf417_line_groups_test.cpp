// The rows of the MicroPDF417 line reader grouped by their starts, and the
// picture's edge directions, against plain forms of their rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "recognition/pdf417/micro_pdf417_line_groups.hpp"

namespace zelkar::recognition {
namespace {

MicroPdf417LineRow RowAt(float x, float y, float moduleWidth) {
    MicroPdf417LineRow row;
    row.Start = PointF{x, y};
    row.ModuleWidth = moduleWidth;
    return row;
}

// Groups as the rule states them: rows joined when their starts lie within
// 12 module widths (the wider of the two), every pair tried; groups of
// three or more, in the order of their first rows, rows in index order.
std::vector<std::vector<size_t>> PlainGroups(const std::vector<MicroPdf417LineRow>& rows) {
    std::vector<size_t> group(rows.size());
    for (size_t k = 0; k < rows.size(); ++k) group[k] = k;
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t a = 0; a < rows.size(); ++a)
            for (size_t b = 0; b < a; ++b) {
                const float reach = 12.0f * std::max(rows[b].ModuleWidth, rows[a].ModuleWidth);
                const float dx = rows[b].Start.X - rows[a].Start.X, dy = rows[b].Start.Y - rows[a].Start.Y;
                if (dx * dx + dy * dy > reach * reach || group[a] == group[b]) continue;
                const size_t from = std::max(group[a], group[b]), to = std::min(group[a], group[b]);
                for (size_t& g : group)
                    if (g == from) g = to;
                changed = true;
            }
    }
    std::vector<std::vector<size_t>> groups;
    for (size_t first = 0; first < rows.size(); ++first) {
        if (group[first] != first) continue;
        std::vector<size_t> members;
        for (size_t k = 0; k < rows.size(); ++k)
            if (group[k] == first) members.push_back(k);
        if (members.size() >= 3) groups.push_back(members);
    }
    return groups;
}

TEST(MicroPdf417LineGroups, RowsGroupByChainsOfNearStarts) {
    // Two chains that a late row joins (the join comes after both have
    // formed), a pair (dropped), a wide row that reaches a narrow one only
    // by its own width, and rows across cell borders.
    const std::vector<MicroPdf417LineRow> rows{
        RowAt(10, 10, 1), RowAt(20, 10, 1), RowAt(100, 10, 1), RowAt(110, 10, 1), RowAt(30, 10, 1),
        RowAt(120, 10, 1), RowAt(65, 10, 3), RowAt(400, 400, 1), RowAt(405, 400, 1), RowAt(700, 50, 0.5f),
        RowAt(735, 50, 3), RowAt(760, 50, 0.5f), RowAt(-1, 8, 1)};
    const std::vector<std::vector<size_t>> expected{{0, 1, 2, 3, 4, 5, 6, 12}, {9, 10, 11}};
    EXPECT_EQ(PlainGroups(rows), expected);
    EXPECT_EQ(MicroPdf417LineGroups::GroupRows(rows), expected);
    EXPECT_TRUE(MicroPdf417LineGroups::GroupRows({}).empty());
}

TEST(MicroPdf417LineGroups, RandomRowsGroupAsEveryPairTried) {
    // Crowded starts (the lines of one symbol), scattered ones and mixed
    // module widths, so that the cells hold many rows and chains merge late.
    std::mt19937 random(417);
    for (int trial = 0; trial < 60; ++trial) {
        std::vector<MicroPdf417LineRow> rows;
        const auto count = 20 + random() % 300;
        const float spread = trial % 3 == 0 ? 40.0f : trial % 3 == 1 ? 300.0f : 2000.0f;
        for (size_t k = 0; k < count; ++k) {
            const float x = static_cast<float>(random() % 100000) / 100000.0f * spread;
            const float y = static_cast<float>(random() % 100000) / 100000.0f * spread;
            const float width = 0.5f + static_cast<float>(random() % 40) / 10.0f;
            rows.push_back(RowAt(x, y, width));
        }
        ASSERT_EQ(MicroPdf417LineGroups::GroupRows(rows), PlainGroups(rows)) << "trial " << trial;
    }
}

// The directions' histogram as the rule states it: blocks of 8 by 8
// samples (`step` pixels apart), each block's structure tensor summed pixel
// by pixel in doubles.
std::array<double, 180> PlainHistogram(const GrayImage& image, int32_t step) {
    std::array<double, 180> histogram{};
    const auto at = [&](int32_t x, int32_t y) {
        return static_cast<double>(image.Pixels[static_cast<size_t>(x + y * image.Width)]);
    };
    const int32_t block = 8 * step;
    for (int32_t by = 1; by + 1 < image.Height; by += block)
        for (int32_t bx = 1; bx + 1 < image.Width; bx += block) {
            double xx = 0, yy = 0, xy = 0;
            for (int32_t y = by; y < by + block && y + 1 < image.Height; y += step)
                for (int32_t x = bx; x < std::min(bx + block, image.Width - 1); x += step) {
                    const double gx = at(x + 1, y) - at(x - 1, y), gy = at(x, y + 1) - at(x, y - 1);
                    xx += gx * gx;
                    yy += gy * gy;
                    xy += gx * gy;
                }
            const double coherent = std::sqrt((xx - yy) * (xx - yy) + 4 * xy * xy);
            if (coherent <= 0) continue;
            double degrees = 0.5 * std::atan2(2 * xy, xx - yy) * 180.0 / 3.14159265358979323846;
            if (degrees < 0) degrees += 180;
            histogram[static_cast<size_t>(degrees) % 180] += std::sqrt(coherent);
        }
    return histogram;
}

TEST(MicroPdf417LineGroups, EdgeDirectionsAsEveryPixelSummed) {
    // Stripes at three angles with noise; sides that leave blocks cut short, one
    // pixel wide or high, and pictures large enough to sample every second
    // and third pixel.
    const struct {
        int32_t width, height, step;
    } sizes[] = {{97, 61, 1}, {64, 64, 1}, {1, 40, 1}, {40, 2, 1}, {3, 3, 1}, {1003, 611, 2}, {1300, 1090, 3}};
    std::mt19937 random(8);
    for (const auto& size : sizes) {
        GrayImage image(size.width, size.height);
        for (int32_t y = 0; y < size.height; ++y)
            for (int32_t x = 0; x < size.width; ++x) {
                const double u = x < size.width / 2 ? x * 0.9 + y * 0.4 : x * 0.2 - y * 0.95;
                const int32_t stripe = static_cast<int32_t>(std::floor(u / 3)) % 2 == 0 ? 40 : 200;
                image.Pixels[static_cast<size_t>(x + y * size.width)] =
                    static_cast<uint8_t>(stripe + static_cast<int32_t>(random() % 30));
            }
        // The sampling step of the picture's size.
        const auto step = static_cast<int32_t>(std::sqrt(static_cast<double>(size.width) * size.height / 150000.0));
        ASSERT_EQ(std::max(1, step), size.step);
        EXPECT_EQ(MicroPdf417LineGroups::EdgeDirections(image),
                  MicroPdf417LineGroups::DirectionPeaks(PlainHistogram(image, size.step)))
            << size.width << " x " << size.height;
    }
}

}  // namespace
}  // namespace zelkar::recognition
