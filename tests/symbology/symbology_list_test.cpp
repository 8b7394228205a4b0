// The symbology list against the flags, numbers, names and groups that
// callers and stored settings rely on: a wrong row changes a public value.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "symbology/bar_code_read_type.hpp"
#include "symbology/read_type_groups.hpp"
#include "symbology/symbology_type.hpp"

namespace zelkar {
namespace {

// Generator flag names by bit; bit 51 has none.
constexpr std::array<const char*, 54> kGeneratorNames = {
    "Codabar", "Code11", "Code39Standard", "Code39Extended", "Code93Standard", "Code93Extended", "Code128",
    "GS1Code128", "EAN8", "EAN13", "EAN14", "SCC14", "SSCC18", "UPCA", "UPCE", "ISBN", "ISSN", "ISMN",
    "Standard2of5", "Interleaved2of5", "Matrix2of5", "ItalianPost25", "IATA2of5", "ITF14", "ITF6", "MSI", "VIN",
    "DeutschePostIdentcode", "DeutschePostLeitcode", "OPC", "PZN", "Code16K", "Pharmacode", "DataMatrix", "QR",
    "Aztec", "Pdf417", "MacroPdf417", "AustraliaPost", "Postnet", "Planet", "OneCode", "RM4SCC",
    "DatabarOmniDirectional", "DatabarTruncated", "DatabarLimited", "DatabarExpanded", "SingaporePost",
    "GS1DataMatrix", "AustralianPosteParcel", "SwissPostParcel", nullptr, "EAN128", "MicroQR",
};

// Reader flag names by bit.
constexpr std::array<const char*, 54> kReaderNames = {
    "Codabar", "Code11", "Code39Standard", "Code39Extended", "Code93Standard", "Code93Extended", "Code128",
    "GS1Code128", "EAN8", "EAN13", "EAN14", "SCC14", "SSCC18", "UPCA", "UPCE", "ISBN", "Standard2of5",
    "Interleaved2of5", "Matrix2of5", "ItalianPost25", "IATA2of5", "ITF14", "ITF6", "MSI", "VIN",
    "DeutschePostIdentcode", "DeutschePostLeitcode", "OPC", "PZN", "Pharmacode", "DataMatrix", "GS1DataMatrix",
    "QR", "Aztec", "Pdf417", "MacroPdf417", "MicroPdf417", "AustraliaPost", "Postnet", "Planet", "OneCode",
    "RM4SCC", "DatabarOmniDirectional", "DatabarTruncated", "DatabarLimited", "DatabarExpanded", "PatchCode",
    "ISSN", "ISMN", "Supplement", "AustralianPosteParcel", "SwissPostParcel", "Code16K", "MicroQR",
};

// Public number: its name, generator bit and reader bit (-1: not read).
struct Number {
    // Null just in row 0, which pads the table so that a public number is its own index; the loops
    // start at 1 and never read it.
    const char* Name;
    // Bit position, not a mask: 18 for Code25 stands for the flag 1 << 18.
    int Generator;
    // The two flag sets number their bits separately, so this often differs from Generator: QRCode
    // is generator bit 34 but reader bit 32.
    int Reader;
};
// Rows are found by position, so their order is part of what is tested. Inserting a row in the
// middle would shift the later numbers.
constexpr std::array<Number, 41> kNumbers = {{
    {nullptr, 0, 0},          {"Codabar", 0, 0},       {"Code11", 1, 1},
    {"Code25", 18, 16},       {"Interleaved25", 19, 17}, {"Code39", 2, 2},
    {"Code39Extended", 3, 3}, {"Code93", 4, 4},        {"Code93Extended", 5, 5},
    {"Code128", 6, 6},        {"EAN8", 8, 8},          {"EAN13", 9, 9},
    {"EAN128", 52, -1},       {"EAN14", 10, 10},       {"SCC14", 11, 11},
    {"SSCC18", 12, 12},       {"ITF14", 23, 21},       {"ITF6", 24, 22},
    {"UPCA", 13, 13},         {"UPCE", 14, 14},        {"PostNet", 39, 38},
    {"Planet", 40, 39},       {"MSI", 25, 23},         {"DataMatrix", 33, 30},
    {"QRCode", 34, 32},       {"Pdf417", 36, 34},      {"Pdf417Macro", 37, 35},
    {"RSS14", 43, 42},        {"RSS14Truncated", 44, 43}, {"RSSLimited", 45, 44},
    {"RSSExpanded", 46, 45},  {"USPS", 41, 40},        {"SwissPostParcel", 50, 51},
    {"PZN", 30, 28},          {"OPC", 29, 27},         {"DeutschePostIdentcode", 27, 25},
    {"DeutschePostLeitcode", 28, 26}, {"RoyalMail4State", 42, 41}, {"SingaporePost4State", 47, -1},
    {"Aztec", 35, 33},        {"MicroQR", 53, 53},
}};

// Builds a mask from bit ranges that include both ends: {{34, 35}} sets two bits, 0xC00000000, and
// {{30, 30}} sets one. Bits must stay below 64 for the shift to be defined.
uint64_t Bits(std::initializer_list<std::pair<int, int>> ranges) {
    uint64_t mask = 0;
    for (auto [first, last] : ranges)
        for (int b = first; b <= last; ++b) mask |= uint64_t{1} << b;
    return mask;
}

// Walks the bits of both name tables at once, since one bit can mean different types on each side:
// bit 16 is ISSN to the generator and Standard2of5 to the reader.
TEST(SymbologyList, FlagsAndNamesByBit) {
    for (int bit = 0; bit < 54; ++bit) {
        const int64_t flag = int64_t{1} << bit;
        const char* generator = kGeneratorNames[static_cast<size_t>(bit)];
        // A flag without a name prints as its decimal value, which is what bit 51 has to give.
        EXPECT_EQ(SymbologyTypeName(static_cast<SymbologyType>(flag)), generator ? generator : std::to_string(flag))
            << bit;
        EXPECT_EQ(ReadTypeName(flag), kReaderNames[static_cast<size_t>(bit)]) << bit;
    }
    EXPECT_EQ(ToBits(SymbologyType::GS1DataMatrix), int64_t{1} << 48);
    EXPECT_EQ(ToBits(BarCodeReadType::GS1DataMatrix), int64_t{1} << 31);
    // Covers bits 0 to 52, so MicroQR at bit 53 lies outside the combined value.
    EXPECT_EQ(ToBits(BarCodeReadType::AllSupportedTypes), (int64_t{1} << 53) - 1);
    EXPECT_EQ(ReadTypeName((int64_t{1} << 53) - 1), "AllSupportedTypes");
    EXPECT_EQ(ReadTypeName(int64_t{1} << 54), std::to_string(int64_t{1} << 54));
    // 3 is Codabar and Code11 together; a combination without its own name prints as a number, not
    // as joined names.
    EXPECT_EQ(ReadTypeName(3), "3");
}

TEST(SymbologyList, PublicNumbers) {
    for (int n = 1; n <= 40; ++n) {
        const Number& e = kNumbers[static_cast<size_t>(n)];
        EXPECT_EQ(BarCodeTypeName(static_cast<BarCodeType>(n)), e.Name) << n;
        EXPECT_EQ(ToBits(ToSymbologyType(n)), int64_t{1} << e.Generator) << n;
        // The way back works only while no two public numbers share a generator bit.
        EXPECT_EQ(static_cast<int64_t>(ToBarCodeType(ToSymbologyType(n))), n) << n;
        const auto read = ReadTypeOfNumber(n);
        // EAN128 and SingaporePost4State have generator flags but no reader flag, and must give an
        // empty result rather than a zero mask.
        if (e.Reader < 0) {
            EXPECT_FALSE(read.has_value()) << n;
        } else {
            EXPECT_EQ(read, uint64_t{1} << e.Reader) << n;
        }
    }
    // Zero, a negative and the first number past the end. ToSymbologyType falls back to Codabar,
    // the same answer as for number 1, so only ReadTypeOfNumber tells a caller that the number is
    // unknown.
    for (int64_t bad : {0, -1, 41}) {
        EXPECT_EQ(ToSymbologyType(bad), SymbologyType::Codabar);
        EXPECT_FALSE(ReadTypeOfNumber(bad).has_value());
        EXPECT_EQ(BarCodeTypeName(static_cast<BarCodeType>(bad)), std::to_string(bad));
    }
}

TEST(SymbologyList, Groups) {
    // Reader bits: the gap from 30 to 41 holds the matrix and postal types, and MicroQR at 53 is
    // left out as well.
    EXPECT_EQ(ReadTypeGroups::kLinear, Bits({{0, 29}, {42, 52}}));
    EXPECT_EQ(ReadTypeGroups::kPostal, Bits({{37, 41}}));
    EXPECT_EQ(ReadTypeGroups::kPdf417, Bits({{34, 35}}));
    EXPECT_EQ(ReadTypeGroups::kMatrix, Bits({{30, 36}}));
    // Bits 8, 9, 13, 14, 16 and 17: EAN8, EAN13, UPCA, UPCE, Standard2of5 and Interleaved2of5.
    EXPECT_EQ(ReadTypeGroups::kAddOnBase, 0x36300u);
    // Bits 1, 16, 18, 20, 23 and 41: Code11, Standard2of5, Matrix2of5, IATA2of5, MSI and RM4SCC.
    EXPECT_EQ(ReadTypeGroups::kDoubtful, 0x20000950002u);
    EXPECT_EQ(ReadTypeGroups::Of(ReadStage::DataMatrix), Bits({{30, 30}}));
    EXPECT_EQ(ReadTypeGroups::Of(ReadStage::Gs1DataMatrix), Bits({{31, 31}}));
    // The one stage checked here whose bits are not adjacent, because MicroQR sits at the end of
    // the list.
    EXPECT_EQ(ReadTypeGroups::Of(ReadStage::Qr), Bits({{32, 32}, {53, 53}}));
    EXPECT_EQ(ReadTypeGroups::Of(ReadStage::Aztec), Bits({{33, 33}}));
    EXPECT_EQ(ReadTypeGroups::Of(ReadStage::MicroPdf417), Bits({{36, 36}}));
    // Every read type names its stage.
    EXPECT_EQ(ReadTypeGroups::Of(ReadStage::None), 0u);
    // These masks use generator bits, where 33 to 37 run from DataMatrix to MacroPdf417;
    // GS1DataMatrix at 48 is not among them.
    EXPECT_EQ(symbology::GeneratorMask(symbology::kTwoDimensional), Bits({{33, 37}}));
    EXPECT_EQ(symbology::GeneratorMask(symbology::kPdf417), Bits({{36, 37}}));
    EXPECT_TRUE(GeneratorTypeGroups::TakesSupplement(SymbologyType::ISBN));
    // Two flags joined are not a type, even though each is an EAN code, so the test must match
    // whole values and not overlapping bits.
    EXPECT_FALSE(GeneratorTypeGroups::TakesSupplement(static_cast<SymbologyType>(ToBits(SymbologyType::EAN8) | ToBits(SymbologyType::EAN13))));
}

}  // namespace
}  // namespace zelkar
