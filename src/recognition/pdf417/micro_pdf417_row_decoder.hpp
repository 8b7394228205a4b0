#pragma once
// Codewords from the module rows of a MicroPDF417 grid: the left row address
// pattern of each row names its cluster, and each data codeword is the
// nearest bar-space pattern of that cluster. Also the size-table look-ups.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "recognition/core/bit_vector.hpp"
#include "recognition/pdf417/micro_pdf417_candidate.hpp"

namespace zelkar::recognition {

class WidthPatternMatcher {
public:
    // The candidate width list nearest to the measured widths after scaling
    // them to the candidates' module total, or nullptr when every candidate is
    // farther than a third of that total (or nothing was measured).
    // ArgumentException for an empty candidate list.
    static const std::vector<int32_t>* FindBestMatch(std::span<const int32_t> measured,
                                                     const std::vector<std::vector<int32_t>>& candidates);
};

class MicroPdf417RowDecoder {
public:
    // The codewords of all rows in order (a codeword that matches nothing is
    // 0, and so is every codeword of a row whose left row address pattern
    // matches nothing), or nothing when the grid width is not the layout's
    // module total. unread, when given, receives the number of those 0s.
    static std::optional<std::vector<int32_t>> DecodeRows(const BitGrid& grid, const MicroPdf417Candidate& candidate,
                                                          int32_t* unread = nullptr);

    // The row address number 1-52 of the nearest pattern when it is of the
    // set, else -1.
    static int32_t RowAddressFromWidths(std::span<const int32_t> widths, int32_t set);
    // The codeword 0-928 of the nearest pattern of the cluster, else -1.
    static int32_t CodewordFromWidths(std::span<const int32_t> widths, int32_t cluster);
    // Error-correction codewords of a symbol size, or -1 for a size the
    // table does not hold.
    static int32_t EcCodewordCount(int32_t columns, int32_t rows);
    static std::optional<std::vector<int32_t>> RowCountsForColumns(int32_t columns);

    // Element widths of modules [from, from + count) of a row; a light first
    // module opens a width one short.
    static std::vector<int32_t> ReadWidths(const BitVector& row, int32_t from, int32_t count);
};

}  // namespace zelkar::recognition
