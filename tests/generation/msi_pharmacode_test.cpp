// MSI and Pharmacode: modules against zint, check modes, the value range and
// the minimum bar height.
#include <gtest/gtest.h>

#include <cmath>

#include "generation/linear/msi_pharmacode_encoders.hpp"
#include "linear_oracles.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {
namespace {

using namespace linear_test;

TEST(MsiZint, ModulesEqualZint) {
    for (const std::string data : {"1", "1234567", "0000", "9876543210", "80523"}) {
        // MSI wide elements are expanded to two modules to match zint's row. Only zint's side is
        // trimmed, so the encoder's pattern itself must begin and end with a bar. Check mode 1
        // adds no digit and pairs with option 0.
        EXPECT_EQ(Modules(Encode(SymbologyType::MSI, Latin1ToUtf16(data), 1).pattern, 2),
                  TrimSpaces(ZintRow(BARCODE_MSI_PLESSEY, data, 0)))
            << data;
        // Check mode 2 adds one check digit and pairs with zint's option 1.
        EXPECT_EQ(Modules(Encode(SymbologyType::MSI, Latin1ToUtf16(data), 2).pattern, 2),
                  TrimSpaces(ZintRow(BARCODE_MSI_PLESSEY, data, 1)))
            << data;
    }
}

TEST(MsiEncode, FilterAndCheckMode) {
    const auto& t = MsiEncoder::Patterns();
    Encoded e = Encode(SymbologyType::MSI, u"12a3", 1);
    EXPECT_EQ(e.pattern, t.start + t.digits[1] + t.digits[2] + t.digits[3] + t.stop);
    EXPECT_EQ(U8(e.display), "123");
    e = Encode(SymbologyType::MSI, u"12a3", 2);
    EXPECT_EQ(U8(e.check), "0");  // 2 x 3 + 2 + 2 x 1 = 10
    // The check digit stands in the bars between the data and the stop, but the display text
    // leaves it out.
    EXPECT_EQ(e.pattern, t.start + t.digits[1] + t.digits[2] + t.digits[3] + t.digits[0] + t.stop);
    EXPECT_EQ(U8(e.display), "123");
}

TEST(PharmacodeZint, ModulesEqualZint) {
    for (const std::string data : {"3", "4", "131070", "12345", "1000", "77"}) {
        const Encoded e = Encode(SymbologyType::Pharmacode, Latin1ToUtf16(data));
        // Nothing is trimmed here: the row has to match zint's from the first bar to the last.
        EXPECT_EQ(Modules(e.pattern, 3), ZintRow(BARCODE_PHARMA, data)) << data;
        EXPECT_EQ(U8(e.display), data);
    }
}

TEST(PharmacodeEncode, BarsAndDefaults) {
    // Counted from the right, a narrow bar adds 1, 2, 4 and so on, and a wide bar twice that. Two
    // narrow bars make 1 + 2 = 3, and widening the last gives 2 + 2 = 4. Sixteen wide bars make 2
    // x 65535 = 131070, the upper limit.
    EXPECT_EQ(Encode(SymbologyType::Pharmacode, u"3").pattern, u"131");
    EXPECT_EQ(Encode(SymbologyType::Pharmacode, u"4").pattern, u"132");
    const std::u16string max = Encode(SymbologyType::Pharmacode, u"131070").pattern;
    EXPECT_EQ(std::count(max.begin(), max.end(), u'2'), 16);
    EXPECT_EQ(std::count(max.begin(), max.end(), u'1'), 0);
    EXPECT_EQ(U8(Encode(SymbologyType::Pharmacode, u" 12 ").display), "12");
    const Encoded fallback = Encode(SymbologyType::Pharmacode, u"123");
    // Values outside 3 to 131070, text that is no number and empty input do not throw; they yield
    // the default text with the pattern of 123.
    for (const std::u16string bad : {u"-5", u"2", u"131071", u"12a", u"", u"99999999999"}) {
        const Encoded e = Encode(SymbologyType::Pharmacode, bad);
        EXPECT_EQ(e.display, PharmacodeEncoder::DefaultText) << U8(bad);
        EXPECT_EQ(e.pattern, fallback.pattern);
    }
    int32_t v = 0;
    // A null pointer is accepted as input and reported as failure, with the value set to
    // INT32_MIN.
    EXPECT_FALSE(PharmacodeEncoder::TryParseValue(nullptr, v));
    EXPECT_EQ(v, INT32_MIN);
    const std::u16string signedText = u" +42\t";
    EXPECT_TRUE(PharmacodeEncoder::TryParseValue(&signedText, v));
    EXPECT_EQ(v, 42);
    const std::u16string overflow = u"2147483648";
    EXPECT_FALSE(PharmacodeEncoder::TryParseValue(&overflow, v));
    // INT32_MIN is also a valid result, so callers must look at the return value and not at the
    // number. The parser checks only the int32 range; the limits of Pharmacode are applied
    // elsewhere.
    const std::u16string minimum = u"-2147483648";
    EXPECT_TRUE(PharmacodeEncoder::TryParseValue(&minimum, v));
    EXPECT_EQ(v, INT32_MIN);
}

TEST(PharmacodeBarHeight, NeverBelowSixMillimetres) {
    auto height = [](float barHeight, int32_t unit) {
        // Unit and height are set in the configure callback, which Make runs before the factory
        // creates the renderer.
        Made m = Make(SymbologyType::Pharmacode, 1, [&](GeneratorEngine& e) {
            e.Unit = unit;
            e.SetBarHeight(barHeight);
        });
        m.renderer->ComputeBarHeight();
        return m.renderer->LayoutInfo.BarHeight;
    };
    // 6 x 96 / 25.4 = 22.7 pixels, cut down to 22 and not rounded.
    const int32_t sixMm = static_cast<int32_t>(6 * 96 / 25.4f);  // 22
    EXPECT_EQ(height(5, 6), sixMm);
    EXPECT_EQ(height(10, 6), static_cast<int32_t>(10 * 96 / 25.4f));
    EXPECT_EQ(height(20, 2), sixMm);  // 20 pixels are 5.3 mm
    EXPECT_EQ(height(30, 2), 30);
}

}  // namespace
}  // namespace zelkar::generation
