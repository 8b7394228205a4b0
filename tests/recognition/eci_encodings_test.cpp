// ECI numbers as character sets: bytes as code units, the code pages behind
// the numbers against the platform's iconv tables, and the numbers the
// library has no character set for.
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>
#include <vector>

#include "recognition/core/eci_encodings.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

std::u16string Text(int32_t eci, std::vector<uint8_t> bytes) {
    std::u16string out;
    EciEncodings::AppendText(eci, bytes, out);
    return out;
}

// One byte through iconv; empty where the charset leaves it undefined.
std::u16string Iconv(const char* charset, uint8_t byte) {
    iconv_t cd = iconv_open("UTF-16LE", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return u"";
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* pin = in;
    char* pout = out;
    size_t inLeft = 1, outLeft = sizeof out;
    const size_t done = iconv(cd, &pin, &inLeft, &pout, &outLeft);
    iconv_close(cd);
    std::u16string s;
    if (done == static_cast<size_t>(-1)) return s;
    for (size_t i = 0; i + 1 < sizeof out - outLeft; i += 2)
        s.push_back(static_cast<char16_t>(static_cast<uint8_t>(out[i]) | (static_cast<uint8_t>(out[i + 1]) << 8)));
    return s;
}

TEST(EciEncodings, CharacterSetsByNumber) {
    EXPECT_EQ(Text(3, {0x41, 0xE9, 0x80}), u"A\u00E9\u0080");
    EXPECT_EQ(Text(899, {0x00, 0xFF}), std::u16string(u"\0\u00FF", 2));
    EXPECT_EQ(Text(26, {0xD0, 0x96, 0xF0, 0x9F, 0x98, 0x80}), u"\u0416\U0001F600");
    EXPECT_EQ(Text(26, {0xC3}), u"\uFFFD");  // cut short
    EXPECT_EQ(Text(20, {0x82, 0xA0}), u"\u3042");  // Shift JIS
    EXPECT_EQ(Text(25, {0x04, 0x16}), u"\u0416");  // UTF-16BE
    EXPECT_EQ(Text(33, {0x16, 0x04}), u"\u0416");  // UTF-16LE
    EXPECT_EQ(Text(34, {0, 0, 0x04, 0x16}), u"\u0416");  // UTF-32BE
    EXPECT_EQ(Text(0, {0x82}), u"\u00E9");  // CP437
    EXPECT_EQ(Text(28, {0xA4, 0x40}), u"\u4E00");  // Big5
    EXPECT_EQ(Text(29, {0xBA, 0xBA}), u"\u6C49");  // GB 2312
    EXPECT_EQ(Text(30, {0xB0, 0xA1}), u"\uAC00");  // EUC-KR
    EXPECT_EQ(Text(32, {0x81, 0x30, 0x81, 0x30}), u"\u0080");  // GB 18030 four-byte form
    for (int32_t eci = 0; eci <= 35; ++eci)
        EXPECT_EQ(EciEncodings::Supported(eci), eci != 14 && eci != 19) << eci;
    for (int32_t eci : {170, 899}) EXPECT_TRUE(EciEncodings::Supported(eci)) << eci;
    for (int32_t eci : {-1, 36, 900, 999, 1000, 810900, 999999}) EXPECT_FALSE(EciEncodings::Supported(eci)) << eci;
    EXPECT_THROW(Text(14, {0x41}), ArgumentException);
}

// The single-byte pages as the register assigns them.
TEST(EciEncodings, SingleBytePagesAsIconvHasThem) {
    const struct {
        int32_t eci;
        const char* charset;
    } pages[] = {{2, "CP437"},        {4, "ISO-8859-2"},   {5, "ISO-8859-3"},   {6, "ISO-8859-4"},
                 {7, "ISO-8859-5"},   {8, "ISO-8859-6"},   {9, "ISO-8859-7"},   {10, "ISO-8859-8"},
                 {11, "ISO-8859-9"},  {12, "ISO-8859-10"}, {13, "ISO-8859-11"}, {15, "ISO-8859-13"},
                 {16, "ISO-8859-14"}, {17, "ISO-8859-15"}, {18, "ISO-8859-16"}, {21, "CP1250"},
                 {22, "CP1251"},      {23, "CP1252"},      {24, "CP1256"}};
    for (const auto& p : pages) {
        for (int b = 0x80; b <= 0xFF; ++b) {
            const std::u16string expected = Iconv(p.charset, static_cast<uint8_t>(b));
            if (expected.empty()) continue;  // undefined in that page
            EXPECT_EQ(Text(p.eci, {static_cast<uint8_t>(b)}), expected) << "ECI " << p.eci << " byte " << b;
        }
    }
    // 8859-10, not 8859-4: A2 is E with macron, not kra.
    EXPECT_EQ(Text(12, {0xA2}), u"\u0112");
}

}  // namespace
}  // namespace zelkar::recognition
