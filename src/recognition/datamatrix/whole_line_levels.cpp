#include "recognition/datamatrix/whole_line_levels.hpp"

#include <algorithm>
#include <array>

#include "recognition/core/scan_threshold.hpp"

namespace zelkar::recognition {

WholeLineLevels::WholeLineLevels(const GrayImage& image)
    : image_(image),
      columns_(static_cast<size_t>(std::max(0, image.Width))),
      rows_(static_cast<size_t>(std::max(0, image.Height))),
      columnKnown_(columns_.size(), 0),
      rowKnown_(rows_.size(), 0) {}

template <class Pixel>
WholeLineLevels::Levels WholeLineLevels::Measure(int32_t count, Pixel pixel) {
    std::array<int64_t, 256> histogram{};
    int32_t lowest = 255, highest = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t v = pixel(i);
        ++histogram[v];
        lowest = std::min<int32_t>(lowest, v);
        highest = std::max<int32_t>(highest, v);
    }
    return {OtsuThresholdOfHistogram(histogram, count, lowest, highest), lowest, highest};
}

const WholeLineLevels::Levels& WholeLineLevels::Column(int32_t x) {
    const auto k = static_cast<size_t>(x);
    if (columnKnown_.at(k) == 0) {
        const auto w = static_cast<size_t>(image_.Width);
        columns_[k] = Measure(image_.Height, [&](int32_t y) { return image_.Pixels[static_cast<size_t>(y) * w + k]; });
        columnKnown_[k] = 1;
    }
    return columns_[k];
}

const WholeLineLevels::Levels& WholeLineLevels::Row(int32_t y) {
    const auto k = static_cast<size_t>(y);
    if (rowKnown_.at(k) == 0) {
        const uint8_t* row = image_.Pixels.data() + k * static_cast<size_t>(image_.Width);
        rows_[k] = Measure(image_.Width, [&](int32_t x) { return row[x]; });
        rowKnown_[k] = 1;
    }
    return rows_[k];
}

uint8_t WholeLineLevels::AlongLine(Point a, Point b) {
    // Whole columns and rows are read from the pixel array.
    if (image_.Width > 0 && image_.Height > 0 &&
        image_.Pixels.size() >= static_cast<size_t>(image_.Width) * static_cast<size_t>(image_.Height)) {
        Point p = a, q = b;
        image_.ClampPoints(p, q);
        if (p.X == q.X) return static_cast<uint8_t>(Column(p.X).Threshold);
        if (p.Y == q.Y) return static_cast<uint8_t>(Row(p.Y).Threshold);
    }
    return image_.OtsuThresholdAlongLine(a, b);
}

}  // namespace zelkar::recognition
