/*
 * Checks character classification, walking UTF-16 text by code point, surrogate arithmetic and
 * string comparison with and without case. CodePointEnumerator keeps a position that starts before
 * the text, so MoveNext must succeed before Current can be read. Lone surrogates in a text are
 * returned as they are by the walking and indexing functions. Null strings get different answers
 * by function: an exception, an empty walk, inequality or the first place in the sort order.
 */
#include <gtest/gtest.h>

#include "util/errors.hpp"
#include "util/unicode.hpp"

using namespace zelkar;

TEST(Bidi, ClassesOfUnicode510) {
    // The lookup works on single UTF-16 units, so a surrogate such as D801 has a class too. It is
    // compared as a raw uint8_t, hence the cast of the enum.
    struct Case { char16_t unit; BidiClass cls; } cases[] = {
        {0x0041, BidiClass::L},   {0x05D0, BidiClass::R},   {0x0627, BidiClass::AL},  {0x0030, BidiClass::EN},
        {0x064B, BidiClass::NSM}, {0x0020, BidiClass::WS},  {0x202C, BidiClass::PDF}, {0x0900, BidiClass::L},
        {0xFFFE, BidiClass::BN},  {0xFFFF, BidiClass::BN},  {0x0000, BidiClass::BN},  {0x000A, BidiClass::B},
        {0x0009, BidiClass::S},   {0x002B, BidiClass::ES},  {0x0024, BidiClass::ET},  {0x0660, BidiClass::AN},
        {0x002C, BidiClass::CS},  {0x0021, BidiClass::ON},  {0x202A, BidiClass::LRE}, {0x202D, BidiClass::LRO},
        {0x202B, BidiClass::RLE}, {0x202E, BidiClass::RLO}, {0x200B, BidiClass::BN},
        // Unassigned in 5.1.0 although later versions or derived defaults give R/AL.
        {0x0590, BidiClass::L},   {0x08A0, BidiClass::L},   {0xFDD0, BidiClass::L},
        // Ranges listed by their first and last entries.
        {0x4E01, BidiClass::L},   {0xAC01, BidiClass::L},   {0xD801, BidiClass::L},   {0xE001, BidiClass::L},
    };
    for (auto c : cases) {
        EXPECT_EQ(UnicodePropertyTable::GetBidiClass(c.unit), static_cast<uint8_t>(c.cls)) << std::hex << int(c.unit);
    }
}

TEST(ScriptRanges, LowBitsOrWholeValue) {
    EXPECT_TRUE(ScriptRanges::IsHebrew(0x05D0));
    EXPECT_TRUE(ScriptRanges::IsHebrew(0x105D0));  // low 16 bits
    EXPECT_TRUE(ScriptRanges::IsArabic(0x0627));
    EXPECT_FALSE(ScriptRanges::IsArabic(0x10627));  // whole value
    EXPECT_TRUE(ScriptRanges::IsCjk(0x4E00));
    EXPECT_TRUE(ScriptRanges::IsCjk(0x24E00));
    EXPECT_FALSE(ScriptRanges::IsCjk(0xA4D0));
}

TEST(CodePointEnumerator, WalksPairsAndLoneSurrogates) {
    // Four units, 0041 D83D DE00 DC00, make three code points, because the last low surrogate has
    // no partner.
    const std::u16string text = u"A\U0001F600\xDC00";
    EXPECT_EQ(CodePointEnumerator::CountCodePoints(text), 3);
    CodePointEnumerator e(text);
    EXPECT_THROW(e.Current(), InvalidOperationException);
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), 'A');
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.CurrentCodePoint(), 0x1F600);
    EXPECT_EQ(e.PeekNext(), 0xDC00);
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), 0xDC00);
    EXPECT_FALSE(e.MoveNext());
    EXPECT_EQ(e.Current(), 0xDC00);  // the last code point stays
    e.Reset();
    EXPECT_THROW(e.Current(), InvalidOperationException);
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), 'A');

    CodePointEnumerator nul(std::u16string(1, u'\0'));
    // A NUL unit is an ordinary code point 0, so the end of the text is signalled by -1.
    EXPECT_EQ(nul.PeekNext(), 0);
    ASSERT_TRUE(nul.MoveNext());
    EXPECT_EQ(nul.Current(), 0);
    EXPECT_EQ(nul.PeekNext(), -1);
    EXPECT_FALSE(nul.MoveNext());

    CodePointEnumerator absent;
    // The cast picks the pointer overload; a null text has nothing to walk.
    absent.SetText(static_cast<const std::u16string*>(nullptr));
    EXPECT_FALSE(absent.MoveNext());
}

