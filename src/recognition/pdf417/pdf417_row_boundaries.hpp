#pragma once
// Symbol rows of a two-level picture (1 dark, 0 light) counted from the
// changes between consecutive pixel rows, and rows of modules made into a
// grid; shared by the PDF417 module grid and the MicroPDF417 sampler.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <optional>

#include "recognition/core/bit_vector.hpp"
#include "recognition/core/gray_image.hpp"

namespace zelkar::recognition::Pdf417RowBoundaries {

// Per pair of consecutive pixel rows, the number of columns that change (0 counted as 1).
std::vector<int32_t> RowDifferences(const GrayImage& binary);
// The histogram of the differences (size of the largest difference + 1).
std::vector<int32_t> Histogram(std::span<const int32_t> differences);
// 1 where the difference exceeds the level; the leading run of flags
// cleared; runs of boundaries merged into one flag holding their sum.
std::vector<int32_t> BoundaryFlags(std::span<const int32_t> differences, int32_t level);
// Boundaries + 1, plus one for every gap after the first that exceeds
// gapFactor times the mean gap, minus one when the last flag stands more
// than two flags after the boundary before it. No boundary: 1.
int32_t CountFromFlags(std::span<const int32_t> flags, float gapFactor);
bool HasBoundary(std::span<const int32_t> flags);

// Element widths (bar first) as modules: 1 for a bar module, 0 for a space.
std::vector<uint8_t> ModulesOfWidths(std::span<const int32_t> widths);
// The module rows as a grid as wide as the longest (shorter rows end in
// spaces); none without rows or when the longest is more than 1.5 times the
// shortest or holds no module.
std::optional<BitGrid> GridOfModuleRows(const std::vector<std::vector<uint8_t>>& rows);

}  // namespace zelkar::recognition::Pdf417RowBoundaries
