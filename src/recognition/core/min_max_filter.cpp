/*
 * Computes sliding-window minima and maxima of gray pictures, counts gray levels, and stretches
 * pictures and grids to the range 0 to 255. The constructor fills Values by one of two routes, a
 * direct one for side 3 and MinMaxRows for other sides, and both pack a pixel's maximum and
 * minimum into one 16-bit word. The percentile stretches build a histogram first, read a low and a
 * high level from its two ends, and only then map the pixels. The Normalize methods use the true
 * extremes instead, so a single outlier sets their scale.
 */
#include "recognition/core/min_max_filter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "recognition/core/image_ops.hpp"
#include "recognition/core/min_max_rows.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

inline size_t Index(int32_t width, int32_t x, int32_t y) {
    return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width);
}

}  // namespace

MinMaxFilter::MinMaxFilter(const GrayImage& image, int32_t side) : Width(image.Width), Height(image.Height) {
    if (side < 1) ThrowArgumentOutOfRange("side", "The window side must be at least 1.");
    Values = side == 3 ? MinMax3x3(image) : Filter(image, side);
}

void MinMaxFilter::RowExtremes3(const uint8_t* row, size_t width, uint8_t* lo, uint8_t* hi) {
    if (width == 0) return;
    // A single pixel has no neighbour, so it is its own minimum and maximum; the edge code below
    // reads row[1] and row[width - 2] and needs at least two pixels.
    if (width == 1) {
        lo[0] = hi[0] = row[0];
        return;
    }
    lo[0] = std::min(row[0], row[1]);
    hi[0] = std::max(row[0], row[1]);
    for (size_t x = 1; x + 1 < width; ++x) {
        lo[x] = std::min(std::min(row[x - 1], row[x]), row[x + 1]);
        hi[x] = std::max(std::max(row[x - 1], row[x]), row[x + 1]);
    }
    lo[width - 1] = std::min(row[width - 2], row[width - 1]);
    hi[width - 1] = std::max(row[width - 2], row[width - 1]);
}

std::vector<uint16_t> MinMaxFilter::MinMax3x3(const GrayImage& image) {
    const size_t n = ImageOps::CheckedPixelCount(image);
    std::vector<uint16_t> out(n);
    const int32_t w = image.Width, h = image.Height;
    if (n == 0) return out;
    // Separable: the 3-wide minimum and maximum of each row (clipped at its
    // ends), then those of three rows (clipped at the picture's).
    const size_t width = static_cast<size_t>(w);
    // The row results need their own buffers because each output row reads the extremes of the row
    // below as well, so the first pass has to finish before the second starts.
    std::vector<uint8_t> lows(n), highs(n);
    for (int32_t y = 0; y < h; ++y) {
        RowExtremes3(image.Pixels.data() + static_cast<size_t>(y) * width, width,
                     lows.data() + static_cast<size_t>(y) * width, highs.data() + static_cast<size_t>(y) * width);
    }
    for (int32_t y = 0; y < h; ++y) {
        // At the top row a equals b, and at the bottom row c equals b. Reading a row twice cannot
        // change a minimum or maximum, so the borders need no separate code.
        const size_t a = static_cast<size_t>(std::max(0, y - 1)) * width;
        const size_t b = static_cast<size_t>(y) * width;
        const size_t c = static_cast<size_t>(std::min(h - 1, y + 1)) * width;
        uint16_t* o = out.data() + b;
        for (size_t x = 0; x < width; ++x) {
            const uint8_t lo = std::min(std::min(lows[a + x], lows[b + x]), lows[c + x]);
            const uint8_t hi = std::max(std::max(highs[a + x], highs[b + x]), highs[c + x]);
            // Maximum 200 and minimum 50 give 200 * 256 + 50 = 51250; a shift right by 8 returns
            // 200 and the low byte 50. Filter must keep the same layout, since readers of Values
            // cannot tell which route filled it.
            o[x] = static_cast<uint16_t>(hi * 256 + lo);
        }
    }
    return out;
}

std::vector<uint16_t> MinMaxFilter::Filter(const GrayImage& image, int32_t side) {
    const size_t count = ImageOps::CheckedPixelCount(image);
    if (side < 1) ThrowArgumentOutOfRange("side", "The window side must be at least 1.");
    std::vector<uint16_t> out(count);
    if (count == 0) return out;
    MinMaxRows rows(image, side);
    const size_t w = static_cast<size_t>(image.Width);
    for (int32_t y = 0; y < image.Height; ++y) {
        // Next takes no row number and hands out rows in sequence, so it has to be called exactly
        // once per output row, from the top down.
        const auto [lo, hi] = rows.Next();
        uint16_t* o = out.data() + static_cast<size_t>(y) * w;
        for (size_t x = 0; x < w; ++x) o[x] = static_cast<uint16_t>(hi[x] << 8 | lo[x]);
    }
    return out;
}

