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
    return r >= 1073741823 ? 2147483647 : 2 * r + 1;
}

inline size_t Index(int32_t width, int32_t x, int32_t y) {
    return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width);
}

// The components of a copy bordered by one light pixel a side, each filled
// run by run and gathered whole (its runs in the copy) before its size is
// judged; those outside [min, max] are lightened in the image. A seed grows to
// the dark run along its row, which is marked at once; the dark runs of the
// rows above and below that touch it, diagonals included, are seeded in turn
// (first in, first out, the taken seeds dropped once they are the most).
template <class Index>
void LightenComponentsOutside(GrayImage& image, int32_t min, int32_t max) {
    const size_t w = static_cast<size_t>(image.Width), h = static_cast<size_t>(image.Height), stride = w + 2;
    ScratchBuffer workBuffer;
    uint8_t* work = workBuffer.Take<uint8_t>(stride * (h + 2));
    std::fill_n(work, stride, uint8_t{255});
    std::fill_n(work + stride * (h + 1), stride, uint8_t{255});
    for (size_t y = 0; y < h; ++y) {
        uint8_t* row = work + (y + 1) * stride;
        row[0] = 255;
        row[w + 1] = 255;
        std::copy_n(image.Pixels.data() + y * w, w, row + 1);
    }
    constexpr size_t kDroppedSeeds = 4096;
    std::vector<Index> seeds;
    std::vector<std::pair<Index, Index>> runs;  // first index and length
    for (size_t y = 0; y < h; ++y) {
        const size_t rowStart = (y + 1) * stride + 1;
        for (size_t x = 0; x < w; ++x) {
            // The next dark pixel of the row, by a byte search.
            const auto* dark = static_cast<const uint8_t*>(std::memchr(work + rowStart + x, 0, w - x));
            if (!dark) break;
            const auto seed = static_cast<size_t>(dark - work);
            x = seed - rowStart;
            seeds.assign(1, static_cast<Index>(seed));
            runs.clear();
            size_t count = 0;
            for (size_t next = 0; next < seeds.size();) {
                if (next >= kDroppedSeeds && 2 * next >= seeds.size()) {
                    seeds.erase(seeds.begin(), seeds.begin() + static_cast<std::ptrdiff_t>(next));
                    next = 0;
                }
                const size_t at = seeds[next++];
                if (work[at] != 0) continue;
                // The light border ends every run inside the copy.
                size_t l = at, r = at;
                while (work[l - 1] == 0) --l;
                while (work[r + 1] == 0) ++r;
                const size_t length = r - l + 1;
                std::memset(work + l, 255, length);
                count += length;
                runs.emplace_back(static_cast<Index>(l), static_cast<Index>(length));
                for (const size_t beside : {l - stride, l + stride}) {
                    const size_t from = beside - 1, to = beside + length;
                    for (size_t i = from; i <= to; ++i)
                        if (work[i] == 0 && (i == from || work[i - 1] != 0)) seeds.push_back(static_cast<Index>(i));
                }
            }
            const auto size = static_cast<int64_t>(count);
            if (size >= min && size <= max) continue;
            for (const auto& [first, length] : runs) {
                const size_t i = first;
                std::memset(image.Pixels.data() + (i / stride - 1) * w + i % stride - 1, 255, length);
            }
        }
    }
}

}  // namespace

GrayImage DocumentBinarizer::ContrastMask(const GrayImage& image, int32_t r) {
    const size_t n = ImageOps::CheckedPixelCount(image);
    GrayImage contrast(image.Width, image.Height);
    const auto level = [](uint8_t lo, uint8_t hi) {
        const float c = std::min(255.0f, (static_cast<float>(hi) - static_cast<float>(lo)) /
                                              (static_cast<float>(hi) + static_cast<float>(lo) + 0.001f) * 255.0f +
                                          0.5f);
        return static_cast<uint8_t>(static_cast<int32_t>(c));
    };
    if (WindowSide(r) == 3 && n > 0) {
        // The 3 x 3 minimum and maximum row by row (rows of three-wide
        // extremes kept for the rows the window reaches), as MinMaxFilter forms them.
        const int32_t w = image.Width, h = image.Height;
        const auto width = static_cast<size_t>(w);
        ScratchBuffer rows;
        uint8_t* lows = rows.Take<uint8_t>(6 * width);
        uint8_t* highs = lows + 3 * width;
        const auto extremes = [&](int32_t y) {
            MinMaxFilter::RowExtremes3(image.Pixels.data() + static_cast<size_t>(y) * width, width,
                                       lows + static_cast<size_t>(y % 3) * width, highs + static_cast<size_t>(y % 3) * width);
        };
        extremes(0);
        for (int32_t y = 0; y < h; ++y) {
            if (y + 1 < h) extremes(y + 1);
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
            const auto [lo, hi] = extremes.Next();
            uint8_t* out = contrast.Pixels.data() + static_cast<size_t>(y) * width;
            for (size_t x = 0; x < width; ++x) out[x] = level(lo[x], hi[x]);
        }
    }
    // Otsu's binarisation of the contrast, inverted, in place.
    const int32_t t = Binarizer::OtsuThresholdOfImage(contrast);
    for (uint8_t& p : contrast.Pixels) p = p <= t ? 255 : 0;
    contrast.CachedThreshold = 0;
    return contrast;
}

