/*
 * Maps generator flags to public symbology numbers and back, and names both, by looking up rows of
 * the symbology list. A conversion without a usable row falls back to Codabar, while a name
 * without a row falls back to the decimal value.
 */
#include "symbology/symbology_type.hpp"

#include <bit>

namespace zelkar {

SymbologyType ToSymbologyType(int64_t barCodeType) {
    const symbology::SymbologyRow* row = symbology::RowOfNumber(barCodeType);
    // A negative bit marks a row without a flag, and must be caught before it reaches the shift.
    if (row == nullptr || row->GeneratorBit < 0) return SymbologyType::Codabar;
    return static_cast<SymbologyType>(int64_t{1} << row->GeneratorBit);
}

BarCodeType ToBarCodeType(SymbologyType flag) {
    const auto bits = static_cast<uint64_t>(ToBits(flag));
    // Zero and combined flags are rejected here, so the trailing-zero count is the bit's index: 8
    // gives 3.
    if (std::has_single_bit(bits)) {
        const symbology::SymbologyRow* row = symbology::RowOfGeneratorBit(std::countr_zero(bits));
        if (row != nullptr && row->Number != 0) return static_cast<BarCodeType>(row->Number);
    }
    return BarCodeType::Codabar;
}

std::string SymbologyTypeName(SymbologyType flag) {
    const auto bits = static_cast<uint64_t>(ToBits(flag));
    if (std::has_single_bit(bits)) {
        if (const symbology::SymbologyRow* row = symbology::RowOfGeneratorBit(std::countr_zero(bits)))
            return std::string(row->Name);
    }
    return std::to_string(ToBits(flag));
}

std::string BarCodeTypeName(BarCodeType type) {
    const auto n = static_cast<int64_t>(type);
    if (const symbology::SymbologyRow* row = symbology::RowOfNumber(n)) return std::string(row->NumberName);
    return std::to_string(n);
}

}  // namespace zelkar
