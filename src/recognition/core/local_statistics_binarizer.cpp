// The local-statistics binarizer: three passes row by row over summed-area
// rows (RollingWindowSums), the columns whose windows lie inside the picture
// four at a time in SSE2 (the same operations on the same values, so the
// same floats as one at a time).
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "recognition/core/document_binarizer.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/local_statistics_columns.hpp"
#include "recognition/core/rolling_window_sums.hpp"
#include "recognition/core/scratch_buffer.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

// Pictures below this many pixels sum their levels in integers (see
// BinarizeLocalStatistics).
constexpr int64_t kExactLevelSums = (int64_t{1} << 21) - 1;

using local_statistics::MeanColumns;
using local_statistics::MeanColumnsOfDoubles;
using local_statistics::ThresholdColumns;

inline size_t Index(int32_t width, int32_t x, int32_t y) {
    return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width);
}

}  // namespace

GrayImage DocumentBinarizer::BinarizeLocalStatistics(const GrayImage& image, int32_t contrastRadius, int32_t radius,
                                                     GrayImage& thresholds, float n) {
    GrayImage out;
    LocalStatistics(image, contrastRadius, radius, thresholds, n, &out);
    return out;
}

void DocumentBinarizer::LocalStatistics(const GrayImage& image, int32_t contrastRadius, int32_t radius,
                                        GrayImage& thresholds, float n, GrayImage* binary) {
    ImageOps::CheckedPixelCount(image);
    if (radius < 0) ThrowArgumentOutOfRange("radius", "The window radius must not be negative.");
    const int32_t w = image.Width, h = image.Height;
    const GrayImage mask = ContrastMask(image, contrastRadius);
    // Three passes run row by row, each one window radius behind the one
    // before: per window the count of high-contrast pixels and the mean e of
    // their levels; the squared deviations g from e; the threshold e +
    // sqrt(mean g) / 2. Window sums come from summed-area rows made as
    // IntegralImage makes its table (the same sums to the bit).
    //
    // The levels p / 255 (single floats) are whole multiples of 2^-31 no
    // larger than 1; below kExactLevelSums pixels every double sum of them a
    // table forms, and every partial sum on the way, stays under 2^22 and is
    // exact, so integer sums of the multiples give the same doubles.
    const bool exactLevels = static_cast<int64_t>(w) * h < kExactLevelSums;
    RollingWindowSums<int32_t> counts(w, h, radius);
    RollingWindowSums<int64_t> levelSums(w, exactLevels ? h : 0, radius);
    // The deviation table is made two rows at a time (one row kept more).
    RollingWindowSums<double> fSums(w, exactLevels ? 0 : h, radius), gSums(w, h, radius, 1);
    const size_t kept = static_cast<size_t>(std::min<int64_t>(int64_t{radius} + 2, int64_t{h}));
    const auto width = static_cast<size_t>(w);
    ScratchBuffer meanRows, countRows, windowBuffer;
    float* emean = meanRows.Take<float>(kept * width);
    int32_t* ne = countRows.Take<int32_t>(kept * width);
    // Each column's window columns [x1, x2).
    size_t* windowEnds = windowBuffer.Take<size_t>(2 * width);
    for (int32_t x = 0; x < w; ++x) {
        windowEnds[2 * static_cast<size_t>(x)] = static_cast<size_t>(std::max<int64_t>(0, int64_t{x} - radius));
        windowEnds[2 * static_cast<size_t>(x) + 1] = static_cast<size_t>(std::min<int64_t>(w, int64_t{x} + radius + 1));
    }
    // Each level p / 255 in single floats, and as a multiple of 2^-31.
    std::array<float, 256> unit{};
    std::array<int64_t, 256> multiples{};
    for (int32_t p = 0; p < 256; ++p) {
        unit[static_cast<size_t>(p)] = static_cast<float>(p) / 255.0f;
        multiples[static_cast<size_t>(p)] = static_cast<int64_t>(static_cast<double>(unit[static_cast<size_t>(p)]) * 0x1p31);
    }
    // Columns whose windows lie inside the picture: [x - r, x + r + 1).
    const size_t reach = static_cast<size_t>(radius);
    const std::pair<size_t, size_t> inner =
        width > 2 * reach ? std::pair<size_t, size_t>{reach, width - reach} : std::pair<size_t, size_t>{width, width};
    const auto rowOf = [&](auto* ring, int32_t y) { return ring + static_cast<size_t>(y) % kept * width; };
    const auto windowY = [&](int32_t y, size_t& y1, size_t& y2) {
        y1 = static_cast<size_t>(std::max<int64_t>(0, int64_t{y} - radius));
        y2 = static_cast<size_t>(std::min<int64_t>(h, int64_t{y} + radius + 1));
    };
    float nMin = static_cast<float>(radius) * static_cast<float>(radius) * n;
    if (nMin < 3.0f) nMin = 3.0f;
    // Without a binary picture the third pass writes its marks into one row.
    if (binary) *binary = GrayImage(w, h, 255);
    ScratchBuffer spareRow;
    uint8_t* const spare = binary ? nullptr : spareRow.Take<uint8_t>(std::max<size_t>(width, 1));
    thresholds = GrayImage(w, h, 0);
    // Source row y of the first pass: the high-contrast pixels and their levels / 255.
    const auto addSourceRow = [&](int32_t y) {
        const uint8_t* m = mask.Pixels.data() + Index(w, 0, y);
        const uint8_t* p = image.Pixels.data() + Index(w, 0, y);
        counts.AddRow([m](size_t x) { return m[x] == 0 ? 1 : 0; });
        if (exactLevels)
            levelSums.AddRow([m, p, &multiples](size_t x) { return m[x] == 0 ? multiples[p[x]] : int64_t{0}; });
        else
            fSums.AddRow([m, p, &unit](size_t x) { return m[x] == 0 ? static_cast<double>(unit[p[x]]) : 0.0; });
    };
    // Row y of the second pass: counts, means and deviations. The mean is
    // needed where a deviation is formed (high-contrast pixels) and where
    // the window holds enough of them to be judged.
    const auto addMeanRow = [&](int32_t y) {
        size_t y1, y2;
        windowY(y, y1, y2);
        while (counts.Rows() <= static_cast<int32_t>(y2)) addSourceRow(counts.Rows() - 1);
        float* e = rowOf(emean, y);
        int32_t* c = rowOf(ne, y);
        const uint8_t* m = mask.Pixels.data() + Index(w, 0, y);
        const int32_t* countTop = counts.Row(static_cast<int32_t>(y1));
        const int32_t* countBottom = counts.Row(static_cast<int32_t>(y2));
        const int64_t* levelTop = exactLevels ? levelSums.Row(static_cast<int32_t>(y1)) : nullptr;
        const int64_t* levelBottom = exactLevels ? levelSums.Row(static_cast<int32_t>(y2)) : nullptr;
        const double* fTop = exactLevels ? nullptr : fSums.Row(static_cast<int32_t>(y1));
        const double* fBottom = exactLevels ? nullptr : fSums.Row(static_cast<int32_t>(y2));
        const auto column = [&](size_t x) {
            const size_t x1 = windowEnds[2 * x], x2 = windowEnds[2 * x + 1];
            int32_t count = RollingWindowSums<int32_t>::Sum(countTop, countBottom, x1, x2);
            if (count <= 0) count = 1;
            c[x] = count;
            if (m[x] != 0 && !(static_cast<float>(count) >= nMin)) return;
            const double sum = exactLevels
                                   ? static_cast<double>(RollingWindowSums<int64_t>::Sum(levelTop, levelBottom, x1, x2)) * 0x1p-31
                                   : RollingWindowSums<double>::Sum(fTop, fBottom, x1, x2);
            e[x] = static_cast<float>(sum) / static_cast<float>(count);
        };
        size_t x = 0;
        for (; x < inner.first; ++x) column(x);
        x = exactLevels ? MeanColumns(countTop, countBottom, levelTop, levelBottom, reach, inner.first, inner.second, c, e)
                        : MeanColumnsOfDoubles(countTop, countBottom, fTop, fBottom, reach, inner.first, inner.second, c, e);
        for (; x < width; ++x) column(x);
    };
    // The squared deviations of mean row y (high-contrast pixels).
    const auto deviations = [&](int32_t y) {
        const float* e = rowOf(emean, y);
        const uint8_t* m = mask.Pixels.data() + Index(w, 0, y);
        const uint8_t* p = image.Pixels.data() + Index(w, 0, y);
        return [e, m, p, &unit](size_t x) {
            if (m[x] != 0) return 0.0;
            const float d = unit[p[x]] - e[x];
            return static_cast<double>(d * d);
        };
    };
    // The next deviation table rows: two where two source rows are left.
    const auto addDeviationRows = [&] {
        const int32_t y = gSums.Rows() - 1;
        addMeanRow(y);
        if (y + 1 < h) {
            addMeanRow(y + 1);
            gSums.AddRows(deviations(y), deviations(y + 1));
        } else {
            gSums.AddRow(deviations(y));
        }
    };
    for (int32_t y = 0; y < h; ++y) {
        size_t y1, y2;
        windowY(y, y1, y2);
        while (gSums.Rows() <= static_cast<int32_t>(y2)) addDeviationRows();
        const float* e = rowOf(emean, y);
        const int32_t* c = rowOf(ne, y);
        const uint8_t* p = image.Pixels.data() + Index(w, 0, y);
        uint8_t* o = binary ? binary->Pixels.data() + Index(w, 0, y) : spare;
        uint8_t* levels = thresholds.Pixels.data() + Index(w, 0, y);
        const auto rows = static_cast<int64_t>(y2 - y1);
        const double* gTop = gSums.Row(static_cast<int32_t>(y1));
        const double* gBottom = gSums.Row(static_cast<int32_t>(y2));
        const auto column = [&](size_t x) {
            if (!(static_cast<float>(c[x]) >= nMin)) return;
            const size_t x1 = windowEnds[2 * x], x2 = windowEnds[2 * x + 1];
            const float mean = static_cast<float>(RollingWindowSums<double>::Sum(gTop, gBottom, x1, x2)) /
                               static_cast<float>(static_cast<double>(static_cast<int64_t>(x2 - x1) * rows));
            const float t = e[x] + std::sqrt(mean) * 0.5f;
            // Selected without a branch: dark and light pixels alternate across bars.
            const bool dark = unit[p[x]] <= t;
            const auto level = static_cast<uint8_t>(std::clamp(SaturatingCast<int32_t>(t * 255.0f + 0.5f), 0, 255));
            o[x] = dark ? uint8_t{0} : uint8_t{255};
            levels[x] = dark ? level : uint8_t{0};
        };
        size_t x = 0;
        for (; x < inner.first; ++x) column(x);
        const float area = static_cast<float>(static_cast<double>(static_cast<int64_t>(2 * reach + 1) * rows));
        x = ThresholdColumns(gTop, gBottom, reach, inner.first, inner.second, c, e, p, nMin, area, o, levels);
        for (; x < width; ++x) column(x);
    }
}

}  // namespace zelkar::recognition
