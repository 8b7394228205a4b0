/*
 * Moves rows of a sampled grid back into place where they were read one column off. RepairGrid
 * first looks in the image for long dark lines in both directions, thins them to one per group and
 * turns their average spacing into a pitch in modules. RepairRowShift then works on the grid
 * alone: it finds a gap in the dark first column and follows it from line to line at that pitch,
 * changing the grid in place.
 */
#include <algorithm>
#include <cmath>
#include <exception>

#include "recognition/datamatrix/datamatrix_grid_sampler.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

bool Dark(const BitGrid& grid, int32_t column, int32_t row) { return grid.Get(column, row); }

}  // namespace

std::vector<DataMatrixGridSampler::DarkLine> DataMatrixGridSampler::FindDarkLines(const GrayImage& image, Point corner,
                                                                                 Size size, bool vertical,
                                                                                 float moduleSize) {
    std::vector<DarkLine> lines;
    std::vector<int32_t> coordinates;
    // Steps of half a module normally hit a line one module wide about twice, which matters
    // because MergeAdjacentLines drops a line that stands alone.
    const int32_t step = std::max<int32_t>(1, SaturatingCast<int32_t>(0.5f * moduleSize));
    const int32_t across = vertical ? size.Width : size.Height;  // the divisor and the long-run limit
    const int32_t along = vertical ? size.Height : size.Width;
    if (across <= 0) return lines;
    try {
        for (int32_t k = 0; k < across; k += step) {
            int64_t sum = 0;
            int32_t run = 0;
            bool longDark = false;
            for (int32_t i = 0; i < along; ++i) {
                const int32_t x = vertical ? corner.X + k : corner.X + i;
                const int32_t y = vertical ? corner.Y + i : corner.Y + k;
                if (image.GetPixel(x, y) > 128) {
                    sum += 255;
                    run = 0;
                } else if (++run > across / 3.0) {
                    longDark = true;
                }
            }
            const double value = static_cast<double>(sum) / across;
            // In a box of 100 by 100 pixels, 15 light pixels give 38.25 and the line is kept. With
            // 16 to 30 light pixels (40.8 to 76.5) it also needs an unbroken dark run of at least
            // 34 pixels.
            if (value < 38.4 || (value < 76.8 && longDark)) {
                if (vertical) {
                    lines.push_back({corner.X + k, corner.Y, corner.X + k, corner.Y + size.Height});
                    coordinates.push_back(corner.X + k);
                } else {
                    lines.push_back({corner.X, corner.Y + k, corner.X + size.Width, corner.Y + k});
                    coordinates.push_back(corner.Y + k);
                }
            }
        }
    } catch (const std::exception&) {
        // The lines found so far.
    }
    const std::vector<int32_t> kept = MergeAdjacentLines(coordinates, moduleSize);
    std::vector<DarkLine> thinned;
    for (const DarkLine& line : lines) {
        const int32_t c = vertical ? line.X1 : line.Y1;
        if (std::find(kept.begin(), kept.end(), c) != kept.end()) thinned.push_back(line);
    }
    return thinned;
}

// Groups ascending coordinates whose gaps are at most two modules. With a module of 4 pixels, 10,
// 12, 14 and 40 form the groups {10, 12, 14} and {40}; the first gives 14, the second nothing.
std::vector<int32_t> DataMatrixGridSampler::MergeAdjacentLines(const std::vector<int32_t>& coordinates, float moduleSize) {
    std::vector<int32_t> kept;
    size_t i = 0;
    while (i < coordinates.size()) {
        size_t j = i + 1;
        while (j < coordinates.size() &&
               static_cast<float>(coordinates[j] - coordinates[j - 1]) <= 2 * moduleSize)
            ++j;
        const size_t k = j - i;
        // One line of a group survives: the member at position ceil(k / 2).
        if (k >= 2) kept.push_back(coordinates[i + (k + 1) / 2]);
        i = j;
    }
    return kept;
}

float DataMatrixGridSampler::AverageSpacing(const std::vector<int32_t>& coordinates) {
    float sum = 0;
    for (size_t i = 1; i < coordinates.size(); ++i) sum += static_cast<float>(coordinates[i] - coordinates[i - 1]);
    // A single coordinate gives 0 / 0, which is NaN; the pitch lambda in RepairGrid turns that
    // into 0, and RepairRowShift then does nothing.
    return sum / (static_cast<float>(coordinates.size()) - 1);
}

