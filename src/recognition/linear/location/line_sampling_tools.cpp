/*
 * Turns strips of a picture into one-dimensional bar profiles. A band of rows or columns is copied
 * out, its columns are summed into darkness values, a threshold makes them dark or light, and
 * equal neighbours are joined into runs. Column bands are turned on their side, so the later steps
 * handle both directions alike. The remaining tools test a picture for narrow elements, classify
 * angles, stretch pictures and compute checksums. Nothing is kept between calls.
 */
#include "recognition/linear/location/line_sampling_tools.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/image_resampler.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// Rows [from, from + count) of a band taken from a strip of the picture:
// `read(row, column)` gives the band pixel, 255 outside.
template <class Read>
GrayImage MakeBand(int32_t width, int32_t rows, Read read) {
    GrayImage band(width, rows, 255);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < width; ++c)
            band.Pixels[static_cast<size_t>(c) + static_cast<size_t>(r) * static_cast<size_t>(width)] = read(r, c);
    return band;
}

// Whether the pixel array holds every pixel of the picture (a short one is
// read through the bounds-safe access).
bool HasAllPixels(const GrayImage& picture) {
    return picture.Width > 0 && picture.Height > 0 &&
           picture.Pixels.size() == static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height);
}

}  // namespace

// Cuts the length into equal strips and returns the middle of each. Length 100 with spacing 5 and
// count 8 gives strips of 12 and positions 6, 18 and so on to 90. At least one position is
// returned, even for length 0, so callers must check it against the picture.
std::vector<int32_t> LineSamplingTools::Positions(int32_t length, int32_t spacing, int32_t count) {
    int32_t k = std::max(count, 0);
    int32_t c = k > 0 ? length / k : 0;
    // The wanted count would crowd the lines, so the spacing decides instead: length 20 with
    // spacing 5 and count 8 falls to 4 strips of 5, at 2, 7, 12 and 17.
    if (c < spacing) {
        k = spacing > 0 ? length / spacing : 0;
        if (k > 0) c = length / k;
    }
    if (k <= 0) {
        k = 1;
        c = length / 2;
    }
    std::vector<int32_t> positions;
    positions.reserve(static_cast<size_t>(k));
    for (int32_t i = 0; i < k; ++i) positions.push_back(static_cast<int32_t>(c / 2 + static_cast<int64_t>(c) * i));
    return positions;
}

GrayImage LineSamplingTools::RowBand(const GrayImage& picture, int32_t y, int32_t n) {
    if (y < 0 || y >= picture.Height) ThrowArgument("y", "The band row lies outside the picture.");
    // The direct copy relies on a full pixel array and a band of at least one row; other input
    // goes through the slower pixel access below.
    if (HasAllPixels(picture) && n >= 0) {
        // Whole rows copied; rows outside the picture stay light.
        const auto width = static_cast<size_t>(picture.Width);
        GrayImage band(picture.Width, 2 * n + 1, 255);
        for (int32_t r = 0; r < 2 * n + 1; ++r) {
            // Computed in 64 bits so that a large n cannot overflow. Rows beyond the border are
            // skipped and keep the 255 the band was created with.
            const int64_t row = int64_t{y} - n + r;
            if (row < 0 || row >= picture.Height) continue;
            std::copy_n(picture.Pixels.data() + static_cast<size_t>(row) * width, width,
                        band.Pixels.data() + static_cast<size_t>(r) * width);
        }
        return band;
    }
    return MakeBand(picture.Width, 2 * n + 1, [&](int32_t r, int32_t c) {
        return GrayPixelAccess::GetPixel(picture, c, y - n + r);
    });
}

