/*
 * Stores rows of bits in 32-bit words and gives them back as single bits, run lengths or bytes.
 * BitGrid holds one BitVector per row and leaves the column check and the bit arithmetic to it,
 * checking only the row itself. Run lengths and byte rows are built through the same checked Get.
 */
#include "recognition/core/bit_vector.hpp"

#include "util/errors.hpp"

namespace zelkar::recognition {

BitVector::BitVector(int32_t length, bool allSet) : length_(length) {
    if (length < 0) ThrowArgumentOutOfRange("length", "A bit vector cannot have a negative length.");
    // Rounds up to whole words, 33 bits taking 2 and none taking 0. The sum is made in 64 bits
    // because adding 31 to a length near the int32 limit would overflow.
    words_.assign(static_cast<size_t>((static_cast<int64_t>(length) + 31) / 32), allSet ? 0xFFFFFFFFu : 0u);
}

// Tests against the length and not the word storage, so Get and Set cannot reach the spare bits of
// the last word.
void BitVector::Check(int32_t i) const {
    if (i < 0 || i >= length_) ThrowArgumentOutOfRange("i", "The bit index lies outside the vector.");
}

bool BitVector::Get(int32_t i) const {
    Check(i);
    // Bit 37 is in word 1 at shift 5.
    return (words_[static_cast<size_t>(i / 32)] >> (i % 32) & 1u) != 0;
}

void BitVector::Set(int32_t i, bool value) {
    Check(i);
    const uint32_t mask = 1u << (i % 32);
    uint32_t& w = words_[static_cast<size_t>(i / 32)];
    w = value ? (w | mask) : (w & ~mask);
    // Counts calls, including those that write the value the bit already had.
    ++changeCount_;
}

// Bits 1, 1, 0, 1 give 2, 1, 1, which add up to the length. The list does not tell the value of
// the first run; a caller needs bit 0 for that.
std::vector<int32_t> BitVector::RunLengths() const {
    std::vector<int32_t> runs;
    if (length_ == 0) return runs;
    bool previous = Get(0);
    runs.push_back(1);
    for (int32_t i = 1; i < length_; ++i) {
        const bool bit = Get(i);
        if (bit == previous) {
            ++runs.back();
        } else {
            runs.push_back(1);
            previous = bit;
        }
    }
    return runs;
}

BitGrid::BitGrid(int32_t width, int32_t height) : bitsPerVector_(width) {
    if (width < 0) ThrowArgumentOutOfRange("width", "A bit grid cannot have a negative width.");
    if (height < 0) ThrowArgumentOutOfRange("height", "A bit grid cannot have a negative height.");
    rows_.assign(static_cast<size_t>(height), BitVector(width));
}

BitVector& BitGrid::Row(int32_t y) {
    if (y < 0 || y >= VectorCount()) ThrowArgumentOutOfRange("y", "The row lies outside the grid.");
    return rows_[static_cast<size_t>(y)];
}

const BitVector& BitGrid::Row(int32_t y) const {
    if (y < 0 || y >= VectorCount()) ThrowArgumentOutOfRange("y", "The row lies outside the grid.");
    return rows_[static_cast<size_t>(y)];
}

std::vector<std::vector<int32_t>> BitGrid::RowRunLengths() const {
    std::vector<std::vector<int32_t>> out;
    out.reserve(rows_.size());
    for (const BitVector& row : rows_) out.push_back(row.RunLengths());
    return out;
}

std::vector<std::vector<uint8_t>> BitGrid::ToByteRows() const {
    // The loop below counts rows up to the width, which is a valid row range only when both sides
    // are equal.
    if (bitsPerVector_ != VectorCount()) throw IndexOutOfRangeException("Only a square bit grid turns into byte rows.");
    std::vector<std::vector<uint8_t>> out(static_cast<size_t>(bitsPerVector_));
    for (int32_t i = 0; i < bitsPerVector_; ++i) {
        auto& bytes = out[static_cast<size_t>(i)];
        bytes.resize(static_cast<size_t>(VectorCount()));
        for (int32_t j = 0; j < VectorCount(); ++j) bytes[static_cast<size_t>(j)] = Row(i).Get(j) ? 1 : 0;
    }
    return out;
}

}  // namespace zelkar::recognition
