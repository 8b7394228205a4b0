#pragma once
// Module placement of Data Matrix ECC 000-140: for each data region size n
// (7, 9, ..., 47) the bit number that every module carries, built by the
// placement rule (digit-reversed orders of rows and diagonals, corners
// first), and the read-out of a sampled region into stream order.

#include <cstdint>
#include <vector>

namespace zelkar::recognition {

struct Ecc000140PlacementTables {
    // n rows of n bit numbers; ArgumentOutOfRangeException for any other size.
    static const std::vector<std::vector<int32_t>>& TableForSize(int32_t n);
    // Entry b is the module that carries bit b.
    static std::vector<uint8_t> ReadBits(const std::vector<std::vector<uint8_t>>& region);
    // The row order of size n (a permutation of 0 .. n - 1).
    static std::vector<int32_t> RowOrder(int32_t n);
};

}  // namespace zelkar::recognition
