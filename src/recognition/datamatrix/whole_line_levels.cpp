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
      rowKnown_(rows_.size(), 0),
      columnHighest_(columns_.size(), 0),
      rowHighest_(rows_.size(), 0) {}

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
        // On a picture of a megapixel or more (rows past the caches) a block of
        // columns is counted at once; a smaller one is read column by column.
        const size_t cells = w * static_cast<size_t>(std::max(0, image_.Height));
        if (image_.Height > 0 && cells >= (size_t{1} << 20) && image_.Pixels.size() >= cells) {
            MeasureColumnBlock(k);
        } else {
            columns_[k] = Measure(image_.Height, [&](int32_t y) { return image_.Pixels[static_cast<size_t>(y) * w + k]; });
            columnKnown_[k] = 1;
        }
    }
    return columns_[k];
}

void WholeLineLevels::MeasureColumnBlock(size_t k) {
    // The deskewer asks for neighbouring columns: a block of them is counted
    // in one pass down the rows (one cache line a row instead of one a
    // column), each column's histogram, extremes and split as Measure finds them.
    constexpr size_t kBlock = 16;
    const auto w = static_cast<size_t>(image_.Width);
    const size_t first = k / kBlock * kBlock, count = std::min(kBlock, w - first);
    std::array<std::array<uint32_t, 256>, kBlock> histograms{};
    const uint8_t* pixel = image_.Pixels.data() + first;
    for (int32_t y = 0; y < image_.Height; ++y, pixel += w)
        for (size_t j = 0; j < count; ++j) ++histograms[j][pixel[j]];
    for (size_t j = 0; j < count; ++j) {
        if (columnKnown_[first + j] != 0) continue;
        std::array<int64_t, 256> histogram;
        int32_t lowest = 255, highest = 0;
        for (int32_t v = 0; v < 256; ++v) {
            const uint32_t c = histograms[j][static_cast<size_t>(v)];
            histogram[static_cast<size_t>(v)] = c;
            if (c != 0) {
                lowest = std::min(lowest, v);
                highest = v;
            }
        }
        columns_[first + j] = {OtsuThresholdOfHistogram(histogram, image_.Height, lowest, highest), lowest, highest};
        columnKnown_[first + j] = 1;
    }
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

int32_t WholeLineLevels::ColumnHighest(int32_t x) {
    const auto k = static_cast<size_t>(x);
    if (columnKnown_.at(k) != 0) return columns_[k].Highest;
    const auto w = static_cast<size_t>(image_.Width);
    // A large picture's columns are counted a block at a time anyway.
    if (image_.Height > 0 && w * static_cast<size_t>(image_.Height) >= (size_t{1} << 20)) return Column(x).Highest;
    if (columnHighest_[k] == 0) {
        // Nothing lies above 255: the read ends at the first such pixel.
        uint8_t highest = 0;
        const uint8_t* pixel = image_.Pixels.data() + k;
        for (int32_t y = 0; y < image_.Height && highest != 255; ++y, pixel += w) highest = std::max(highest, *pixel);
        columnHighest_[k] = static_cast<int16_t>(highest + 1);
    }
    return columnHighest_[k] - 1;
}

int32_t WholeLineLevels::RowHighest(int32_t y) {
    const auto k = static_cast<size_t>(y);
    if (rowKnown_.at(k) != 0) return rows_[k].Highest;
    if (rowHighest_[k] == 0) {
        // A row is read whole: its pixels lie together, and the plain
        // maximum of them all costs less than stopping at a 255.
        const uint8_t* row = image_.Pixels.data() + k * static_cast<size_t>(image_.Width);
        const uint8_t highest = image_.Width > 0 ? *std::max_element(row, row + image_.Width) : uint8_t{0};
        rowHighest_[k] = static_cast<int16_t>(highest + 1);
    }
    return rowHighest_[k] - 1;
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