TEST(SurrogateHelper, Arithmetic) {
    // The low ten bits of each half combine as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    EXPECT_EQ(SurrogateHelper::ToCodePoint(0xD83D, 0xDE00), 0x1F600);
    EXPECT_EQ(SurrogateHelper::CodePointToString(0x1F600), (std::u16string{0xD83D, 0xDE00}));
    EXPECT_EQ(SurrogateHelper::CodePointToString(0xD800), std::u16string(1, 0xD800));
    EXPECT_THROW(SurrogateHelper::CodePointToString(0x110000), ArgumentOutOfRangeException);
    EXPECT_THROW(SurrogateHelper::CharCount(-1), ArgumentOutOfRangeException);
    EXPECT_EQ(SurrogateHelper::CharCount(0x10000), 2);
    EXPECT_EQ(SurrogateHelper::CharCount(0xFFFF), 1);
    EXPECT_THROW(SurrogateHelper::ToCodePoint(0xDC00, 0xDC00), ArgumentOutOfRangeException);
    EXPECT_THROW(SurrogateHelper::ToCodePoint(0xD800, 0xD800), ArgumentOutOfRangeException);
    const std::u16string text = u"a\U0001F600\xD800";
    EXPECT_EQ(SurrogateHelper::CodePointAt(text, 1), 0x1F600);
    // Index 2 is the second half of the pair and comes back alone, with no step back to its start.
    // Index 3 has no unit after it and so forms no pair, and index 4 equals the length and is
    // rejected.
    EXPECT_EQ(SurrogateHelper::CodePointAt(text, 2), 0xDE00);
    EXPECT_EQ(SurrogateHelper::CodePointAt(text, 3), 0xD800);
    EXPECT_TRUE(SurrogateHelper::IsPairAt(text, 1));
    EXPECT_FALSE(SurrogateHelper::IsPairAt(text, 3));
    EXPECT_THROW(SurrogateHelper::CodePointAt(text, 4), ArgumentOutOfRangeException);
    EXPECT_THROW(SurrogateHelper::CodePointAt(static_cast<const std::u16string*>(nullptr), 0), ArgumentNullException);
    // The explicit length keeps the embedded NUL in the argument; a string built from the plain
    // literal would already end at it.
    EXPECT_EQ(SurrogateHelper::TruncateAtNul(std::u16string(u"ab\0cd", 5)), u"ab");
    EXPECT_EQ(SurrogateHelper::TruncateAtNul(u"abc"), u"abc");
}

TEST(CaseInsensitiveText, Comparisons) {
    EXPECT_LT(CaseInsensitiveText::CompareIgnoreCase(u"abc", u"ABD"), 0);
    EXPECT_EQ(CaseInsensitiveText::CompareIgnoreCase(u"a", u"A"), 0);
    EXPECT_EQ(CaseInsensitiveText::CompareIgnoreCase(u"ab", u"a"), 1);
    const std::u16string empty;
    // Null is distinct from an empty string and sorts below it.
    EXPECT_EQ(CaseInsensitiveText::CompareIgnoreCase(nullptr, &empty), -1);
    EXPECT_EQ(CaseInsensitiveText::CompareIgnoreCase(&empty, nullptr), 1);
    EXPECT_EQ(CaseInsensitiveText::CompareIgnoreCase(nullptr, nullptr), 0);
    // ASCII folds to upper case, so [ \ ] ^ _ ` sort after the letters.
    EXPECT_GT(CaseInsensitiveText::CompareIgnoreCase(u"_", u"z"), 0);
    EXPECT_EQ(CaseInsensitiveText::CompareIgnoreCase(u"\u00E9", u"\u00C9"), 0);
    // U+212A is the Kelvin sign, whose lower case is k, so folding reaches outside ASCII.
    EXPECT_EQ(CaseInsensitiveText::CompareIgnoreCase(u"k", u"\u212A"), 0);
    // Only the first two units count, so c against X is not seen; a length of 0 compares nothing
    // and gives 0.
    EXPECT_EQ(CaseInsensitiveText::CompareIgnoreCasePrefix(u"abc", u"ABX", 2), 0);
    EXPECT_EQ(CaseInsensitiveText::CompareIgnoreCasePrefix(u"abc", u"ABX", 0), 0);

    // With true, the second string need only be a prefix of the first, not the other way round.
    EXPECT_TRUE(CaseInsensitiveText::EqualsIgnoreCase(u"Arial Bold", u"arial", true));
    EXPECT_FALSE(CaseInsensitiveText::EqualsIgnoreCase(u"Arial Bold", u"arial", false));
    EXPECT_FALSE(CaseInsensitiveText::EqualsIgnoreCase(u"ar", u"arial", true));
    const std::u16string s = u"x";
    EXPECT_TRUE(CaseInsensitiveText::EqualsIgnoreCase(&s, &s, false));
    EXPECT_FALSE(CaseInsensitiveText::EqualsIgnoreCase(&s, nullptr, false));

    EXPECT_TRUE(CaseInsensitiveText::IsWhitespace(u'\t'));
    EXPECT_FALSE(CaseInsensitiveText::IsWhitespace(u'\v'));
    EXPECT_FALSE(CaseInsensitiveText::IsWhitespace(0x00A0));
}

TEST(StringComparers, OrdinalAndIgnoreCase) {
    const auto& ordinal = OrdinalStringComparer::Instance();
    const std::u16string a = u"B", b = u"a";
    // B is 0042 and a is 0061, so B comes first by value but after a once case is ignored.
    EXPECT_LT(ordinal.Compare(&a, &b), 0);
    EXPECT_LT(ordinal.Compare(nullptr, &a), 0);
    EXPECT_GT(IgnoreCaseStringComparer::Instance().Compare(&a, &b), 0);
    EXPECT_EQ(&OrdinalStringComparer::Instance(), &ordinal);
}
