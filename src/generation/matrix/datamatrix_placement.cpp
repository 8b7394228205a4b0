// The module placement of Data Matrix symbols: codeword bits in the Utah
// shape and the corner cases, and the finder patterns of each region.
#include "generation/matrix/datamatrix_placement.hpp"

#include <string>

#include "generation/core/generation_errors.hpp"
#include "generation/matrix/reed_solomon_encoder.hpp"
#include "symbology/datamatrix_sizes.hpp"
#include "symbology/galois_field.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {

// Both arrays are row-major and of equal size. mapping_ holds the colour and placed_ whether a
// module has been written, which the colour cannot tell because light and untouched are both 0.
DataMatrixPlacement::DataMatrixPlacement(int32_t rows, int32_t columns)
    : rows_(rows),
      columns_(columns),
      mapping_(static_cast<size_t>(rows) * static_cast<size_t>(columns), 0),
      placed_(static_cast<size_t>(rows) * static_cast<size_t>(columns), 0) {
    if (rows <= 0 || columns <= 0) ThrowArgumentOutOfRange("rows", "A mapping matrix needs rows and columns.");
}

// Most significant bit first: 129 gives true at 0 and 7 and false between. Bits above the low
// eight are ignored.
std::array<bool, 8> DataMatrixPlacement::CodewordBits(int32_t codeword) {
    std::array<bool, 8> bits{};
    for (int32_t k = 0; k < 8; ++k) bits[static_cast<size_t>(k)] = ((codeword >> (7 - k)) & 1) != 0;
    return bits;
}

// Makes no range check, so callers must test the row and column first, as the sweeps in
// PlaceCodewords do.
bool DataMatrixPlacement::IsPlaced(int32_t row, int32_t column) const {
    return placed_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)] != 0;
}

// Checked access to the finished matrix; a module that was never placed reads as light.
bool DataMatrixPlacement::MappingModule(int32_t row, int32_t column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) {
        ThrowArgumentOutOfRange("row", "Outside the mapping matrix.");
    }
    return mapping_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)] != 0;
}

// Writes one module, wrapping positions above the top or left of the matrix to the opposite edge
// with a sideways shift that depends on the size. With 10 rows, (-1, 3) becomes row 9 and column 3
// + 4 - 14 % 8 = 1. Rows are wrapped first, so a column that this shift makes negative is still
// brought back by the second step.
void DataMatrixPlacement::PlaceModule(int32_t row, int32_t column, bool bit) {
    if (row < 0) {
        row += rows_;
        column += 4 - ((rows_ + 4) % 8);
    }
    if (column < 0) {
        column += columns_;
        row += 4 - ((columns_ + 4) % 8);
    }
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) {
        throw BarcodeException("A Data Matrix module fell outside the mapping matrix.");
    }
    const size_t i = static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column);
    // The first write wins, which protects the fixed corner modules from later codewords.
    if (placed_[i]) return;
    mapping_[i] = bit ? 1 : 0;
    placed_[i] = 1;
}

// (r, c) is the lower right module of a 3 x 3 square that lacks its top right module. Bits run
// from top left to bottom right. Anchored at (4, 0), the modules in columns -2 and -1 wrap to the
// right edge.
void DataMatrixPlacement::PlaceUtah(int32_t r, int32_t c, const std::array<bool, 8>& b) {
    PlaceModule(r - 2, c - 2, b[0]);
    PlaceModule(r - 2, c - 1, b[1]);
    PlaceModule(r - 1, c - 2, b[2]);
    PlaceModule(r - 1, c - 1, b[3]);
    PlaceModule(r - 1, c, b[4]);
    PlaceModule(r, c - 2, b[5]);
    PlaceModule(r, c - 1, b[6]);
    PlaceModule(r, c, b[7]);
}

// Three modules along the bottom left edge, then five around the top right corner. Like the other
// corner cases it replaces a Utah shape and uses up one whole codeword.
void DataMatrixPlacement::PlaceCorner1(const std::array<bool, 8>& b) {
    const int32_t R = rows_, C = columns_;
    PlaceModule(R - 1, 0, b[0]);
    PlaceModule(R - 1, 1, b[1]);
    PlaceModule(R - 1, 2, b[2]);
    PlaceModule(0, C - 2, b[3]);
    PlaceModule(0, C - 1, b[4]);
    PlaceModule(1, C - 1, b[5]);
    PlaceModule(2, C - 1, b[6]);
    PlaceModule(3, C - 1, b[7]);
}

// Three modules up the left edge, four along the top right and one below them.
void DataMatrixPlacement::PlaceCorner2(const std::array<bool, 8>& b) {
    const int32_t R = rows_, C = columns_;
    PlaceModule(R - 3, 0, b[0]);
    PlaceModule(R - 2, 0, b[1]);
    PlaceModule(R - 1, 0, b[2]);
    PlaceModule(0, C - 4, b[3]);
    PlaceModule(0, C - 3, b[4]);
    PlaceModule(0, C - 2, b[5]);
    PlaceModule(0, C - 1, b[6]);
    PlaceModule(1, C - 1, b[7]);
}

