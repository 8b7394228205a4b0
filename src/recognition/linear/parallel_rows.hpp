#pragma once
// Rows of the picture beside a scan line: readers without a check character
// (Pharmacode, patch codes) ask that rows a few elements to either side read
// the same bars, since their bars are long while text, stripes and the
// patterns of other symbols change across a line.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace zelkar::recognition {

class ScanLine;

namespace ParallelRows {

// Runs of dark (below the threshold) and light values; the first run has the
// first value's class, or is light (of length 0 before a dark start) when asked.
std::vector<int32_t> RunsOf(std::span<const uint8_t> values, int32_t threshold, bool lightFirst);

// Run lengths (light first, a light run of 0 before a dark start) of the row
// parallel to the line at `offset` pixels across it, lengthened by `extra`
// pixels at both ends; pixels outside the picture are light. The row's own
// threshold tells dark from light.
std::vector<int32_t> RunsAt(ScanLine& line, double offset, int32_t extra);
// Whether the rows `reach` pixels to both sides of the line read as `same`
// says (none for a line of one point).
bool BothSidesAgree(ScanLine& line, int32_t reach, int32_t extra,
                    const std::function<bool(const std::vector<int32_t>&)>& same);

}  // namespace ParallelRows

}  // namespace zelkar::recognition
