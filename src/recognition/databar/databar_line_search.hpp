#pragma once
// A second look along a located line whose own runs hold no DataBar row:
// the locator's region may have left out bars (a symbol that touches the
// picture's edge loses its guards; the wide spaces of the finders split a
// symbol into regions), so the line is sampled again along its axis across
// the picture and the rows of the decoder's lengths are searched in it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "recognition/databar/databar_scan_driver.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {
class LocatedScanLine;
}

namespace zelkar::recognition::databar {

// The gray values along a line across the picture, one per step of the walk
// from From to To, and the Otsu levels to threshold them at: the located
// part's first, then the whole line's when it differs (a gradient across the
// symbol).
struct SampledLine {
    Point From, To;
    std::vector<uint8_t> Values;
    std::vector<int32_t> Thresholds;
    bool StartsAtEdge = false, EndsAtEdge = false;
    int64_t LocatedFirst = 0, LocatedLast = -1;  // the samples of the located part
};

// Runs along a line, light first and last; light beyond the picture's edge
// counts as a run of its own. A row of a sampled line keeps the located
// part's samples (counted with the light before the first sample): a row
// found in it must reach into them.
struct SampledRow {
    std::vector<int32_t> Runs;
    int64_t Lead = 0;  // light before the first sample (outside the picture)
    int64_t CoverFirst = 0, CoverLast = -1;
};

// A row found in a sampled line: the result and the runs it spans (from
// the light before the symbol to the light after it).
struct RowMatch {
    std::shared_ptr<DecodedResult> Result;
    size_t FirstRun = 0;
    size_t RunCount = 0;
};

// Where a sampled line runs: what SampledLine holds beside its values and
// thresholds, which the line and these determine.
struct SampleSpan {
    Point From, To;
    bool StartsAtEdge = false, EndsAtEdge = false;
    int64_t LocatedFirst = 0, LocatedLast = -1;
    bool operator==(const SampleSpan&) const = default;
};

struct DataBarLineSearch {
    // The line's axis in its reading direction, on both sides as far as a
    // symbol of maxModules modules can reach beyond the located part (its
    // modules at most twice the narrowest inner run) within the picture.
    // None for a line of one point.
    static std::optional<SampledLine> SampleAcross(const LocatedScanLine& line, int32_t maxModules);
    // The span alone, and the sampling of a span of the line.
    static std::optional<SampleSpan> SpanAcross(const LocatedScanLine& line, int32_t maxModules);
    static SampledLine Sample(const LocatedScanLine& line, const SampleSpan& span);
    // The sampling with the Otsu level of the located part given.
    static SampledLine Sample(const LocatedScanLine& line, const SampleSpan& span, int32_t locatedLevel);
    // The Otsu level of the located part's values, the first of a
    // sampling's thresholds.
    static int32_t LocatedLevel(const LocatedScanLine& line);
    // The sampling of the span, shared by the readers of the line through
    // its memo (the sampling depends on the line and the span alone).
    static std::shared_ptr<const SampledLine> SharedSample(LocatedScanLine& line, const SampleSpan& span);
    // Its runs at a threshold (dark below it), the light beyond the
    // picture's edges counted.
    static SampledRow RowAt(const SampledLine& line, int32_t threshold);
    // The number of runs that row holds, counted without it.
    static size_t RowRunCount(const SampledLine& line, int32_t threshold);
    // The fewest runs a row can hold a symbol in.
    static constexpr size_t kLeastRowRuns = 47;
    // The row of a shared sampling of the line at a threshold, shared alike.
    static const SampledRow& SharedRow(LocatedScanLine& line, const std::shared_ptr<const SampledLine>& sampled,
                                       int32_t threshold);
    // Runs of a line that begin light or dark as a row, light first and last;
    // an end on the picture's edge gains the light beyond it.
    static SampledRow RowOfRuns(std::vector<int32_t> runs, bool startsAtEdge, bool endsAtEdge);
    // The first row of the decoder's lengths that the runs hold (reaching
    // into the located part when the row has one).
    static std::optional<RowMatch> FindRow(const SampledRow& row, const DataBarDecoder& decoder,
                                           const LinearReaderSettings& settings);
    // The first and last sample of the match's symbol (its guard bars).
    static std::pair<Point, Point> SymbolEnds(const SampledLine& line, const SampledRow& row, const RowMatch& match);
    // The region's corners moved along the line's axis to the samples'
    // extent: top-left, top-right, bottom-right, bottom-left.
    static std::array<Point, 4> CornersOf(const LocatedScanLine& line, Point first, Point last);
};

}  // namespace zelkar::recognition::databar
