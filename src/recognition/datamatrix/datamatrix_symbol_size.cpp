/*
 * Finds an ECC 200 symbol size by its rows and columns in a constant table and derives codeword
 * counts from the row found. A lookup result holds a pointer into that table, which lives as long
 * as the program, so results are cheap to copy. The position in the table is the symbol number
 * less one, so the order of the rows matters.
 */
#include "recognition/datamatrix/datamatrix_symbol_size.hpp"

#include <array>

namespace zelkar::recognition {

namespace {

// Symbol attributes of the ECC 200 sizes (ISO/IEC 16022, Table 7).
constexpr std::array<DataMatrixSizeEntry, DataMatrixSymbolSize::kCount> kSizes = {{
    {1, 10, 10, 8, 8, 5, {1, 0}, {3, 0}},
    {2, 12, 12, 10, 10, 7, {1, 0}, {5, 0}},
    {3, 14, 14, 12, 12, 10, {1, 0}, {8, 0}},
    {4, 16, 16, 14, 14, 12, {1, 0}, {12, 0}},
    {5, 18, 18, 16, 16, 14, {1, 0}, {18, 0}},
    {6, 20, 20, 18, 18, 18, {1, 0}, {22, 0}},
    {7, 22, 22, 20, 20, 20, {1, 0}, {30, 0}},
    {8, 24, 24, 22, 22, 24, {1, 0}, {36, 0}},
    {9, 26, 26, 24, 24, 28, {1, 0}, {44, 0}},
    {10, 32, 32, 14, 14, 36, {1, 0}, {62, 0}},
    {11, 36, 36, 16, 16, 42, {1, 0}, {86, 0}},
    {12, 40, 40, 18, 18, 48, {1, 0}, {114, 0}},
    {13, 44, 44, 20, 20, 56, {1, 0}, {144, 0}},
    {14, 48, 48, 22, 22, 68, {1, 0}, {174, 0}},
    {15, 52, 52, 24, 24, 42, {2, 0}, {102, 0}},
    {16, 64, 64, 14, 14, 56, {2, 0}, {140, 0}},
    {17, 72, 72, 16, 16, 36, {4, 0}, {92, 0}},
    {18, 80, 80, 18, 18, 48, {4, 0}, {114, 0}},
    {19, 88, 88, 20, 20, 56, {4, 0}, {144, 0}},
    {20, 96, 96, 22, 22, 68, {4, 0}, {174, 0}},
    {21, 104, 104, 24, 24, 56, {6, 0}, {136, 0}},
    {22, 120, 120, 18, 18, 68, {6, 0}, {175, 0}},
    {23, 132, 132, 20, 20, 62, {8, 0}, {163, 0}},
    {24, 144, 144, 22, 22, 62, {8, 2}, {156, 155}},
    {25, 8, 18, 6, 16, 7, {1, 0}, {5, 0}},
    {26, 8, 32, 6, 14, 11, {1, 0}, {10, 0}},
    {27, 12, 26, 10, 24, 14, {1, 0}, {16, 0}},
    {28, 12, 36, 10, 16, 18, {1, 0}, {22, 0}},
    {29, 16, 36, 14, 16, 24, {1, 0}, {32, 0}},
    {30, 16, 48, 14, 22, 28, {1, 0}, {49, 0}},
}};

}  // namespace

std::optional<DataMatrixSymbolSize> DataMatrixSymbolSize::Lookup(int32_t rows, int32_t columns) {
    // Odd sides leave before the search; the table holds even sides only.
    if (rows % 2 != 0 || columns % 2 != 0) return std::nullopt;
    for (int32_t i = 0; i < kCount; ++i) {
        if (kSizes[i].Rows == rows && kSizes[i].Columns == columns) return DataMatrixSymbolSize(kSizes[i], i);
    }
    return std::nullopt;
}

// An index outside 0 .. 29 throws std::out_of_range; a negative one becomes a huge size_t and
// throws too.
const DataMatrixSizeEntry& DataMatrixSymbolSize::Entry(int32_t index) { return kSizes.at(static_cast<size_t>(index)); }

// Sums both block groups; an unused second group adds 0. For 144 x 144 this is 8 * 156 + 2 * 155 =
// 1558.
int32_t DataMatrixSymbolSize::DataCodewords() const {
    return entry_->GroupBlocks[0] * entry_->GroupData[0] + entry_->GroupBlocks[1] * entry_->GroupData[1];
}

}  // namespace zelkar::recognition
