#include "recognition/core/binarizer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recognition/core/image_ops.hpp"
#include "recognition/core/integral_image.hpp"
#include "recognition/core/min_max_filter.hpp"
#include "recognition/core/min_max_rows.hpp"
#include "recognition/core/rolling_window_sums.hpp"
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

namespace {

// Black where a pixel is 0; where the local spread is above its threshold,
// where the local level is at or above the pixel; elsewhere where both the
// level and the pixel are below the level threshold. Without branches, in
// bytes (the compiler vectorises it).
GrayImage ClassifyByLevelAndSpread(const GrayImage& image, const uint8_t* level, const uint8_t* spread, size_t n,
                                   int32_t tLevel, int32_t tSpread) {
    GrayImage out(image.Width, image.Height, 255);
    const auto tL = static_cast<uint8_t>(tLevel), tS = static_cast<uint8_t>(tSpread);
    const uint8_t* p = image.Pixels.data();
    uint8_t* o = out.Pixels.data();
    for (size_t i = 0; i < n; ++i) {
        const uint8_t l = level[i], v = p[i];
        const bool wide = spread[i] > tS;
        const bool dark = (v == 0) | (wide & (l >= v)) | (!wide & (l < tL) & (v < tL));
        o[i] = dark ? 0 : 255;
    }
    return out;
}

// Window means rounded to levels, and each pixel's distance from its level,
// for pixels [0, n); four at a time in SSE2 (the mean in [0, 255], so the
// truncation needs no saturation and the packs clamp as the scalar clamp).
void RoundMeans(const float* means, const uint8_t* p, size_t n, uint8_t* level, uint8_t* deviation) {
    size_t x = 0;
#if defined(__SSE2__)
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= n; x += 4) {
        const __m128i m = _mm_cvttps_epi32(_mm_add_ps(_mm_loadu_ps(means + x), half));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(m, zero), zero);
        uint32_t pixels;
        std::memcpy(&pixels, p + x, 4);
        const __m128i v = _mm_cvtsi32_si128(static_cast<int32_t>(pixels));
        const __m128i d = _mm_or_si128(_mm_subs_epu8(v, bytes), _mm_subs_epu8(bytes, v));
        const int32_t levelBytes = _mm_cvtsi128_si32(bytes), deviationBytes = _mm_cvtsi128_si32(d);
        std::memcpy(level + x, &levelBytes, 4);
        std::memcpy(deviation + x, &deviationBytes, 4);
    }
#endif
    for (; x < n; ++x) {
        const int32_t m = std::clamp(SaturatingCast<int32_t>(means[x] + 0.5f), 0, 255);
        level[x] = static_cast<uint8_t>(m);
        deviation[x] = static_cast<uint8_t>(std::abs(p[x] - m));
    }
}

// The adaptive classes of pixels [0, n) from their window means, four a
// step in SSE2 by the scalar float operations (pixels 0 and 255 keep their
// class whatever the threshold). Returns the first pixel not done.
size_t AdaptiveColumns(const uint8_t* p, const float* means, size_t n, float k, uint8_t* o) {
    size_t x = 0;
#if defined(__SSE2__)
    const __m128 full = _mm_set1_ps(255.0f), one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f), factor = _mm_set1_ps(k);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128i zero = _mm_setzero_si128(), white = _mm_set1_epi8(-1);
    for (; x + 4 <= n; x += 4) {
        uint32_t four;
        std::memcpy(&four, p + x, 4);
        const __m128i bytes = _mm_cvtsi32_si128(static_cast<int32_t>(four));
        const __m128 v = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
        const __m128 m = _mm_loadu_ps(means + x);
        const __m128 d = _mm_sub_ps(v, m);
        const __m128 u = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_div_ps(d, _mm_sub_ps(full, d)), one), factor), one);
        // min(255, t) as std::min gives it: t where t < 255, else 255.
        const __m128 t = _mm_min_ps(_mm_add_ps(_mm_mul_ps(m, _mm_and_ps(u, magnitude)), half), full);
        const __m128i above = _mm_castps_si128(_mm_cmpgt_ps(v, t));
        const __m128i marks = _mm_packs_epi16(_mm_packs_epi32(above, zero), zero);
        const __m128i classes = _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi8(bytes, zero), marks), _mm_cmpeq_epi8(bytes, white));
        const int32_t out = _mm_cvtsi128_si32(classes);
        std::memcpy(o + x, &out, 4);
    }
