/*
 * Turns lines of pixels into runs of equal colour and finds where those runs follow a given
 * sequence of module widths. A caller samples points or cuts a band, splits a row of it into runs,
 * may merge short runs, and then scores the runs from a chosen index on. Runs held as shared
 * records and runs held by value go through the same two templates, MergeRuns and MatchRuns.
 */
#include "recognition/core/scan_run_analysis.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

// Each point gives exactly one pixel, even when it is repeated or outside the image, so the run
// positions found in this row are indices into points.
GrayImage ScanRunAnalysis::SamplePoints(const GrayImage& image, const std::vector<Point>& points, uint8_t fill) {
    GrayImage row(static_cast<int32_t>(points.size()), 1, fill);
    for (size_t i = 0; i < points.size(); ++i)
        if (image.Contains(points[i])) row.Pixels[i] = image.GetPixel(points[i].X, points[i].Y);
    return row;
}

// A row beyond the top or bottom keeps its place in the band as fill, so band row half is the
// requested row. With row 0 and half 1, band row 0 is fill and band row 1 is source row 0.
GrayImage ScanRunAnalysis::ExtractRowBand(const GrayImage& image, int32_t row, int32_t firstColumn,
                                          int32_t lastColumn, int32_t half, uint8_t fill) {
    if (row < 0 || row >= image.Height) ThrowArgument("row", "The row lies outside the image.");
    if (half < 0) ThrowArgumentOutOfRange("half", "The half height must not be negative.");
    if (lastColumn >= image.Width) lastColumn = image.Width - 1;
    if (firstColumn < 0) firstColumn = 0;
    const int32_t end = std::max(firstColumn, lastColumn);
    // The extents need 64 bits: 2 * half + 1 leaves the int32_t range once half exceeds
    // 1073741823, and the narrowing casts below rely on this check.
    const int64_t width = int64_t{end} - firstColumn + 1;
    const int64_t height = 2 * int64_t{half} + 1;
    if (width > 2147483647 || height > 2147483647) ThrowArgumentOutOfRange("half", "The band is too large.");
    GrayImage band(static_cast<int32_t>(width), static_cast<int32_t>(height), fill);
    for (int64_t i = -half; i <= half; ++i) {
        const int64_t source = row + i;
        if (source < 0 || source >= image.Height) continue;
        for (int64_t x = 0; x < width; ++x)
            band.Pixels[static_cast<size_t>(x + (i + half) * width)] =
                image.GetPixel(static_cast<int32_t>(firstColumn + x), static_cast<int32_t>(source));
    }
    return band;
}

// Band pixel (j, i) comes from source column column + i - half and row first + j, so a vertical
// strip can be split into runs like a row. With column 7, half 2 and first row 3, the first band
// pixel is column 5, row 3.
GrayImage ScanRunAnalysis::ExtractColumnBand(const GrayImage& image, int32_t column, int32_t firstRow,
                                             int32_t lastRow, int32_t half, uint8_t fill) {
    if (column < 0 || column >= image.Width) ThrowArgument("column", "The column lies outside the image.");
    if (half < 0) ThrowArgumentOutOfRange("half", "The half width must not be negative.");
    if (lastRow >= image.Height) lastRow = image.Height - 1;
    const int32_t first = std::max(firstRow, 0);
    const int64_t n = int64_t{std::max(lastRow, first)} - first + 1;
    const int64_t height = 2 * int64_t{half} + 1;
    if (height > 2147483647) ThrowArgumentOutOfRange("half", "The band is too large.");
    GrayImage band(static_cast<int32_t>(n), static_cast<int32_t>(height), fill);
    for (int64_t i = 0; i < height; ++i) {
        const int64_t source = int64_t{column} + i - half;
        if (source < 0 || source >= image.Width) continue;
        for (int64_t j = 0; j < n; ++j)
            band.Pixels[static_cast<size_t>(j + i * n)] =
                image.GetPixel(static_cast<int32_t>(source), static_cast<int32_t>(first + j));
    }
    return band;
}

