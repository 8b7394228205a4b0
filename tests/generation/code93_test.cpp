// Code 93 and Code 93 full ASCII: modules against zint, zxing-cpp reading,
// check modes, shift check characters and the strict wide/narrow converter.
#include <gtest/gtest.h>

#include "generation/linear/code93_encoders.hpp"
#include "linear_oracles.hpp"
#include "symbology/check_digit.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {
namespace {

using namespace linear_test;

// Encodes Code 93 data and compares the modules with zint's row, then reads them back with
// zxing-cpp where the data allows. The remaining tests fix what an outside oracle does not show:
// check modes, filtering, display text and the position of single characters. They index
// Code93Encoder::Patterns() by character value and rely on nine modules per character plus one
// closing bar.
TEST(Code93Zint, ModulesEqualZint) {
    for (const std::string data : {"TEST93", "CODE 93", "A", "0123456789", "-. $/+%", "K3", "ZELKAR-2026"}) {
        const Encoded e = Encode(SymbologyType::Code93Standard, Latin1ToUtf16(data));
        EXPECT_EQ(Modules(e.pattern), ZintRow(BARCODE_CODE93, data)) << data;
        EXPECT_EQ(ZxingText(Modules(e.pattern), "Code93"), data) << data;
    }
}

TEST(Code93ExtendedZint, FullAsciiEqualsZint) {
    for (const std::string data : {"abc", "Hello, World!", "a", "x{y}z", "\x01\x7F", "(%)"}) {
        const Encoded e = Encode(SymbologyType::Code93Extended, Latin1ToUtf16(data));
        // zint's ordinary Code 93 accepts full ASCII and adds the shift characters itself, so the
        // same symbology serves as oracle here.
        EXPECT_EQ(Modules(e.pattern), ZintRow(BARCODE_CODE93, data)) << data;
        if (data[0] != '\x01') {
            EXPECT_EQ(ZxingText(Modules(e.pattern), "Code93"), data) << data;
        }
    }
}

TEST(Code93Encode, CheckModes) {
    const auto& p = Code93Encoder::Patterns();
    // Entry 47 serves as both start and stop, and the final 1 is the closing bar. Without
    // encodable data no check characters are added.
    const std::u16string bare = std::u16string(p[47]) + std::u16string(p[47]) + u"1";
    EXPECT_EQ(Encode(SymbologyType::Code93Standard, u"").pattern, bare);
    EXPECT_EQ(Encode(SymbologyType::Code93Standard, u"abc").pattern, bare);  // nothing passes the filter
    EXPECT_EQ(U8(Encode(SymbologyType::Code93Standard, u"abc").display), "abc");
    for (int mode : {0, 3}) {
        const Encoded e = Encode(SymbologyType::Code93Standard, u"TEST93", mode);
        EXPECT_TRUE(e.check.empty());
        // Start, six data characters and stop make eight characters, with no checks.
        EXPECT_EQ(e.pattern.size(), 9u * 8 + 1);
    }
    EXPECT_THROW(Encode(SymbologyType::Code93Standard, u"TEST93", 4), BarcodeException);
    // The mode is refused even when there is no data to check.
    EXPECT_THROW(Encode(SymbologyType::Code93Extended, u"", 4), BarcodeException);
    // Data of only spaces still gets its two mandatory check characters.
    const Encoded spaces = Encode(SymbologyType::Code93Standard, u"   ");
    EXPECT_EQ(spaces.check.size(), 2u);
    EXPECT_EQ(spaces.pattern.size(), 9u * 7 + 1);
    EXPECT_EQ(Modules(spaces.pattern), ZintRow(BARCODE_CODE93, "   "));
    EXPECT_EQ(Encode(SymbologyType::Code93Extended, u" ").pattern, Encode(SymbologyType::Code93Standard, u" ").pattern);
    // C is 464 mod 47 = 41, the plus sign; K also covers C and is 617 mod 47 = 6.
    EXPECT_EQ(U8(Encode(SymbologyType::Code93Standard, u"TEST93", 2).check), "+6");
}

TEST(Code93Encode, ShiftCheckCharacterDrawnAsShift) {
    // K3 has C = 43, the ($) shift: its pattern is entry 43.
    const Encoded e = Encode(SymbologyType::Code93Standard, u"K3");
    const auto& p = Code93Encoder::Patterns();
    // Start, K and 3 fill the first 27 modules, so C begins at offset 27. Its value is 20 * 2 + 3
    // = 43.
    EXPECT_EQ(e.pattern.substr(9 * 3, 9), p[43]);
    EXPECT_EQ(Encode(SymbologyType::Code93Extended, u"K3").pattern, e.pattern);
    EXPECT_EQ(U8(Encode(SymbologyType::Code93Extended, u"K3").check), "($)F");
}

TEST(Code93ExtendedEncode, LowerCaseAndWideCharacters) {
    const Encoded a = Encode(SymbologyType::Code93Extended, u"a");
    const auto& p = Code93Encoder::Patterns();
    EXPECT_EQ(a.pattern.substr(9, 18), std::u16string(p[46]) + std::u16string(p[10]));  // (+) A
    // The check is taken over the shifted form, not over the letter as typed.
    EXPECT_EQ(a.check, *Code93ExtendedCheckDigit(u"(+)A").GetCheckText());
    const Encoded wide = Encode(SymbologyType::Code93Extended, u"a\u00E9b");
    // The character outside ASCII stays in the display text but adds no bars. The literal is split
    // because the hex escape would otherwise take in the b.
    EXPECT_EQ(U8(wide.display), "a\xC3\xA9" "b");
    EXPECT_EQ(wide.pattern, Encode(SymbologyType::Code93Extended, u"ab").pattern);
}

TEST(WideNarrowPatternTest, StrictConversion) {
    // Letters alternate between bar and space, starting with a bar: narrow gives 1 or 0, wide
    // gives 2 or *.
    EXPECT_EQ(WideNarrowPattern::ToModules(u"nnwwn"), u"102*1");
    EXPECT_EQ(WideNarrowPattern::ToModules(u""), u"");
    EXPECT_THROW(WideNarrowPattern::ToModules(u"nNw"), BarcodeException);
    EXPECT_THROW(WideNarrowPattern::ToModules(u"n-w"), BarcodeException);
}

}  // namespace
}  // namespace zelkar::generation
