// The light flattening that the PDF417 stage reads unevenly lit pictures
// through, against its plain rule on random pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "recognition/core/light_flattening.hpp"
#include "recognition/core/min_max_filter.hpp"

namespace zelkar::recognition {
namespace {

// The paper level (the window's largest value) averaged over 2 r + 1 pixels
// along each row and then down each column, windows clipped at the ends, by
// brute-force sums; each pixel scaled by it to paper at 235.
GrayImage PlainFlatten(const GrayImage& image, int32_t side) {
    const int32_t w = image.Width, h = image.Height, r = side / 2;
    const MinMaxFilter filter(image, side);
    const auto at = [w](int32_t x, int32_t y) { return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x); };
    std::vector<int64_t> rows(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            int64_t sum = 0, count = 0;
            for (int32_t i = std::max(0, x - r); i <= std::min(w - 1, x + r); ++i, ++count) sum += filter.MaxAt(i, y);
            rows[at(x, y)] = sum / count;
        }
    GrayImage out(w, h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            int64_t sum = 0, count = 0;
            for (int32_t j = std::max(0, y - r); j <= std::min(h - 1, y + r); ++j, ++count) sum += rows[at(x, j)];
            const auto paper = static_cast<int32_t>(sum / count);
            out.Pixels[at(x, y)] = static_cast<uint8_t>(std::min(255, image.Pixels[at(x, y)] * 235 / std::max(paper, 1)));
        }
    return out;
}

TEST(Pdf417LightFlattening, FlattenFollowsThePlainRule) {
    std::mt19937 random(61);
    // Windows narrower and wider than the picture, odd and even sides, dark
    // pictures (paper levels of 0) and a light gradient with dark bars.
    const struct {
        int32_t w, h, side;
    } cases[] = {{1, 1, 3}, {7, 5, 3}, {40, 23, 9}, {23, 40, 10}, {64, 48, 61}, {120, 90, 15}, {5, 130, 31}};
    for (const auto& c : cases)
        for (int32_t kind = 0; kind < 3; ++kind) {
            GrayImage image(c.w, c.h, 0);
            for (int32_t y = 0; y < c.h; ++y)
                for (int32_t x = 0; x < c.w; ++x) {
                    uint8_t v = 0;
                    if (kind == 0) v = static_cast<uint8_t>(random() % 256);
                    if (kind == 2) v = static_cast<uint8_t>((x / 3) % 2 == 0 ? 30 : 80 + (170 * x) / std::max(1, c.w));
                    image.Pixels[static_cast<size_t>(y) * static_cast<size_t>(c.w) + static_cast<size_t>(x)] = v;
                }
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " side " << c.side << " kind " << kind);
            const GrayImage flat = LightFlattening::Flatten(image, c.side);
            ASSERT_EQ(flat.Width, c.w);
            ASSERT_EQ(flat.Height, c.h);
            EXPECT_EQ(flat.Pixels, PlainFlatten(image, c.side).Pixels);
        }
}

}  // namespace
}  // namespace zelkar::recognition
