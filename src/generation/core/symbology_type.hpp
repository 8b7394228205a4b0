#pragma once
// The generator's internal symbology flags (one bit per symbology) and the
// public symbology numbers, with the mappings between them.

#include <cstdint>
#include <string>

namespace zelkar::generation {

enum class SymbologyType : int64_t {
    Codabar = int64_t{1} << 0,
    Code11 = int64_t{1} << 1,
    Code39Standard = int64_t{1} << 2,
    Code39Extended = int64_t{1} << 3,
    Code93Standard = int64_t{1} << 4,
    Code93Extended = int64_t{1} << 5,
    Code128 = int64_t{1} << 6,
    GS1Code128 = int64_t{1} << 7,
    EAN8 = int64_t{1} << 8,
    EAN13 = int64_t{1} << 9,
    EAN14 = int64_t{1} << 10,
    SCC14 = int64_t{1} << 11,
    SSCC18 = int64_t{1} << 12,
    UPCA = int64_t{1} << 13,
    UPCE = int64_t{1} << 14,
    ISBN = int64_t{1} << 15,
    ISSN = int64_t{1} << 16,
    ISMN = int64_t{1} << 17,
    Standard2of5 = int64_t{1} << 18,
    Interleaved2of5 = int64_t{1} << 19,
    Matrix2of5 = int64_t{1} << 20,
    ItalianPost25 = int64_t{1} << 21,
    IATA2of5 = int64_t{1} << 22,
    ITF14 = int64_t{1} << 23,
    ITF6 = int64_t{1} << 24,
    MSI = int64_t{1} << 25,
    VIN = int64_t{1} << 26,
    DeutschePostIdentcode = int64_t{1} << 27,
    DeutschePostLeitcode = int64_t{1} << 28,
    OPC = int64_t{1} << 29,
    PZN = int64_t{1} << 30,
    Code16K = int64_t{1} << 31,
    Pharmacode = int64_t{1} << 32,
    DataMatrix = int64_t{1} << 33,
    QR = int64_t{1} << 34,
    Aztec = int64_t{1} << 35,
    Pdf417 = int64_t{1} << 36,
    MacroPdf417 = int64_t{1} << 37,
    AustraliaPost = int64_t{1} << 38,
    Postnet = int64_t{1} << 39,
    Planet = int64_t{1} << 40,
    OneCode = int64_t{1} << 41,
    RM4SCC = int64_t{1} << 42,
    DatabarOmniDirectional = int64_t{1} << 43,
    DatabarTruncated = int64_t{1} << 44,
    DatabarLimited = int64_t{1} << 45,
    DatabarExpanded = int64_t{1} << 46,
    SingaporePost = int64_t{1} << 47,
    GS1DataMatrix = int64_t{1} << 48,
    AustralianPosteParcel = int64_t{1} << 49,
    SwissPostParcel = int64_t{1} << 50,
    // Bit 51 has no member.
    EAN128 = int64_t{1} << 52,
    MicroQR = int64_t{1} << 53,
};

constexpr int64_t ToBits(SymbologyType t) { return static_cast<int64_t>(t); }
constexpr bool HasAnyBit(SymbologyType t, SymbologyType mask) { return (ToBits(t) & ToBits(mask)) != 0; }

// The public symbology numbers 1..40; other numbers have no member.
enum class BarCodeType : int64_t {
    Codabar = 1,
    Code11 = 2,
    Code25 = 3,
    Interleaved25 = 4,
    Code39 = 5,
    Code39Extended = 6,
    Code93 = 7,
    Code93Extended = 8,
    Code128 = 9,
    EAN8 = 10,
    EAN13 = 11,
    EAN128 = 12,
    EAN14 = 13,
    SCC14 = 14,
    SSCC18 = 15,
    ITF14 = 16,
    ITF6 = 17,
    UPCA = 18,
    UPCE = 19,
    PostNet = 20,
    Planet = 21,
    MSI = 22,
    DataMatrix = 23,
    QRCode = 24,
    Pdf417 = 25,
    Pdf417Macro = 26,
    RSS14 = 27,
    RSS14Truncated = 28,
    RSSLimited = 29,
    RSSExpanded = 30,
    USPS = 31,
    SwissPostParcel = 32,
    PZN = 33,
    OPC = 34,
    DeutschePostIdentcode = 35,
    DeutschePostLeitcode = 36,
    RoyalMail4State = 37,
    SingaporePost4State = 38,
    Aztec = 39,
    MicroQR = 40,
};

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
    // Data Matrix, QR Code, Aztec, PDF417 or Macro PDF417 (bits 33..37).
    static bool IsTwoDimensional(SymbologyType flag);
    // PDF417 or Macro PDF417.
    static bool IsPdf417(SymbologyType flag);
};

}  // namespace zelkar::generation
