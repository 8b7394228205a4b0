#include "recognition/core/binarizer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "recognition/core/image_ops.hpp"
#include "recognition/core/min_max_filter.hpp"
#include "recognition/core/min_max_rows.hpp"
#include "recognition/core/scratch_buffer.hpp"
#include "util/errors.hpp"
#include "util/grids.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

// Shared Otsu loop of the binarizers (why the scan thresholds have their
// own: scan_threshold.hpp) over bins first .. last (the others known to be empty);
// `countsFirst` selects the product order of the between-class term. Empty
// bins add nothing to the sums and would repeat the previous split's score,
// which never beats the best: skipping them gives the full loop's level.
int32_t OtsuLevel(std::span<const int32_t> histogram, bool countsFirst, size_t first = 0,
                  size_t last = SIZE_MAX) {
    if (histogram.empty()) return 0;
    last = std::min(last, histogram.size() - 1);
    if (first > last) return 0;
    // The occupied bins, listed without a branch per bin (on noisy strips a
    // branch on emptiness is mispredicted every other bin). Adding an empty
    // bin's zero to the sums leaves them exactly as they were.
    constexpr size_t kListed = 256;
    std::array<uint16_t, kListed> occupied;
    const bool listed = last - first < kListed;
    size_t count = 0;
    int64_t n = 0;
    float total = 0.0f;
    if (listed) {
        for (size_t i = first; i <= last; ++i) {
            const int32_t h = histogram[i];
            n += h;
            occupied[count] = static_cast<uint16_t>(i - first);
            count += h != 0;
        }
        // The float total over the occupied bins alone: the same additions in
        // the same order, without a chain of adds through every empty bin.
        for (size_t k = 0; k < count; ++k) {
            const size_t i = first + occupied[k];
            total += static_cast<float>(static_cast<int64_t>(histogram[i]) * static_cast<int64_t>(i));
        }
    } else {
        for (size_t i = first; i <= last; ++i) {
            const int32_t h = histogram[i];
            n += h;
            total += static_cast<float>(static_cast<int64_t>(h) * static_cast<int64_t>(i));
        }
    }
    int64_t w = 0;
    float sum = 0.0f, best = 0.0f;
    int32_t level = 0;
    const auto step = [&](size_t i) {
        w += histogram[i];
        if (w == 0) return true;
        if (w == n) return false;
        sum += static_cast<float>(static_cast<int64_t>(histogram[i]) * static_cast<int64_t>(i));
        const float fw = static_cast<float>(w), rest = static_cast<float>(n - w);
        const float diff = sum / fw - (total - sum) / rest;
        const float between = countsFirst ? fw * rest * (diff * diff) : (diff * diff) * fw * rest;
        if (between > best) {
            best = between;
            level = static_cast<int32_t>(i);
        }
        return true;
    };
    if (listed) {
        for (size_t k = 0; k < count; ++k)
            if (!step(first + occupied[k])) break;
    } else {
        for (size_t i = first; i <= last; ++i)
            if (histogram[i] != 0 && !step(i)) break;
    }
    return level;
}

void CheckRadius(int32_t r) {
    if (r < 0) ThrowArgumentOutOfRange("r", "The window radius must not be negative.");
}

// Side 2r + 1 of the min/max window, kept within int32.
int32_t WindowSide(int32_t r) {
    CheckRadius(r);
    return r >= 1073741823 ? 2147483647 : 2 * r + 1;
}

}  // namespace

uint8_t Binarizer::OtsuThresholdOfImage(const GrayImage& image) {
    const GrayHistogram h = MinMaxFilter::Histogram(image);
    return OtsuThreshold(h);
}

uint8_t Binarizer::OtsuThreshold(std::span<const int32_t> histogram) {
    return static_cast<uint8_t>(OtsuLevel(histogram, true));
}

int32_t Binarizer::OtsuLevelOfHistogram(std::span<const int32_t> histogram) { return OtsuLevel(histogram, true); }

int32_t Binarizer::OtsuThresholdOfCounts(std::span<const int32_t> histogram) { return OtsuLevel(histogram, false); }

int32_t Binarizer::OtsuThresholdOfCounts(std::span<const int32_t> histogram, int32_t lowest, int32_t highest) {
    if (lowest < 0 || highest < lowest) return OtsuLevel(histogram, false);
    return OtsuLevel(histogram, false, static_cast<size_t>(lowest), static_cast<size_t>(highest));
}

GrayImage Binarizer::ApplyThreshold(const GrayImage& image, int32_t t) {
    const size_t n = ImageOps::CheckedPixelCount(image);
    GrayImage out(image.Width, image.Height);
    for (size_t i = 0; i < n; ++i) out.Pixels[i] = image.Pixels[i] <= t ? 0 : 255;
    return out;
}

GrayImage Binarizer::BinarizeOtsu(const GrayImage& image) { return ApplyThreshold(image, OtsuThresholdOfImage(image)); }


