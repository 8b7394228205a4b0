/*
 * Traces the start and stop patterns of a PDF417 symbol down a region of a gray image and gives
 * four vertices for each. A sampled row is cut into runs by its threshold, made to begin with a
 * bar, and searched by a sliding window for runs that fit the pattern's module widths. A pass in
 * steps finds the first matching row, then a pass row by row follows the pattern down. The start
 * pattern goes first because the stop search begins at its end. Sampling overwrites buffers held
 * by the object, so one finder cannot sample two rows at once.
 */
#include "recognition/pdf417/pdf417_start_stop_finder.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "recognition/pdf417/pdf417_row_runs.hpp"
#include "recognition/pdf417/pdf417_scan_grid.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

// The first matching row may lie up to four rows below the pattern's real top.
constexpr int32_t kRowStep = 5;
constexpr int32_t kFractionBits = 8;
constexpr int32_t kMaxAverageVariance = 107;
// Both limits are in 1/256: 204 lets one run deviate by about 0.8 module.
constexpr int32_t kMaxElementVariance = 204;
constexpr int32_t kMaxSkippedRows = 25;

}  // namespace

int32_t Pdf417ModuleCounter::BarIndexAt(std::span<const int32_t> runs, int64_t offset) {
    if (runs.empty()) throw IndexOutOfRangeException();
    size_t i = 0;
    int64_t end = runs[0];
    while (end <= offset && i + 1 < runs.size()) end += runs[++i];
    if (i % 2 == 0) return static_cast<int32_t>(i);
    const int64_t distance = std::llabs(end - offset);
    // Runs {4, 3, 5} at offset 5 stop in the space with 2 pixels left, and 3 + 4 > 2 picks bar 2.
    // With a leading run of 0, offset 0 gives equality and picks bar 0.
    return int64_t{runs[i]} + runs[i - 1] > distance ? static_cast<int32_t>(i + 1) : static_cast<int32_t>(i - 1);
}

std::vector<int32_t> Pdf417ModuleCounter::ToBarFirstArray(std::vector<int32_t> runs, bool firstIsDark) {
    // The empty bar puts bars at even indices and leaves the sums of runs equal to pixel offsets.
    if (!firstIsDark) runs.insert(runs.begin(), 0);
    return runs;
}

std::optional<std::pair<const Pdf417CodewordCell*, int32_t>> Pdf417ModuleCounter::MostFrequentValue(
    std::span<const Pdf417CodewordCell* const> cells) {
    if (cells.empty()) return std::nullopt;
    std::vector<int32_t> values;
    values.reserve(cells.size());
    for (const auto* c : cells) values.push_back(c->Value);
    std::sort(values.begin(), values.end());
    int32_t best = values.front();
    size_t bestCount = 0;
    for (size_t i = 0; i < values.size();) {
        size_t j = i;
        while (j < values.size() && values[j] == values[i]) ++j;
        // The strict comparison over ascending values keeps the smaller one on a tie.
        if (j - i > bestCount) {
            bestCount = j - i;
            best = values[i];
        }
        i = j;
    }
    for (const auto* c : cells)
        if (c->Value == best) return std::make_pair(c, best);
    return std::nullopt;
}

const std::array<int32_t, 8>& Pdf417StartStopFinder::StartPattern() {
    static constexpr std::array<int32_t, 8> pattern = {8, 1, 1, 1, 1, 1, 1, 3};
    return pattern;
}

const std::array<int32_t, 9>& Pdf417StartStopFinder::StopPattern() {
    static constexpr std::array<int32_t, 9> pattern = {7, 1, 1, 3, 1, 1, 1, 2, 1};
    return pattern;
}

int32_t Pdf417StartStopFinder::PatternMatchVariance(std::span<const int32_t> counters,
                                                    std::span<const int32_t> pattern) {
    constexpr int32_t kNone = std::numeric_limits<int32_t>::max();
    int64_t total = 0, modules = 0;
    for (int32_t c : counters) total += c;
    for (int32_t p : pattern) modules += p;
    // Less than one pixel per module cannot be measured; this also keeps the divisor below above
    // zero.
    if (total < modules || modules <= 0) return kNone;
    const int64_t unit = (total << kFractionBits) / modules;
    // For the start pattern's 17 modules on 34 pixels, unit is 512 and limit 408, so a run one
    // pixel off (256) passes and one two pixels off (512) fails.
    const int64_t limit = (kMaxElementVariance * unit) >> kFractionBits;
    int64_t sum = 0;
    for (size_t i = 0; i < counters.size() && i < pattern.size(); ++i) {
        const int64_t deviation = std::llabs((int64_t{counters[i]} << kFractionBits) - pattern[i] * unit);
        if (deviation > limit) return kNone;
        sum += deviation;
    }
    return static_cast<int32_t>(sum / total);
}

