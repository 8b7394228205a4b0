// Line values read through shared walk patterns against the image's own line
// walk: every pair of ends on a grid of a noisy picture (all directions,
// steep and shallow, level, upright, single points, ends on the borders),
// each extent met at many places, and a picture too wide for 16-bit offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "recognition/datamatrix/line_walk_patterns.hpp"

namespace zelkar::recognition {
namespace {

GrayImage Noise(int32_t width, int32_t height, unsigned seed) {
    GrayImage image(width, height);
    std::mt19937 random(seed);
    for (uint8_t& p : image.Pixels) p = static_cast<uint8_t>(random());
    return image;
}

TEST(LineWalkPatterns, ValuesAreThoseOfTheImagesLineWalk) {
    const GrayImage image = Noise(37, 23, 5);
    LineWalkPatterns walks(image);
    std::vector<Point> ends;
    for (int32_t y = 0; y < image.Height; y += 2)
        for (int32_t x = 0; x < image.Width; x += 3) ends.push_back({x, y});
    ends.push_back({image.Width - 1, image.Height - 1});
    std::vector<uint8_t> shared, own;
    size_t compared = 0;
    for (const Point a : ends) {
        for (const Point b : ends) {
            walks.Values(a, b, shared);
            image.LineValues(a, b, own);
            ASSERT_EQ(shared, own) << a.X << "," << a.Y << " to " << b.X << "," << b.Y;
            ++compared;
        }
    }
    EXPECT_GT(compared, 20000u);
}

TEST(LineWalkPatterns, CoreReadStopsOnlyAtACoreValueAtTheBound) {
    // Every m and every bound rule (fixed, from the highest value outside the
    // core): a full read gives the line's values and has no core value at the
    // bound; a stopped read has one. Two-level pictures leave long dark and
    // light stretches, so both outcomes are met often.
    std::mt19937 random(17);
    GrayImage image(41, 29);
    for (uint8_t& p : image.Pixels) p = (random() % 5 == 0) ? 250 : static_cast<uint8_t>(random() % 40);
    LineWalkPatterns walks(image);
    std::vector<uint8_t> partial, own;
    size_t stopped = 0, whole = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        const Point a{static_cast<int32_t>(random() % 41), static_cast<int32_t>(random() % 29)};
        const Point b{static_cast<int32_t>(random() % 41), static_cast<int32_t>(random() % 29)};
        image.LineValues(a, b, own);
        const size_t n = own.size(), m = random() % (n + 2);
        const int32_t fixed = static_cast<int32_t>(random() % 256);
        const bool fromOutside = trial % 2 == 0;
        const auto bound = [&](int32_t outside) { return fromOutside ? std::max(outside, 2) : fixed; };
        const bool read = walks.ValuesUnlessCoreReaches(a, b, m, bound, partial);
        ASSERT_EQ(partial.size(), n);
        bool reaches = false;
        if (m <= n && 2 * m > n) {
            int32_t outside = 0;
            for (size_t k = 0; k < n; ++k)
                if (k < n - m || k >= m) outside = std::max<int32_t>(outside, own[k]);
            for (size_t k = n - m; k < m; ++k) reaches = reaches || own[k] >= bound(outside);
        }
        ASSERT_EQ(read, !reaches) << a.X << "," << a.Y << " to " << b.X << "," << b.Y << " m " << m;
        if (read) {
            ASSERT_EQ(partial, own);
            ++whole;
        } else {
            ++stopped;
        }
    }
    EXPECT_GT(stopped, 200u);
    EXPECT_GT(whole, 200u);
}

TEST(LineWalkPatterns, WidePictureOffsets) {
    const GrayImage image = Noise(70000, 3, 9);
    LineWalkPatterns walks(image);
    std::vector<uint8_t> shared, own;
    const Point cases[][2] = {{{0, 0}, {69999, 2}}, {{69999, 0}, {0, 2}}, {{35000, 2}, {35001, 0}}, {{5, 1}, {5, 1}}};
    for (const auto& [a, b] : cases) {
        walks.Values(a, b, shared);
        image.LineValues(a, b, own);
        EXPECT_EQ(shared, own) << a.X << " to " << b.X;
    }
}

}  // namespace
}  // namespace zelkar::recognition