#else
    (void)p, (void)means, (void)n, (void)k, (void)o;
#endif
    return x;
}

}  // namespace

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

GrayImage Binarizer::BinarizeLocalMean(const GrayImage& image, int32_t r) {
    const size_t n = ImageOps::CheckedPixelCount(image);
    CheckRadius(r);
    const int32_t w = image.Width, h = image.Height;
    // Window means from summed-area rows (the same means as a whole table).
    GrayWindowMeans means(image.Pixels.data(), w, h, r);
    const auto width = static_cast<size_t>(std::max(w, 0));
    ScratchBuffer buffer, meanBuffer;
    uint8_t* const level = buffer.Take<uint8_t>(std::max<size_t>(2 * n, 1));
    uint8_t* const deviation = level + n;
    float* const rowMeans = meanBuffer.Take<float>(std::max<size_t>(width, 1));
    GrayHistogram hm{}, hd{};
    // Columns whose windows lie inside the picture.
    const auto reach = static_cast<size_t>(r);
    const bool inner = width > 2 * reach;
    for (int32_t y = 0; y < h; ++y) {
        means.SetRow(y);
        size_t x = 0;
        if (inner) {
            for (; x < reach; ++x) rowMeans[x] = means.Mean(static_cast<int32_t>(x));
            x = means.InnerMeans(reach, width - reach, rowMeans);
        }
        for (; x < width; ++x) rowMeans[x] = means.Mean(static_cast<int32_t>(x));
        const size_t row = static_cast<size_t>(y) * width;
        uint8_t* l = level + row;
        uint8_t* d = deviation + row;
        RoundMeans(rowMeans, image.Pixels.data() + row, width, l, d);
        for (x = 0; x < width; ++x) {
            ++hm[l[x]];
            ++hd[d[x]];
        }
    }
    return ClassifyByLevelAndSpread(image, level, deviation, n, OtsuThreshold(hm), OtsuThreshold(hd));
}

GrayImage Binarizer::BinarizeAdaptive(const GrayImage& image, int32_t r, float k) {
    ImageOps::CheckedPixelCount(image);
    CheckRadius(r);
    GrayWindowMeans means(image.Pixels.data(), image.Width, image.Height, r);
    GrayImage out(image.Width, image.Height, 0);
    const auto width = static_cast<size_t>(std::max(image.Width, 0));
    ScratchBuffer meanBuffer;
    float* const rowMeans = meanBuffer.Take<float>(std::max<size_t>(width, 1));
    const auto reach = static_cast<size_t>(r);
    const bool inner = width > 2 * reach;
    for (int32_t y = 0; y < image.Height; ++y) {
        means.SetRow(y);
        size_t x = 0;
        if (inner) {
            for (; x < reach; ++x) rowMeans[x] = means.Mean(static_cast<int32_t>(x));
            x = means.InnerMeans(reach, width - reach, rowMeans);
        }
        for (; x < width; ++x) rowMeans[x] = means.Mean(static_cast<int32_t>(x));
        const uint8_t* p = image.Pixels.data() + static_cast<size_t>(y) * width;
        uint8_t* o = out.Pixels.data() + static_cast<size_t>(y) * width;
        for (x = AdaptiveColumns(p, rowMeans, width, k, o); x < width; ++x) {
            const uint8_t pixel = p[x];
            if (pixel == 0) continue;
            if (pixel == 255) {
                o[x] = 255;
                continue;
            }
            const float pf = pixel;
            const float m = rowMeans[x];
            const float t = std::min(255.0f, m * std::fabs(((pf - m) / (255.0f - (pf - m)) - 1.0f) * k + 1.0f) + 0.5f);
            if (pf > t) o[x] = 255;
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