// The band is as wide as the picture is high: each picture column becomes a band row. Horizontal
// bars therefore show up as band columns, just as vertical bars do in RowBand.
GrayImage LineSamplingTools::ColumnBand(const GrayImage& picture, int32_t x, int32_t n) {
    if (x < 0 || x >= picture.Width) ThrowArgument("x", "The band column lies outside the picture.");
    if (HasAllPixels(picture) && n >= 0) {
        // Band row r is picture column x - n + r, read down the picture.
        const auto width = static_cast<size_t>(picture.Width), height = static_cast<size_t>(picture.Height);
        GrayImage band(picture.Height, 2 * n + 1, 255);
        for (int32_t r = 0; r < 2 * n + 1; ++r) {
            const int64_t column = int64_t{x} - n + r;
            if (column < 0 || column >= picture.Width) continue;
            const uint8_t* from = picture.Pixels.data() + static_cast<size_t>(column);
            uint8_t* to = band.Pixels.data() + static_cast<size_t>(r) * height;
            // Neighbouring pixels of a column lie one picture width apart in the row-by-row array.
            for (size_t c = 0; c < height; ++c) to[c] = from[c * width];
        }
        return band;
    }
    return MakeBand(picture.Height, 2 * n + 1, [&](int32_t r, int32_t c) {
        return GrayPixelAccess::GetPixel(picture, x - n + r, c);
    });
}

// Here y counts from the top of the rectangle. Rows outside the rectangle read as light even where
// the picture has pixels, so surroundings do not leak into the band.
GrayImage LineSamplingTools::RowBandInRectangle(const GrayImage& picture, const Rectangle& rect, int32_t y, int32_t n) {
    if (y < 0 || y >= picture.Height) ThrowArgument("y", "The band row lies outside the picture.");
    return MakeBand(std::max(rect.Width, 0), 2 * n + 1, [&](int32_t r, int32_t c) -> uint8_t {
        const int32_t row = y - n + r;
        if (row < 0 || row >= rect.Height) return 255;
        return GrayPixelAccess::GetPixel(picture, rect.X + c, rect.Y + row);
    });
}

// The counterpart for columns: x counts from the rectangle's left edge, and the band is as wide as
// the rectangle is high.
GrayImage LineSamplingTools::ColumnBandInRectangle(const GrayImage& picture, const Rectangle& rect, int32_t x,
                                                   int32_t n) {
    if (x < 0 || x >= picture.Width) ThrowArgument("x", "The band column lies outside the picture.");
    return MakeBand(std::max(rect.Height, 0), 2 * n + 1, [&](int32_t r, int32_t c) -> uint8_t {
        const int32_t column = x - n + r;
        if (column < 0 || column >= rect.Width) return 255;
        return GrayPixelAccess::GetPixel(picture, rect.X + column, rect.Y + c);
    });
}

GrayImage LineSamplingTools::FilledBand(const GrayImage& picture, int32_t position, int32_t n, int32_t fill,
                                        bool horizontal) {
    // One extra row on each side gives the dilation real neighbours for the outermost rows that
    // are kept.
    GrayImage wide = horizontal ? RowBand(picture, position, n + 1) : ColumnBand(picture, position, n + 1);
    GrayImage dilated = ImageOps::DilateDark(wide, fill);
    GrayImage band(dilated.Width, 2 * n + 1, 255);
    const size_t w = static_cast<size_t>(dilated.Width);
    // Copies rows 1 to 2n + 1 of the wider band. With n = 1 that band has 5 rows and the middle 3
    // remain.
    std::copy(dilated.Pixels.begin() + static_cast<std::ptrdiff_t>(w),
              dilated.Pixels.begin() + static_cast<std::ptrdiff_t>(w * (2 * n + 2)), band.Pixels.begin());
    return band;
}

// Darkness is relative to the lightest column of the same band, which itself gets 0. In a band of
// 3 rows, column sums of 765 and 255 become 0 and about 0.67.
std::vector<float> LineSamplingTools::ColumnDarkness(const GrayImage& band) {
    const size_t w = static_cast<size_t>(std::max(band.Width, 0));
    std::vector<int64_t> sums(w, 0);
    for (int32_t y = 0; y < band.Height; ++y)
        for (size_t x = 0; x < w; ++x) sums[x] += band.Pixels[x + static_cast<size_t>(y) * w];
    const int64_t largest = sums.empty() ? 0 : *std::max_element(sums.begin(), sums.end());
    std::vector<float> darkness(w, 0.0f);
    if (largest == 0) return darkness;
    for (size_t x = 0; x < w; ++x)
        darkness[x] = 1.0f - static_cast<float>(sums[x]) / static_cast<float>(largest);
    return darkness;
}

