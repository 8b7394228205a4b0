/*
 * Tests a picture for uneven light and, separately, rescales it against its local paper level.
 * IsUnevenlyLit compares one bright level from each block of a 4 x 4 grid; Flatten does not call
 * it, so deciding whether to flatten is left to the caller. Flatten takes window maxima from
 * MinMaxFilter, smooths them along rows and then down columns, and divides the pixels by the
 * result as the column pass runs.
 */
#include "recognition/core/light_flattening.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "recognition/core/min_max_filter.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition::LightFlattening {

bool IsUnevenlyLit(const GrayImage& image) {
    // With both sides at least 16, each block is at least 4 pixels wide and high, so the sample
    // count n cannot be zero.
    if (image.Width < 16 || image.Height < 16) return false;
    int32_t lo = 255, hi = 0;
    for (int32_t by = 0; by < 4; ++by) {
        for (int32_t bx = 0; bx < 4; ++bx) {
            std::array<int32_t, 256> histogram{};
            int32_t n = 0;
            const int32_t x0 = bx * image.Width / 4, x1 = (bx + 1) * image.Width / 4;
            const int32_t y0 = by * image.Height / 4, y1 = (by + 1) * image.Height / 4;
            const int32_t step = std::max(1, std::min(x1 - x0, y1 - y0) / 32);
            for (int32_t y = y0; y < y1; y += step)
                for (int32_t x = x0; x < x1; x += step, ++n)
                    ++histogram[image.Pixels[static_cast<size_t>(int64_t{y} * image.Width + x)]];
            int32_t level = 255;
            for (int32_t v = 255, seen = 0; v >= 0; --v) {
                seen += histogram[static_cast<size_t>(v)];
                // Counting down from white stops once a tenth of the samples are this light or
                // lighter: of 1000 samples, fewer than 100 glints cannot set the level.
                if (10 * seen >= n) {
                    level = v;
                    break;
                }
            }
            lo = std::min(lo, level);
            hi = std::max(hi, level);
        }
    }
    // With hi = 200, lo = 110 gives 900 > 800 and counts as uneven, while lo = 120 gives 800 > 800
    // and does not.
    return 10 * (hi - lo) > 4 * hi;
}

GrayImage Flatten(const GrayImage& image, int32_t side) {
    if (side < 3) throw ArgumentOutOfRangeException();
    const int32_t w = image.Width, h = image.Height, r = side / 2;
    const auto width = static_cast<size_t>(std::max(w, 0));
    // The paper level (the window's lightest value) averaged along each row
    // over 2 r + 1 pixels, clipped at the ends: a mean of levels, so a level.
    std::vector<uint8_t> rows(width * static_cast<size_t>(std::max(h, 0)));
    {
        const MinMaxFilter filter(image, side);
        std::vector<int64_t> prefix(width + 1);
        for (size_t y = 0; y < static_cast<size_t>(std::max(h, 0)); ++y) {
            const uint16_t* values = filter.Values.data() + y * width;
            // Values holds the window maximum in its high byte, so the shift drops the minimum.
            for (size_t i = 0; i < width; ++i) prefix[i + 1] = prefix[i] + (values[i] >> 8);
            uint8_t* out = rows.data() + y * width;
            for (int32_t i = 0; i < w; ++i) {
                const int32_t a = std::max(0, i - r), b = std::min(w - 1, i + r);
                out[i] = static_cast<uint8_t>((prefix[static_cast<size_t>(b) + 1] - prefix[static_cast<size_t>(a)]) / (b - a + 1));
            }
        }
    }
    // Those means averaged down each column the same way, from column sums
    // over the rows of the window that slide along with it (the same
    // integer sums), and each pixel scaled by the result.
    std::vector<int64_t> sums(width, 0);
    std::vector<uint8_t> pixels(rows.size());
    int32_t first = 0, last = -1;  // the rows in the sums
    for (int32_t y = 0; y < h; ++y) {
        const int32_t a = std::max(0, y - r), b = std::min(h - 1, y + r);
        // With r = 2 and h = 10, y = 0 loads rows 0 to 2; y = 3 adds row 5 and drops row 0.
        for (; last < b; ++last) {
            const uint8_t* add = rows.data() + static_cast<size_t>(last + 1) * width;
            for (size_t x = 0; x < width; ++x) sums[x] += add[x];
        }
        for (; first < a; ++first) {
            const uint8_t* drop = rows.data() + static_cast<size_t>(first) * width;
            for (size_t x = 0; x < width; ++x) sums[x] -= drop[x];
        }
        const int32_t count = b - a + 1;
        const uint8_t* in = image.Pixels.data() + static_cast<size_t>(y) * width;
        uint8_t* out = pixels.data() + static_cast<size_t>(y) * width;
        for (size_t x = 0; x < width; ++x) {
            const auto paper = static_cast<int32_t>(sums[x] / count);
            // Over paper 120 a pixel of 60 becomes 117. A pixel lighter than its smoothed paper
            // can pass 255 (250 over 200 gives 293), hence the cap; the floor of 1 prevents
            // division by zero in black areas.
            out[x] = static_cast<uint8_t>(std::min(255, in[x] * 235 / std::max(paper, 1)));
        }
    }
    return GrayImage(w, h, std::move(pixels));
}

}  // namespace zelkar::recognition::LightFlattening