namespace {

// These overloads let one template read runs held by value or by pointer. The pointer form gives a
// writable record even from a const list, so a merge reaches the caller's records.
PixelRun& Record(PixelRun& run) { return run; }
PixelRun& Record(const std::shared_ptr<PixelRun>& run) { return *run; }
const PixelRun& Record(const PixelRun& run) { return run; }

// Interior runs of the colour no longer than maxLength are absorbed, with
// the run after them, into the run last taken over; shared records are
// lengthened in place, values in the copy.
template <class Run>
void MergeRuns(const std::vector<Run>& runs, uint8_t colour, int32_t maxLength, std::vector<Run>& merged) {
    if (runs.empty()) ThrowArgumentOutOfRange("runs", "There are no runs to merge.");
    merged.assign(1, runs.front());
    size_t i = 1;
    // A run is absorbed only if another follows it. With colour 0 and maxLength 2, the runs 255 x
    // 5, 0 x 1, 255 x 4, 0 x 6 become 255 x 10, 0 x 6.
    while (i + 1 < runs.size()) {
        const PixelRun& run = Record(runs[i]);
        if (run.Colour == colour && run.Length <= maxLength) {
            PixelRun& last = Record(merged.back());
            last.Length = WrappingAdd(last.Length, WrappingAdd(run.Length, Record(runs[i + 1]).Length));
            i += 2;
        } else {
            merged.push_back(runs[i]);
            i += 1;
        }
    }
    // Colours alternate along a row, so a different colour at the back means the loop stopped
    // before the last run, which still has to be added. An equal colour means it was absorbed or
    // is the only run.
    if (Record(merged.back()).Colour != Record(runs.back()).Colour) merged.push_back(runs.back());
}

template <class Run>
std::vector<Run> MergeRuns(const std::vector<Run>& runs, uint8_t colour, int32_t maxLength) {
    std::vector<Run> merged;
    MergeRuns(runs, colour, maxLength, merged);
    return merged;
}

// Scales the lengths so that they sum to total, then compares each with its pattern width. For
// pattern 1 1 3 1 1 and total 7, lengths 2 2 7 2 1 scale to 1 1 3.5 1 0.5; the deviations sum to
// 1, so the score is 6 / 7, about 0.86, provided maxDeviation admits 0.5.
template <class Runs>
std::optional<RunPatternMatch> MatchRuns(const Runs& runs, int32_t index, std::span<const uint8_t> pattern,
                                         float total, float maxDeviation, float minScore) {
    const int64_t n = static_cast<int64_t>(pattern.size());
    if (index < 0 || int64_t{index} + n > static_cast<int64_t>(runs.size())) throw IndexOutOfRangeException();
    if (n == 0) return std::nullopt;
    int64_t sum = 0;
    for (int64_t i = 0; i < n; ++i) sum += Record(runs[static_cast<size_t>(index + i)]).Length;
    if (sum == 0) return std::nullopt;
    const float scale = total / static_cast<float>(sum);
    float deviations = 0;
    for (int64_t i = 0; i < n; ++i) {
        const float d = std::fabs(static_cast<float>(pattern[static_cast<size_t>(i)]) -
                                  scale * static_cast<float>(Record(runs[static_cast<size_t>(index + i)]).Length));
        if (d > maxDeviation) return std::nullopt;
        deviations += d;
    }
    const float score = (total - deviations) / total;
    // Written as a negation so that a NaN score is turned away too.
    if (!(score >= minScore)) return std::nullopt;
    const PixelRun& first = Record(runs[static_cast<size_t>(index)]);
    const PixelRun& last = Record(runs[static_cast<size_t>(index + n - 1)]);
    return RunPatternMatch{score, first.Start, WrappingSub(WrappingAdd(last.Start, last.Length), 1), first.Colour};
}

}  // namespace