std::vector<int32_t> LineSamplingTools::Threshold(std::span<const float> darkness) {
    std::vector<int32_t> values(darkness.size());
    // Exactly 0.5 stays light here, whereas HysteresisThreshold makes it dark.
    for (size_t i = 0; i < darkness.size(); ++i) values[i] = darkness[i] > 0.5f ? 0 : 255;
    return values;
}

std::vector<int32_t> LineSamplingTools::SharpenedThreshold(std::span<const float> darkness) {
    const size_t n = darkness.size();
    std::vector<float> sharp(n);
    for (size_t i = 0; i < n; ++i) {
        // At either end the missing neighbour is replaced by the value itself.
        const float before = darkness[i > 0 ? i - 1 : i], after = darkness[i + 1 < n ? i + 1 : i];
        // Adds the value's difference from the mean of its neighbours: 0.4 between two values of
        // 0.2 rises to 0.6 and would now pass a level of 0.5. The clamp holds overshoot within 0
        // to 1.
        sharp[i] = std::clamp(darkness[i] + (2 * darkness[i] - before - after) / 2, 0.0f, 1.0f);
    }
    std::vector<int32_t> values(n, 255);
    // Must come before the minimum and maximum are read, since an empty profile has neither.
    if (n == 0) return values;
    const auto [low, high] = std::minmax_element(sharp.begin(), sharp.end());
    const float lo = *low, span = *high - *low;
    // A nearly flat profile would have its noise stretched to full range, or divide by zero, in
    // the scaling below.
    if (!(span > 1e-3f)) return values;
    std::array<int32_t, 256> histogram{};
    std::vector<uint8_t> levels(n);
    for (size_t i = 0; i < n; ++i) {
        levels[i] = static_cast<uint8_t>(std::clamp(std::lround((sharp[i] - lo) / span * 255.0f), 0L, 255L));
        ++histogram[levels[i]];
    }
    const int32_t level = Binarizer::OtsuLevelOfHistogram(histogram);
    // The levels measure darkness, so those above the Otsu level are the dark ones.
    for (size_t i = 0; i < n; ++i)
        if (levels[i] > level) values[i] = 0;
    return values;
}

// Values from 0.35 up to 0.5 turn dark only beside a value of at least 0.5. Neighbours are looked
// up in the profile and not in the result, so darkness does not spread: 0.6, 0.4, 0.4, 0.1 gives
// dark, dark, light, light.
std::vector<int32_t> LineSamplingTools::HysteresisThreshold(std::span<const float> darkness) {
    const size_t n = darkness.size();
    std::vector<int32_t> values(n, 255);
    for (size_t i = 0; i < n; ++i) {
        const float d = darkness[i];
        if (d >= 0.5f) {
            values[i] = 0;
        } else if (d >= 0.35f && n > 1) {
            float neighbour = 0.0f;
            if (i > 0) neighbour = std::max(neighbour, darkness[i - 1]);
            if (i + 1 < n) neighbour = std::max(neighbour, darkness[i + 1]);
            if (neighbour >= 0.5f) values[i] = 0;
        }
    }
    return values;
}

// Joins equal neighbours, with any nonzero value taken as light. Runs alternate between dark and
// light and their lengths add up to the number of values: 0, 0, 255 gives a dark run of 2 and a
// light run of 1.
std::vector<ElementRun> LineSamplingTools::Runs(std::span<const int32_t> values) {
    std::vector<ElementRun> runs;
    for (int32_t v : values) {
        const uint8_t value = v == 0 ? 0 : 255;
        if (runs.empty() || runs.back().value != value) runs.push_back({0, value});
        ++runs.back().length;
    }
    return runs;
}

