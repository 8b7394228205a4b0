// The header's named values equal the library's own numbers.
#include <gtest/gtest.h>

#include "generation/core/unit_converter.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "symbology/symbology_type.hpp"
#include "zelkar_barcode.h"

namespace {

using zelkar::BarCodeReadType;
using zelkar::BarCodeType;
using zelkar::generation::GraphicsUnit;

// The header's constants and the library's enum are two separate lists of numbers. Renumbering one
// side would still compile, but a caller passing the header's value would then get a different
// symbology. This comparison is what ties the two together.
TEST(NamedValues, SymbologyNumbers) {
    // Rows pair a header constant with its enumerator. A misspelled or removed name on either side
    // stops the build, so what remains for run time is whether the numbers agree. The order of the
    // rows does not matter, since nothing is looked up by position.
    const std::pair<int64_t, BarCodeType> table[] = {
        {ZELKAR_TYPE_CODABAR, BarCodeType::Codabar}, {ZELKAR_TYPE_CODE11, BarCodeType::Code11},
        {ZELKAR_TYPE_CODE25, BarCodeType::Code25}, {ZELKAR_TYPE_INTERLEAVED25, BarCodeType::Interleaved25},
        {ZELKAR_TYPE_CODE39, BarCodeType::Code39}, {ZELKAR_TYPE_CODE39_EXTENDED, BarCodeType::Code39Extended},
        {ZELKAR_TYPE_CODE93, BarCodeType::Code93}, {ZELKAR_TYPE_CODE93_EXTENDED, BarCodeType::Code93Extended},
        {ZELKAR_TYPE_CODE128, BarCodeType::Code128}, {ZELKAR_TYPE_EAN8, BarCodeType::EAN8},
        {ZELKAR_TYPE_EAN13, BarCodeType::EAN13}, {ZELKAR_TYPE_EAN128, BarCodeType::EAN128},
        {ZELKAR_TYPE_EAN14, BarCodeType::EAN14}, {ZELKAR_TYPE_SCC14, BarCodeType::SCC14},
        {ZELKAR_TYPE_SSCC18, BarCodeType::SSCC18}, {ZELKAR_TYPE_ITF14, BarCodeType::ITF14},
        {ZELKAR_TYPE_ITF6, BarCodeType::ITF6}, {ZELKAR_TYPE_UPCA, BarCodeType::UPCA},
        {ZELKAR_TYPE_UPCE, BarCodeType::UPCE}, {ZELKAR_TYPE_POSTNET, BarCodeType::PostNet},
        {ZELKAR_TYPE_PLANET, BarCodeType::Planet}, {ZELKAR_TYPE_MSI, BarCodeType::MSI},
        {ZELKAR_TYPE_DATA_MATRIX, BarCodeType::DataMatrix}, {ZELKAR_TYPE_QR_CODE, BarCodeType::QRCode},
        {ZELKAR_TYPE_PDF417, BarCodeType::Pdf417}, {ZELKAR_TYPE_PDF417_MACRO, BarCodeType::Pdf417Macro},
        {ZELKAR_TYPE_RSS14, BarCodeType::RSS14}, {ZELKAR_TYPE_RSS14_TRUNCATED, BarCodeType::RSS14Truncated},
        {ZELKAR_TYPE_RSS_LIMITED, BarCodeType::RSSLimited}, {ZELKAR_TYPE_RSS_EXPANDED, BarCodeType::RSSExpanded},
        {ZELKAR_TYPE_USPS, BarCodeType::USPS}, {ZELKAR_TYPE_SWISS_POST_PARCEL, BarCodeType::SwissPostParcel},
        {ZELKAR_TYPE_PZN, BarCodeType::PZN}, {ZELKAR_TYPE_OPC, BarCodeType::OPC},
        {ZELKAR_TYPE_DEUTSCHE_POST_IDENTCODE, BarCodeType::DeutschePostIdentcode},
        {ZELKAR_TYPE_DEUTSCHE_POST_LEITCODE, BarCodeType::DeutschePostLeitcode},
        {ZELKAR_TYPE_ROYAL_MAIL_4STATE, BarCodeType::RoyalMail4State},
        {ZELKAR_TYPE_SINGAPORE_POST_4STATE, BarCodeType::SingaporePost4State},
        {ZELKAR_TYPE_AZTEC, BarCodeType::Aztec}, {ZELKAR_TYPE_MICRO_QR, BarCodeType::MicroQR},
    };
    // Guards the table itself: a row dropped by accident would otherwise just shorten the loop and
    // pass unseen. When a symbology is added, add its row and raise this number together.
    EXPECT_EQ(std::size(table), 40u);
    // EXPECT_EQ does not stop the loop, so one run reports the mismatches of the whole table. A
    // failure prints the two numbers and not the constant's name; use the number to find the row.
    for (const auto& [named, own] : table) EXPECT_EQ(named, static_cast<int64_t>(own));
}

// The same comparison for the read types. They form an enum of their own, so a symbology found in
// both tables, such as Aztec or Micro QR, has two independent constants. A number from one table
// must not be passed where the other is expected.
TEST(NamedValues, ReadTypeFlags) {
    // int64_t keeps values wider than 32 bits whole; with int as the first type of the pair, upper
    // bits could be lost before the comparison. The last row, the value for the supported types
    // together, is compared as a plain number and is not rebuilt from the rows above it. A change
    // to that set therefore has to reach both the header and the enum.
    const std::pair<int64_t, BarCodeReadType> table[] = {
        {ZELKAR_READ_CODABAR, BarCodeReadType::Codabar}, {ZELKAR_READ_CODE11, BarCodeReadType::Code11},
        {ZELKAR_READ_CODE39_STANDARD, BarCodeReadType::Code39Standard},
        {ZELKAR_READ_CODE39_EXTENDED, BarCodeReadType::Code39Extended},
        {ZELKAR_READ_CODE93_STANDARD, BarCodeReadType::Code93Standard},
        {ZELKAR_READ_CODE93_EXTENDED, BarCodeReadType::Code93Extended},
        {ZELKAR_READ_CODE128, BarCodeReadType::Code128}, {ZELKAR_READ_GS1_CODE128, BarCodeReadType::GS1Code128},
        {ZELKAR_READ_EAN8, BarCodeReadType::EAN8}, {ZELKAR_READ_EAN13, BarCodeReadType::EAN13},
        {ZELKAR_READ_EAN14, BarCodeReadType::EAN14}, {ZELKAR_READ_SCC14, BarCodeReadType::SCC14},
        {ZELKAR_READ_SSCC18, BarCodeReadType::SSCC18}, {ZELKAR_READ_UPCA, BarCodeReadType::UPCA},
        {ZELKAR_READ_UPCE, BarCodeReadType::UPCE}, {ZELKAR_READ_ISBN, BarCodeReadType::ISBN},
        {ZELKAR_READ_STANDARD_2OF5, BarCodeReadType::Standard2of5},
        {ZELKAR_READ_INTERLEAVED_2OF5, BarCodeReadType::Interleaved2of5},
        {ZELKAR_READ_MATRIX_2OF5, BarCodeReadType::Matrix2of5},
        {ZELKAR_READ_ITALIAN_POST_25, BarCodeReadType::ItalianPost25},
        {ZELKAR_READ_IATA_2OF5, BarCodeReadType::IATA2of5}, {ZELKAR_READ_ITF14, BarCodeReadType::ITF14},
        {ZELKAR_READ_ITF6, BarCodeReadType::ITF6}, {ZELKAR_READ_MSI, BarCodeReadType::MSI},
        {ZELKAR_READ_VIN, BarCodeReadType::VIN},
        {ZELKAR_READ_DEUTSCHE_POST_IDENTCODE, BarCodeReadType::DeutschePostIdentcode},
        {ZELKAR_READ_DEUTSCHE_POST_LEITCODE, BarCodeReadType::DeutschePostLeitcode},
        {ZELKAR_READ_OPC, BarCodeReadType::OPC}, {ZELKAR_READ_PZN, BarCodeReadType::PZN},
        {ZELKAR_READ_PHARMACODE, BarCodeReadType::Pharmacode}, {ZELKAR_READ_DATA_MATRIX, BarCodeReadType::DataMatrix},
        {ZELKAR_READ_GS1_DATA_MATRIX, BarCodeReadType::GS1DataMatrix}, {ZELKAR_READ_QR, BarCodeReadType::QR},
        {ZELKAR_READ_AZTEC, BarCodeReadType::Aztec}, {ZELKAR_READ_PDF417, BarCodeReadType::Pdf417},
        {ZELKAR_READ_MACRO_PDF417, BarCodeReadType::MacroPdf417},
        {ZELKAR_READ_MICRO_PDF417, BarCodeReadType::MicroPdf417},
        {ZELKAR_READ_AUSTRALIA_POST, BarCodeReadType::AustraliaPost}, {ZELKAR_READ_POSTNET, BarCodeReadType::Postnet},
        {ZELKAR_READ_PLANET, BarCodeReadType::Planet}, {ZELKAR_READ_ONE_CODE, BarCodeReadType::OneCode},
        {ZELKAR_READ_RM4SCC, BarCodeReadType::RM4SCC},
        {ZELKAR_READ_DATABAR_OMNIDIRECTIONAL, BarCodeReadType::DatabarOmniDirectional},
        {ZELKAR_READ_DATABAR_TRUNCATED, BarCodeReadType::DatabarTruncated},
        {ZELKAR_READ_DATABAR_LIMITED, BarCodeReadType::DatabarLimited},
        {ZELKAR_READ_DATABAR_EXPANDED, BarCodeReadType::DatabarExpanded},
        {ZELKAR_READ_PATCH_CODE, BarCodeReadType::PatchCode}, {ZELKAR_READ_ISSN, BarCodeReadType::ISSN},
        {ZELKAR_READ_ISMN, BarCodeReadType::ISMN}, {ZELKAR_READ_SUPPLEMENT, BarCodeReadType::Supplement},
        {ZELKAR_READ_AUSTRALIAN_POSTE_PARCEL, BarCodeReadType::AustralianPosteParcel},
        {ZELKAR_READ_SWISS_POST_PARCEL, BarCodeReadType::SwissPostParcel},
        {ZELKAR_READ_CODE16K, BarCodeReadType::Code16K}, {ZELKAR_READ_MICRO_QR, BarCodeReadType::MicroQR},
        {ZELKAR_READ_ALL_SUPPORTED, BarCodeReadType::AllSupportedTypes},
    };
    // Counts 54 single read types plus the combined value in the last row. It has to change along
    // with the table.
    EXPECT_EQ(std::size(table), 55u);
    // Both sides are compared as 64-bit integers, so the cast does not cut the enum's value.
    for (const auto& [named, own] : table) EXPECT_EQ(named, static_cast<int64_t>(own));
}

// The units are few enough to be checked one by one. A failing line then prints the name of the
// constant, which the loops above cannot do. There is no count to keep in step here, but a unit
// added to the enum needs a line of its own.
TEST(NamedValues, Units) {
    // The cast to int is needed to compare the enumerator with the header's plain number.
    EXPECT_EQ(ZELKAR_UNIT_WORLD, static_cast<int>(GraphicsUnit::World));
    EXPECT_EQ(ZELKAR_UNIT_DISPLAY, static_cast<int>(GraphicsUnit::Display));
    EXPECT_EQ(ZELKAR_UNIT_PIXEL, static_cast<int>(GraphicsUnit::Pixel));
    EXPECT_EQ(ZELKAR_UNIT_POINT, static_cast<int>(GraphicsUnit::Point));
    EXPECT_EQ(ZELKAR_UNIT_INCH, static_cast<int>(GraphicsUnit::Inch));
    EXPECT_EQ(ZELKAR_UNIT_DOCUMENT, static_cast<int>(GraphicsUnit::Document));
    EXPECT_EQ(ZELKAR_UNIT_MILLIMETER, static_cast<int>(GraphicsUnit::Millimeter));
}

}  // namespace
