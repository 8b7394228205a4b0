/*
 * Turns gray document pictures into black and white with a threshold for each pixel, and marks
 * places of high contrast. BinarizeMultiScale drives the work: it fills a threshold image at full
 * size, then shrinks the picture level by level and binarizes each level. Dark components of a
 * fitting size pass their thresholds back to the full-size image, later and coarser levels
 * overwriting earlier ones. The picture is compared with the finished thresholds only at the end.
 * Dark is 0 and light is 255 throughout.
 */
#include "recognition/core/document_binarizer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recognition/core/binarizer.hpp"
#include "recognition/core/fixed_divisor.hpp"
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

int32_t WindowSide(int32_t r) {
    if (r < 0) ThrowArgumentOutOfRange("r", "The window radius must not be negative.");
    // A radius of 1 gives 3. At 1073741823 the side is exactly 2147483647, and a larger radius
    // would overflow, so it is held there.
    return r >= 1073741823 ? 2147483647 : 2 * r + 1;
}

inline size_t Index(int32_t width, int32_t x, int32_t y) {
    // Widened before multiplying, so large pictures do not overflow 32 bits.
    return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width);
}

}  // namespace

// Marks a pixel 0 where the contrast in its window is above Otsu's threshold, and 255 elsewhere.
GrayImage DocumentBinarizer::ContrastMask(const GrayImage& image, int32_t r) {
    const size_t n = ImageOps::CheckedPixelCount(image);
    GrayImage contrast(image.Width, image.Height);
    // Difference over sum, scaled to 255 and rounded: extremes 50 and 150 give 127. The small
    // addend prevents 0 / 0 in an all-black window, which comes out as 0.
    const auto level = [](uint8_t lo, uint8_t hi) {
        const float c = std::min(255.0f, (static_cast<float>(hi) - static_cast<float>(lo)) /
                                              (static_cast<float>(hi) + static_cast<float>(lo) + 0.001f) * 255.0f +
                                          0.5f);
        return static_cast<uint8_t>(static_cast<int32_t>(c));
    };
    // An empty picture must not come here, since row 0 is read before the loop.
    if (WindowSide(r) == 3 && n > 0) {
        // The 3 x 3 minimum and maximum row by row (rows of three-wide
        // extremes kept for the rows the window reaches), as MinMaxFilter forms them.
        const int32_t w = image.Width, h = image.Height;
        const auto width = static_cast<size_t>(w);
        ScratchBuffer rows;
        // Three row slots of minima, then three of maxima; row y uses slot y % 3.
        uint8_t* lows = rows.Take<uint8_t>(6 * width);
        uint8_t* highs = lows + 3 * width;
        const auto extremes = [&](int32_t y) {
            MinMaxFilter::RowExtremes3(image.Pixels.data() + static_cast<size_t>(y) * width, width,
                                       lows + static_cast<size_t>(y % 3) * width, highs + static_cast<size_t>(y % 3) * width);
        };
        extremes(0);
        for (int32_t y = 0; y < h; ++y) {
            // Loading row y + 1 overwrites row y - 2, which the window has just left.
            if (y + 1 < h) extremes(y + 1);
            // At the top and bottom edge the nearest row is used twice, which changes no minimum
            // or maximum. For y 4 the slots are 0, 1 and 2.
            const size_t a = static_cast<size_t>(std::max(0, y - 1) % 3) * width;
            const size_t b = static_cast<size_t>(y % 3) * width;
            const size_t c = static_cast<size_t>(std::min(h - 1, y + 1) % 3) * width;
            uint8_t* out = contrast.Pixels.data() + static_cast<size_t>(y) * width;
            for (size_t x = 0; x < width; ++x) {
                const uint8_t lo = std::min(std::min(lows[a + x], lows[b + x]), lows[c + x]);
                const uint8_t hi = std::max(std::max(highs[a + x], highs[b + x]), highs[c + x]);
                out[x] = level(lo, hi);
            }
        }
    } else {
        MinMaxRows extremes(image, WindowSide(r));
        const auto width = static_cast<size_t>(image.Width);
        for (int32_t y = 0; y < image.Height; ++y) {
            // One call for each output row, in step with y.
            const auto [lo, hi] = extremes.Next();
            uint8_t* out = contrast.Pixels.data() + static_cast<size_t>(y) * width;
            for (size_t x = 0; x < width; ++x) out[x] = level(lo[x], hi[x]);
        }
    }
    // Otsu's binarisation of the contrast, inverted, in place.
    const int32_t t = Binarizer::OtsuThresholdOfImage(contrast);
    for (uint8_t& p : contrast.Pixels) p = p <= t ? 255 : 0;
    // The pixels are now only 0 and 255, which a threshold of 0 tells apart. It has to be set
    // after they are rewritten.
    contrast.CachedThreshold = 0;
    return contrast;
}

