#pragma once
// The start and stop patterns of a PDF417 candidate traced row by row in a
// region of the gray image (a fixed-point variance test over a window of
// runs that slides one bar and one space at a time), and the run-list
// helpers that the scan grid shares.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/pdf417/pdf417_row_runs.hpp"

namespace zelkar::recognition {

struct Pdf417CodewordCell;

// (start offset, first row), (end offset, first row), (end offset, last
// row), (start offset, last row); offsets from the region's left edge (end
// exclusive), rows from its top.
using Pdf417PatternVertices = std::array<Point, 4>;

namespace Pdf417ModuleCounter {
// The index of the bar run at a pixel offset of a bar-first run array (it
// may equal the array's length). An empty array is a range failure.
int32_t BarIndexAt(std::span<const int32_t> runs, int64_t offset);
// The runs starting with a dark run: a run of 0 in front when the first
// pixel is light.
std::vector<int32_t> ToBarFirstArray(std::vector<int32_t> runs, bool firstIsDark);
// The most frequent codeword value of the cells (ties to the smaller
// value) and the first cell holding it; none for no cells.
std::optional<std::pair<const Pdf417CodewordCell*, int32_t>> MostFrequentValue(
    std::span<const Pdf417CodewordCell* const> cells);
}  // namespace Pdf417ModuleCounter

class Pdf417StartStopFinder {
public:
    Pdf417StartStopFinder(GrayImage& image, int32_t left, int32_t top, int32_t width, int32_t height)
        : image_(image), left_(left), top_(top), width_(width), height_(height), rows_(image) {}

    // The start vertices and the stop vertices; the stop pattern is searched
    // from the end of the start pattern on its first row.
    std::pair<Pdf417PatternVertices, Pdf417PatternVertices> FindRows();
    Pdf417PatternVertices FindRowsWithPattern(int64_t startColumn, std::span<const int32_t> pattern);

    // (start, end) of the pattern in one row's runs, or (-1, -1). A first
    // window that does not fit the runs is a range failure.
    static std::pair<int64_t, int64_t> FindGuardPattern(std::span<const int32_t> runs, int64_t startColumn,
                                                        std::span<const int32_t> pattern);
    // Average deviation from the pattern in 1/256 module, or the largest
    // int32 when the window cannot match.
    static int32_t PatternMatchVariance(std::span<const int32_t> counters, std::span<const int32_t> pattern);

    static const std::array<int32_t, 8>& StartPattern();
    static const std::array<int32_t, 9>& StopPattern();

private:
    std::pair<int64_t, int64_t> SampleRow(int32_t row, int64_t startColumn, std::span<const int32_t> pattern);

    GrayImage& image_;
    int32_t left_, top_, width_, height_;
    Pdf417RowRuns::RowThresholds rows_;
    std::vector<uint8_t> values_;
    std::vector<int32_t> runs_;  // of the row sampled last
};

}  // namespace zelkar::recognition
