/*
 * Checks conversion between UTF-8 and UTF-16, including malformed input on both sides, and case
 * mapping limited to ASCII letters.
 */
#include <gtest/gtest.h>

#include "util/text.hpp"

using namespace zelkar;

TEST(Text, Utf8RoundTripKeepsEveryScalarValueClass) {
    const std::u16string text = u"A\u00e9\u4e2d\U0001F600\u0000z";
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\0')).size(), 1u);  // U+0000 is ordinary
}

TEST(Text, MalformedUtf8GivesOneReplacementPerMaximalSubpart) {
    // E2 82 is one cut-off sequence and gives one replacement, but ED BF BF gives three because BF
    // may not follow ED.
    struct Case { const char* in; std::u16string out; } cases[] = {
        {"\x80\x80", u"\uFFFD\uFFFD"},
        {"\xE2\x82", u"\uFFFD"},
        {"\xF0\x9F\x98" "A", u"\uFFFDA"},
        {"\xC1\x81", u"\uFFFD\uFFFD"},
        {"\xED\xBF\xBF", u"\uFFFD\uFFFD\uFFFD"},
        {"\xF5\x80", u"\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << c.in;
}

TEST(Text, LoneSurrogatesEncodeAsReplacement) {
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    // The second literal is split because the a would otherwise be read as part of the hex escape.
    EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDC00), u'a'}), "\xEF\xBF\xBD" "a");
}

TEST(Text, AsciiCaseIsInvariant) {
    EXPECT_EQ(AsciiUpper(u"abz\u00e9i"), u"ABZ\u00e9I");
    EXPECT_EQ(AsciiLower(u"ABZ\u00c9I"), u"abz\u00c9i");
}
