#pragma once
// A MicroPDF417 candidate sampled into a module grid: the row count
// estimated and snapped to a size of the column table, then one pixel row
// per symbol row whose element widths are rounded so that every row address
// pattern spans 10 modules and every codeword 17.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "recognition/core/bit_vector.hpp"
#include "recognition/core/gray_image.hpp"
#include "recognition/core/scan_threshold.hpp"
#include "recognition/pdf417/micro_pdf417_candidate.hpp"

namespace zelkar::recognition {

namespace MicroPdf417ModuleGrid {
// Symbol rows of the candidate's box, its pixels dark below the threshold; -1 for no box.
int32_t EstimateRowCount(Point position, Point size, int32_t threshold, const GrayImage& gray);
// Symbol rows of a two-level picture (1 dark); -1 without two pixel rows.
int32_t CountRows(const GrayImage& binary);
// The row count itself when the column count allows it, else the next
// larger allowed one, else -1.
int32_t SnapRowCount(int32_t rows, int32_t columns);
}  // namespace MicroPdf417ModuleGrid

class MicroPdf417SymbolSampler {
public:
    explicit MicroPdf417SymbolSampler(const MicroPdf417Candidate& candidate) : candidate_(candidate) {}

    // The module grid of the candidate, or none; `levels`, when given, are
    // the image's kept line levels.
    std::optional<BitGrid> Sample(GrayImage& gray, LineLevels* levels = nullptr);
    std::optional<BitGrid> SampleRows(const GrayImage& region);
    static bool IsIsolatedInRegion(Point p, const GrayImage& region);
    // Widths in pixels to widths in modules summing to `modules`; none when
    // a width comes out at 0 or less.
    std::optional<std::vector<int32_t>> Quantise(std::span<const int32_t> widths, int32_t modules) const;

    float ModuleWidth = -1;
    float RowHeight = -1;

private:
    const MicroPdf417Candidate& candidate_;
};

}  // namespace zelkar::recognition
