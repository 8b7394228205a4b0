/*
 * Translates between one-bit symbology flags and the public numbers 1 to 40, names both kinds, and
 * tests flags for group membership. One table ordered by public number serves both directions: it
 * is indexed to get a flag and searched to get a number. The names come from two further tables,
 * one ordered by bit position and one by public number. Position is the only link between these
 * tables and the enums, so an entry inserted or moved shifts the meaning of those after it.
 */
#include "generation/core/symbology_type.hpp"

#include <array>
#include <bit>

namespace zelkar::generation {

namespace {

// Flag of each public number 1..40 (index 0 unused).
constexpr std::array<SymbologyType, 41> kFlagOfNumber = {
    SymbologyType::Codabar,
    SymbologyType::Codabar,
    SymbologyType::Code11,
    SymbologyType::Standard2of5,
    SymbologyType::Interleaved2of5,
    SymbologyType::Code39Standard,
    SymbologyType::Code39Extended,
    SymbologyType::Code93Standard,
    SymbologyType::Code93Extended,
    SymbologyType::Code128,
    SymbologyType::EAN8,
    SymbologyType::EAN13,
    SymbologyType::EAN128,
    SymbologyType::EAN14,
    SymbologyType::SCC14,
    SymbologyType::SSCC18,
    SymbologyType::ITF14,
    SymbologyType::ITF6,
    SymbologyType::UPCA,
    SymbologyType::UPCE,
    SymbologyType::Postnet,
    SymbologyType::Planet,
    SymbologyType::MSI,
    SymbologyType::DataMatrix,
    SymbologyType::QR,
    SymbologyType::Pdf417,
    SymbologyType::MacroPdf417,
    SymbologyType::DatabarOmniDirectional,
    SymbologyType::DatabarTruncated,
    SymbologyType::DatabarLimited,
    SymbologyType::DatabarExpanded,
    SymbologyType::OneCode,
    SymbologyType::SwissPostParcel,
    SymbologyType::PZN,
    SymbologyType::OPC,
    SymbologyType::DeutschePostIdentcode,
    SymbologyType::DeutschePostLeitcode,
    SymbologyType::RM4SCC,
    SymbologyType::SingaporePost,
    SymbologyType::Aztec,
    SymbologyType::MicroQR,
};

// Member names by bit number; bit 51 has none.
constexpr std::array<const char*, 54> kFlagNames = {
    "Codabar", "Code11", "Code39Standard", "Code39Extended", "Code93Standard", "Code93Extended", "Code128",
    "GS1Code128", "EAN8", "EAN13", "EAN14", "SCC14", "SSCC18", "UPCA", "UPCE", "ISBN", "ISSN", "ISMN",
    "Standard2of5", "Interleaved2of5", "Matrix2of5", "ItalianPost25", "IATA2of5", "ITF14", "ITF6", "MSI", "VIN",
    "DeutschePostIdentcode", "DeutschePostLeitcode", "OPC", "PZN", "Code16K", "Pharmacode", "DataMatrix", "QR",
    "Aztec", "Pdf417", "MacroPdf417", "AustraliaPost", "Postnet", "Planet", "OneCode", "RM4SCC",
    "DatabarOmniDirectional", "DatabarTruncated", "DatabarLimited", "DatabarExpanded", "SingaporePost",
    "GS1DataMatrix", "AustralianPosteParcel", "SwissPostParcel", nullptr, "EAN128", "MicroQR",
};

// Runs parallel to kFlagOfNumber, yet the two name sets differ: number 3 is "Code25" here, while
// its flag is named "Standard2of5". Index 0 is null and must stay behind the range check in
// BarCodeTypeName.
constexpr std::array<const char*, 41> kNumberNames = {
    nullptr,       "Codabar",      "Code11",         "Code25",        "Interleaved25",
    "Code39",      "Code39Extended", "Code93",       "Code93Extended", "Code128",
    "EAN8",        "EAN13",        "EAN128",         "EAN14",         "SCC14",
    "SSCC18",      "ITF14",        "ITF6",           "UPCA",          "UPCE",
    "PostNet",     "Planet",       "MSI",            "DataMatrix",    "QRCode",
    "Pdf417",      "Pdf417Macro",  "RSS14",          "RSS14Truncated", "RSSLimited",
    "RSSExpanded", "USPS",         "SwissPostParcel", "PZN",          "OPC",
    "DeutschePostIdentcode", "DeutschePostLeitcode", "RoyalMail4State", "SingaporePost4State", "Aztec",
    "MicroQR",
};

}  // namespace

SymbologyType ToSymbologyType(int64_t barCodeType) {
    // Checked on the signed 64-bit value before the cast, so -1 cannot turn into a huge index. 0
    // and 41 give the same result as the real number 1.
    if (barCodeType < 1 || barCodeType > 40) return SymbologyType::Codabar;
    return kFlagOfNumber[static_cast<size_t>(barCodeType)];
}

// Undoes ToSymbologyType for 1 to 40, since each flag occurs once from index 1 on. A flag without
// a number, such as ISBN, gives the same answer as Codabar itself.
BarCodeType ToBarCodeType(SymbologyType flag) {
    // Index 0 repeats Codabar; a search from there would return 0, which is no BarCodeType member.
    for (size_t n = 1; n < kFlagOfNumber.size(); ++n) {
        if (kFlagOfNumber[n] == flag) return static_cast<BarCodeType>(n);
    }
    return BarCodeType::Codabar;
}

std::string SymbologyTypeName(SymbologyType flag) {
    const auto bits = static_cast<uint64_t>(ToBits(flag));
    // Zero and combinations fail this test and end up as decimals: Codabar with Code11 is 1 + 2,
    // giving "3". Code128 is 64, a single bit at position 6, and gets its name.
    if (std::has_single_bit(bits)) {
        const int bit = std::countr_zero(bits);
        // Bits 54 to 63 lie past the table, and bit 51 holds a null pointer from which no
        // std::string may be built.
        if (bit < static_cast<int>(kFlagNames.size()) && kFlagNames[static_cast<size_t>(bit)]) {
            return kFlagNames[static_cast<size_t>(bit)];
        }
    }
    return std::to_string(ToBits(flag));
}

std::string BarCodeTypeName(BarCodeType type) {
    const auto n = static_cast<int64_t>(type);
    if (n >= 1 && n <= 40) return kNumberNames[static_cast<size_t>(n)];
    return std::to_string(n);
}

bool GeneratorTypeGroups::IsTwoDimensional(SymbologyType flag) {
    // One shared bit is enough, so a combination containing any of these passes. MicroQR and
    // GS1DataMatrix have bits of their own and give false.
    constexpr int64_t mask = ToBits(SymbologyType::DataMatrix) | ToBits(SymbologyType::QR) |
                             ToBits(SymbologyType::Aztec) | ToBits(SymbologyType::Pdf417) |
                             ToBits(SymbologyType::MacroPdf417);
    return (ToBits(flag) & mask) != 0;
}

bool GeneratorTypeGroups::IsPdf417(SymbologyType flag) {
    constexpr int64_t mask = ToBits(SymbologyType::Pdf417) | ToBits(SymbologyType::MacroPdf417);
    return (ToBits(flag) & mask) != 0;
}

}  // namespace zelkar::generation