GrayImage DocumentBinarizer::DownscaleBlockMean(const GrayImage& image, int32_t f) {
    ImageOps::CheckedPixelCount(image);
    const int32_t ow = CheckedDiv(image.Width, f), oh = CheckedDiv(image.Height, f);
    GrayImage out(ow, oh);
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
        const auto pairs = [&](__m128i v) { return _mm_add_epi16(_mm_and_si128(v, even), _mm_srli_epi16(v, 8)); };
        for (int32_t oy = 0; oy < oh; ++oy) {
            const uint8_t* r0 = image.Pixels.data() + static_cast<size_t>(oy) * 2 * width;
            const uint8_t* r1 = r0 + width;
            uint8_t* o = out.Pixels.data() + static_cast<size_t>(oy) * static_cast<size_t>(ow);
            size_t ox = 0;
            for (; ox + 8 <= static_cast<size_t>(ow); ox += 8) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + 2 * ox));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + 2 * ox));
                const __m128i q = _mm_srli_epi16(_mm_add_epi16(pairs(a), pairs(b)), 2);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(o + ox), _mm_packus_epi16(q, zero));
            }
            for (; ox < static_cast<size_t>(ow); ++ox)
                o[ox] = static_cast<uint8_t>((r0[2 * ox] + r0[2 * ox + 1] + r1[2 * ox] + r1[2 * ox + 1]) / 4);
        }
        return out;
    }
#endif
    if (side <= 2048) {
        // Blocks of at most 2^22 pixels: 32-bit sums below 2^31, divided
        // through multiplications (the same quotients).
        uint32_t* sums = columns.Take<uint32_t>(used);
        const FixedDivisor divisor(static_cast<int32_t>(std::max<uint64_t>(area, 2)));
        for (int32_t oy = 0; oy < oh; ++oy) {
            const uint8_t* row = image.Pixels.data() + static_cast<size_t>(oy) * side * width;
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

int32_t DocumentBinarizer::FloodFill(GrayImage& image, Point start, std::vector<Point>& points) {
    ImageOps::CheckedPixelCount(image);
    if (start.X < 0 || start.Y < 0 || start.X >= image.Width || start.Y >= image.Height) {
        ThrowArgumentOutOfRange("start", "The start point lies outside the image.");
    }
    const int32_t w = image.Width, h = image.Height;
    image.Pixels[Index(w, start.X, start.Y)] = 255;
    std::vector<Point> layer{start}, next;
    int32_t count = 0;
    while (!layer.empty()) {
        points.insert(points.end(), layer.begin(), layer.end());
        count += static_cast<int32_t>(layer.size());
        next.clear();
        for (const Point& p : layer) {
            for (int32_t y = std::max(0, p.Y - 1); y <= std::min(h - 1, p.Y + 1); ++y) {
                for (int32_t x = std::max(0, p.X - 1); x <= std::min(w - 1, p.X + 1); ++x) {
                    uint8_t& v = image.Pixels[Index(w, x, y)];
                    if (v == 0) {
                        v = 255;
                        next.push_back(Point{x, y});
                    }
                }
            }
        }
        std::swap(layer, next);
    }
    return count;
}

void DocumentBinarizer::RemoveComponentsBySize(GrayImage& image, int32_t min, int32_t max) {
    const size_t n = ImageOps::CheckedPixelCount(image);
    if (n == 0) return;
    const size_t bordered = (static_cast<size_t>(image.Width) + 2) * (static_cast<size_t>(image.Height) + 2);
    if (bordered <= std::numeric_limits<uint32_t>::max())
        LightenComponentsOutside<uint32_t>(image, min, max);
    else
        LightenComponentsOutside<size_t>(image, min, max);
}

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
                if (_mm_movemask_epi8(dark) == 0) continue;
                // Each byte repeated `scale` times: 2 or 4 vectors of 16 columns.
                __m128i m[4], v[4];
                m[0] = _mm_unpacklo_epi8(dark, dark);
                m[1] = _mm_unpackhi_epi8(dark, dark);
                v[0] = _mm_unpacklo_epi8(t, t);
                v[1] = _mm_unpackhi_epi8(t, t);
                if (scale == 4) {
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
                        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(m[k], v[k]), _mm_andnot_si128(m[k], old)));
                    }
                }
            }
            for (; x < lw; ++x) {
                if (marks[x] != 0) continue;
                for (size_t row = 0; row < spread; ++row) std::memset(top + row * fw + x * spread, levels[x], spread);
            }
        }
        return full;
    }
#endif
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
    for (size_t i = 0; i < n; ++i) o[i] = t[i] < p[i] ? 255 : 0;
    return out;
}

GrayImage DocumentBinarizer::BinarizeMultiScale(const GrayImage& image, int32_t r, int32_t /*spare*/, int32_t f,
                                                int32_t levels, float k, float n) {
    GrayImage thresholds;
    LocalStatistics(image, 1, r, thresholds, n, nullptr);
    const float side = static_cast<float>(WindowSide(r));
    float area = side * 0.7f * side;
    GrayImage level;
    int32_t scale = 1;
    const float fullSize = static_cast<float>(image.Width) * static_cast<float>(image.Height);
    for (int32_t i = 0; i <= levels - 2; ++i) {
        level = DownscaleBlockMean(i == 0 ? image : level, f);
        const float ff = static_cast<float>(f) * static_cast<float>(f);
        const float maxSize = i == levels - 2 ? fullSize : area * static_cast<float>(f) * static_cast<float>(f);
        GrayImage levelThresholds;
        GrayImage binary = BinarizeMinMaxMean(level, r, levelThresholds, k);
        RemoveComponentsBySize(binary, SaturatingCast<int32_t>(area * 0.9f / ff), SaturatingCast<int32_t>(maxSize));
        scale = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(scale) * f, -2147483647, 2147483647));
        SpreadThresholds(thresholds, binary, levelThresholds, scale);
        area = maxSize;
    }
    return ApplyThresholdImage(image, thresholds);
}

}  // namespace zelkar::recognition
