#include "recognition/core/light_flattening.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "recognition/core/min_max_filter.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition::LightFlattening {

namespace {

// Running mean of each line of `values` (w x h, row-major) over a window of
// 2 r + 1, clipped at the ends; transposed when `columns`.
std::vector<int32_t> BoxMean(const std::vector<int32_t>& values, int32_t w, int32_t h, int32_t r, bool columns) {
    std::vector<int32_t> out(values.size());
    const int32_t lines = columns ? w : h, length = columns ? h : w;
    std::vector<int64_t> prefix(static_cast<size_t>(length) + 1);
    for (int32_t l = 0; l < lines; ++l) {
        auto at = [&](int32_t i) {
            return static_cast<size_t>(columns ? int64_t{i} * w + l : int64_t{l} * w + i);
        };
        for (int32_t i = 0; i < length; ++i) prefix[static_cast<size_t>(i) + 1] = prefix[static_cast<size_t>(i)] + values[at(i)];
        for (int32_t i = 0; i < length; ++i) {
            const int32_t a = std::max(0, i - r), b = std::min(length - 1, i + r);
            out[at(i)] = static_cast<int32_t>((prefix[static_cast<size_t>(b) + 1] - prefix[static_cast<size_t>(a)]) / (b - a + 1));
        }
    }
    return out;
}

}  // namespace

bool IsUnevenlyLit(const GrayImage& image) {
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
                if (10 * seen >= n) {
                    level = v;
                    break;
                }
            }
            lo = std::min(lo, level);
            hi = std::max(hi, level);
        }
    }
    return 10 * (hi - lo) > 4 * hi;
}

GrayImage Flatten(const GrayImage& image, int32_t side) {
    if (side < 3) throw ArgumentOutOfRangeException();
    const int32_t w = image.Width, h = image.Height;
    const MinMaxFilter filter(image, side);
    std::vector<int32_t> paper(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < paper.size(); ++i) paper[i] = filter.Values[i] >> 8;
    paper = BoxMean(BoxMean(paper, w, h, side / 2, false), w, h, side / 2, true);
    std::vector<uint8_t> pixels(paper.size());
    for (size_t i = 0; i < paper.size(); ++i)
        pixels[i] = static_cast<uint8_t>(std::min(255, image.Pixels[i] * 235 / std::max(paper[i], 1)));
    return GrayImage(w, h, std::move(pixels));
}

}  // namespace zelkar::recognition::LightFlattening
