#pragma once
// The rows of the MicroPDF417 line reader grouped by symbol, the groups
// worth reading again at fine angles, and the picture's strongest edge
// directions, about which the lines are read.

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/core/gray_image.hpp"
#include "recognition/pdf417/micro_pdf417_line_reader.hpp"

namespace zelkar::recognition::MicroPdf417LineGroups {

// Rows of one symbol start on its left edge, close to each other: the rows
// are grouped by their starts, groups of three or more kept. The groups are
// lists of indices into `all` (a textured picture gives many rows: each
// group is copied out only while it is decoded).
std::vector<std::vector<size_t>> GroupRows(const std::vector<MicroPdf417LineRow>& all);
// The rows of one group, copied out.
std::vector<MicroPdf417LineRow> RowsOf(const std::vector<MicroPdf417LineRow>& all, const std::vector<size_t>& group);
// Whether a result repeats one already found: the same text over an
// overlapping box (two groups of lines of one symbol).
bool Repeats(const ResultLog& found, const DecodedResult& result);
// The direction (degrees) in which a group that did not decode is worth
// reading again at fine angles, or none.
std::optional<int32_t> RefinementDirection(const std::vector<MicroPdf417LineRow>& group);
// Up to three directions (degrees, 0-180) in which the gray edges of the
// picture are strongest: across the bars of a symbol, along its rows.
std::vector<double> EdgeDirections(const GrayImage& image);
// Up to three peaks (a degree's middle) of a histogram of edge directions
// smoothed over 5 degrees, at least 10 degrees apart and 0.3 of the highest.
std::vector<double> DirectionPeaks(const std::array<double, 180>& histogram);

}  // namespace zelkar::recognition::MicroPdf417LineGroups
