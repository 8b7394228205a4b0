/*
 * Measures a candidate's box and turns it into rows of whole modules. Sample first finds the row
 * count, from which the row height follows, then averages the module width over the box's pixel
 * rows, and last hands a two-level copy of the box to SampleRows. That walks down the copy, cleans
 * the runs of one pixel row at a time and has Quantise round them element by element. SampleRows
 * and Quantise depend on the RowHeight and ModuleWidth that Sample stores, so they need it, or a
 * caller who sets both, to come first.
 */
#include "recognition/pdf417/micro_pdf417_symbol_sampler.hpp"

#include <algorithm>
#include <cmath>

#include "recognition/core/binarizer.hpp"
#include "recognition/pdf417/micro_pdf417_row_decoder.hpp"
#include "recognition/pdf417/pdf417_row_boundaries.hpp"
#include "recognition/pdf417/pdf417_row_runs.hpp"
#include "util/grids.hpp"

namespace zelkar::recognition {

namespace {

bool RegionDark(const GrayImage& region, int32_t x, int32_t y) { return region.GetPixel(x, y) == 1; }

}  // namespace

// Counts rows from the changes between neighbouring pixel rows: a threshold over the histogram of
// the differences flags the strong ones as row boundaries, and the count comes from those flags.
int32_t MicroPdf417ModuleGrid::CountRows(const GrayImage& binary) {
    if (binary.Width <= 0 || binary.Height <= 0) return -1;
    const auto differences = Pdf417RowBoundaries::RowDifferences(binary);
    if (differences.empty()) return -1;
    // The level of the counts is kept whole: a wide box has differences above 255.
    const int32_t level = Binarizer::OtsuLevelOfHistogram(Pdf417RowBoundaries::Histogram(differences));
    return Pdf417RowBoundaries::CountFromFlags(Pdf417RowBoundaries::BoundaryFlags(differences, level), 1.5f);
}

int32_t MicroPdf417ModuleGrid::EstimateRowCount(Point position, Point size, int32_t threshold, const GrayImage& gray) {
    if (size.Y <= 0 || size.X <= 0) return -1;
    GrayImage binary(size.X, size.Y);
    for (int32_t j = 0; j < size.Y; ++j)
        for (int32_t i = 0; i < size.X; ++i)
            binary.Pixels[static_cast<size_t>(i) + static_cast<size_t>(j) * static_cast<size_t>(size.X)] =
                GrayPixelAccess::GetPixel(gray, position.X + i, position.Y + j) < threshold ? 1 : 0;
    return CountRows(binary);
}

int32_t MicroPdf417ModuleGrid::SnapRowCount(int32_t rows, int32_t columns) {
    const auto allowed = MicroPdf417RowDecoder::RowCountsForColumns(columns);
    if (!allowed) return -1;
    for (int32_t r : *allowed)
        if (r == rows) return rows;
    // Takes the first larger count in table order, which is the nearest one as long as the table
    // lists them in rising order.
    for (int32_t r : *allowed)
        if (r > rows) return r;
    return -1;
}

// True when the pixel differs from both the one above and the one below. Beyond the top and bottom
// edge counts as dark, so a light pixel in the top row over a dark one is isolated, while a dark
// pixel there never is. Neighbours to the sides are not looked at; the caller has already found a
// run one pixel wide.
bool MicroPdf417SymbolSampler::IsIsolatedInRegion(Point p, const GrayImage& region) {
    const bool dark = RegionDark(region, p.X, p.Y);
    const bool above = p.Y == 0 ? true : RegionDark(region, p.X, p.Y - 1);
    const bool below = p.Y == region.Height - 1 ? true : RegionDark(region, p.X, p.Y + 1);
    return dark != above && above == below;
}

std::optional<BitGrid> MicroPdf417SymbolSampler::Sample(GrayImage& gray, LineLevels* levels) {
    const MicroPdf417Candidate& c = candidate_;
    const int32_t t = gray.GetOtsuThreshold();
    const int32_t estimate = MicroPdf417ModuleGrid::EstimateRowCount({c.X, c.Y}, {c.Width, c.Height}, t, gray);
    const auto columns = static_cast<int32_t>(std::count(c.Layout.begin(), c.Layout.end(), 1));
    const int32_t snapped = MicroPdf417ModuleGrid::SnapRowCount(estimate, columns);
    // An estimate that fits no allowed size is still tried as it stands.
    const int32_t rows = snapped > 0 ? snapped : estimate;
    if (rows <= 0) return std::nullopt;
    // A box 60 pixels high with 11 rows gives about 5.45. SampleRows makes up for the fraction as
    // it steps.
    RowHeight = static_cast<float>(c.Height) / static_cast<float>(rows);
    if (!(RowHeight > 0)) return std::nullopt;

    float sum = 0;
    int32_t counted = 0;
    // Counted in 64 bits, so the end of the box cannot overflow.
    for (int64_t v = c.Y; v < int64_t{c.Y} + c.Height; ++v) {
        const Point a{c.X, static_cast<int32_t>(v)}, b{c.X + c.Width, static_cast<int32_t>(v)};
        const auto runs = gray.RunLengthsAlongLine(a, b, Pdf417RowRuns::LineThreshold(gray, a, b, levels));
        // Fourteen runs are needed: 6 of a row address pattern and 8 of a codeword.
        if (runs.size() <= 13) continue;
        float first = 0, second = 0;
        for (size_t i = 0; i < 6; ++i) first += static_cast<float>(runs[i]);
        for (size_t i = 6; i < 14; ++i) second += static_cast<float>(runs[i]);
        // The two patterns span 10 and 17 modules, and each gives its own estimate: 30 and 51
        // pixels both say 3 pixels a module. Halving the sum weighs them alike.
        sum += (first / 10.0f + second / 17.0f) * 0.5f;
        ++counted;
    }
    if (counted == 0) return std::nullopt;
    ModuleWidth = sum / static_cast<float>(counted);
    // Written as a negation so that a width that is not a number fails as well.
    if (!(ModuleWidth > 0)) return std::nullopt;

    // Uses a fixed level of 128, not the Otsu threshold of the row estimate. The copy has its own
    // coordinates, starting at the box's corner.
    GrayImage region(c.Width, c.Height);
    for (int32_t j = 0; j < c.Height; ++j)
        for (int32_t i = 0; i < c.Width; ++i)
            region.Pixels[static_cast<size_t>(i) + static_cast<size_t>(j) * static_cast<size_t>(c.Width)] =
                GrayPixelAccess::GetPixel(gray, c.X + i, c.Y + j) <= 128 ? 1 : 0;
    return SampleRows(region);
}

// Rounds pixel widths to modules one by one, then corrects the total. Each element must come out
// at exactly `modules`, or everything after it in the row would shift.
std::optional<std::vector<int32_t>> MicroPdf417SymbolSampler::Quantise(std::span<const int32_t> widths,
                                                                       int32_t modules) const {
    const size_t n = widths.size();
    std::vector<float> w(widths.begin(), widths.end());
    const float mw = ModuleWidth;
    for (size_t j = 0; j < n; ++j) {
        const float v = w[j] / mw;
        float k = std::trunc(v);
        float rem = k == 0 ? 1 - v : v - k;
        // Rounds up from 0.4 instead of a half: with modules of 3 pixels, 8 pixels (2.67) become 3
        // modules and 7 pixels (2.33) become 2.
        if (v - k >= 0.4f) {
            k += 1;
            rem = 0;
        }
        if (std::abs(rem) <= 0.01f) {
            w[j] = k;
        } else if (j + 1 < n) {
            if (rem < 0.5f) {
                w[j] = std::max(k, 1.0f);
                w[j + 1] += rem;
            } else {
                // Larger fractions were rounded up above, so this is reached only with k at 0: a
                // width under 0.4 of a module still counts as one module.
                w[j] = k + 1;
                w[j + 1] -= 1 - rem;
            }
        } else {
            // A last width that came out exact or was rounded up does not get here; the loops
            // below settle the total then. The correction can go below zero: if the other widths
            // already make 12 of 10 modules, the last becomes -2 and the result is none.
            w[j] = std::max(k, 1.0f);
            float sum = 0;
            for (float x : w) sum += x;
            w[j] += static_cast<float>(modules) - sum;  // the last width takes up the difference
        }
    }
    std::vector<int32_t> q;
    q.reserve(n);
    int64_t sum = 0;
    for (float x : w) {
        q.push_back(static_cast<int32_t>(x));
        sum += q.back();
    }
    while (sum < modules && !q.empty()) {
        // A missing module goes to the narrowest width, the first among equals: 2, 1, 1, 1, 2, 2
        // for 10 modules becomes 2, 2, 1, 1, 2, 2.
        ++*std::min_element(q.begin(), q.end());
        ++sum;
    }
    while (sum > modules && !q.empty()) {
        auto top = std::max_element(q.begin(), q.end());
        // No width may be taken below 1. Six widths for 10 modules or eight for 17 never stop
        // here, since all ones would sum to less than the target.
        if (*top <= 1) break;
        --*top;
        --sum;
    }
    for (int32_t x : q)
        if (x <= 0) return std::nullopt;
    return q;
}

std::optional<BitGrid> MicroPdf417SymbolSampler::SampleRows(const GrayImage& region) {
    const int32_t h = region.Height, w = region.Width;
    if (!(RowHeight >= 1) || w <= 0) return std::nullopt;  // no pixel row per symbol row to step by
    const auto step = static_cast<int32_t>(RowHeight);
    const float f = std::abs(static_cast<float>(step) - RowHeight);
    // Starts in the middle of the first symbol row, away from the blurred boundary.
    auto c = static_cast<int32_t>(RowHeight * 0.5f);
    float total = 0, shift = 0;
    std::vector<int32_t> previous;
    std::vector<std::vector<uint8_t>> moduleRows;
    while (c <= h - 1) {
        // Steps are whole pixels and the lost fractions add up in `total`. With a row height of
        // 5.25 each step loses 0.25, and once more than a whole pixel is owed the sample moves
        // down by one.
        if (total > 1) {
            ++c;
            total -= 1;
            if (c > h - 1) break;
        }
        std::vector<int32_t> runs = {1};
        for (int32_t x = 1; x < w; ++x) {
            if (region.GetPixel(x, c) == region.GetPixel(x - 1, c)) {
                ++runs.back();
            } else {
                runs.push_back(1);
            }
        }
        total += f;
        // With modules this wide a run of a single pixel is likely noise. The joins below keep the
        // sum of the runs equal to the region's width, which the column computed from them relies
        // on.
        if (ModuleWidth > 2) {
            const bool firstDark = RegionDark(region, 0, c), lastDark = RegionDark(region, w - 1, c);
            for (size_t e = 0; e < runs.size();) {
                if (runs[e] != 1) {
                    ++e;
                    continue;
                }
                const bool last = e + 1 == runs.size();
                // A single light pixel at the left edge joins the bar after it, so that the runs
                // begin with a bar.
                if (e == 0 && !firstDark && runs.size() > 1) {
                    runs[1] += runs[0];
                    runs.erase(runs.begin());
                    continue;
                }
                if (last && lastDark && e > 0) {
                    runs[e - 1] += runs[e];
                    runs.pop_back();
                    break;
                }
                int64_t x = 0;
                // The runs up to and including this one end at its only pixel: for 4, 1, 3 and the
                // middle run the sum is 5 and the column 4.
                for (size_t k = 0; k <= e; ++k) x += runs[k];
                --x;
                // A thin run at either end lacks a neighbour for the join: it stays.
                if (e > 0 && !last && IsIsolatedInRegion({static_cast<int32_t>(x), c}, region)) {
                    // The speck and both neighbours become one run, 4, 1, 3 turning into 8. The
                    // index stays, as another run now stands there.
                    runs[e - 1] += runs[e] + runs[e + 1];
                    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(e), runs.begin() + static_cast<std::ptrdiff_t>(e + 2));
                    continue;
                }
                ++e;
            }
        }
        // The same runs as before mean the sample probably still lies in the same symbol row, so
        // it is not added again and the next sample comes sooner. Going back by step / 2 and then
        // on by step still moves down at least one pixel, so the loop ends.
        if (runs == previous) {
            c -= step / 2;
            shift += f;
            if (f > 0 && std::nearbyint(shift) == 1) {
                ++c;
                shift = 1 - shift;
            }
        } else {
            // Remembered before rounding, so a rejected row is not tried again when the next
            // sample repeats it.
            previous = runs;
            std::vector<int32_t> joined;
            bool rejected = false;
            size_t at = 0;
            for (int32_t entry : candidate_.Layout) {
                if (runs.size() - at <= 3) break;
                const size_t n = entry == 0 ? 6 : 8;
                // Too few runs for the next element end the row, but what was joined so far is
                // still added.
                if (runs.size() - at < n) break;
                // A row address pattern has 6 widths over 10 modules, a codeword 8 over 17.
                const auto q = Quantise(std::span<const int32_t>(runs).subspan(at, n), entry == 0 ? 10 : 17);
                if (!q) {
                    rejected = true;  // a width of no module: the row is no symbol row
                    break;
                }
                joined.insert(joined.end(), q->begin(), q->end());
                at += n;
            }
            if (!rejected) moduleRows.push_back(Pdf417RowBoundaries::ModulesOfWidths(joined));
        }
        c += step;
    }
    return Pdf417RowBoundaries::GridOfModuleRows(moduleRows);
}

}  // namespace zelkar::recognition
