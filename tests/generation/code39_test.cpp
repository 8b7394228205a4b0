// Code 39, Code 39 full ASCII, VIN and PZN: widths against zint, zxing-cpp
// reading, check modes and display texts.
#include <gtest/gtest.h>

#include "generation/linear/code39_encoders.hpp"
#include "linear_oracles.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {
namespace {

using namespace linear_test;

TEST(Code39Zint, WidthsEqualZint) {
    for (const std::string data : {"CODE 39", "A", "0123456789", "-. $/+%", "HELLO-WORLD"}) {
        const Encoded plain = Encode(SymbologyType::Code39Standard, Latin1ToUtf16(data), 1);
        EXPECT_EQ(PatternClasses(plain.pattern), WidthClasses(ZintRow(BARCODE_CODE39, data))) << data;
        const Encoded checked = Encode(SymbologyType::Code39Standard, Latin1ToUtf16(data), 2);
        EXPECT_EQ(PatternClasses(checked.pattern), WidthClasses(ZintRow(BARCODE_CODE39, data, 1))) << data;
        EXPECT_EQ(ZxingText(Modules(plain.pattern), "Code39"), data);
    }
}

TEST(Code39Encode, CaseCheckModesAndEmptyData) {
    Encoded e = Encode(SymbologyType::Code39Standard, u"ab-12");
    EXPECT_EQ(U8(e.display), "ab-12");
    EXPECT_EQ(e.pattern, Encode(SymbologyType::Code39Standard, u"AB-12").pattern);
    EXPECT_EQ(U8(Encode(SymbologyType::Code39Standard, u"a!b").display), "a!b");

    EXPECT_TRUE(Encode(SymbologyType::Code39Standard, u"CODE 39", 1).check.empty());
    e = Encode(SymbologyType::Code39Standard, u"CODE 39", 2);
    EXPECT_EQ(U8(e.check), "R");
    EXPECT_EQ(e.pattern.size(), 10u * 10);
    EXPECT_EQ(Encode(SymbologyType::Code39Standard, u"", 2).pattern.size(), 20u);
    e = Encode(SymbologyType::Code39Standard, u"   ", 2);
    EXPECT_TRUE(e.check.empty());
    EXPECT_EQ(e.pattern.size(), 50u);
    // A lower-case letter counts as its upper-case character in the check.
    EXPECT_EQ(Encode(SymbologyType::Code39Standard, u"abc", 2).check, u"X");
}

TEST(Code39ExtendedZint, FullAsciiEqualsZint) {
    for (const std::string& data : std::vector<std::string>{"abc", "Hello, World!", "\x01\x7F", "a+b=c", std::string("x\0y", 3)}) {
        const Encoded e = Encode(SymbologyType::Code39Extended, Latin1ToUtf16(data), 1);
        EXPECT_EQ(PatternClasses(e.pattern), WidthClasses(ZintRow(BARCODE_EXCODE39, data))) << data;
        if (data.find('\0') == std::string::npos && data[0] != '\x01') {
            EXPECT_EQ(ZxingCode39Extended(Modules(e.pattern)), data);
        }
    }
}

// The check is taken over the data itself, not its full-ASCII form (zint
// checks the full-ASCII characters).
TEST(Code39ExtendedEncode, CheckOverTheDataText) {
    Encoded e = Encode(SymbologyType::Code39Extended, u"abc", 2);
    EXPECT_EQ(U8(e.check), "X");
    EXPECT_EQ(U8(e.display), "abc");
    // '*' + "+A+B+C" + 'X' + '*': nine characters of ten elements.
    EXPECT_EQ(e.pattern.size(), 90u);
    EXPECT_EQ(PatternClasses(e.pattern), WidthClasses(ZintRow(BARCODE_CODE39, "+A+B+CX")));
    EXPECT_EQ(Encode(SymbologyType::Code39Extended, u"\x7F", 1).pattern.size(), 40u);
    EXPECT_THROW(Encode(SymbologyType::Code39Extended, u"caf\u00E9"), BarcodeException);
    EXPECT_TRUE(Encode(SymbologyType::Code39Extended, u"abc", 1).check.empty());
}

TEST(VinZint, ImportPrefixAndCheckEqualZint) {
    const Encoded e = Encode(SymbologyType::VIN, u"1M8GDM9AXKP042788", 0);
    EXPECT_EQ(U8(e.check), "X");
    EXPECT_EQ(U8(e.display), "I1M8GDM9AXKP042788");
    EXPECT_EQ(PatternClasses(e.pattern), WidthClasses(ZintRow(BARCODE_VIN, "1M8GDM9AXKP042788", 1)));
    EXPECT_EQ(ZxingText(Modules(e.pattern), "Code39"), "I1M8GDM9AXKP042788");
    // A wrong ninth character is replaced by the check.
    EXPECT_EQ(Encode(SymbologyType::VIN, u"1M8GDM9A5KP042788", 2).pattern, e.pattern);
    // Short data is padded with '0' before the check replaces position 9.
    const Encoded s = Encode(SymbologyType::VIN, u"1M8GD", 1);
    EXPECT_EQ(U8(s.display).size(), 18u);
    EXPECT_EQ(U8(s.display).substr(0, 6), "I1M8GD");
    EXPECT_EQ(s.display[9], s.check[0]);
}

TEST(PznEncode, PaddingCheckAndDisplay) {
    Encoded e = Encode(SymbologyType::PZN, u"123");
    EXPECT_EQ(U8(e.check), "9");  // 123000: 2 + 6 + 12 = 20 mod 11
    EXPECT_EQ(U8(e.display), "PZN - 1230009");
    EXPECT_EQ(PatternClasses(e.pattern), WidthClasses(ZintRow(BARCODE_CODE39, "-1230009")));
    e = Encode(SymbologyType::PZN, u"123", 0);
    EXPECT_TRUE(e.check.empty());
    EXPECT_EQ(U8(e.display), "PZN - 123000");
    // A remainder of 10 is written as the two characters 1 and 0.
    e = Encode(SymbologyType::PZN, u"5");
    EXPECT_EQ(U8(e.check), "10");
    EXPECT_EQ(e.pattern.size(), 11u * 10);
}

// The seven-character PZN ('-', six digits, check); zint's PZN draws the
// eight-digit form, so its Code 39 of the same characters is the oracle.
TEST(PznZint, SevenDigitFormEqualsZintCode39) {
    const Encoded e = Encode(SymbologyType::PZN, u"123456");
    EXPECT_EQ(U8(e.check), "2");
    EXPECT_EQ(ZxingText(Modules(e.pattern), "Code39"), "-1234562");
    EXPECT_EQ(PatternClasses(e.pattern), WidthClasses(ZintRow(BARCODE_CODE39, "-1234562")));
}

}  // namespace
}  // namespace zelkar::generation
