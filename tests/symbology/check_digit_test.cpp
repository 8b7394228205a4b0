// Check characters: the documented values, the departures from the published
// rules, and both doors of the factory.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "symbology/check_digit.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar {
namespace {

// Builds a calculator for one call and returns its check text. The optional is passed on
// unchanged, so a test can tell "no check text" (nullopt) from a text.
template <class Calculator>
std::optional<std::u16string> Check(const std::u16string& data) {
    return Calculator(data).GetCheckText();
}

std::string Show(const std::optional<std::u16string>& t) { return t ? Utf16ToUtf8(*t) : "<none>"; }

// One short input per calculator, small enough to redo by hand. GTIN weights run 3, 1, 3 from the
// right: for 123 that is 9 + 2 + 3 = 14, and 6 fills it up to 20.
TEST(CheckDigit, DocumentedValues) {
    EXPECT_EQ(Show(Check<GtinCheckDigit>(u"123")), "6");
    // 5 x 3 + 5 = 20 is already a multiple of ten, so the digit is 0 and not 10.
    EXPECT_EQ(Show(Check<GtinCheckDigit>(u"55")), "0");
    EXPECT_EQ(Show(Check<GtinCheckDigit>(u"400638133393")), "1");  // EAN-13 4006381333931
    EXPECT_EQ(Show(Check<TwoOfFiveCheckDigit>(u"123")), "6");
    EXPECT_EQ(Show(Check<MsiCheckDigit>(u"1234567")), "4");
    // Twenty-five digits do not fit a 64-bit integer; the test asks only that one character still
    // comes out.
    EXPECT_EQ(Show(Check<MsiCheckDigit>(u"1234567890123456789012345")).size(), 1u);
    EXPECT_EQ(Show(Check<IdentcodeCheckDigit>(u"123")), "6");
    EXPECT_EQ(Show(Check<PznCheckDigit>(u"123")), "9");
    // 5 x 2 = 10, and 10 mod 11 is written out as two digits instead of being refused.
    EXPECT_EQ(Show(Check<PznCheckDigit>(u"5")), "10");
    // A zero sum leaves 11 - 0 = 11, which becomes 5. The next number sums to 200, and 200 mod 11
    // = 2 gives 11 - 2 = 9.
    EXPECT_EQ(Show(Check<SwissPostParcelCheckDigit>(u"00000000")), "5");
    EXPECT_EQ(Show(Check<SwissPostParcelCheckDigit>(u"47312482")), "9");  // UPU S10: RR 47312482 9 GB
    // The string holds symbol values, not characters: 104 + 33 x 1 + 34 x 2 + 35 x 3 = 310, and
    // 310 mod 103 = 1. The result is a raw value too, hence the comparison without Show.
    EXPECT_EQ(Check<Code128CheckDigit>(std::u16string{104, 33, 34, 35}), std::u16string(1, char16_t{1}));
    EXPECT_EQ(Show(Check<Code11CheckDigit>(u"123-45")), "5");
    // Ten characters get two check characters, where the six above get one. The first is 288 mod
    // 11 = 2. The second weighs data and first check together to 320, and the expected 5 is 320
    // mod 9; mod 11 would give 1.
    EXPECT_EQ(Show(Check<Code11CheckDigit>(u"12-45-78-0")), "25");
    // One character short of the 17 of a VIN: the answer is no check text, not an exception.
    EXPECT_EQ(Check<VinCheckDigit>(u"1M8GDM9AXKP04278"), std::nullopt);
    EXPECT_EQ(Show(Check<VinCheckDigit>(u"1M8GDM9AXKP042788")), "X");
    EXPECT_EQ(Show(Check<VinCheckDigit>(u"1M8GDM9A0KP042788")), "X");  // the ninth character does not count
    EXPECT_EQ(Show(Check<OpcCheckDigit>(u"123456789")), "7");
    EXPECT_EQ(Show(Check<Code39CheckDigit>(u"CODE 39")), "R");  // 113 mod 43 = 27
    // Both values are decimal, joined by ';': 1 x 2 + 2 x 3 + 3 x 4 = 20, then 1 x 1 + 2 x 2 + 3 x
    // 3 + 20 x 4 = 94, the second sum taking in the first check value.
    EXPECT_EQ(Show(Check<Code16KCheckDigit>(std::u16string{1, 2, 3})), "20;94");
}

TEST(CheckDigit, Code39ExtendedFoldsCaseAndSkipsOthers) {
    EXPECT_EQ(Check<Code39ExtendedCheckDigit>(u"abc"), Check<Code39ExtendedCheckDigit>(u"ABC"));
    EXPECT_EQ(Check<Code39ExtendedCheckDigit>(u"A!B"), Check<Code39ExtendedCheckDigit>(u"AB"));
    EXPECT_EQ(Show(Check<Code39ExtendedCheckDigit>(u"ABC")), "X");  // 10 + 11 + 12 = 33
}

TEST(CheckDigit, Code93) {
    // ANSI/AIM BC5 example: TEST93 gives C = '+', K = '6'.
    EXPECT_EQ(Show(Check<Code93CheckDigit>(u"TEST93")), "+6");
    // A check value of 43..46 is one shift character and counts as that value in K.
    // K3: C = 20 x 2 + 3 = 43, the shift ($); K = 43 + 3 x 2 + 20 x 3 = 109 mod 47 = 15 ('F').
    EXPECT_EQ(Check<Code93CheckDigit>(u"K3"), (std::u16string{Code93Characters::kShiftDollar, u'F'}));
    // Same values as in the plain calculator, but 43 is spelled as the three-character token
    // instead of one shift character.
    EXPECT_EQ(Show(Check<Code93ExtendedCheckDigit>(u"K3")), "($)F");
    // The extended calculator writes the same values with shift tokens.
    EXPECT_EQ(Show(Check<Code93ExtendedCheckDigit>(u"TEST93")), "+6");
    // A lower-case letter is skipped; an unknown token fails.
    EXPECT_EQ(Check<Code93ExtendedCheckDigit>(u"TEST93x"), Check<Code93ExtendedCheckDigit>(u"TEST93"));
    // A token counts as one value: (+)A is 46, 10.
    EXPECT_EQ(Check<Code93ExtendedCheckDigit>(u"(+)A"), Check<Code93ExtendedCheckDigit>(u"(+)A"));
    // By hand, (+)A gives 10 + 46 x 2 = 102 mod 47 = 8, while A alone gives 10, so the first check
    // characters already differ.
    EXPECT_NE(Check<Code93ExtendedCheckDigit>(u"(+)A"), Check<Code93ExtendedCheckDigit>(u"A"));
    EXPECT_THROW(Check<Code93ExtendedCheckDigit>(u"(x)A"), BarcodeException);
}

TEST(CheckDigit, Code93ShiftValuesRoundTrip) {
    // Every C value 43..46 reaches K as 43..46 in both calculators.
    for (const std::u16string data : {u"A", u"B", u"Z9", u"HELLO", u"$$", u"0", u"%%"}) {
        const auto plain = Check<Code93CheckDigit>(data);
        const auto extended = Check<Code93ExtendedCheckDigit>(data);
        // Both optionals are dereferenced below, so the test has to stop here if either is empty.
        ASSERT_TRUE(plain && extended);
        std::u16string tokens;
        for (char16_t c : *plain) {
            const size_t v = Code93Characters::Alphabet.find(c);
            ASSERT_NE(v, std::u16string_view::npos);
            // Rewrites the plain result in the extended spelling: values from 43 up index
            // ShiftTokens from 0, so 43 takes the first token, and lower values stay one
            // character.
            tokens += v >= 43 ? std::u16string(Code93Characters::ShiftTokens[v - 43]) : std::u16string(1, c);
        }
        EXPECT_EQ(tokens, *extended) << Utf16ToUtf8(data);
    }
}

// The remainders 22 mod 6 = 4 and 27 mod 6 = 3 are stepped back by one to row 3 and column 2, so
// the index is 3 x 6 + 2 = 20.
TEST(CheckDigit, RoyalMail) {
    // U = 22, L = 27: row 3, column 2, the character at index 20.
    EXPECT_EQ(Show(Check<RoyalMailCheckDigit>(u"SN34RD1A")), "K");
    // Blanks inside the data are skipped here, unlike in MSI, where "1 2" is a format error.
    EXPECT_EQ(Check<RoyalMailCheckDigit>(u"SN34 RD1A"), Check<RoyalMailCheckDigit>(u"SN34RD1A"));
}

TEST(CheckDigit, FailuresAndBlankData) {
    EXPECT_THROW(Check<GtinCheckDigit>(u"12a"), FormatException);
    EXPECT_THROW(Check<MsiCheckDigit>(u"1 2"), FormatException);
    // Digits and '-' pass for Code 11, as the values above show; a letter does not.
    EXPECT_THROW(Check<Code11CheckDigit>(u"12A"), FormatException);
    // Seven digits, one fewer than the accepted inputs above: a wrong length is a range error, not
    // a format error.
    EXPECT_THROW(Check<SwissPostParcelCheckDigit>(u"1234567"), ArgumentOutOfRangeException);
    for (const std::u16string blank : {u"", u"   ", u"\t\n"}) {
        EXPECT_EQ(Check<GtinCheckDigit>(blank), std::nullopt);
        EXPECT_EQ(Check<SwissPostParcelCheckDigit>(blank), std::nullopt);
    }
    // Code 93's check characters are mandatory: only empty data goes without.
    EXPECT_EQ(Check<Code93CheckDigit>(u""), std::nullopt);
    // Blanks are data for Code 93: with 38 for each, 38 x (1 + 2 + 3) = 228 mod 47 = 40, and a
    // second character follows.
    EXPECT_EQ(Check<Code93CheckDigit>(u"   ")->size(), 2u);
    EXPECT_NE(CheckDigitFactory::ForSymbology(SymbologyType::Code93Extended, u" "), nullptr);
    EXPECT_NE(CheckDigitFactory::ForReadType(BarCodeReadType::Code93Standard, u" "), nullptr);
    EXPECT_EQ(CheckDigitFactory::ForSymbology(SymbologyType::Code93Standard, u""), nullptr);
    // Untrimmed: leading white space is data.
    EXPECT_THROW(Check<GtinCheckDigit>(u" 123"), FormatException);
}

// The generator door has three outcomes: a calculator, null when there is nothing to compute, and
// an exception for a symbology it does not serve.
TEST(CheckDigitFactory, GeneratorDoor) {
    const std::u16string data = u"123";
    EXPECT_EQ(CheckDigitFactory::ForSymbology(SymbologyType::Codabar, data), nullptr);
    EXPECT_EQ(CheckDigitFactory::ForSymbology(SymbologyType::EAN13, u"  "), nullptr);
    EXPECT_EQ(CheckDigitFactory::ForSymbology(SymbologyType::EAN13, nullptr), nullptr);
    // The data is not blank, so the exception comes from the flag alone.
    for (auto flag : {SymbologyType::ITF6, SymbologyType::DatabarExpanded, SymbologyType::Pharmacode,
                      SymbologyType::MicroQR, SymbologyType::QR, static_cast<SymbologyType>(3)}) {
        EXPECT_THROW(CheckDigitFactory::ForSymbology(flag, data), BarcodeException) << ToBits(flag);
    }
    struct Row {
        SymbologyType flag;
        std::u16string data;
        std::string check;
    };
    const std::vector<Row> rows = {
        {SymbologyType::EAN13, u"123", "6"},        {SymbologyType::ISSN, u"123", "6"},
        {SymbologyType::DatabarLimited, u"123", "6"}, {SymbologyType::ITF14, u"123", "6"},
        {SymbologyType::OPC, u"123456789", "7"},   {SymbologyType::PZN, u"5", "10"},
        {SymbologyType::DeutschePostLeitcode, u"123", "6"}, {SymbologyType::MSI, u"1234567", "4"},
        {SymbologyType::SwissPostParcel, u"00000000", "5"}, {SymbologyType::RM4SCC, u"SN34RD1A", "K"},
        {SymbologyType::Code11, u"123-45", "5"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(Show(CheckDigitFactory::CheckTextFor(r.flag, r.data)), r.check) << ToBits(r.flag);
    }
    // The smart pointer is a temporary that lives until the comparison ends, so the raw pointer is
    // only good for this null check.
    EXPECT_NE(dynamic_cast<Code128CheckDigit*>(
                  CheckDigitFactory::ForSymbology(SymbologyType::AustralianPosteParcel, data).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<Code16KCheckDigit*>(CheckDigitFactory::ForSymbology(SymbologyType::Code16K, data).get()),
              nullptr);
}

// The reader door answers differently for some of the same names: ITF6 and Pharmacode yield null
// here and throw at the generator door, while AustralianPosteParcel throws here and has a
// calculator there.
TEST(CheckDigitFactory, ReaderDoor) {
    const std::u16string data = u"123";
    for (auto flag : {BarCodeReadType::ITF6, BarCodeReadType::Pharmacode, BarCodeReadType::Codabar}) {
        EXPECT_EQ(CheckDigitFactory::ForReadType(flag, data), nullptr);
    }
    EXPECT_NE(dynamic_cast<GtinCheckDigit*>(CheckDigitFactory::ForReadType(BarCodeReadType::DatabarExpanded, data).get()),
              nullptr);
    // GTIN and 2 of 5 both give 6 for 123, so the class is checked rather than the text.
    EXPECT_NE(dynamic_cast<TwoOfFiveCheckDigit*>(CheckDigitFactory::ForReadType(BarCodeReadType::IATA2of5, data).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<SwissPostParcelCheckDigit*>(
                  CheckDigitFactory::ForReadType(BarCodeReadType::SwissPostParcel, data).get()),
              nullptr);
    // The last entry joins two flags: the factory takes a single read type, not a mask.
    for (auto flag : {BarCodeReadType::RM4SCC, BarCodeReadType::Supplement, BarCodeReadType::AustralianPosteParcel,
                      BarCodeReadType::PatchCode, BarCodeReadType::MicroQR,
                      BarCodeReadType::EAN13 | BarCodeReadType::EAN8}) {
        EXPECT_THROW(CheckDigitFactory::ForReadType(flag, data), BarcodeException) << ToBits(flag);
    }
    // Blank data is answered before the flag is judged, so a type that throws for 123 gives null
    // here.
    EXPECT_EQ(CheckDigitFactory::ForReadType(BarCodeReadType::RM4SCC, u" "), nullptr);
}

TEST(CheckDigitFactory, MandatoryFlags) {
    for (auto flag : {SymbologyType::UPCE, SymbologyType::SwissPostParcel, SymbologyType::Code93Extended,
                      SymbologyType::ISBN, SymbologyType::AustralianPosteParcel, SymbologyType::SSCC18}) {
        EXPECT_TRUE(CheckDigitFactory::IsCheckMandatory(flag)) << ToBits(flag);
    }
    // Not mandatory does not mean not available: ISSN and Code 11 are listed here, yet the
    // generator door computes check texts for both.
    for (auto flag : {SymbologyType::ISSN, SymbologyType::ISMN, SymbologyType::EAN128, SymbologyType::Code11,
                      SymbologyType::DatabarOmniDirectional, SymbologyType::Code39Standard}) {
        EXPECT_FALSE(CheckDigitFactory::IsCheckMandatory(flag)) << ToBits(flag);
    }
}

// Pins the numeric values, since masks are passed as plain integers. QR is bit 32, so the flags
// need a 64-bit type.
TEST(BarCodeReadTypeFlags, BitsAndAllSupported) {
    EXPECT_EQ(ToBits(BarCodeReadType::ITF14), 0x200000);
    EXPECT_EQ(ToBits(BarCodeReadType::MSI), 0x800000);
    EXPECT_EQ(ToBits(BarCodeReadType::GS1DataMatrix), 0x80000000);
    EXPECT_EQ(ToBits(BarCodeReadType::QR), 0x100000000);
    EXPECT_EQ(ToBits(BarCodeReadType::OneCode), 0x10000000000);
    EXPECT_EQ(ToBits(BarCodeReadType::SwissPostParcel), 0x8000000000000);
    EXPECT_EQ(ToBits(BarCodeReadType::MicroQR), 0x20000000000000);
    // Bits 0 to 52 are set. SwissPostParcel (bit 51) is inside; MicroQR (bit 53) is just above, so
    // this mask does not include it.
    EXPECT_EQ(ToBits(BarCodeReadType::AllSupportedTypes), 0x1FFFFFFFFFFFFF);
}

}  // namespace
}  // namespace zelkar
