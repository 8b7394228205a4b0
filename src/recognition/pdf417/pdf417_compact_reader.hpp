#pragma once
// Compact (truncated) PDF417 symbols, whose rows end after the data with a
// single bar instead of the right row indicator and the stop pattern: each
// pixel row with a start pattern is read from its left row indicator on,
// the rows are grouped by their left edge and vote per codeword position.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "recognition/core/decoded_result.hpp"

namespace zelkar::recognition {

// One pixel row read from its start pattern.
struct Pdf417CompactRow {
    Point Start;               // first pixel of the start pattern
    Point End;                 // last pixel of the last character read
    float ModuleWidth = 0;
    int32_t Row = 0;           // symbol row named by the left row indicator
    int32_t Indicator = 0;     // the left row indicator's codeword
    std::vector<int32_t> Codewords;  // the characters after the indicator
};

namespace Pdf417CompactReader {
// The row whose start pattern begins at the run index; none when its left
// row indicator is no character of any cluster.
std::optional<Pdf417CompactRow> ReadRow(std::span<const int32_t> runs, int32_t startIndex, int32_t y,
                                        float moduleWidth);
// The symbols of the rows, appended to the results; only symbols whose
// error correction succeeded.
void Decode(std::vector<Pdf417CompactRow> rows, ResultLog& results);
}  // namespace Pdf417CompactReader

}  // namespace zelkar::recognition
