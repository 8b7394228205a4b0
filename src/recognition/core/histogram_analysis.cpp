/*
 * Judges from a histogram whether a few gray levels dominate an image, and evens out an image's
 * background. HasNoDominantLevels counts the levels, and DominantBinShare groups them through
 * MergeBins and adds up the large groups. FlattenBackground stands apart from these and does its
 * smoothing and subtraction in one grid.
 */
#include "recognition/core/histogram_analysis.hpp"

#include <cmath>

#include "recognition/core/image_ops.hpp"
#include "recognition/core/kernel_convolution.hpp"
#include "recognition/core/min_max_filter.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

std::vector<int32_t> HistogramAnalysis::MergeBins(std::span<const int32_t> histogram, int32_t k) {
    const int32_t m = RoundToInt32(std::pow(2.0, static_cast<double>(k)));
    if (m <= 0) ThrowArgumentOutOfRange("k", "The merge width must be at least one bin.");
    const size_t width = static_cast<size_t>(m);
    if (histogram.size() % width != 0) ThrowArgumentOutOfRange("histogram", "The bin count is not a multiple of the merge width.");
    std::vector<int32_t> merged(histogram.size() / width, 0);
    // Bin i goes to group i / width: with k = 2, bins 4 to 7 add up in group 1.
    for (size_t i = 0; i < histogram.size(); ++i) merged[i / width] = WrappingAdd(merged[i / width], histogram[i]);
    return merged;
}

float HistogramAnalysis::DominantBinShare(std::span<const int32_t> histogram, int32_t k, float x) {
    const std::vector<int32_t> merged = MergeBins(histogram, k);
    int64_t total = 0;
    for (const int32_t c : merged) total += c;
    const float t = static_cast<float>(total);
    // With 1000 pixels, x = 0.05 and k = 1 the limit is 100; groups of 300 and 120 reach it and
    // give a share of 0.42. A total of zero gives NaN, which makes HasNoDominantLevels false.
    const float limit = t * x * static_cast<float>(std::pow(2.0, static_cast<double>(k)));
    float sum = 0.0f;
    for (const int32_t c : merged) {
        if (limit <= static_cast<float>(c)) sum += static_cast<float>(c);
    }
    return sum / t;
}

bool HistogramAnalysis::HasNoDominantLevels(const GrayImage& image) {
    const GrayHistogram h = MinMaxFilter::Histogram(image);
    return DominantBinShare(h, 1, 0.05f) <= 0.45f;
}

GrayImage HistogramAnalysis::FlattenBackground(const GrayImage& image) {
    // The background (normalised convolution) taken from the pixels, in one
    // working grid.
    ShortGrid g = KernelConvolution::ConvolveGray(image, KernelConvolution::Second(), 255);
    MinMaxFilter::NormalizeShortInPlace(g);
    // Each cell gives up its background value before the difference replaces it. Differences can
    // be negative, so they stay in 16 bits until ShortToGray clamps them.
    for (size_t i = 0; i < g.Cells.size(); ++i) g.Cells[i] = static_cast<int16_t>(image.Pixels[i] - g.Cells[i]);
    MinMaxFilter::NormalizeShortInPlace(g);
    GrayImage out = ImageOps::ShortToGray(g);
    MinMaxFilter::PercentileStretchInPlace(out, 0.03f);
    return out;
}

}  // namespace zelkar::recognition
