#pragma once
// MicroPDF417 candidates in a gray image: rows whose left and right edges
// show a row address pattern beside a codeword, stacked into rectangles
// with a column layout chosen from the number of elements of a row.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/core/scan_threshold.hpp"
#include "recognition/pdf417/micro_pdf417_candidate.hpp"

namespace zelkar::recognition {

namespace MicroPdf417ColumnLayout {
// The layout of a row of that many elements (after the thin-run merge), or
// none for 56 or more.
std::optional<std::vector<int32_t>> ColumnsFromElementCount(std::span<const int32_t> runs);
// x of the first row address pattern followed by a codeword, else -1.
int32_t FindRowStart(std::span<const int32_t> runs, int32_t y, const GrayImage& image);
// x just behind the last codeword followed by a row address pattern, else -1.
int32_t FindRowEnd(std::span<const int32_t> runs, int32_t y, const GrayImage& image);
int32_t TestRowStartAt(int32_t index, std::span<const int32_t> runs, int32_t y, const GrayImage& image);
}  // namespace MicroPdf417ColumnLayout

namespace MicroPdf417CandidateFinder {
// Candidates top to bottom. `levels`, when given, holds the row levels of
// the image that the scan's other stages share (the same levels).
std::vector<MicroPdf417Candidate> FindCandidates(const GrayImage& image, LineLevels* levels = nullptr);
// The mean edge position over rowCount rows two apart from firstRow, with
// y = firstRow; none when a row lacks the edge or the positions differ by
// more than 2 pixels.
std::optional<Point> ScanRowEdges(int32_t firstRow, bool start, int32_t rowCount, const GrayImage& image,
                                  LineLevels* levels = nullptr);
// Runs of one pixel that form an isolated pixel are joined to a neighbour.
std::vector<int32_t> MergeThinRuns(std::span<const int32_t> runs, Point lineStart, const GrayImage& image);
bool IsIsolatedPixel(Point p, const GrayImage& image);
void RemoveInvalid(std::vector<MicroPdf417Candidate>& candidates);
// Joins candidates that continue each other downward at the same left edge.
void MergeStacked(std::vector<MicroPdf417Candidate>& candidates);
}  // namespace MicroPdf417CandidateFinder

}  // namespace zelkar::recognition
