#pragma once
// The sizes of Aztec Code symbols (ISO/IEC 24778, the symbol size table):
// the data word size and the bit capacity of the data layers, the matrix
// side (a compact core of 11 modules, a full one of 15 with a reference
// grid line every 16 modules), and the Galois field of each word size.

#include <cstdint>

#include "symbology/galois_field.hpp"

namespace zelkar {

struct AztecTables {
    // Bits of one data word: 4 (mode message), 6 for 1-2 layers, 8 up to 8,
    // 10 up to 22, 12 above.
    static int32_t WordSizeByLayers(int32_t layers);
    // Bits in the data layers of a symbol.
    static int32_t Capacity(bool compact, int32_t layers);
    // Modules a side, the reference grid lines of a full symbol included.
    static int32_t MatrixSize(bool compact, int32_t layers);
    // The field of a word size 4, 6, 8, 10 or 12; ArgumentException otherwise.
    static const GaloisField& FieldForWordSize(int32_t wordSize);
};

}  // namespace zelkar
