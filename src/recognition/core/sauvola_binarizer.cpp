// Sauvola's threshold streamed over the rows: the two summed-area tables
// (gray levels and spreads) are kept as rings of the 2r + 2 table rows that
// the windows of one output row reach, built by the table's own recurrence,
// so every window sum equals that of the whole tables without their memory
// (a 12-megapixel picture needed some 300 MB of them).
#include <algorithm>
#include <cmath>
#include <vector>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/image_ops.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

// Rows of a summed-area table (row 0 zero) kept in a ring of `count` rows.
template <class Cell>
class TableRing {
public:
    TableRing(int32_t width, int32_t count)
        : stride_(static_cast<size_t>(width) + 1), count_(count), cells_(stride_ * static_cast<size_t>(count)) {}
    Cell* Row(int64_t y) { return cells_.data() + static_cast<size_t>(y % count_) * stride_; }

private:
    size_t stride_;
    int64_t count_;
    std::vector<Cell> cells_;
};

}  // namespace

GrayImage Binarizer::BinarizeSauvola(const GrayImage& image, int32_t r, float k) {
    ImageOps::CheckedPixelCount(image);
    if (r < 0) ThrowArgumentOutOfRange("r", "The window radius must not be negative.");
    const int32_t w = image.Width, h = image.Height;
    GrayImage out(w, h, 255);
    if (w <= 0 || h <= 0) return out;
    const int64_t reach = r;
    // Table rows y - r .. y + r + 1 (clipped) serve output row y.
    const int32_t ringRows = static_cast<int32_t>(std::min<int64_t>(2 * reach + 2, int64_t{h} + 1));
    TableRing<int64_t> grays(w, ringRows);  // gray sums are integers: exact, as the double table's
    TableRing<double> spreads(w, ringRows);
    TableRing<float> means(w - 1, ringRows);
    std::fill_n(grays.Row(0), w + 1, 0);
    std::fill_n(spreads.Row(0), w + 1, 0.0);
    std::vector<int32_t> x1s(static_cast<size_t>(w)), x2s(static_cast<size_t>(w));
    for (int32_t x = 0; x < w; ++x) {
        x1s[static_cast<size_t>(x)] = static_cast<int32_t>(std::max<int64_t>(0, x - reach));
        x2s[static_cast<size_t>(x)] = static_cast<int32_t>(std::min<int64_t>(w, x + reach + 1));
    }
    const auto pixelRow = [&](int64_t y) { return image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w); };
    int64_t grayRows = 0, spreadRows = 0;  // table rows built so far (beyond row 0)
    const auto addGrayRow = [&] {
        const uint8_t* p = pixelRow(grayRows);
        const int64_t* above = grays.Row(grayRows);
        int64_t* row = grays.Row(grayRows + 1);
        row[0] = 0;
        for (int32_t x = 0; x < w; ++x) row[x + 1] = p[x] + row[x] + above[x + 1] - above[x];
        ++grayRows;
    };
    // Spread row y (means first), then its table row y + 1.
    const auto addSpreadRow = [&] {
        const int64_t y = spreadRows;
        const int64_t y1 = std::max<int64_t>(0, y - reach), y2 = std::min<int64_t>(h, y + reach + 1);
        while (grayRows < y2) addGrayRow();
        const int64_t* top = grays.Row(y1);
        const int64_t* bottom = grays.Row(y2);
        const uint8_t* p = pixelRow(y);
        float* mean = means.Row(y);
        const double* above = spreads.Row(y);
        double* row = spreads.Row(y + 1);
        row[0] = 0.0;
        for (int32_t x = 0; x < w; ++x) {
            const int32_t x1 = x1s[static_cast<size_t>(x)], x2 = x2s[static_cast<size_t>(x)];
            const int64_t sum = bottom[x2] + top[x1] - top[x2] - bottom[x1];
            const float m = static_cast<float>(static_cast<double>(sum)) /
                            static_cast<float>(static_cast<double>((int64_t{x2} - x1) * (y2 - y1)));
            mean[x] = m;
            const float v = static_cast<float>(p[x]);
            const double spread = std::fabs(v * v - m * m);
            row[x + 1] = spread + row[x] + above[x + 1] - above[x];
        }
        ++spreadRows;
    };
    for (int64_t y = 0; y < h; ++y) {
        const int64_t y1 = std::max<int64_t>(0, y - reach), y2 = std::min<int64_t>(h, y + reach + 1);
        while (spreadRows < y2) addSpreadRow();
        const double* top = spreads.Row(y1);
        const double* bottom = spreads.Row(y2);
        const float* mean = means.Row(y);
        const uint8_t* p = pixelRow(y);
        uint8_t* o = out.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int32_t x = 0; x < w; ++x) {
            const int32_t x1 = x1s[static_cast<size_t>(x)], x2 = x2s[static_cast<size_t>(x)];
            const double sum = bottom[x2] + top[x1] - top[x2] - bottom[x1];
            const float s = std::sqrt(static_cast<float>(sum) /
                                      static_cast<float>(static_cast<double>((int64_t{x2} - x1) * (y2 - y1))));
            if (mean[x] * std::fabs((s / 128.0f - 1.0f) * k + 1.0f) >= static_cast<float>(p[x])) o[x] = 0;
        }
    }
    return out;
}

}  // namespace zelkar::recognition