GrayHistogram MinMaxFilter::Histogram(const GrayImage& image) {
    ImageOps::CheckedPixelCount(image);
    // Four interleaved counts, so runs of one level do not wait on one counter.
    std::array<GrayHistogram, 4> parts{};
    const uint8_t* p = image.Pixels.data();
    // whole is the largest multiple of 4 within n; the up to three pixels left over go into the
    // first part, and the sum of the parts is unaffected by which one took them.
    const size_t n = image.Pixels.size(), whole = n - n % 4;
    for (size_t i = 0; i < whole; i += 4) {
        ++parts[0][p[i]];
        ++parts[1][p[i + 1]];
        ++parts[2][p[i + 2]];
        ++parts[3][p[i + 3]];
    }
    for (size_t i = whole; i < n; ++i) ++parts[0][p[i]];
    GrayHistogram h{};
    for (size_t v = 0; v < 256; ++v) h[v] = parts[0][v] + parts[1][v] + parts[2][v] + parts[3][v];
    return h;
}

GrayHistogram MinMaxFilter::HistogramOfRectangle(const GrayImage* image, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (image == nullptr) throw InvalidOperationException("There is no image to count.");
    ImageOps::CheckedPixelCount(*image);
    // The far edges are formed in 64 bits, so a large x plus a large w cannot overflow before the
    // bounds test.
    int64_t x0 = x, y0 = y, x1 = static_cast<int64_t>(x) + w, y1 = static_cast<int64_t>(y) + h;
    if (x < 0 || y < 0 || x1 > image->Width || y1 > image->Height) {
        x0 = std::max(x, 0);
        y0 = std::max(y, 0);
        x1 = image->Width;
        y1 = image->Height;
    }
    GrayHistogram hist{};
    for (int64_t v = y0; v < y1; ++v) {
        for (int64_t u = x0; u < x1; ++u) {
            ++hist[image->Pixels[static_cast<size_t>(u) + static_cast<size_t>(v) * static_cast<size_t>(image->Width)]];
        }
    }
    return hist;
}

GrayImage MinMaxFilter::PercentileStretch(const GrayImage& image, float fraction) {
    GrayImage out(image.Width, image.Height, image.Pixels);
    PercentileStretchInPlace(out, fraction);
    return out;
}

void MinMaxFilter::PercentileStretchInPlace(GrayImage& image, float fraction) {
    const GrayHistogram hist = Histogram(image);
    // The number of pixels to pass at each end: a 100 x 100 picture with fraction 0.01 gives 100.
    float nf = static_cast<float>(image.Width) * static_cast<float>(image.Height) * fraction;
    // The negated test also catches a NaN. With a count of one, the stretch runs between the
    // darkest and the lightest level present.
    if (!(nf >= 1.0f)) nf = 1.0f;
    const int64_t n = SaturatingCast<int64_t>(nf);
    int32_t low = 255, high = 0;
    int64_t cumulative = 0;
    // low is the first level at which n pixels have been counted from the dark end, and the next
    // loop finds high likewise from the light end, so fewer than n stray pixels at an end do not
    // move the range.
    for (int32_t i = 0; i < 256; ++i) {
        cumulative += hist[static_cast<size_t>(i)];
        if (cumulative >= n) {
            low = i;
            break;
        }
    }
    cumulative = 0;
    for (int32_t i = 255; i >= 0; --i) {
        cumulative += hist[static_cast<size_t>(i)];
        if (cumulative >= n) {
            high = i;
            break;
        }
    }
    const int32_t range = static_cast<uint8_t>(high - low);
    // Both ends met on one level, which leaves nothing to stretch and would divide by zero below;
    // the picture stays as it is.
    if (range == 0) return;
    std::array<uint8_t, 256> level;
    // With low = 50 and high = 200, level 125 maps to 75 * 255 / 150 = 127, while 30 falls below
    // zero and 230 reaches 306, so both are clamped.
    for (int32_t v = 0; v < 256; ++v)
        level[static_cast<size_t>(v)] = static_cast<uint8_t>(std::clamp((v - low) * 255 / range, 0, 255));
    for (uint8_t& p : image.Pixels) p = level[p];
}