GrayImage Binarizer::BinarizeLocalContrast(const GrayImage& image, int32_t r) {
    ImageOps::CheckedPixelCount(image);
    const int32_t side = WindowSide(r);
    const int32_t h = image.Height;
    const size_t w = static_cast<size_t>(std::max(image.Width, 0));
    // Level (mid-range) and spread (range) of each window, from the window
    // extremes made row by row: counted, then classified. A picture of up to
    // kStoredExtremes pixels keeps the levels and spreads of the first pass
    // for the second; a larger one makes the extremes again instead of
    // holding two bytes a pixel. The levels and spreads of a row are made in
    // bytes first (the compiler vectorises it), then counted in two
    // interleaved counts each, so runs of one value do not wait on one counter.
    constexpr size_t kStoredExtremes = size_t{1} << 20;
    const size_t pixels = w * static_cast<size_t>(std::max(h, 0));
    const bool stored = pixels <= kStoredExtremes;
    ScratchBuffer storeBuffer;
    uint8_t* const storedLevels = storeBuffer.Take<uint8_t>(std::max<size_t>(2 * (stored ? pixels : w), 1));
    uint8_t* const storedSpreads = storedLevels + (stored ? pixels : w);
    std::array<GrayHistogram, 2> levels{}, spreads{};
    {
        MinMaxRows rows(image, side);
        for (int32_t y = 0; y < h; ++y) {
            const auto [lo, hi] = rows.Next();
            const size_t base = stored ? static_cast<size_t>(y) * w : 0;
            uint8_t* l = storedLevels + base;
            uint8_t* s = storedSpreads + base;
            for (size_t x = 0; x < w; ++x) l[x] = static_cast<uint8_t>((lo[x] + hi[x]) >> 1);
            for (size_t x = 0; x < w; ++x) s[x] = static_cast<uint8_t>(hi[x] - lo[x]);
            size_t x = 0;
            for (; x + 2 <= w; x += 2) {
                ++levels[0][l[x]];
                ++levels[1][l[x + 1]];
                ++spreads[0][s[x]];
                ++spreads[1][s[x + 1]];
            }
            if (x < w) {
                ++levels[0][l[x]];
                ++spreads[0][s[x]];
            }
        }
    }
    GrayHistogram hm{}, hc{};
    for (size_t v = 0; v < 256; ++v) {
        hm[v] = levels[0][v] + levels[1][v];
        hc[v] = spreads[0][v] + spreads[1][v];
    }
    const int32_t tLevel = OtsuThreshold(hm), tSpread = OtsuThreshold(hc);
    GrayImage out(image.Width, image.Height, 255);
    const auto tL = static_cast<uint8_t>(tLevel), tS = static_cast<uint8_t>(tSpread);
    // Without branches, in bytes (the compiler vectorises it).
    const auto classify = [tL, tS](const uint8_t* levelRow, const uint8_t* spreadRow, const uint8_t* p, uint8_t* o,
                                   size_t n) {
        for (size_t x = 0; x < n; ++x) {
            const uint8_t level = levelRow[x], spread = spreadRow[x];
            const uint8_t v = p[x];
            const bool wide = spread > tS;
            const bool dark = (v == 0) | (wide & (level >= v)) | (!wide & (level < tL) & (v < tL));
            o[x] = dark ? 0 : 255;
        }
    };
    if (stored) {
        if (pixels > 0) classify(storedLevels, storedSpreads, image.Pixels.data(), out.Pixels.data(), pixels);
        return out;
    }
    MinMaxRows rows(image, side);
    for (int32_t y = 0; y < h; ++y) {
        const auto [lo, hi] = rows.Next();
        const uint8_t* p = image.Pixels.data() + static_cast<size_t>(y) * w;
        uint8_t* o = out.Pixels.data() + static_cast<size_t>(y) * w;
        for (size_t x = 0; x < w; ++x) {
            const auto level = static_cast<uint8_t>((lo[x] + hi[x]) >> 1), spread = static_cast<uint8_t>(hi[x] - lo[x]);
            const uint8_t v = p[x];
            const bool wide = spread > tS;
            const bool dark = (v == 0) | (wide & (level >= v)) | (!wide & (level < tL) & (v < tL));
            o[x] = dark ? 0 : 255;
        }
    }
    return out;
}

GrayImage Binarizer::BinarizeOtsuAndSauvola(const GrayImage& image) {
    // Near-white pixels white, pixels dark by Otsu's level black, the rest
    // Sauvola's, written over Sauvola's image.
    const size_t n = ImageOps::CheckedPixelCount(image);
    const int32_t t = OtsuThresholdOfImage(image);
    GrayImage out = BinarizeSauvola(image, 7, 0.5f);
    out.CachedThreshold = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t p = image.Pixels[i];
        if (p > 249) out.Pixels[i] = 255;
        else if (p <= t) out.Pixels[i] = 0;
    }
    return out;
}

}  // namespace zelkar::recognition