GrayImage DocumentBinarizer::DownscaleBlockMean(const GrayImage& image, int32_t f) {
    ImageOps::CheckedPixelCount(image);
    // Rows and columns that do not fill a block are dropped: width 11 with f 4 gives two blocks,
    // and pixels 8 to 10 are not read.
    const int32_t ow = CheckedDiv(image.Width, f), oh = CheckedDiv(image.Height, f);
    GrayImage out(ow, oh);
    // A picture narrower or lower than one block ends here with an empty result.
    if (ow <= 0 || oh <= 0) return out;
    // Column sums over the f rows of a block row, then f columns per block.
    const auto side = static_cast<size_t>(f), width = static_cast<size_t>(image.Width);
    const size_t used = static_cast<size_t>(ow) * side;
    const auto area = static_cast<uint64_t>(side * side);
    ScratchBuffer columns;
#if defined(__SSE2__)
    if (side == 2) {
        // Halving (the driver's step): eight blocks a step, each the sum of
        // its row pairs' even and odd bytes in 16 bits, divided by 4 as a shift.
        const __m128i even = _mm_set1_epi16(0x00FF), zero = _mm_setzero_si128();
        // The mask picks the even bytes and the shift the odd ones. A pair sums to at most 510 and
        // two rows to 1020, so 16 bits suffice.
        const auto pairs = [&](__m128i v) { return _mm_add_epi16(_mm_and_si128(v, even), _mm_srli_epi16(v, 8)); };
        for (int32_t oy = 0; oy < oh; ++oy) {
            const uint8_t* r0 = image.Pixels.data() + static_cast<size_t>(oy) * 2 * width;
            const uint8_t* r1 = r0 + width;
            uint8_t* o = out.Pixels.data() + static_cast<size_t>(oy) * static_cast<size_t>(ow);
            size_t ox = 0;
            // Each step reads 16 source bytes a row; the bound on ox keeps them inside the columns
            // used.
            for (; ox + 8 <= static_cast<size_t>(ow); ox += 8) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + 2 * ox));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + 2 * ox));
                // Cuts off like the plain loop below: 10, 20, 30 and 41 sum to 101 and give 25.
                const __m128i q = _mm_srli_epi16(_mm_add_epi16(pairs(a), pairs(b)), 2);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(o + ox), _mm_packus_epi16(q, zero));
            }
            for (; ox < static_cast<size_t>(ow); ++ox)
                o[ox] = static_cast<uint8_t>((r0[2 * ox] + r0[2 * ox + 1] + r1[2 * ox] + r1[2 * ox + 1]) / 4);
        }
        return out;
    }
#endif
    // At side 2048 a white block sums to 4194304 * 255 = 1069547520, which still fits the signed
    // argument of the divisor.
    if (side <= 2048) {
        // Blocks of at most 2^22 pixels: 32-bit sums below 2^31, divided
        // through multiplications (the same quotients).
        uint32_t* sums = columns.Take<uint32_t>(used);
        // Blocks of one pixel bypass the divisor below, so it is built for at least 2.
        const FixedDivisor divisor(static_cast<int32_t>(std::max<uint64_t>(area, 2)));
        for (int32_t oy = 0; oy < oh; ++oy) {
            const uint8_t* row = image.Pixels.data() + static_cast<size_t>(oy) * side * width;
            // The first row assigns instead of adding, which clears the sums of the previous block
            // row.
            for (size_t x = 0; x < used; ++x) sums[x] = row[x];
            for (size_t j = 1; j < side; ++j) {
                row += width;
                for (size_t x = 0; x < used; ++x) sums[x] += row[x];
            }
            uint8_t* o = out.Pixels.data() + static_cast<size_t>(oy) * static_cast<size_t>(ow);
            for (size_t ox = 0; ox < static_cast<size_t>(ow); ++ox) {
                uint32_t sum = 0;
                for (size_t k = 0; k < side; ++k) sum += sums[ox * side + k];
                o[ox] = static_cast<uint8_t>(area == 1 ? sum : static_cast<uint32_t>(divisor.Quotient(static_cast<int32_t>(sum))));
            }
        }
        return out;
    }
    // Larger blocks need 64 bits: from side 4105 on, a white block sums to more than 32 bits can
    // hold.
    uint64_t* sums = columns.Take<uint64_t>(used);
    for (int32_t oy = 0; oy < oh; ++oy) {
        const uint8_t* row = image.Pixels.data() + static_cast<size_t>(oy) * side * width;
        std::fill_n(sums, used, uint64_t{0});
        for (size_t j = 0; j < side; ++j, row += width)
            for (size_t x = 0; x < used; ++x) sums[x] += row[x];
        uint8_t* o = out.Pixels.data() + static_cast<size_t>(oy) * static_cast<size_t>(ow);
        for (size_t ox = 0; ox < static_cast<size_t>(ow); ++ox) {
            uint64_t sum = 0;
            for (size_t k = 0; k < side; ++k) sum += sums[ox * side + k];
            o[ox] = static_cast<uint8_t>(sum / area);
        }
    }
    return out;
}

