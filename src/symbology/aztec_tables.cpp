/*
 * Computes Aztec symbol sizes from thresholds and closed formulas, without state; WordSizeByLayers
 * returns only word sizes that FieldForWordSize accepts, so its result can be passed straight on.
 */
#include "symbology/aztec_tables.hpp"

#include <string>

#include "util/errors.hpp"

namespace zelkar {

int32_t AztecTables::WordSizeByLayers(int32_t layers) {
    if (layers <= 0) return 4;
    if (layers <= 2) return 6;
    if (layers <= 8) return 8;
    if (layers <= 22) return 10;
    return 12;
}

int32_t AztecTables::Capacity(bool compact, int32_t layers) {
    return ((compact ? 88 : 112) + 16 * layers) * layers;
}

int32_t AztecTables::MatrixSize(bool compact, int32_t layers) {
    const int32_t base = (compact ? 11 : 14) + 4 * layers;
    // 32 layers give a base of 142, then 142 + 1 + 2 * 4 = 151, where 70 / 15 has to truncate to
    // 4.
    return compact ? base : base + 1 + 2 * ((base / 2 - 1) / 15);
}

const GaloisField& AztecTables::FieldForWordSize(int32_t wordSize) {
    switch (wordSize) {
        case 4: return GaloisField::Aztec4();
        case 6: return GaloisField::Aztec6();
        case 8: return GaloisField::Aztec8();
        case 10: return GaloisField::Aztec10();
        case 12: return GaloisField::Aztec12();
        default: throw ArgumentException("No Aztec field has the word size " + std::to_string(wordSize) + ".");
    }
}

}  // namespace zelkar
