// The encoders' text helpers, character tests and the EAN/UPC add-on.
#include <gtest/gtest.h>

#include <string>

#include "generation/core/encoder_text_helper.hpp"

namespace zelkar::generation {
namespace {

// Characters the predicate rejects are dropped first. The rest is then cut to its first characters
// or filled with zeros, so 1234567 at length 5 gives 12345. The last argument puts the zeros in
// front instead of behind. Null and blank text count as empty and come out as all zeros, while a
// length of zero or below gives an empty string and no failure.
TEST(EncoderTextHelper, FilterAndPad) {
    const auto d = EncoderTextHelper::Digits;
    EXPECT_EQ(EncoderTextHelper::FilterAndPad(u"12a3", d, 5, false), u"12300");
    EXPECT_EQ(EncoderTextHelper::FilterAndPad(u"12a3", d, 5, true), u"00123");
    EXPECT_EQ(EncoderTextHelper::FilterAndPad(u"1234567", d, 5, false), u"12345");
    EXPECT_EQ(EncoderTextHelper::FilterAndPad(nullptr, d, 5, false), u"00000");
    EXPECT_EQ(EncoderTextHelper::FilterAndPad(u" \t ", d, 5, true), u"00000");
    EXPECT_EQ(EncoderTextHelper::FilterAndPad(u" 12 ", d, 4, false), u"1200");
    EXPECT_EQ(EncoderTextHelper::FilterAndPad(u"12", d, 0, false), u"");
    EXPECT_EQ(EncoderTextHelper::FilterAndPad(u"12", d, -3, false), u"");
    EXPECT_EQ(EncoderTextHelper::KeepAllowedChars(u"A1-B2", u"AB"), u"AB");
}

// Even positions are bars and odd ones spaces: a narrow bar gives 1, a narrow space 0, a wide bar
// 2 and a wide space *. The position is that in the input, so the dropped dash in "n-w" still
// takes a place and the w at index 2 stays a bar.
TEST(EncoderTextHelper, WideNarrowToModules) {
    EXPECT_EQ(EncoderTextHelper::WideNarrowToModules(u"nnwwn"), u"102*1");
    EXPECT_EQ(EncoderTextHelper::WideNarrowToModules(u"NnW"), u"102");
    EXPECT_EQ(EncoderTextHelper::WideNarrowToModules(u"n-w"), u"12");
}

TEST(EncoderTextHelper, NumberSetsAndGuards) {
    for (int d = 0; d < 10; ++d) {
        const auto a = EncoderTextHelper::SetA()[d];
        const auto c = EncoderTextHelper::SetC()[d];
        ASSERT_EQ(a.size(), 7u);
        // Set C is the complement of set A; set B is set C reversed.
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_NE(a[i], c[i]) << d;
            EXPECT_EQ(EncoderTextHelper::SetB()[d][i], c[6 - i]) << d;
        }
    }
    EXPECT_EQ(EncoderTextHelper::NormalGuard.size() + EncoderTextHelper::CentreGuard.size(), 8u);
    EXPECT_EQ(EncoderTextHelper::VinCharacters.find(u'I'), std::u16string_view::npos);
}

// Empty text fails the all-digits test but passes the upper-case one. ToBinaryDigits keeps the low
// bits of the value, so -1 in three digits is 111 and zero digits give an empty string.
TEST(CharTests, Predicates) {
    EXPECT_EQ(CharTests::KeepDigits(u"A1B2"), u"12");
    EXPECT_EQ(CharTests::KeepDigits(u""), u"");
    EXPECT_FALSE(CharTests::IsAllDigits(u""));
    EXPECT_TRUE(CharTests::IsAllDigits(u"0123"));
    EXPECT_FALSE(CharTests::IsAllDigits(u"01 3"));
    EXPECT_TRUE(CharTests::IsUpperAlnumText(u"AB:1", false));
    EXPECT_FALSE(CharTests::IsUpperAlnumText(u"AB:1", true));
    EXPECT_FALSE(CharTests::IsUpperAlnumText(u"ab", false));
    EXPECT_TRUE(CharTests::IsUpperAlnumText(u"", true));
    EXPECT_EQ(CharTests::ToBinaryDigits(5, 4), u"0101");
    EXPECT_EQ(CharTests::ToBinaryDigits(5, 0), u"");
    EXPECT_EQ(CharTests::ToBinaryDigits(-1, 3), u"111");
    EXPECT_TRUE(CharTests::IsLetterOfCase(u'Q', true));
    EXPECT_FALSE(CharTests::IsLetterOfCase(u'Q', false));
    EXPECT_TRUE(CharTests::IsAsciiLetter(u'z'));
    EXPECT_FALSE(CharTests::IsAsciiLetter(u'\u00E9'));
    EXPECT_TRUE(CharTests::IsWhiteSpace(u'\u3000'));
    EXPECT_TRUE(CharTests::IsWhiteSpace(u'\u0085'));
    EXPECT_FALSE(CharTests::IsWhiteSpace(u'\u200B'));
    EXPECT_EQ(EncoderTextHelper::Trim(u"\u00A0 x y\t\n"), u"x y");
}

TEST(EanSupplement, TwoAndFiveDigits) {
    // 2 digits: 12 mod 4 = 0, sets A A.
    EXPECT_EQ(EanSupplement::Encode(u"12"), u"1011" u"0011001" u"01" u"0010011");
    EXPECT_EQ(EanSupplement::Encode(u"12").size(), 20u);
    // 5 digits: checksum of 52495 = (5+4+5)*3 + (2+9)*9 = 141, 1: sets B A B A A.
    EXPECT_EQ(EanSupplement::ParityChecksum(u"52495"), 1);
    const std::u16string five = EanSupplement::Encode(u"52495");
    // A start of 4, five digits of 7 and four separators of 2 make 4 + 35 + 8 = 47. The second
    // digit therefore begins at 4 + 7 + 2 = 13.
    EXPECT_EQ(five.size(), 47u);
    EXPECT_EQ(five.substr(4, 7), EncoderTextHelper::SetB()[5]);
    EXPECT_EQ(five.substr(13, 7), EncoderTextHelper::SetA()[2]);
    // A wrong length or a non-digit gives an empty pattern instead of an exception, so a caller
    // has to test for it.
    EXPECT_EQ(EanSupplement::Encode(u"1"), u"");
    EXPECT_EQ(EanSupplement::Encode(u"1x"), u"");
    EXPECT_EQ(EanSupplement::Encode(u"123456"), u"");
}

}  // namespace
}  // namespace zelkar::generation
