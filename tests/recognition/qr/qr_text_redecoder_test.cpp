// Re-reading of byte texts as UTF-8 or UTF-16 with a byte-order mark.
#include <gtest/gtest.h>

#include "recognition/qr/qr_text_redecoder.hpp"

namespace zelkar::recognition {
namespace {

TEST(QrTextRedecoder, Cases) {
    const struct {
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {u"\u00C3\u00A9", u"\u00E9"},                    // UTF-8 of e acute
        {u"plain ASCII", u"plain ASCII"},                 // no continuation byte
        {u"\u00E9", u"\u00E9"},                           // lead byte cut by the end, nothing seen
        {u"\u00E9t\u00E9", u"\u00E9t\u00E9"},             // lead byte followed by ASCII
        {std::u16string(u"\u00FF\u00FE\u0041\u0000", 4), u"A"},  // little-endian mark
        {std::u16string(u"\u00FE\u00FF\u0000\u0042", 4), u"B"},             // big-endian mark
        {u"\u00FF\u00FEA", u"\u00FF\u00FEA"},             // mark with an odd length
        {u"\u00EF\u00BB\u00BFabc", u"abc"},               // UTF-8 mark removed
        {u"\u6F22\u00C3\u00A9", u"\u6F22\u00C3\u00A9"},   // a character above 255
        {u"", u""},
        {u"\u00C3", u"\u00C3"},                           // lone lead byte
        {u"a\u00F0\u009F\u0098", u"a\uFFFD"},             // cut 4-byte sequence is accepted
    };
    for (const auto& c : cases) EXPECT_EQ(QrTextRedecoder::Redecode(c.in), c.out);
}

TEST(QrTextRedecoder, Utf8Shape) {
    const uint8_t overlong[] = {0xC0, 0x80};
    const uint8_t badContinuation[] = {0xE2, 0x28, 0xA1};
    const uint8_t euro[] = {0xE2, 0x82, 0xAC};
    const uint8_t beyond[] = {0xF5, 0x80, 0x80, 0x80};
    EXPECT_FALSE(QrTextRedecoder::LooksLikeUtf8(overlong));
    EXPECT_FALSE(QrTextRedecoder::LooksLikeUtf8(badContinuation));
    EXPECT_TRUE(QrTextRedecoder::LooksLikeUtf8(euro));
    EXPECT_FALSE(QrTextRedecoder::LooksLikeUtf8(beyond));
    EXPECT_FALSE(QrTextRedecoder::LooksLikeUtf8({}));
}

}  // namespace
}  // namespace zelkar::recognition
