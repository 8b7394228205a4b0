#pragma once
// The scan lines of the MicroPDF417 line reader at one angle: each line
// sampled inside a box, cut at its Otsu level into runs and read from each
// end for rows (MicroPdf417LineReader::ParseRuns).

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/core/scan_threshold.hpp"
#include "recognition/pdf417/micro_pdf417_line_gate.hpp"
#include "recognition/pdf417/micro_pdf417_line_reader.hpp"

namespace zelkar::recognition::MicroPdf417LineScan {

// A box of the image in which lines are scanned.
struct ScanBox {
    double left, top, right, bottom;
};

// OtsuThresholdOfHistogram of a line's counts, where every level outside
// lowest .. highest is empty; a line of two gray values takes its level
// without the search.
int32_t LineLevel(const std::array<int64_t, 256>& histogram, int64_t count, int32_t lowest, int32_t highest);

// Which of an angle's lines (numbered from 0 across the box) are read:
// every `every`-th one from line 0, or with `others` the lines between
// those; with `windows` only the lines that pass through one of them.
struct LineChoice {
    uint32_t every = 1;
    bool others = false;
    std::span<const ScanBox> windows;
};

// Reads the lines at one angle through the box, spaced by `spacing` pixels,
// in both directions, and appends the rows found (with `lines`, the number
// of each row's line beside it); lines that meet no edge along their
// direction are passed by. Lines that are whole rows or columns of the image
// take their levels from `levels` when given.
void ScanAngle(const GrayImage& image, const MicroPdf417LineGate& gate, double degrees, const ScanBox& box,
               double spacing, MicroPdf417LineMatches& matches, std::vector<MicroPdf417LineRow>& rows,
               LineLevels* levels = nullptr, const LineChoice& choice = {}, std::vector<uint32_t>* lines = nullptr);

}  // namespace zelkar::recognition::MicroPdf417LineScan
