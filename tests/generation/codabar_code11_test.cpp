// Codabar and Code 11: patterns against zint, zxing-cpp reading Codabar,
// start/stop characters, filtering and the Code 11 check characters.
#include <gtest/gtest.h>

#include "generation/linear/codabar_code11_encoders.hpp"
#include "linear_oracles.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {
namespace {

using namespace linear_test;

// The lambda copies its three values, so it can be applied to an engine after this function has
// returned.
auto StartStop(char16_t start, char16_t stop, bool show = false) {
    return [=](GeneratorEngine& e) {
        e.CodabarStartChar = start;
        e.CodabarStopChar = stop;
        e.ShowStartCharAndStopChar = show;
    };
}

TEST(CodabarZint, WidthsEqualZint) {
    struct Case {
        std::u16string data;
        char16_t start, stop;
        // zint takes the start and stop letters as part of the data, while the engine has separate
        // fields for them, so each case states both forms.
        std::string zintData;
    };
    const std::vector<Case> cases = {
        {u"1", u'A', u'B', "A1B"},
        {u"0123456789", u'A', u'A', "A0123456789A"},
        {u"-$:/.+", u'C', u'D', "C-$:/.+D"},
        {u"40156", u'B', u'D', "B40156D"},
    };
    for (const auto& c : cases) {
        const Encoded e = Encode(SymbologyType::Codabar, c.data, 1, StartStop(c.start, c.stop));
        EXPECT_EQ(PatternClasses(e.pattern), WidthClasses(ZintRow(BARCODE_CODABAR, c.zintData))) << c.zintData;
        // zxing-cpp gives the data without start and stop and wants a few characters.
        if (c.data.size() >= 3) {
            EXPECT_EQ(ZxingText(Modules(e.pattern), "Codabar"), U8(c.data)) << c.zintData;
        }
    }
}

TEST(CodabarEncode, FilterStartStopAndDisplay) {
    Encoded e = Encode(SymbologyType::Codabar, u"12ab-3");
    EXPECT_EQ(U8(e.display), "12-3");
    // Dropping a and b must leave no trace in the bars either, not just in the display.
    EXPECT_EQ(e.pattern, Encode(SymbologyType::Codabar, u"12-3").pattern);

    e = Encode(SymbologyType::Codabar, u"");
    EXPECT_TRUE(e.display.empty());
    // Without data only the start and stop remain, both pattern 16 by default, which is the entry
    // for A after ten digits and six signs.
    EXPECT_EQ(e.pattern, CodabarEncoder::Patterns()[16] + CodabarEncoder::Patterns()[16]);
    EXPECT_EQ(U8(Encode(SymbologyType::Codabar, u"", 1, StartStop(u'A', u'A', true)).display), "AA");
    EXPECT_EQ(U8(Encode(SymbologyType::Codabar, u"123", 1, StartStop(u'B', u'D', true)).display), "B123D");

    // Lower-case a and the letter E are refused, yet the digit 5 below is accepted as a start and
    // leads the pattern with its own bars.
    EXPECT_THROW(Encode(SymbologyType::Codabar, u"1", 1, StartStop(u'a', u'A')), BarcodeException);
    EXPECT_THROW(Encode(SymbologyType::Codabar, u"1", 1, StartStop(u'A', u'E')), BarcodeException);
    e = Encode(SymbologyType::Codabar, u"1", 1, StartStop(u'5', u'A'));
    EXPECT_EQ(e.pattern.substr(0, CodabarEncoder::Patterns()[5].size()), CodabarEncoder::Patterns()[5]);

    // No check mode adds a character to Codabar, so every pattern equals that of the default mode.
    for (int mode : {0, 1, 2, 3, 4}) {
        e = Encode(SymbologyType::Codabar, u"123", mode);
        EXPECT_TRUE(e.check.empty());
        EXPECT_EQ(e.pattern, Encode(SymbologyType::Codabar, u"123").pattern);
    }
}

TEST(Code11Zint, WidthsEqualZintWithOneOrNoCheck) {
    for (const std::string data : {"123-45", "0", "9-8-7", "12345678"}) {
        const Encoded one = Encode(SymbologyType::Code11, Latin1ToUtf16(data), 1);
        EXPECT_EQ(PatternClasses(one.pattern), WidthClasses(ZintRow(BARCODE_CODE11, data, 1))) << data;
        // The numbers for no check differ: 0 for this encoder, 2 for zint. One check is 1 in both.
        const Encoded none = Encode(SymbologyType::Code11, Latin1ToUtf16(data), 0);
        EXPECT_EQ(PatternClasses(none.pattern), WidthClasses(ZintRow(BARCODE_CODE11, data, 2))) << data;
        EXPECT_EQ(U8(one.display), data);
    }
}

// From ten characters on, K follows C and is taken modulo 9 (zint takes 11).
TEST(Code11Encode, SecondCheckIsModuloNine) {
    const Encoded e = Encode(SymbologyType::Code11, u"12-45-78-0", 2);
    // With the dash worth 10 and weights from 1 at the right, C sums to 288, and 288 mod 11 = 2. K
    // weighs the data with C appended, weights 1 to 9 repeating: 320 mod 9 = 5.
    EXPECT_EQ(U8(e.check), "25");
    EXPECT_EQ(U8(e.display), "12-45-78-0");
    const auto& p = Code11Encoder::Patterns();
    // Rebuilds the symbol from the table: pattern 11 frames both ends, with the data, C and K
    // between.
    std::u16string expected = p[11];
    for (char16_t c : std::u16string(u"12-45-78-025")) expected += p[static_cast<size_t>(Code11Encoder::GetCharValue(c))];
    expected += p[11];
    EXPECT_EQ(e.pattern, expected);
    // zint's C agrees; its K (modulo 11) does not.
    const std::string zint = WidthClasses(ZintRow(BARCODE_CODE11, "12-45-78-0", 0));
    EXPECT_NE(PatternClasses(e.pattern), zint);

    // Empty data gets no check character even in mode 1, just the frame.
    EXPECT_EQ(Encode(SymbologyType::Code11, u"", 1).pattern, p[11] + p[11]);
    EXPECT_TRUE(Encode(SymbologyType::Code11, u"", 1).check.empty());
    EXPECT_TRUE(Encode(SymbologyType::Code11, u"123", 3).check.empty());
    EXPECT_EQ(U8(Encode(SymbologyType::Code11, u"1a2b3", 1).display), "123");
    // Encode drops letters before looking them up; a direct lookup throws instead.
    EXPECT_THROW(Code11Encoder::GetCharValue(u'A'), BarcodeException);
}

}  // namespace
}  // namespace zelkar::generation
