// EAN-13, EAN-8, UPC-A, UPC-E and the ISBN family: module patterns against
// zint, decoding with zxing-cpp, check modes and the text layout.
#include <gtest/gtest.h>

#include "generation/core/encoder_text_helper.hpp"
#include "generation/linear/ean_upc_encoders.hpp"
#include "linear_oracles.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {
namespace {

using namespace linear_test;

// Both sides get the data without its check digit, so equal rows also prove that the check digits
// agree.
TEST(EanUpcZint, ModulesEqualZint) {
    struct Case {
        SymbologyType flag;
        std::string data;
        int zint;
        std::string zintData;
    };
    // The five UPCE rows end in 6, 1, 0, 3 and 4, so the different ways of expanding to UPC-A are
    // tried. The ISBN and ISMN rows give zint the twelve digits left after prefixing and cutting:
    // 978 + 3161484100 is cut to 978316148410, and 9790 + 2600000 is filled with one zero to
    // 979026000000.
    const std::vector<Case> cases = {
        {SymbologyType::EAN13, "400638133393", BARCODE_EANX, "400638133393"},
        {SymbologyType::EAN13, "012345678901", BARCODE_EANX, "012345678901"},
        {SymbologyType::EAN13, "977123456789", BARCODE_EANX, "977123456789"},
        {SymbologyType::EAN8, "1234567", BARCODE_EANX, "1234567"},
        {SymbologyType::EAN8, "9638507", BARCODE_EANX, "9638507"},
        {SymbologyType::UPCA, "03600029145", BARCODE_UPCA, "03600029145"},
        {SymbologyType::UPCA, "12345678901", BARCODE_UPCA, "12345678901"},
        {SymbologyType::UPCE, "123456", BARCODE_UPCE, "123456"},
        {SymbologyType::UPCE, "654321", BARCODE_UPCE, "654321"},
        {SymbologyType::UPCE, "123450", BARCODE_UPCE, "123450"},
        {SymbologyType::UPCE, "123443", BARCODE_UPCE, "123443"},
        {SymbologyType::UPCE, "123414", BARCODE_UPCE, "123414"},
        {SymbologyType::ISBN, "3161484100", BARCODE_EANX, "978316148410"},
        {SymbologyType::ISMN, "2600000", BARCODE_EANX, "979026000000"},
    };
    for (const auto& c : cases) {
        const Encoded e = Encode(c.flag, Latin1ToUtf16(c.data));
        EXPECT_EQ(Modules(e.pattern), ZintRow(c.zint, c.zintData)) << c.data;
    }
}

TEST(EanUpcZint, IsbnEqualsZintIsbn) {
    for (const std::u16string data : {u"3161484100", u"978316148410", u"9780306406157"}) {
        // Display holds the twelve data digits and check the computed thirteenth, so zint receives
        // a complete number. The third input already has thirteen digits, and its last one is
        // worked out anew.
        const Encoded e = Encode(SymbologyType::ISBN, data);
        EXPECT_EQ(Modules(e.pattern), ZintRow(BARCODE_ISBNX, U8(e.display + e.check))) << U8(data);
    }
}

// EanSupplement encodes the add-on alone, while zint can only draw it behind a main symbol. The
// comparison therefore takes as many modules from the end of zint's row as our pattern has, for
// both two-digit and five-digit add-ons.
TEST(EanUpcZint, AddOnEqualsZintTail) {
    for (const std::string addOn : {"12", "05", "86104", "24"}) {
        const std::string zint = ZintRow(BARCODE_EANX, "400638133393+" + addOn);
        const std::string ours = Modules(EanSupplement::Encode(Latin1ToUtf16(addOn)));
        // Without this stop a shorter zint row, such as an error result, would wrap the unsigned
        // subtraction below and make substr throw.
        ASSERT_GE(zint.size(), ours.size());
        EXPECT_EQ(zint.substr(zint.size() - ours.size()), ours) << addOn;
    }
}

TEST(EanUpcZxing, DecodesEverySymbology) {
    struct Case {
        SymbologyType flag;
        std::u16string data;
        std::string format;
        std::string text;
    };
    // The expected texts include the check digit that the encoder added. UPCE reads back as the
    // leading 0, the six digits and check 5. ISSN 1234567 becomes 977 + 1234567 + 00, whose
    // weighted sum is 97, hence check 3.
    const std::vector<Case> cases = {
        {SymbologyType::EAN13, u"400638133393", "EAN13", "4006381333931"},
        {SymbologyType::EAN8, u"9638507", "EAN8", "96385074"},
        {SymbologyType::UPCA, u"03600029145", "UPCA", "036000291452"},
        {SymbologyType::UPCE, u"123456", "UPCE", "01234565"},
        {SymbologyType::ISBN, u"3161484100", "EAN13", "9783161484100"},
        {SymbologyType::ISSN, u"1234567", "EAN13", "9771234567003"},
    };
    for (const auto& c : cases) {
        const Encoded e = Encode(c.flag, c.data);
        EXPECT_EQ(ZxingText(Modules(e.pattern), c.format), c.text) << c.text;
    }
}

TEST(EanUpcEncode, FilteringCutsAndCheckText) {
    Encoded e = Encode(SymbologyType::EAN13, u"4006381333937");  // a wrong 13th digit is recomputed
    // 95 modules are the guards of 3, 5 and 3 plus twelve drawn digits of 7 each; the first of the
    // thirteen digits shows only in the parity of the left half.
    EXPECT_EQ(e.pattern.size(), 95u);
    EXPECT_EQ(U8(e.display), "400638133393");
    EXPECT_EQ(U8(e.check), "1");
    EXPECT_EQ(e.pattern, Encode(SymbologyType::EAN13, u"400638133393").pattern);

    // Characters that are not digits are dropped and the rest is filled with zeros to twelve, so
    // unusable text still gives a symbol and no exception.
    e = Encode(SymbologyType::EAN13, u"ABC");
    EXPECT_EQ(U8(e.display), "000000000000");
    EXPECT_EQ(U8(e.check), "0");

    // Mode 0 leaves out the check digit and its 7 modules: 95 - 7 = 88.
    e = Encode(SymbologyType::EAN13, u"400638133393", 0);
    EXPECT_EQ(e.pattern.size(), 88u);
    EXPECT_TRUE(e.check.empty());
    // EAN-8 has 3 + 28 + 5 + 28 + 3 = 67 modules. The eighth digit supplied does not lengthen the
    // symbol.
    EXPECT_EQ(Encode(SymbologyType::EAN8, u"96385074", 2).pattern.size(), 67u);
    EXPECT_EQ(Encode(SymbologyType::UPCA, u"036000291452").check, u"2");
}

// Mode 4 splits the family: the five types in the first loop refuse it with an exception, while
// ISSN and ISMN encode without a check digit and so come out 7 modules short of 95.
TEST(EanUpcEncode, CheckModeFour) {
    for (auto flag : {SymbologyType::EAN13, SymbologyType::EAN8, SymbologyType::UPCA, SymbologyType::UPCE,
                      SymbologyType::ISBN}) {
        EXPECT_THROW(Encode(flag, u"123456", 4), BarcodeException) << ToBits(flag);
    }
    for (auto flag : {SymbologyType::ISSN, SymbologyType::ISMN}) {
        const Encoded e = Encode(flag, u"123456", 4);
        EXPECT_TRUE(e.check.empty());
        EXPECT_EQ(e.pattern.size(), 88u);
    }
}

// ExpandToUpca takes the leading 0 and six digits and returns eleven digits without a check. The
// last digit says where the zeros go: 0 gives 012 + 00000 + 345, 3 gives 0123 + 00000 + 45, 4
// gives 01234 + 00000 + 5, and 6 gives 012345 + 0000 + 6. An empty result means failure.
TEST(UpceEncode, ExpansionAndFailures) {
    EXPECT_EQ(U8(UpceEncoder::ExpandToUpca(u"0123456")), "01234500006");
    EXPECT_EQ(U8(UpceEncoder::ExpandToUpca(u"0123450")), "01200000345");
    EXPECT_EQ(U8(UpceEncoder::ExpandToUpca(u"0123453")), "01230000045");
    EXPECT_EQ(U8(UpceEncoder::ExpandToUpca(u"0123454")), "01234000005");
    EXPECT_TRUE(UpceEncoder::ExpandToUpca(u"0120453").empty());  // m3 = 0 with m6 = 3
    // A leading digit of 1 is refused, and so is input of six digits, because the leading digit
    // must be present.
    EXPECT_TRUE(UpceEncoder::ExpandToUpca(u"1123456").empty());
    EXPECT_TRUE(UpceEncoder::ExpandToUpca(u"012345").empty());

    const Encoded e = Encode(SymbologyType::UPCE, u"123456");
    // 3 start modules, six digits of 7 and 6 end modules make 51. The check digit has no bars of
    // its own; it selects the parity of the six digits.
    EXPECT_EQ(e.pattern.size(), 51u);
    EXPECT_EQ(U8(e.check), "5");  // check of 01234500006
    // Encode turns the empty expansion into an exception. Modes 0 and 3 also throw, even for
    // digits that expand well.
    EXPECT_THROW(Encode(SymbologyType::UPCE, u"120453"), BarcodeException);
    EXPECT_THROW(Encode(SymbologyType::UPCE, u"123456", 0), BarcodeException);
    EXPECT_THROW(Encode(SymbologyType::UPCE, u"123456", 3), BarcodeException);
}

TEST(IsbnEncode, Prefix) {
    EXPECT_EQ(U8(IsbnEncoder::AddPrefix(u"978316148410")), "978316148410");
    // A ten-digit number gets 978 in front and 00 behind, fifteen digits in all. The cut to twelve
    // then removes both zeros and the old tenth digit, which leaves room for a newly computed
    // check.
    EXPECT_EQ(U8(IsbnEncoder::AddPrefix(u"3161484100")), "978316148410000");  // cut to 12 by the encoder
    EXPECT_EQ(U8(Encode(SymbologyType::ISBN, u"3161484100").display), "978316148410");
    EXPECT_EQ(U8(Encode(SymbologyType::ISBN, u"978316148410").display), "978316148410");
    // 977 and eight digits make eleven, so only one of the filling zeros survives the cut. For
    // ISMN, 9790 and eight digits fill the twelve places exactly.
    EXPECT_EQ(U8(Encode(SymbologyType::ISSN, u"12345678").display), "977123456780");
    EXPECT_EQ(U8(Encode(SymbologyType::ISMN, u"12345678").display), "979012345678");
}

TEST(EanUpcTextLayout, GroupsBandsAndLeadingDigits) {
    // X = 2, digit group 60 wide and 10 tall, bars' bottom at 100.
    Made m = Make(SymbologyType::EAN13);
    // ComputeTextLayout is given sizes but no text, so it relies on what the last Encode left in
    // the object. Encode has to come first.
    m.renderer->Encode(u"400638133393");
    auto& ean = dynamic_cast<EanUpcEncoderBase&>(*m.renderer);
    EanTextLayout l = ean.ComputeTextLayout(60, 10, 2, 100, 5, 1);
    ASSERT_TRUE(l.drawn);
    EXPECT_FLOAT_EQ(l.lineY, 90);
    // The leading digit is optional, and EAN-8 has none, so it must be tested before it is
    // dereferenced.
    ASSERT_TRUE(l.leading);
    EXPECT_EQ(U8(l.leading->text), "4");
    // One digit is 60 / 6 = 10 wide. The fifth argument, 5, is divided by 6 as well, which puts
    // the digit about 10.83 left of the first bar.
    EXPECT_FLOAT_EQ(l.leading->x, (-60.0f - 5) / 6);
    ASSERT_EQ(l.groups.size(), 2u);
    EXPECT_EQ(U8(l.groups[0].text), "006381");
    EXPECT_EQ(U8(l.groups[1].text), "333931");
    EXPECT_FLOAT_EQ(l.groups[0].x, 6 + 12);  // 3X + (84 - 60) / 2
    ASSERT_EQ(l.bands.size(), 3u);
    // The right half starts after 3 + 42 + 5 = 50 modules, at 100 with X = 2. The last band spans
    // all 95 modules, 190 wide, and starts 5 lower than the one before it.
    EXPECT_FLOAT_EQ(l.bands[1].x, 100);
    EXPECT_FLOAT_EQ(l.bands[1].y, 90);
    EXPECT_FLOAT_EQ(l.bands[2].y, 95);
    EXPECT_FLOAT_EQ(l.bands[2].width, 190);
    // The last argument selects the place: 1 puts the line at the bottom, 0 at the top, and 2
    // draws no text.
    EXPECT_FLOAT_EQ(ean.ComputeTextLayout(60, 10, 2, 100, 5, 0).lineY, 5);
    EXPECT_FALSE(ean.ComputeTextLayout(60, 10, 2, 100, 5, 2).drawn);

    Made upca = Make(SymbologyType::UPCA);
    upca.renderer->Encode(u"03600029145");
    l = dynamic_cast<EanUpcEncoderBase&>(*upca.renderer).ComputeTextLayout(100, 10, 2, 100, 0, 1);
    ASSERT_EQ(l.groups.size(), 3u);
    EXPECT_EQ(U8(l.groups[0].text), "36000");
    EXPECT_EQ(U8(l.groups[1].text), "29145");
    EXPECT_EQ(U8(l.groups[2].text), "2");
    // The check digit stands right of the last bar, at 95 x 2 = 190. The first group starts at 20,
    // after the 3 guard modules and the 7 of the first digit.
    EXPECT_FLOAT_EQ(l.groups[2].x, 190);
    EXPECT_FLOAT_EQ(l.groups[0].x, 20);  // wider than 35X: no offset

    Made upce = Make(SymbologyType::UPCE);
    upce.renderer->Encode(u"123456");
    l = dynamic_cast<EanUpcEncoderBase&>(*upce.renderer).ComputeTextLayout(60, 10, 2, 100, 0, 1);
    EXPECT_EQ(U8(l.leading->text), "0");
    EXPECT_EQ(l.bands.size(), 2u);
    // The check digit again follows the bars, at 51 x 2 = 102.
    EXPECT_FLOAT_EQ(l.groups[1].x, 102);
    EXPECT_EQ(U8(l.groups[1].text), "5");

    Made ean8 = Make(SymbologyType::EAN8);
    ean8.renderer->Encode(u"9638507");
    l = dynamic_cast<EanUpcEncoderBase&>(*ean8.renderer).ComputeTextLayout(40, 10, 2, 100, 0, 1);
    EXPECT_FALSE(l.leading);
    EXPECT_EQ(U8(l.groups[1].text), "5074");
    // The right half starts after 3 + 28 + 5 = 36 modules, at 72. It is 56 wide, so a group 40
    // wide is centred by an offset of 8.
    EXPECT_FLOAT_EQ(l.groups[1].x, 72 + 8);
}

// The casts ask for the specific class, so a row that made only a common base encoder would give
// null and fail.
TEST(EanUpcFactory, RowsMakeTheirClasses) {
    EXPECT_NE(dynamic_cast<IsbnEncoder*>(Make(SymbologyType::ISBN).renderer.get()), nullptr);
    EXPECT_NE(dynamic_cast<IssnEncoder*>(Make(SymbologyType::ISSN).renderer.get()), nullptr);
    EXPECT_NE(dynamic_cast<IsmnEncoder*>(Make(SymbologyType::ISMN).renderer.get()), nullptr);
    EXPECT_NE(dynamic_cast<UpceEncoder*>(Make(SymbologyType::UPCE).renderer.get()), nullptr);
}

}  // namespace
}  // namespace zelkar::generation
