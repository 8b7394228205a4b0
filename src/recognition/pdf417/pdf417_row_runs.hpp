#pragma once
// Fast forms of the gray image's line threshold and run lengths, with the
// same values as GrayImage::OtsuThresholdAlongLine and RunLengthsAlongLine:
// whole pixel rows, thresholds of lines sampled once (GrayImage::LineValues),
// and row thresholds kept per picture.

#include <cstdint>
#include <span>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/core/scan_threshold.hpp"

namespace zelkar::recognition::Pdf417RowRuns {

// Otsu's level of row y's pixels plus 1, as the line threshold gives it.
int32_t Threshold(const GrayImage& image, int32_t y);
// Runs of pixels below / not below the threshold along row y, the first
// run of the first pixel's class; written into runs.
void Runs(const GrayImage& image, int32_t y, int32_t threshold, std::vector<int32_t>& runs);

// The line threshold of the two points: the whole column or row for a
// vertical or horizontal pair (after clamping), else the line's own pixels.
int32_t LineThreshold(const GrayImage& image, Point a, Point b, std::span<const uint8_t> lineValues);
// GrayImage::OtsuThresholdAlongLine of the two points, a whole column or row
// taken from `levels` (the image's kept line levels: the same level) when
// given and the image holds every pixel.
int32_t LineThreshold(const GrayImage& image, Point a, Point b, LineLevels* levels);
void RunsOfValues(std::span<const uint8_t> values, int32_t threshold, std::vector<int32_t>& runs);

// The row thresholds of one picture, each computed once.
class RowThresholds {
public:
    explicit RowThresholds(const GrayImage& image) : image_(image), cache_(static_cast<size_t>(std::max(image.Height, 0)), -1) {}
    int32_t At(int32_t y);

private:
    const GrayImage& image_;
    std::vector<int32_t> cache_;
};

}  // namespace zelkar::recognition::Pdf417RowRuns
