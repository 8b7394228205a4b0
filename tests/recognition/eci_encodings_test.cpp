// ECI numbers as character sets: bytes as code units, the code pages behind
// the numbers, and the numbers the library has no character set for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/core/eci_encodings.hpp"

namespace zelkar::recognition {
namespace {

std::u16string Text(int32_t eci, std::vector<uint8_t> bytes) {
    std::u16string out;
    EciEncodings::AppendText(eci, bytes, out);
    return out;
}

TEST(EciEncodings, CharacterSetsByNumber) {
    EXPECT_EQ(Text(3, {0x41, 0xE9, 0x80}), u"A\u00E9\u0080");
    EXPECT_EQ(Text(899, {0x00, 0xFF}), std::u16string(u"\0\u00FF", 2));
    EXPECT_EQ(Text(26, {0xD0, 0x96, 0xF0, 0x9F, 0x98, 0x80}), u"\u0416\U0001F600");
    EXPECT_EQ(Text(26, {0xC3}), u"\uFFFD");  // cut short
    EXPECT_EQ(Text(7, {0xB6}), u"\u0416");   // ISO-8859-5
    EXPECT_EQ(Text(20, {0x82, 0xA0}), u"\u3042");  // Shift JIS
    EXPECT_EQ(Text(25, {0x04, 0x16}), u"\u0416");  // UTF-16BE
    EXPECT_EQ(Text(33, {0x16, 0x04}), u"\u0416");  // UTF-16LE
    EXPECT_EQ(Text(0, {0x82}), u"\u00E9");  // CP437
    for (int32_t eci : {0, 1, 3, 4, 11, 13, 15, 17, 20, 21, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 170, 899})
        EXPECT_TRUE(EciEncodings::Supported(eci)) << eci;
    for (int32_t eci : {-1, 12, 14, 16, 18, 19, 36, 999, 1000, 999999}) EXPECT_FALSE(EciEncodings::Supported(eci)) << eci;
}

}  // namespace
}  // namespace zelkar::recognition