// Paints the threshold of each dark level pixel over its block of scale by scale pixels in the
// full image; light pixels leave their block alone. With scale 4, level pixel (3, 1) covers
// columns 12 to 15 and rows 4 to 7.
GrayImage& DocumentBinarizer::SpreadThresholds(GrayImage& full, const GrayImage& level,
                                               const GrayImage& levelThresholds, int32_t scale) {
    ImageOps::CheckedPixelCount(full);
    ImageOps::CheckedPixelCount(level);
    ImageOps::CheckedPixelCount(levelThresholds);
    if (levelThresholds.Width != level.Width || levelThresholds.Height != level.Height) {
        ThrowArgument("levelThresholds", "The threshold image does not match the level image.");
    }
    if (scale < 0) ThrowArgumentOutOfRange("scale", "The scale must not be negative.");
#if defined(__SSE2__)
    // Scales 2 and 4 (the driver's levels) with every block inside: sixteen
    // level pixels a step, their marks and thresholds widened to the blocks'
    // columns and blended into each block row.
    if ((scale == 2 || scale == 4) && int64_t{level.Width} * scale <= full.Width &&
        int64_t{level.Height} * scale <= full.Height) {
        const auto lw = static_cast<size_t>(level.Width), fw = static_cast<size_t>(full.Width);
        const auto spread = static_cast<size_t>(scale);
        const __m128i zero = _mm_setzero_si128();
        for (int32_t y = 0; y < level.Height; ++y) {
            const uint8_t* marks = level.Pixels.data() + static_cast<size_t>(y) * lw;
            const uint8_t* levels = levelThresholds.Pixels.data() + static_cast<size_t>(y) * lw;
            uint8_t* top = full.Pixels.data() + static_cast<size_t>(y) * spread * fw;
            size_t x = 0;
            for (; x + 16 <= lw; x += 16) {
                const __m128i dark = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(marks + x)), zero);
                const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + x));
                // Sixteen light pixels change nothing, so their blocks need no loading or storing.
                if (_mm_movemask_epi8(dark) == 0) continue;
                // Each byte repeated `scale` times: 2 or 4 vectors of 16 columns.
                __m128i m[4], v[4];
                // Unpacking a vector with itself doubles each byte, so a, b becomes a, a, b, b.
                m[0] = _mm_unpacklo_epi8(dark, dark);
                m[1] = _mm_unpackhi_epi8(dark, dark);
                v[0] = _mm_unpacklo_epi8(t, t);
                v[1] = _mm_unpackhi_epi8(t, t);
                if (scale == 4) {
                    // Doubling the pairs makes four of each byte. The order runs from the last
                    // vector down, because entries 1 and 0 are still sources until they are
                    // overwritten.
                    m[3] = _mm_unpackhi_epi16(m[1], m[1]);
                    m[2] = _mm_unpacklo_epi16(m[1], m[1]);
                    m[1] = _mm_unpackhi_epi16(m[0], m[0]);
                    m[0] = _mm_unpacklo_epi16(m[0], m[0]);
                    v[3] = _mm_unpackhi_epi16(v[1], v[1]);
                    v[2] = _mm_unpacklo_epi16(v[1], v[1]);
                    v[1] = _mm_unpackhi_epi16(v[0], v[0]);
                    v[0] = _mm_unpacklo_epi16(v[0], v[0]);
                }
                for (size_t row = 0; row < spread; ++row) {
                    uint8_t* at = top + row * fw + x * spread;
                    for (size_t k = 0; k < spread; ++k) {
                        __m128i* p = reinterpret_cast<__m128i*>(at + 16 * k);
                        const __m128i old = _mm_loadu_si128(p);
                        // Takes the threshold where the mask is set and keeps the old byte
                        // elsewhere.
                        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(m[k], v[k]), _mm_andnot_si128(m[k], old)));
                    }
                }
            }
            // The last level pixels, fewer than sixteen, block by block.
            for (; x < lw; ++x) {
                if (marks[x] != 0) continue;
                for (size_t row = 0; row < spread; ++row) std::memset(top + row * fw + x * spread, levels[x], spread);
            }
        }
        return full;
    }
