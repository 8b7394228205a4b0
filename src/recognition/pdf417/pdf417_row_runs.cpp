#include "recognition/pdf417/pdf417_row_runs.hpp"

#include <algorithm>
#include <cstdlib>

#include "recognition/core/dark_changes.hpp"
#include "recognition/core/scan_threshold.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition::Pdf417RowRuns {

namespace {

std::span<const uint8_t> Row(const GrayImage& image, int32_t y) {
    const size_t begin = static_cast<size_t>(y) * static_cast<size_t>(image.Width);
    if (begin + static_cast<size_t>(image.Width) > image.Pixels.size()) throw IndexOutOfRangeException();
    return std::span<const uint8_t>(image.Pixels).subspan(begin, static_cast<size_t>(image.Width));
}

}  // namespace

int32_t Threshold(const GrayImage& image, int32_t y) {
    if (image.Width <= 0 || y < 0 || y >= image.Height) return image.OtsuThresholdAlongLine({0, y}, {image.Width - 1, y});
    return OtsuThresholdOfValues(Row(image, y));
}

void Runs(const GrayImage& image, int32_t y, int32_t threshold, std::vector<int32_t>& runs) {
    runs.clear();
    if (image.Width <= 0 || y < 0 || y >= image.Height) return;
    RunsOfValues(Row(image, y), threshold, runs);
}

int32_t LineThreshold(const GrayImage& image, Point a, Point b, std::span<const uint8_t> lineValues) {
    image.ClampPoints(a, b);
    if (a.X == b.X || a.Y == b.Y) return image.OtsuThresholdAlongLine(a, b);
    return OtsuThresholdOfValues(lineValues);
}

int32_t LineThreshold(const GrayImage& image, Point a, Point b, LineLevels* levels) {
    // A short pixel array is read checked by the line threshold: it keeps it.
    if (!levels || image.Width <= 0 || image.Height <= 0 ||
        image.Pixels.size() < static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height))
        return image.OtsuThresholdAlongLine(a, b);
    // The line threshold samples the whole column when the clamped points
    // share x, else the whole row when they share y.
    image.ClampPoints(a, b);
    if (a.X == b.X) return levels->Column(image, a.X);
    if (a.Y == b.Y) return levels->Row(image, a.Y);
    return image.OtsuThresholdAlongLine(a, b);
}

void RunsOfValues(std::span<const uint8_t> values, int32_t threshold, std::vector<int32_t>& runs) {
    runs.clear();
    if (values.empty()) return;
    // Dark below the threshold: at most threshold - 1 (none dark for a
    // threshold of 0 or less). The changes come sixteen pixels at a time.
    const int32_t level = threshold <= 0 ? -1 : threshold - 1;
    size_t start = 0;
    ForEachDarkChange(values, level, [&](size_t i) {
        runs.push_back(static_cast<int32_t>(i - start));
        start = i;
    });
    runs.push_back(static_cast<int32_t>(values.size() - start));
}

int32_t RowThresholds::At(int32_t y) {
    if (y < 0 || y >= static_cast<int32_t>(cache_.size())) return Threshold(image_, y);
    int32_t& t = cache_[static_cast<size_t>(y)];
    if (t < 0) t = Threshold(image_, y);
    return t;
}

}  // namespace zelkar::recognition::Pdf417RowRuns