GrayImage MinMaxFilter::StretchFloatToGray(const FloatGrid& grid, int32_t levels, float fraction) {
    if (levels < 1) ThrowArgumentOutOfRange("levels", "At least one level is needed.");
    if (grid.Cells.empty()) return ImageOps::FloatToGray(grid);
    const auto [mi, ma] = std::minmax_element(grid.Cells.begin(), grid.Cells.end());
    const float m = *mi, top = *ma;
    // A flat grid would divide by zero when binned, so it goes to the plain conversion; the
    // negated test sends a NaN difference the same way.
    if (!(top - m > 0.0f)) return ImageOps::FloatToGray(grid);
    const float lf = static_cast<float>(levels);
    ShortGrid q(grid.Width, grid.Height);
    std::vector<int64_t> hist(static_cast<size_t>(levels), 0);
    for (size_t i = 0; i < grid.Cells.size() && i < q.Cells.size(); ++i) {
        // Over a range of 0 to 10 with 100 levels, 5 lands in level 50. The maximum itself would
        // land in 100, one past the last bin, so it is held at 99.
        const float v = std::min(lf - 1.0f, std::max(0.0f, (grid.Cells[i] - m) * lf / (top - m)));
        const int32_t level = std::clamp(SaturatingCast<int32_t>(v), 0, levels - 1);
        // The level is kept per cell because the final mapping needs low and high, which are known
        // only after the whole grid is counted.
        q.Cells[i] = static_cast<int16_t>(level);
        ++hist[static_cast<size_t>(level)];
    }
    float nf = static_cast<float>(grid.Width) * static_cast<float>(grid.Height) * fraction;
    if (!(nf >= 1.0f)) nf = 1.0f;
    const int64_t n = SaturatingCast<int64_t>(nf);
    int32_t low = levels - 1, high = 0;
    int64_t cumulative = 0;
    for (int32_t i = 0; i < levels; ++i) {
        cumulative += hist[static_cast<size_t>(i)];
        if (cumulative >= n) {
            low = i;
            break;
        }
    }
    cumulative = 0;
    for (int32_t i = levels - 1; i >= 0; --i) {
        cumulative += hist[static_cast<size_t>(i)];
        if (cumulative >= n) {
            high = i;
            break;
        }
    }
    const int32_t range = high - low;
    // A large fraction can make the two ends meet or cross, and then no usable range is left.
    if (range <= 0) return ImageOps::FloatToGray(grid);
    GrayImage out(grid.Width, grid.Height);
    for (size_t i = 0; i < out.Pixels.size(); ++i) {
        // With low = 10 and high = 90, level 50 gives 40 * 255 / 80 = 127; cells outside the two
        // percentiles clamp to 0 or 255.
        out.Pixels[i] = static_cast<uint8_t>(std::clamp<int64_t>((static_cast<int64_t>(q.Cells[i]) - low) * 255 / range, 0, 255));
    }
    return out;
}

FloatGrid MinMaxFilter::NormalizeFloat(const FloatGrid& grid) {
    FloatGrid out = grid;
    if (grid.Cells.empty()) return out;
    const auto [mi, ma] = std::minmax_element(grid.Cells.begin(), grid.Cells.end());
    const float m = *mi, d = *ma - *mi;
    // Equal cells have no range to spread, so the copy is returned with its values untouched.
    if (!(d > 0.0f)) return out;
    // The minimum maps to 0 and the maximum to 255, so no clamp is applied; results stay
    // fractional.
    for (float& v : out.Cells) v = (v - m) * 255.0f / d;
    return out;
}

ShortGrid MinMaxFilter::NormalizeShort(const ShortGrid& grid) {
    ShortGrid out = grid;
    NormalizeShortInPlace(out);
    return out;
}

void MinMaxFilter::NormalizeShortInPlace(ShortGrid& grid) {
    if (grid.Cells.empty()) return;
    // The extremes as values (a plain loop of minima and maxima vectorises).
    const int16_t* cells = grid.Cells.data();
    int16_t low = cells[0], high = cells[0];
    for (size_t i = 1, n = grid.Cells.size(); i < n; ++i) {
        low = std::min(low, cells[i]);
        high = std::max(high, cells[i]);
    }
    const int32_t m = low;
    const int16_t diff = static_cast<int16_t>(high - low);
    // A flat grid is left unchanged, which also keeps the divisor below above zero.
    if (diff <= 0) return;
    // One division per level instead of one per cell.
    std::vector<int16_t> level(static_cast<size_t>(diff) + 1);
    // For cells from -100 to 300, diff is 400 and a cell of 100 has d = 200, giving 200 * 255 /
    // 400 = 127.
    for (int32_t d = 0; d <= diff; ++d) level[static_cast<size_t>(d)] = static_cast<int16_t>(d * 255 / diff);
    // m is the smallest cell and diff the full spread, so the index v - m stays within the table's
    // diff + 1 entries.
    for (int16_t& v : grid.Cells) v = level[static_cast<size_t>(v - m)];
}

}  // namespace zelkar::recognition