#endif
    // The general way, for other scales or blocks that reach past the full image. A scale of 0
    // makes the blocks empty and changes nothing.
    for (int32_t y = 0; y < level.Height; ++y) {
        for (int32_t x = 0; x < level.Width; ++x) {
            if (level.Pixels[Index(level.Width, x, y)] != 0) continue;
            const uint8_t t = levelThresholds.Pixels[Index(level.Width, x, y)];
            // Blocks are clipped to the full image.
            const int64_t y0 = static_cast<int64_t>(scale) * y, x0 = static_cast<int64_t>(scale) * x;
            const int64_t y1 = std::min<int64_t>(full.Height, y0 + scale), x1 = std::min<int64_t>(full.Width, x0 + scale);
            for (int64_t v = y0; v < y1; ++v) {
                for (int64_t u = x0; u < x1; ++u) {
                    full.Pixels[static_cast<size_t>(u) + static_cast<size_t>(v) * static_cast<size_t>(full.Width)] = t;
                }
            }
        }
    }
    return full;
}

GrayImage DocumentBinarizer::ApplyThresholdImage(const GrayImage& image, const GrayImage& thresholds) {
    const size_t n = ImageOps::CheckedPixelCount(image);
    ImageOps::CheckedPixelCount(thresholds);
    if (thresholds.Width != image.Width || thresholds.Height != image.Height) {
        ThrowArgument("thresholds", "The threshold image does not match the image.");
    }
    GrayImage out(image.Width, image.Height, 0);
    const uint8_t* t = thresholds.Pixels.data();
    const uint8_t* p = image.Pixels.data();
    uint8_t* o = out.Pixels.data();
    // A pixel equal to its threshold is dark: at threshold 100, 100 becomes 0 and 101 becomes 255.
    for (size_t i = 0; i < n; ++i) o[i] = t[i] < p[i] ? 255 : 0;
    return out;
}

GrayImage DocumentBinarizer::BinarizeMultiScale(const GrayImage& image, int32_t r, int32_t /*spare*/, int32_t f,
                                                int32_t levels, float k, float n) {
    GrayImage thresholds;
    // The full-size thresholds stand wherever no coarser level paints over them. n is used here
    // only, k on the coarser levels only.
    LocalStatistics(image, 1, r, thresholds, n, nullptr);
    const float side = static_cast<float>(WindowSide(r));
    // The size range starts from 0.7 of the window's area: r 10 gives side 21 and about 308.7
    // pixels.
    float area = side * 0.7f * side;
    GrayImage level;
    int32_t scale = 1;
    const float fullSize = static_cast<float>(image.Width) * static_cast<float>(image.Height);
    // levels counts the full size too, so 3 means two coarser passes, and 1 or less leaves only
    // the full-size thresholds.
    for (int32_t i = 0; i <= levels - 2; ++i) {
        // Each level is shrunk from the one before, so its scale to the full image is a power of
        // f.
        level = DownscaleBlockMean(i == 0 ? image : level, f);
        const float ff = static_cast<float>(f) * static_cast<float>(f);
        // The last level raises the upper limit to the full picture's area, so large components
        // are not dropped for want of a coarser level.
        const float maxSize = i == levels - 2 ? fullSize : area * static_cast<float>(f) * static_cast<float>(f);
        // With area 308.7 and f 2 the least size is about 69 level pixels and the upper limit
        // about 1234.
        const int32_t minSize = SaturatingCast<int32_t>(area * 0.9f / ff);
        scale = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(scale) * f, -2147483647, 2147483647));
        // Carried over before the skip below, so that a skipped level still moves the range on for
        // the next one.
        area = maxSize;
        // A level of fewer pixels than the least size kept holds no component
        // of that size: every one would be lightened and no threshold spread.
        const int64_t levelPixels = int64_t{level.Width} * level.Height;
        if (levelPixels > 0 && levelPixels < minSize) continue;
        GrayImage levelThresholds;
        GrayImage binary = BinarizeMinMaxMean(level, r, levelThresholds, k);
        // Must come before the spreading: a component lightened here passes on no thresholds, and
        // those of finer levels stay in its place.
        RemoveComponentsBySize(binary, minSize, SaturatingCast<int32_t>(maxSize));
        SpreadThresholds(thresholds, binary, levelThresholds, scale);
    }
    return ApplyThresholdImage(image, thresholds);
}

}  // namespace zelkar::recognition
