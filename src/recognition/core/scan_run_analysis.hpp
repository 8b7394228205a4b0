#pragma once
// Runs of dark and light pixels for the finder searches: pixel bands cut
// around a row or a column, runs of a byte row, merging of short runs and
// matching of runs against a pattern of module widths.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "util/grids.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

// A run of equal-class pixels; shared by reference between run lists.
struct PixelRun {
    int32_t Length = 0;
    int32_t Start = 0;    // index of the first pixel
    uint8_t Colour = 0;   // 0 for zero pixels, 255 for any other
};
using PixelRunList = std::vector<std::shared_ptr<PixelRun>>;

struct RunPatternMatch {
    float Score = 0;
    int32_t Start = 0;
    int32_t End = 0;  // last pixel included
    uint8_t Colour = 0;
};

struct ScanRunAnalysis {
    // One row, pixel i the value at point i or fill outside the image.
    static GrayImage SamplePoints(const GrayImage& image, const std::vector<Point>& points, uint8_t fill);
    // Rows row - half .. row + half between the columns (clamped into the
    // image); rows outside the image are all fill. A row outside the image
    // is an argument failure.
    static GrayImage ExtractRowBand(const GrayImage& image, int32_t row, int32_t firstColumn, int32_t lastColumn,
                                    int32_t half, uint8_t fill);
    // Columns column - half .. column + half between the rows, turned on
    // their side: band row i is source column column + i - half. A column
    // outside the image is an argument failure.
    static GrayImage ExtractColumnBand(const GrayImage& image, int32_t column, int32_t firstRow, int32_t lastRow,
                                       int32_t half, uint8_t fill);
    static PixelRunList RunsOfRow(std::span<const uint8_t> bytes);
    // Interior runs of the colour no longer than maxLength are absorbed,
    // with the run after them, into the run before them. The records are
    // lengthened in place. An empty list is an out-of-range failure.
    static PixelRunList MergeShortRuns(const PixelRunList& runs, uint8_t colour, int32_t maxLength);
    static PixelRunList CopyRuns(const PixelRunList& runs);
    // The runs from index on scored against the pattern's widths (summing to
    // total); none when a run deviates by more than maxDeviation or the
    // score is below minScore. Runs past the end are an index failure.
    static std::optional<RunPatternMatch> MatchRunPattern(const PixelRunList& runs, int32_t index,
                                                          std::span<const uint8_t> pattern, float total,
                                                          float maxDeviation, float minScore);
    // The same three operations on runs held by value, for callers that scan
    // many strips: no record is shared, so a merge lengthens the copy only.
    // The merge writes into `merged` (not `runs`), whose room is reused.
    static void RunValuesOfRow(std::span<const uint8_t> bytes, std::vector<PixelRun>& runs);
    static void MergeShortRunValues(const std::vector<PixelRun>& runs, uint8_t colour, int32_t maxLength,
                                    std::vector<PixelRun>& merged);
    static std::optional<RunPatternMatch> MatchRunPattern(std::span<const PixelRun> runs, int32_t index,
                                                          std::span<const uint8_t> pattern, float total,
                                                          float maxDeviation, float minScore);
    // Index of the first match whose ends both lie within tolerance of m's; -1 when none.
    static int32_t FindMatchingRun(const std::vector<RunPatternMatch>& matches, const RunPatternMatch& m,
                                   int32_t tolerance);
};

struct WindowComparer {
    // Same extents and every cell equal.
    static bool SameContent(const Grid<uint8_t>& a, const Grid<uint8_t>& b);
};

}  // namespace zelkar::recognition
