#pragma once
// The generator's symbology flags (one bit per symbology) and the public
// symbology numbers, with the mappings between them; all from the
// symbology list.

#include <bit>
#include <cstdint>
#include <string>

#include "symbology/symbology_list.hpp"

namespace zelkar {

#define ZELKAR_SYMBOLOGY_FLAG(Name, Number, NumberName, Gen, Read, Stage, Groups) \
    ZELKAR_SYMBOLOGY_WHEN(Gen)(Name = int64_t{1} << Gen, )
enum class SymbologyType : int64_t { ZELKAR_SYMBOLOGIES(ZELKAR_SYMBOLOGY_FLAG) };
#undef ZELKAR_SYMBOLOGY_FLAG

constexpr int64_t ToBits(SymbologyType t) { return static_cast<int64_t>(t); }
constexpr bool HasAnyBit(SymbologyType t, SymbologyType mask) { return (ToBits(t) & ToBits(mask)) != 0; }

// The public symbology numbers 1..40; other numbers have no member.
#define ZELKAR_SYMBOLOGY_NUMBER(Name, Number, NumberName, Gen, Read, Stage, Groups) \
    ZELKAR_SYMBOLOGY_WHEN(Number)(NumberName = Number, )
enum class BarCodeType : int64_t { ZELKAR_SYMBOLOGIES(ZELKAR_SYMBOLOGY_NUMBER) };
#undef ZELKAR_SYMBOLOGY_NUMBER

// Public number to flag; numbers outside 1..40 give Codabar.
SymbologyType ToSymbologyType(int64_t barCodeType);
// Flag to public number; flags without a number and combinations give 1.
BarCodeType ToBarCodeType(SymbologyType flag);

// Member name of a flag ("Code128"); the decimal value for anything else.
std::string SymbologyTypeName(SymbologyType flag);
// Member name of a public number ("QRCode"); the decimal value for anything else.
std::string BarCodeTypeName(BarCodeType type);

// Symbology group tests of the generator.
struct GeneratorTypeGroups {
    // Data Matrix, QR Code, Aztec, PDF417 or Macro PDF417.
    static bool IsTwoDimensional(SymbologyType flag) {
        return (static_cast<uint64_t>(ToBits(flag)) & symbology::GeneratorMask(symbology::kTwoDimensional)) != 0;
    }
    // PDF417 or Macro PDF417.
    static bool IsPdf417(SymbologyType flag) {
        return (static_cast<uint64_t>(ToBits(flag)) & symbology::GeneratorMask(symbology::kPdf417)) != 0;
    }
    // Exactly one of EAN-8, EAN-13, UPC-A, UPC-E, ISBN, Standard and
    // Interleaved 2 of 5.
    static bool TakesSupplement(SymbologyType flag) {
        const auto bits = static_cast<uint64_t>(ToBits(flag));
        return std::has_single_bit(bits) && (bits & symbology::GeneratorMask(symbology::kTakesSupplement)) != 0;
    }
};

}  // namespace zelkar
