#pragma once
// The start and stop patterns along a pixel row of the PDF417 row scan,
// their windows summed from the row's prefix sums (the public searches of
// Pdf417SymbolReader take one window at a time).

#include <cstdint>
#include <span>

#include "recognition/pdf417/pdf417_run_prefix.hpp"

namespace zelkar::recognition::Pdf417RowPatterns {

// StartWidth past its proportion test, the window's sum given.
float MatchedStartWidth(std::span<const int32_t> runs, int32_t index, int64_t total, bool tight);

// Pdf417SymbolReader::StartPatternModuleWidth of the 8 runs from the index,
// which windowSum(index) sums (from prefix sums or one by one: the same
// number). The first bar of a start pattern (8 of 17 modules) passes the
// proportion test (1/2 to 10/17 of the runs) or rounds to 8 modules, which
// the carries of the roundings allow from above 5/17 to below 11/17: most
// windows of a row fail that test here.
template <class WindowSum>
float StartWidthWith(std::span<const int32_t> runs, int32_t index, bool tight, const WindowSum& windowSum) {
    if (index < 0 || static_cast<size_t>(index) + 8 > runs.size()) return -1;
    const int64_t total = windowSum(static_cast<size_t>(index));
    const int64_t first = runs[static_cast<size_t>(index)];
    if (17 * first <= 5 * total || 17 * first >= 11 * total) return -1;
    return MatchedStartWidth(runs, index, total, tight);
}
// The same, the window summed from the prefix sums of the runs.
inline float StartWidth(std::span<const int32_t> runs, const Pdf417RunPrefix& prefix, int32_t index, bool tight) {
    return StartWidthWith(runs, index, tight, [&](size_t from) { return prefix.Sum(from, from + 8); });
}
// Pdf417SymbolReader::StopPatternEnd of the runs whose sums `prefix` holds.
int32_t StopEnd(std::span<const int32_t> runs, const Pdf417RunPrefix& prefix, int32_t startIndex, bool tight);

}  // namespace zelkar::recognition::Pdf417RowPatterns
