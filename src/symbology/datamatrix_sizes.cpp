/*
 * Keeps the symbol sizes in one constant array and gives access to it by position or by
 * dimensions. Find turns rows and columns into an index that At accepts. Both read the same static
 * array, so a reference from At stays valid for the whole run.
 */
#include "symbology/datamatrix_sizes.hpp"

#include "util/errors.hpp"

namespace zelkar {

namespace {

// In each entry, rows equal vertical regions x (region rows + 2), and columns follow the same
// rule: 8 x 32 has 2 regions across, and 2 x (14 + 2) = 32. Only 144 x 144 has data codewords that
// its blocks do not divide evenly (1558 over 10).
constexpr std::array<DataMatrixSize, DataMatrixSymbolSizes::kCount> kSizes = {{
    {10, 10, 1, 1, 8, 8, 3, 5, 1},
    {12, 12, 1, 1, 10, 10, 5, 7, 1},
    {14, 14, 1, 1, 12, 12, 8, 10, 1},
    {16, 16, 1, 1, 14, 14, 12, 12, 1},
    {18, 18, 1, 1, 16, 16, 18, 14, 1},
    {20, 20, 1, 1, 18, 18, 22, 18, 1},
    {22, 22, 1, 1, 20, 20, 30, 20, 1},
    {24, 24, 1, 1, 22, 22, 36, 24, 1},
    {26, 26, 1, 1, 24, 24, 44, 28, 1},
    {32, 32, 2, 2, 14, 14, 62, 36, 1},
    {36, 36, 2, 2, 16, 16, 86, 42, 1},
    {40, 40, 2, 2, 18, 18, 114, 48, 1},
    {44, 44, 2, 2, 20, 20, 144, 56, 1},
    {48, 48, 2, 2, 22, 22, 174, 68, 1},
    {52, 52, 2, 2, 24, 24, 204, 84, 2},
    {64, 64, 4, 4, 14, 14, 280, 112, 2},
    {72, 72, 4, 4, 16, 16, 368, 144, 4},
    {80, 80, 4, 4, 18, 18, 456, 192, 4},
    {88, 88, 4, 4, 20, 20, 576, 224, 4},
    {96, 96, 4, 4, 22, 22, 696, 272, 4},
    {104, 104, 4, 4, 24, 24, 816, 336, 6},
    {120, 120, 6, 6, 18, 18, 1050, 408, 6},
    {132, 132, 6, 6, 20, 20, 1304, 496, 8},
    {144, 144, 6, 6, 22, 22, 1558, 620, 10},
    {8, 18, 1, 1, 6, 16, 5, 7, 1},
    {8, 32, 1, 2, 6, 14, 10, 11, 1},
    {12, 26, 1, 1, 10, 24, 16, 14, 1},
    {12, 36, 1, 2, 10, 16, 22, 18, 1},
    {16, 36, 1, 2, 14, 16, 32, 24, 1},
    {16, 48, 1, 2, 14, 22, 49, 28, 1},
}};

}  // namespace

const std::array<DataMatrixSize, DataMatrixSymbolSizes::kCount>& DataMatrixSymbolSizes::All() { return kSizes; }

const DataMatrixSize& DataMatrixSymbolSizes::At(int32_t index) {
    // Tested before the cast, since a negative index would become a huge size_t.
    if (index < 0 || index >= kCount) ThrowArgumentOutOfRange("index", "Data Matrix has 30 sizes.");
    return kSizes[static_cast<size_t>(index)];
}

// Orientation counts: 8 x 18 gives 24, the first rectangle, while 18 x 8 gives -1.
int32_t DataMatrixSymbolSizes::Find(int32_t rows, int32_t columns) {
    for (int32_t i = 0; i < kCount; ++i) {
        if (kSizes[static_cast<size_t>(i)].Rows == rows && kSizes[static_cast<size_t>(i)].Columns == columns) return i;
    }
    return -1;
}

}  // namespace zelkar
