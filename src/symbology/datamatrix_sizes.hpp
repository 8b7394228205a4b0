#pragma once
// The 30 symbol sizes of Data Matrix ECC 200 (ISO/IEC 16022 Table 7): 24
// squares from 10 x 10 to 144 x 144, then 6 rectangles.

#include <array>
#include <cstdint>

namespace zelkar {

struct DataMatrixSize {
    int32_t Rows;
    int32_t Columns;
    int32_t RegionsVertical;
    int32_t RegionsHorizontal;
    int32_t RegionRows;
    int32_t RegionColumns;
    int32_t DataCodewords;
    int32_t EcCodewords;
    int32_t Blocks;
};

struct DataMatrixSymbolSizes {
    static constexpr int32_t kCount = 30;
    static constexpr int32_t kSquareCount = 24;
    static const std::array<DataMatrixSize, kCount>& All();
    // ArgumentOutOfRangeException outside 0 .. 29.
    static const DataMatrixSize& At(int32_t index);
    // The index of the size with these rows and columns, else -1.
    static int32_t Find(int32_t rows, int32_t columns);
};

}  // namespace zelkar
