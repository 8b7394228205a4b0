#pragma once
// The reader's symbology flags: 64-bit, one bit per symbology, from the
// symbology list. Bits 0-52 are the symbologies the readers support
// (AllSupportedTypes); Micro QR is bit 53.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "symbology/symbology_list.hpp"

namespace zelkar {

#define ZELKAR_SYMBOLOGY_READ_FLAG(Name, Number, NumberName, Gen, Read, Stage, Groups) \
    ZELKAR_SYMBOLOGY_WHEN(Read)(Name = int64_t{1} << Read, )
enum class BarCodeReadType : int64_t {
    ZELKAR_SYMBOLOGIES(ZELKAR_SYMBOLOGY_READ_FLAG)
    // Every flag but Micro QR.
    AllSupportedTypes = (int64_t{1} << 53) - 1,
};
#undef ZELKAR_SYMBOLOGY_READ_FLAG

constexpr int64_t ToBits(BarCodeReadType t) { return static_cast<int64_t>(t); }
constexpr BarCodeReadType operator|(BarCodeReadType a, BarCodeReadType b) {
    return static_cast<BarCodeReadType>(ToBits(a) | ToBits(b));
}
constexpr BarCodeReadType operator&(BarCodeReadType a, BarCodeReadType b) {
    return static_cast<BarCodeReadType>(ToBits(a) & ToBits(b));
}

// Read-type masks as the readers hold them (unsigned), by name: one flag,
// several, and every flag from one to another by bit.
constexpr uint64_t ReadFlag(BarCodeReadType t) { return static_cast<uint64_t>(ToBits(t)); }
constexpr uint64_t ReadFlags(std::initializer_list<BarCodeReadType> types) {
    uint64_t mask = 0;
    for (BarCodeReadType t : types) mask |= ReadFlag(t);
    return mask;
}
constexpr uint64_t ReadFlagRange(BarCodeReadType first, BarCodeReadType last) {
    return (ReadFlag(last) | (ReadFlag(last) - 1)) & ~(ReadFlag(first) - 1);
}
inline constexpr uint64_t kAllSupportedReadTypes = ReadFlag(BarCodeReadType::AllSupportedTypes);

// The reader flag of a public number; none for a number that is not read
// (EAN-128, Singapore Post) or has no symbology.
constexpr std::optional<uint64_t> ReadTypeOfNumber(int64_t number) {
    const symbology::SymbologyRow* row = symbology::RowOfNumber(number);
    if (row == nullptr || row->ReaderBit < 0) return std::nullopt;
    return uint64_t{1} << row->ReaderBit;
}

// Member name of a single flag ("QR"), "AllSupportedTypes", or the decimal value.
std::string ReadTypeName(int64_t value);

}  // namespace zelkar