std::vector<ElementRun> LineSamplingTools::RunsOfBand(const GrayImage& band) {
    // A band this narrow gets a fixed answer without its pixels being read. Being a single run, it
    // fails the count of runs in HasFineModules.
    if (band.Width <= 3) return {ElementRun{4, 0}};
    const auto values = HysteresisThreshold(ColumnDarkness(band));
    return Runs(values);
}

// Samples up to 8 single-pixel lines across the picture and stops at the first that shows narrow
// elements.
bool LineSamplingTools::HasFineModules(const GrayImage& picture, bool alongRows) {
    const int32_t extent = alongRows ? picture.Height : picture.Width;
    if (extent <= 0) return false;
    for (int32_t p : Positions(extent, 5, 8)) {
        if (p < 0 || p >= extent) continue;
        const GrayImage band = alongRows ? RowBand(picture, p, 0) : ColumnBand(picture, p, 0);
        const auto runs = RunsOfBand(band);
        int64_t total = 0;
        int32_t longest = 0, singles = 0;
        for (const auto& run : runs) {
            total += run.length;
            longest = std::max(longest, run.length);
            if (run.length == 1) ++singles;
        }
        // Lines with few runs, or with one run covering 40 percent of the line or more, are mostly
        // background and say nothing about element width.
        if (runs.size() <= 5 || !(longest < 0.4 * static_cast<double>(band.Width))) continue;
        const double mean = static_cast<double>(total) / static_cast<double>(runs.size());
        // A line of 100 pixels with 30 runs has a mean of about 3.3; with at least three runs of a
        // single pixel it counts as fine.
        if (mean < 4.0 && singles > 2) return true;
    }
    return false;
}

int32_t LineSamplingTools::AxisOf(double angle, double tolerance) {
    if (Geometry2D::AngleDifference(angle, kHalfPi) <= tolerance) return 1;
    if (Geometry2D::AngleDifference(angle, 0) <= tolerance) return 2;
    return 0;
}

GrayImage LineSamplingTools::Stretch(const GrayImage& picture, int32_t factor, bool alongX) {
    const int64_t w = alongX ? static_cast<int64_t>(picture.Width) * factor : picture.Width;
    const int64_t h = alongX ? picture.Height : static_cast<int64_t>(picture.Height) * factor;
    // The product is formed in 64 bits, so it can be compared with the limit of 131068 before it
    // is narrowed. A width of 50000 stretched by 3 is refused.
    if (w > 32767 * 4 || h > 32767 * 4) ThrowArgumentOutOfRange("factor", "The stretched picture is too large.");
    return ImageResampler::ResizeBilinear(picture, static_cast<int32_t>(w), static_cast<int32_t>(h));
}

GrayImageRegion LineSamplingTools::StretchRegion(const GrayImageRegion& region, int32_t factor, bool alongX) {
    GrayImageRegion out;
    // Only the picture part is replaced by this assignment. Angle and corners are then copied as
    // they are, without scaling by the factor.
    static_cast<GrayImage&>(out) = Stretch(region, factor, alongX);
    out.Angle = region.Angle;
    out.Corners = region.Corners;
    return out;
}

uint32_t LineSamplingTools::Crc32(std::span<const uint8_t> bytes) {
    // zlib's CRC-32 is this one (polynomial 0xEDB88320, all ones in and out),
    // several bytes a step.
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes the length as an unsigned int, so long input goes in pieces. Passing the running
    // value back in gives the same checksum as one call over all the bytes.
    constexpr size_t kChunk = size_t{1} << 30;
    for (size_t at = 0; at < bytes.size(); at += kChunk)
        crc = crc32(crc, bytes.data() + at, static_cast<uInt>(std::min(kChunk, bytes.size() - at)));
    return static_cast<uint32_t>(crc);
}

}  // namespace zelkar::recognition
