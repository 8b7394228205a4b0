#pragma once
// Histogram tests that choose a binarizer, and background flattening.

#include <cstdint>
#include <span>
#include <vector>

#include "recognition/core/gray_image.hpp"

namespace zelkar::recognition {

struct HistogramAnalysis {
    // Adds runs of 2^k neighbouring bins; a bin count that is not a multiple
    // of 2^k fails.
    static std::vector<int32_t> MergeBins(std::span<const int32_t> histogram, int32_t k);
    // Share of all pixels held by the merged bins that hold at least
    // x * 2^k of them.
    static float DominantBinShare(std::span<const int32_t> histogram, int32_t k, float x);
    static bool HasNoDominantLevels(const GrayImage& image);
    static GrayImage FlattenBackground(const GrayImage& image);
};

}  // namespace zelkar::recognition