// Finds the dark run round b in line a, a column if vertical. It walks back from b to the start
// and forward from b + n / 2 to the end, without testing the cells between. With b = 4, n = 6 and
// cells 3 to 9 dark in a line of 16, it returns {3, 9}. Runs of fewer than 5 cells give none.
std::optional<std::pair<int32_t, int32_t>> DataMatrixGridSampler::FindDarkRun(const BitGrid& grid, int32_t a, int32_t b,
                                                                              int32_t n, bool vertical) {
    const int32_t limit = vertical ? grid.VectorCount() : grid.BitsPerVector();
    const int32_t other = vertical ? grid.BitsPerVector() : grid.VectorCount();
    if (a >= other || b >= limit) return std::nullopt;
    auto dark = [&](int32_t pos) { return vertical ? Dark(grid, a, pos) : Dark(grid, pos, a); };
    int32_t s = 0;
    if (b == 0) {
        s = dark(0) ? 0 : 1;
    } else {
        int32_t pos = b;
        while (dark(pos)) {
            if (--pos == 0) return std::nullopt;
        }
        s = pos + 1;
    }
    int32_t pos = b + n / 2;
    int32_t e = 0;
    if (pos >= limit) {
        e = pos - 1;
    } else {
        while (dark(pos)) {
            if (++pos == limit - 1) return std::nullopt;
        }
        e = pos - 1;
    }
    if (e - s < 4) return std::nullopt;
    return std::make_pair(s, e);
}

void DataMatrixGridSampler::RepairRowShift(BitGrid& grid, int32_t p) {
    if (p <= 0) return;
    const int32_t height = grid.VectorCount();
    // Column 0 is a solid side, so light cells between two dark parts mark the rows to repair.
    // Gaps of up to 3 rows are left alone.
    int32_t r0 = 0;
    while (r0 < height && Dark(grid, 0, r0)) ++r0;
    if (r0 >= height) return;
    int32_t r1 = r0 + 1;
    while (r1 < height && !Dark(grid, 0, r1)) ++r1;
    if (r1 >= height || r1 - r0 <= 3) return;
    int32_t c0 = 0, q = p + 1;
    auto run = FindDarkRun(grid, q, r0, r1 - r0, true);
    while (run) {
        const auto [s, e] = *run;
        // Each cell takes its right neighbour's value, from left to right so that the neighbour is
        // still unchanged. The last cell read is in column q, which FindDarkRun has just checked
        // to be inside the grid; the same check ends the loop as q grows.
        for (int32_t k = std::max(r0, s); k <= std::min(r1, e); ++k)
            for (int32_t l = c0; l <= c0 + p; ++l) grid.Set(l, k, grid.Get(l + 1, k));
        c0 += p;
        q += p;
        run = FindDarkRun(grid, q, s, e - s, true);
    }
}

void DataMatrixGridSampler::RepairColumnShift(BitGrid&, int32_t) {
    // Columns sampled one module off are left as they are.
}

void DataMatrixGridSampler::RepairGrid(const GrayImage& image, Point corner, Size size, BitGrid& grid) {
    const int32_t w = grid.BitsPerVector(), h = grid.VectorCount();
    if (w <= 0 || h <= 0) return;
    const float cw = static_cast<float>(size.Width) / static_cast<float>(w);
    const float ch = static_cast<float>(size.Height) / static_cast<float>(h);
    std::vector<int32_t> xs, ys;
    for (const DarkLine& l : FindDarkLines(image, corner, size, true, cw)) xs.push_back(l.X1);
    for (const DarkLine& l : FindDarkLines(image, corner, size, false, ch)) ys.push_back(l.Y1);
    auto pitch = [](float spacing, float module) {
        const float v = spacing / module + 0.5f;
        return std::isfinite(v) ? SaturatingCast<int32_t>(v) : 0;
    };
    const int32_t columnPitch = pitch(AverageSpacing(xs), cw);
    const int32_t rowPitch = pitch(AverageSpacing(ys), ch);
    try {
        RepairColumnShift(grid, columnPitch);
        RepairRowShift(grid, rowPitch);
    } catch (const std::exception&) {
        // The changes made so far stay.
    }
}

}  // namespace zelkar::recognition
