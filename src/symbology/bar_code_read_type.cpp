/*
 * Turns a reader flag value into text by looking up its one set bit in the symbology list, and
 * checks at compile time that the all-flags mask agrees with that list.
 */
#include "symbology/bar_code_read_type.hpp"

#include <bit>

namespace zelkar {

static_assert(static_cast<uint64_t>(ToBits(BarCodeReadType::AllSupportedTypes)) ==
                  (((uint64_t{1} << symbology::kReaderBits) - 1) & ~static_cast<uint64_t>(ToBits(BarCodeReadType::MicroQR))),
              "every reader flag but Micro QR");

std::string ReadTypeName(int64_t value) {
    const auto bits = static_cast<uint64_t>(value);
    // Zero and negative values skip the lookup and end up as decimal text.
    if (value > 0 && std::has_single_bit(bits)) {
        if (const symbology::SymbologyRow* row = symbology::RowOfReaderBit(std::countr_zero(bits)))
            return std::string(row->Name);
    }
    if (value == ToBits(BarCodeReadType::AllSupportedTypes)) return "AllSupportedTypes";
    return std::to_string(value);
}

}  // namespace zelkar