std::pair<int64_t, int64_t> Pdf417StartStopFinder::FindGuardPattern(std::span<const int32_t> runs,
                                                                    int64_t startColumn,
                                                                    std::span<const int32_t> pattern) {
    const size_t n = pattern.size();
    if (runs.size() < n) return {-1, -1};
    size_t i = static_cast<size_t>(Pdf417ModuleCounter::BarIndexAt(runs, startColumn));
    if (i + n > runs.size()) throw IndexOutOfRangeException();
    for (;;) {
        const auto window = runs.subspan(i, n);
        if (PatternMatchVariance(window, pattern) < kMaxAverageVariance) {
            int64_t end = 0;
            // Offsets are summed from the first run, so the end is exclusive and counts from the
            // region's left edge.
            for (size_t k = 0; k < i + n; ++k) end += runs[k];
            int64_t width = 0;
            for (int32_t r : window) width += r;
            return {end - width, end};
        }
        if (i + n + 2 > runs.size()) return {-1, -1};
        // A bar and a space together, so that the window begins on a bar again.
        i += 2;
    }
}

std::pair<int64_t, int64_t> Pdf417StartStopFinder::SampleRow(int32_t row, int64_t startColumn,
                                                             std::span<const int32_t> pattern) {
    const Point a{left_, row}, b{left_ + width_, row};
    // A horizontal line's threshold is its whole row's.
    Point ca = a, cb = b;
    // Only the copies are clamped, for the threshold lookup; the line itself is sampled from the
    // unclamped points.
    image_.ClampPoints(ca, cb);
    const int32_t t = rows_.At(ca.Y);
    image_.LineValues(a, b, values_);
    Pdf417RowRuns::RunsOfValues(values_, t, runs_);
    // This must use the threshold that cut the runs, or bars and spaces would swap places.
    const bool dark = image_.GetPixel(left_, row) < t;
    // Moved through and back: the row's runs keep one buffer.
    runs_ = Pdf417ModuleCounter::ToBarFirstArray(std::move(runs_), dark);
    return FindGuardPattern(runs_, startColumn, pattern);
}

Pdf417PatternVertices Pdf417StartStopFinder::FindRowsWithPattern(int64_t startColumn,
                                                                 std::span<const int32_t> pattern) {
    Pdf417PatternVertices v{};
    int64_t secondStart = 0;
    int64_t lastRow = 0;
    for (int64_t r = top_; r <= int64_t{top_} + height_; r += kRowStep) {
        const auto match = SampleRow(static_cast<int32_t>(r), startColumn, pattern);
        if (match.first < 0) continue;
        v[0] = {static_cast<int32_t>(match.first), static_cast<int32_t>(r - top_)};
        v[1] = {static_cast<int32_t>(match.second), static_cast<int32_t>(r - top_)};
        secondStart = r + 1;
        lastRow = r + 1 - top_;
        break;
    }
    std::pair<int64_t, int64_t> previous{-1, -1};
    int32_t skipped = 0;
    for (int64_t r = secondStart; r < int64_t{top_} + height_; ++r) {
        const auto match = SampleRow(static_cast<int32_t>(r), startColumn, pattern);
        if (match.first >= 0) {
            previous = match;
            lastRow = r - top_;
            // Only consecutive misses count: 26 are tolerated and the 27th ends the trace.
            skipped = 0;
        } else if (skipped > kMaxSkippedRows) {
            break;
        } else {
            ++skipped;
        }
    }
    // The X of both lower vertices is -1 when no row of the second pass matched.
    v[2] = {static_cast<int32_t>(previous.second), static_cast<int32_t>(lastRow)};
    v[3] = {static_cast<int32_t>(previous.first), static_cast<int32_t>(lastRow)};
    return v;
}

std::pair<Pdf417PatternVertices, Pdf417PatternVertices> Pdf417StartStopFinder::FindRows() {
    const Pdf417PatternVertices start = FindRowsWithPattern(0, StartPattern());
    const Pdf417PatternVertices stop = FindRowsWithPattern(start[1].X, StopPattern());
    return {start, stop};
}

}  // namespace zelkar::recognition
