// Sauvola's threshold streamed over the rows: the two summed-area tables
// (gray levels and spreads) are kept as the 2r + 2 table rows that the
// windows of one output row reach (RollingWindowSums), so every window sum
// equals that of the whole tables without their memory (a 12-megapixel
// picture needed some 300 MB of them).
#include <algorithm>
#include <cmath>
#include <vector>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/rolling_window_sums.hpp"
#include "recognition/core/scratch_buffer.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

GrayImage Binarizer::BinarizeSauvola(const GrayImage& image, int32_t r, float k) {
    ImageOps::CheckedPixelCount(image);
    if (r < 0) ThrowArgumentOutOfRange("r", "The window radius must not be negative.");
    const int32_t w = image.Width, h = image.Height;
    GrayImage out(w, h, 255);
    if (w <= 0 || h <= 0) return out;
    const int64_t reach = r;
    // Window means of the gray levels, and the table rows of the spreads
    // |v^2 - m^2| that the windows of one output row reach.
    GrayWindowMeans means(image.Pixels.data(), w, h, r);
    RollingWindowSums<double> spreads(w, h, r);
    const size_t kept = static_cast<size_t>(std::min<int64_t>(reach + 2, int64_t{h}));
    ScratchBuffer meanRows;
    float* meanRing = meanRows.Take<float>(kept * static_cast<size_t>(w));
    const auto meanRow = [&](int64_t y) { return meanRing + static_cast<size_t>(y) % kept * static_cast<size_t>(w); };
    const auto pixelRow = [&](int64_t y) { return image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w); };
    // Spread row y (means first), then its table row y + 1.
    const auto addSpreadRow = [&] {
        const int64_t y = spreads.Rows() - 1;
        means.SetRow(static_cast<int32_t>(y));
        const uint8_t* p = pixelRow(y);
        float* mean = meanRow(y);
        for (int32_t x = 0; x < w; ++x) mean[x] = means.Mean(x);
        spreads.AddRow([p, mean](size_t x) {
            const float v = static_cast<float>(p[x]);
            const float m = mean[x];
            return static_cast<double>(std::fabs(v * v - m * m));
        });
    };
    for (int64_t y = 0; y < h; ++y) {
        const int64_t y1 = std::max<int64_t>(0, y - reach), y2 = std::min<int64_t>(h, y + reach + 1);
        while (spreads.Rows() <= y2) addSpreadRow();
        const double* top = spreads.Row(static_cast<int32_t>(y1));
        const double* bottom = spreads.Row(static_cast<int32_t>(y2));
        const float* mean = meanRow(y);
        const uint8_t* p = pixelRow(y);
        uint8_t* o = out.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int32_t x = 0; x < w; ++x) {
            const int64_t x1 = std::max<int64_t>(0, x - reach), x2 = std::min<int64_t>(w, x + reach + 1);
            const double sum = RollingWindowSums<double>::Sum(top, bottom, static_cast<size_t>(x1), static_cast<size_t>(x2));
            const float s = std::sqrt(static_cast<float>(sum) /
                                      static_cast<float>(static_cast<double>((x2 - x1) * (y2 - y1))));
            if (mean[x] * std::fabs((s / 128.0f - 1.0f) * k + 1.0f) >= static_cast<float>(p[x])) o[x] = 0;
        }
    }
    return out;
}

}  // namespace zelkar::recognition
