// The deskewer's stretch tests on line values against plain walks over
// every stretch: random lines of every length up to a few vector widths,
// lengths about half the line (where the middle shortcut applies) and beyond.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "recognition/datamatrix/line_value_stretches.hpp"

namespace zelkar::recognition {
namespace {

bool PlainStretchBelow(const std::vector<uint8_t>& v, int32_t level, double length) {
    size_t longest = 0, current = 0;
    for (const uint8_t x : v) {
        current = x < level ? current + 1 : 0;
        longest = std::max(longest, current);
    }
    return !(static_cast<double>(longest) < length);
}

bool PlainCrosses(const std::vector<uint8_t>& v, double need, int32_t lowest, int32_t highest) {
    const auto n = static_cast<double>(v.size());
    if (!(need > n / 2) || need > n) return false;
    bool low = false, high = false;
    for (auto k = static_cast<size_t>(n - need); k < static_cast<size_t>(need); ++k) {
        low = low || v[k] <= lowest;
        high = high || v[k] >= highest;
    }
    return low && high;
}

TEST(LineValueStretchesTest, AgreeWithPlainWalks) {
    std::mt19937 rng(7);
    for (size_t n = 0; n <= 70; ++n) {
        for (int trial = 0; trial < 40; ++trial) {
            // Mostly dark lines with a few light values, so that long stretches occur.
            std::vector<uint8_t> v(n);
            const int light = static_cast<int>(rng() % 4);
            for (uint8_t& x : v) x = static_cast<uint8_t>(rng() % 16 < static_cast<unsigned>(light) ? 200 + rng() % 56 : rng() % 120);
            int32_t lowest = 0, highest = 0;
            line_value_stretches::Extremes(v.data(), 0, v.size(), lowest, highest);
            if (n > 0) {
                ASSERT_EQ(lowest, *std::min_element(v.begin(), v.end()));
                ASSERT_EQ(highest, *std::max_element(v.begin(), v.end()));
            }
            for (const double length : {0.0, 1.0, 0.4 * n, n / 2.0, n / 2.0 + 0.5, 0.6 * n, 0.9 * n, n - 1.0, 1.0 * n,
                                        n + 0.5, 1.0 * n + 1}) {
                for (const int32_t level : {0, 100, highest, 256}) {
                    ASSERT_EQ(line_value_stretches::HasStretchBelow(v, level, length), PlainStretchBelow(v, level, length))
                        << "n " << n << ", length " << length << ", level " << level;
                }
                ASSERT_EQ(line_value_stretches::CrossesBothExtremes(v, length, lowest, highest),
                          PlainCrosses(v, length, lowest, highest))
                    << "n " << n << ", need " << length;
            }
        }
    }
}

}  // namespace
}  // namespace zelkar::recognition