// Differs from corner 2 in the last five modules: two along the top and three down the right edge.
void DataMatrixPlacement::PlaceCorner3(const std::array<bool, 8>& b) {
    const int32_t R = rows_, C = columns_;
    PlaceModule(R - 3, 0, b[0]);
    PlaceModule(R - 2, 0, b[1]);
    PlaceModule(R - 1, 0, b[2]);
    PlaceModule(0, C - 2, b[3]);
    PlaceModule(0, C - 1, b[4]);
    PlaceModule(1, C - 1, b[5]);
    PlaceModule(2, C - 1, b[6]);
    PlaceModule(3, C - 1, b[7]);
}

// The two bottom corners, then a block of two rows by three columns at the top right.
void DataMatrixPlacement::PlaceCorner4(const std::array<bool, 8>& b) {
    const int32_t R = rows_, C = columns_;
    PlaceModule(R - 1, 0, b[0]);
    PlaceModule(R - 1, C - 1, b[1]);
    PlaceModule(0, C - 3, b[2]);
    PlaceModule(0, C - 2, b[3]);
    PlaceModule(0, C - 1, b[4]);
    PlaceModule(1, C - 3, b[5]);
    PlaceModule(1, C - 2, b[6]);
    PlaceModule(1, C - 1, b[7]);
}

// Walks the matrix in diagonal sweeps, up to the right and then down to the left, anchoring one
// codeword at each free position. In a 10 x 10 matrix the first anchors are (4, 0), (2, 2) and (0,
// 4), then (1, 7), (3, 5), (5, 3) and (7, 1).
void DataMatrixPlacement::PlaceCodewords(const std::vector<int32_t>& codewords) {
    const int32_t R = rows_, C = columns_;
    size_t next = 0;
    // Takes the next codeword, or 0 once the list is used up. It must be called only when a shape
    // is really placed, since each call moves on.
    auto bits = [&]() { return CodewordBits(next < codewords.size() ? codewords[next++] : 0); };
    // Four modules are then left over, as in 10 x 10, where 12 codewords fill 96 of 100. The
    // bottom right 2 x 2 square gets a fixed checker pattern before the walk starts.
    if ((R * C) % 8 == 4) {
        auto fix = [&](int32_t r, int32_t c, bool dark) {
            const size_t i = static_cast<size_t>(r) * static_cast<size_t>(C) + static_cast<size_t>(c);
            mapping_[i] = dark ? 1 : 0;
            placed_[i] = 1;
        };
        fix(R - 2, C - 2, true);
        fix(R - 1, C - 1, true);
        fix(R - 2, C - 1, false);
        fix(R - 1, C - 2, false);
    }
    int32_t row = 4, column = 0;
    do {
        // Corner cases are tested only where an upward sweep starts. The second and third cannot
        // both apply, because a width with remainder 4 by 8 is divisible by 4.
        if (row == R && column == 0) PlaceCorner1(bits());
        if (row == R - 2 && column == 0 && C % 4 != 0) PlaceCorner2(bits());
        if (row == R - 2 && column == 0 && C % 8 == 4) PlaceCorner3(bits());
        if (row == R + 4 && column == 2 && C % 8 == 0) PlaceCorner4(bits());
        do {
            if (row < R && column >= 0 && !IsPlaced(row, column)) PlaceUtah(row, column, bits());
            row -= 2;
            column += 2;
        } while (row >= 0 && column < C);
        row += 1;
        column += 3;
        do {
            if (row >= 0 && column < C && !IsPlaced(row, column)) PlaceUtah(row, column, bits());
            row += 2;
            column -= 2;
        } while (row < R && column >= 0);
        row += 3;
        column += 1;
    } while (row < R || column < C);
}

// Frames each region with one module on every side: solid at the left and bottom, alternating at
// the top and right. The matrix must cover all regions without their frames, or MappingModule
// throws.
std::vector<std::string> DataMatrixPlacement::AddFinderPatterns(int32_t regionsVertical, int32_t regionsHorizontal,
                                                                int32_t regionRows, int32_t regionColumns) const {
    const int32_t h = regionRows, w = regionColumns;
    const int32_t symbolRows = regionsVertical * (h + 2);
    const int32_t symbolColumns = regionsHorizontal * (w + 2);
    std::vector<std::string> out(static_cast<size_t>(symbolRows), std::string(static_cast<size_t>(symbolColumns), '0'));
    for (int32_t i = 0; i < symbolRows; ++i) {
        const int32_t g = i % (h + 2);
        for (int32_t j = 0; j < symbolColumns; ++j) {
            const int32_t l = j % (w + 2);
            bool dark;
            // The order of the tests settles the corners: the top row wins over both sides, and
            // the solid bottom row over the alternating right column.
            if (g == 0) {
                dark = j % 2 == 0;
            } else if (g == h + 1) {
                dark = true;
            } else if (l == w + 1) {
                dark = i % 2 == 1;
            } else if (l == 0) {
                dark = true;
            } else {
                // Takes off the frame rows and columns passed so far. With h = 14, symbol row 17
                // lies in the second region and maps to 17 - 2 - 1 = 14, that region's first data
                // row.
                dark = MappingModule(i - 2 * (i / (h + 2)) - 1, j - 2 * (j / (w + 2)) - 1);
            }
            out[static_cast<size_t>(i)][static_cast<size_t>(j)] = dark ? '1' : '0';
        }
    }
    return out;
}

}  // namespace zelkar::generation