void ScanRunAnalysis::RunValuesOfRow(std::span<const uint8_t> bytes, std::vector<PixelRun>& runs) {
    runs.clear();
    const size_t n = bytes.size();
    if (n == 0) return;
    // The slot after the current run takes every pixel and is kept where the
    // colour changes: no branch per pixel on noisy rows.
    runs.resize(n + 1);
    PixelRun* r = runs.data();
    uint8_t previous = bytes[0] == 0 ? 0 : 255;
    r[0] = PixelRun{0, 0, previous};
    size_t count = 0;
    // For bytes 0 0 9 0, slot 1 is written with start 1, then overwritten with start 2, where the
    // change of colour keeps it. The starts end up as 0, 2, 3 and the lengths as 2, 1, 1.
    for (size_t i = 1; i < n; ++i) {
        const uint8_t colour = bytes[i] == 0 ? 0 : 255;
        r[count + 1] = PixelRun{0, static_cast<int32_t>(i), colour};
        count += colour != previous;
        previous = colour;
    }
    // Lengths wait until all starts are known, because each is the distance to the next start; the
    // final run reaches to n instead.
    for (size_t k = 0; k < count; ++k) r[k].Length = r[k + 1].Start - r[k].Start;
    r[count].Length = static_cast<int32_t>(n) - r[count].Start;
    runs.resize(count + 1);
}

PixelRunList ScanRunAnalysis::RunsOfRow(std::span<const uint8_t> bytes) {
    std::vector<PixelRun> values;
    RunValuesOfRow(bytes, values);
    PixelRunList runs;
    runs.reserve(values.size());
    for (const PixelRun& run : values) runs.push_back(std::make_shared<PixelRun>(run));
    return runs;
}

PixelRunList ScanRunAnalysis::MergeShortRuns(const PixelRunList& runs, uint8_t colour, int32_t maxLength) {
    return MergeRuns(runs, colour, maxLength);
}

void ScanRunAnalysis::MergeShortRunValues(const std::vector<PixelRun>& runs, uint8_t colour, int32_t maxLength,
                                          std::vector<PixelRun>& merged) {
    MergeRuns(runs, colour, maxLength, merged);
}

// MergeShortRuns changes the records it is given, so a caller that still needs the unmerged
// lengths copies the list first.
PixelRunList ScanRunAnalysis::CopyRuns(const PixelRunList& runs) {
    PixelRunList copy;
    copy.reserve(runs.size());
    for (const auto& run : runs) copy.push_back(std::make_shared<PixelRun>(*run));
    return copy;
}

std::optional<RunPatternMatch> ScanRunAnalysis::MatchRunPattern(const PixelRunList& runs, int32_t index,
                                                                std::span<const uint8_t> pattern, float total,
                                                                float maxDeviation, float minScore) {
    return MatchRuns(runs, index, pattern, total, maxDeviation, minScore);
}

std::optional<RunPatternMatch> ScanRunAnalysis::MatchRunPattern(std::span<const PixelRun> runs, int32_t index,
                                                                std::span<const uint8_t> pattern, float total,
                                                                float maxDeviation, float minScore) {
    return MatchRuns(runs, index, pattern, total, maxDeviation, minScore);
}

// Takes the first match in list order, not the nearest. With tolerance 2, a match 10 to 30 agrees
// with 12 to 29 but not with 13 to 30. The 64-bit differences cannot overflow.
int32_t ScanRunAnalysis::FindMatchingRun(const std::vector<RunPatternMatch>& matches, const RunPatternMatch& m,
                                         int32_t tolerance) {
    for (size_t i = 0; i < matches.size(); ++i) {
        if (std::llabs(int64_t{matches[i].End} - m.End) <= tolerance &&
            std::llabs(int64_t{matches[i].Start} - m.Start) <= tolerance)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Extents count as well, since a 2 by 3 and a 3 by 2 grid can hold the same cell sequence.
bool WindowComparer::SameContent(const Grid<uint8_t>& a, const Grid<uint8_t>& b) {
    return a.Width == b.Width && a.Height == b.Height && a.Cells == b.Cells;
}

}  // namespace zelkar::recognition
