#pragma once
// Local-statistics binarizer for pictures with uneven lighting, and its
// multi-scale driver, which keeps the thresholds of dark components of
// plausible size found at lower resolutions.

#include <cstdint>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

struct DocumentBinarizer {
    // High-contrast pixels 0, the rest 255.
    static GrayImage ContrastMask(const GrayImage& image, int32_t r);
    static GrayImage BinarizeLocalStatistics(const GrayImage& image, int32_t contrastRadius, int32_t radius,
                                             GrayImage& thresholds, float n);
    // The same thresholds, and the binary picture only when one is given.
    static void LocalStatistics(const GrayImage& image, int32_t contrastRadius, int32_t radius, GrayImage& thresholds,
                                float n, GrayImage* binary);
    // (width / f) x (height / f), each pixel the integer mean of its block;
    // f = 0 fails.
    static GrayImage DownscaleBlockMean(const GrayImage& image, int32_t f);
    static GrayImage BinarizeMinMaxMean(const GrayImage& image, int32_t r, GrayImage& thresholds, float k);
    // Fills the 8-connected dark component at start with 255 in the given
    // image; returns its size and appends its points.
    static int32_t FloodFill(GrayImage& image, Point start, std::vector<Point>& points);
    // Lightens, in the given image, the dark components outside [min, max].
    static void RemoveComponentsBySize(GrayImage& image, int32_t min, int32_t max);
    // Writes the level threshold of every dark level pixel into its
    // scale x scale block of the full threshold image; returns that image.
    static GrayImage& SpreadThresholds(GrayImage& full, const GrayImage& level, const GrayImage& levelThresholds,
                                       int32_t scale);
    // 255 where the threshold is below the pixel, else 0.
    static GrayImage ApplyThresholdImage(const GrayImage& image, const GrayImage& thresholds);
    // `spare` is not read.
    static GrayImage BinarizeMultiScale(const GrayImage& image, int32_t r, int32_t spare, int32_t f, int32_t levels,
                                        float k, float n);
};

}  // namespace zelkar::recognition
