// Sauvola's threshold streamed over the rows: the two summed-area tables
// (gray levels and spreads) are kept as the table rows that the windows of
// one output row reach (SauvolaWindowRows), so every window sum equals that
// of the whole tables without their memory (a 12-megapixel picture needed
// some 300 MB of them).
#include <algorithm>
#include <cmath>
#include <vector>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/sauvola_window_rows.hpp"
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
    SauvolaWindowRows windows(image.Pixels.data(), w, h, r);
    for (int64_t y = 0; y < h; ++y) {
        windows.SetRow(static_cast<int32_t>(y));
        const int64_t y1 = windows.FirstRow(), y2 = windows.EndRow();
        const float* mean = windows.Means();
        const uint8_t* p = image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        uint8_t* o = out.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int32_t x = 0; x < w; ++x) {
            const int64_t x1 = std::max<int64_t>(0, x - reach), x2 = std::min<int64_t>(w, x + reach + 1);
            const double sum = windows.SpreadSum(static_cast<size_t>(x1), static_cast<size_t>(x2));
            const float s = std::sqrt(static_cast<float>(sum) /
                                      static_cast<float>(static_cast<double>((x2 - x1) * (y2 - y1))));
            if (mean[x] * std::fabs((s / 128.0f - 1.0f) * k + 1.0f) >= static_cast<float>(p[x])) o[x] = 0;
        }
    }
    return out;
}

}  // namespace zelkar::recognition
