#pragma once
// Sampled modules as bits: BitVector, a fixed-length row packed into 32-bit
// words (bit i in word i / 32 under 1 << (i % 32)), and BitGrid, a matrix of
// BitVector rows.

#include <cstdint>
#include <vector>

namespace zelkar::recognition {

class BitVector {
public:
    // ArgumentOutOfRangeException for a negative length. All set: every word
    // is all ones, the bits past the length in the last word included.
    explicit BitVector(int32_t length, bool allSet = false);

    int32_t Length() const { return length_; }
    int32_t ChangeCount() const { return changeCount_; }
    const std::vector<uint32_t>& Words() const { return words_; }

    // ArgumentOutOfRangeException outside 0 .. Length - 1 (also Set).
    bool Get(int32_t i) const;
    void Set(int32_t i, bool value);
    // Lengths of the runs of equal bits from bit 0 on; empty for no bits.
    std::vector<int32_t> RunLengths() const;

private:
    void Check(int32_t i) const;
    std::vector<uint32_t> words_;
    int32_t length_;
    int32_t changeCount_ = 0;
};

class BitGrid {
public:
    // height rows of width bits, all clear; ArgumentOutOfRangeException for a
    // negative side.
    BitGrid(int32_t width, int32_t height);
    static BitGrid BitGridSquare(int32_t n) { return BitGrid(n, n); }

    int32_t VectorCount() const { return static_cast<int32_t>(rows_.size()); }
    int32_t BitsPerVector() const { return bitsPerVector_; }
    // ArgumentOutOfRangeException for a row outside the grid.
    BitVector& Row(int32_t y);
    const BitVector& Row(int32_t y) const;
    bool Get(int32_t x, int32_t y) const { return Row(y).Get(x); }
    void Set(int32_t x, int32_t y, bool value) { Row(y).Set(x, value); }

    std::vector<std::vector<int32_t>> RowRunLengths() const;
    // [i][j] = bit j of row i as 0 or 1; square grids only
    // (IndexOutOfRangeException otherwise).
    std::vector<std::vector<uint8_t>> ToByteRows() const;

private:
    std::vector<BitVector> rows_;
    int32_t bitsPerVector_;
};

}  // namespace zelkar::recognition
