#pragma once
// Global and local binarizers: each returns a new picture of the input's size
// holding only 0 (dark) and 255 (light).

#include <cstdint>
#include <span>

#include "recognition/core/gray_image.hpp"

namespace zelkar::recognition {

struct Binarizer {
    // Otsu level of the whole picture; the level itself counts as dark.
    static uint8_t OtsuThresholdOfImage(const GrayImage& image);
    // Otsu level of a histogram, in single floats; one occupied level gives 0.
    static uint8_t OtsuThreshold(std::span<const int32_t> histogram);
    // The level of OtsuThreshold without the 8-bit wrap (histograms of counts).
    static int32_t OtsuLevelOfHistogram(std::span<const int32_t> histogram);
    // The same with the between-class factors multiplied in the other order.
    static int32_t OtsuThresholdOfCounts(std::span<const int32_t> histogram);
    // The same level when every bin outside [lowest, highest] is empty (only
    // those bins are visited; a range that is no range visits all).
    static int32_t OtsuThresholdOfCounts(std::span<const int32_t> histogram, int32_t lowest, int32_t highest);

    // Pixels at or below t become 0, the rest 255.
    static GrayImage ApplyThreshold(const GrayImage& image, int32_t t);
    static GrayImage BinarizeOtsu(const GrayImage& image);
    static GrayImage BinarizeLocalContrast(const GrayImage& image, int32_t r);
    static GrayImage BinarizeLocalMean(const GrayImage& image, int32_t r);
    static GrayImage BinarizeAdaptive(const GrayImage& image, int32_t r, float k);
    static GrayImage BinarizeSauvola(const GrayImage& image, int32_t r, float k);
    static GrayImage BinarizeOtsuAndSauvola(const GrayImage& image);
};

}  // namespace zelkar::recognition
