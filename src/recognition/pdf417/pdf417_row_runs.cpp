#include "recognition/pdf417/pdf417_row_runs.hpp"

#include "recognition/core/scan_threshold.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition::Pdf417RowRuns {

int32_t Threshold(const GrayImage& image, int32_t y) {
    if (image.Width <= 0 || y < 0 || y >= image.Height) return image.OtsuThresholdAlongLine({0, y}, {image.Width - 1, y});
    const size_t begin = static_cast<size_t>(y) * static_cast<size_t>(image.Width);
    if (begin + static_cast<size_t>(image.Width) > image.Pixels.size()) throw IndexOutOfRangeException();
    return OtsuThresholdOfValues(std::span<const uint8_t>(image.Pixels).subspan(begin, static_cast<size_t>(image.Width)));
}

void Runs(const GrayImage& image, int32_t y, int32_t threshold, std::vector<int32_t>& runs) {
    runs.clear();
    if (image.Width <= 0 || y < 0 || y >= image.Height) return;
    const size_t begin = static_cast<size_t>(y) * static_cast<size_t>(image.Width);
    if (begin + static_cast<size_t>(image.Width) > image.Pixels.size()) throw IndexOutOfRangeException();
    const uint8_t* p = image.Pixels.data() + begin;
    bool dark = p[0] < threshold;
    int32_t run = 1;
    for (int32_t x = 1; x < image.Width; ++x) {
        const bool d = p[x] < threshold;
        if (d == dark) {
            ++run;
        } else {
            runs.push_back(run);
            run = 1;
            dark = d;
        }
    }
    runs.push_back(run);
}

}  // namespace zelkar::recognition::Pdf417RowRuns
