// ECC 200 encodation decoding: the six schemes, their shifts and latches,
// FNC1, ECI, macros, trailing zero codewords, and codeword lists written by
// dmtxwrite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/datamatrix/datamatrix_encodation_decoder.hpp"
#include "recognition/datamatrix/datamatrix_test_support.hpp"

namespace zelkar::recognition {
namespace {

constexpr char16_t kFnc1 = DataMatrixEncodationDecoder::kFnc1;

std::optional<std::u16string> DecodeCw(const std::vector<uint8_t>& cw) { return DataMatrixEncodationDecoder::Decode(cw); }

TEST(DataMatrixEncodation, SchemesShiftsAndLatches) {
    struct Case {
        std::vector<uint8_t> codewords;
        std::u16string text;
    };
    const Case cases[] = {
        {{66, 67, 129, 175, 70}, u"AB"},                   // nothing is read after a pad
        {{142}, u"12"},
        {{131}, u"01"},
        {{235, 66}, u"\u00c1"},                            // upper shift
        {{235, 142, 66}, u"12\u00c1"},                     // the shift survives a digit pair
        {{232, 49, 50}, std::u16string(1, kFnc1) + u"01"}, // FNC1 is the out-of-band marker
        {{111, 235, 105}, u"n\u00e8"},                     // 'è' stays a letter
        {{230, 89, 233}, u"ABC"},
        {{239, 89, 233}, u"abc"},
        {{238, 89, 233}, u"ABC"},
        {{230, 89, 233, 67}, u"ABCB"},                     // a last single codeword is ASCII
        {{239, 89, 233, 67}, u"abcB"},
        {{238, 89, 233, 67}, u"ABCB"},
        {{230, 4, 140}, u"\x1d "},                         // C40 shift 1: a control character
        {{230, 89, 233, 254, 66}, u"ABCA"},                // unlatch
        {{240, 4, 32, 223}, u"ABC"},                       // EDIFACT, unlatch as the fourth value
        {{240, 4, 32, 223, 67}, u"ABCB"},
        {{240, 66, 67}, u"AB"},                            // two codewords after the latch: ASCII
        {{231, 45, 2}, u"A"},                              // Base 256, length 1
        {{231, 44, 2, 3}, std::u16string{char16_t(65), char16_t(172)}},  // length 0: to the end
        {{129}, u""},
    };
    for (const auto& c : cases) {
        const auto text = DecodeCw(c.codewords);
        ASSERT_TRUE(text.has_value()) << ::testing::PrintToString(c.codewords);
        EXPECT_EQ(*text, c.text) << ::testing::PrintToString(c.codewords);
    }
}

TEST(DataMatrixEncodation, TrailingZeroCodewordsAreData) {
    // EDIFACT values 1, 0, 0, 0: "A@@@".
    EXPECT_EQ(DecodeCw({240, 4, 0, 0}), std::u16string(u"A@@@"));
    // A C40 pair whose second codeword is 0 (values 15, 39, 39: "BZZ").
    EXPECT_EQ(DecodeCw({230, 100, 0}), std::u16string(u"BZZ"));
    // ASCII codeword 0 carries nothing.
    EXPECT_EQ(DecodeCw({66, 0, 0}), std::u16string(u"A"));
}

TEST(DataMatrixEncodation, EciMacrosAndStructuredAppend) {
    // ECI 3 (ISO-8859-1) selects nothing new: the designator is not data.
    EXPECT_EQ(DecodeCw({241, 4, 66}), std::u16string(u"A"));
    // ECI 26: the following bytes are UTF-8 (Base 256 field "Ж" = D0 96).
    const uint8_t p3 = static_cast<uint8_t>((0x02 + (149 * 4) % 255 + 1) % 256);
    const uint8_t p4 = static_cast<uint8_t>((0xD0 + (149 * 5) % 255 + 1) % 256);
    const uint8_t p5 = static_cast<uint8_t>((0x96 + (149 * 6) % 255 + 1) % 256);
    EXPECT_EQ(DecodeCw({241, 27, 231, p3, p4, p5}), std::u16string(u"\u0416"));
    // ECI 7 (ISO-8859-5): byte B6 is the Cyrillic letter Zhe; the upper shift makes it.
    EXPECT_EQ(DecodeCw({241, 8, 235, 55}), std::u16string(u"\u0416"));
    // Macro 05: header before the data, trailer after it.
    EXPECT_EQ(DecodeCw({236, 66}), std::u16string(u"[)>\x1e" u"05\x1d" u"A\x1e\x04"));
    // Structured append: its three codewords are not data.
    EXPECT_EQ(DecodeCw({233, 18, 1, 2, 66}), std::u16string(u"A"));
    // Reader programming carries no data.
    EXPECT_EQ(DecodeCw({234, 37, 74}), std::u16string(u"$I"));
}

TEST(DataMatrixEncodation, ValuesOutsideTheSetsAndShortFieldsFail) {
    EXPECT_FALSE(DecodeCw({230, 250, 1}).has_value());      // C40 value 40 in the basic set
    EXPECT_FALSE(DecodeCw({239, 17, 172}).has_value());  // Text shift 3 value 33
    EXPECT_FALSE(DecodeCw({231, 48}).has_value());          // Base 256 length 4, no bytes
    EXPECT_FALSE(DecodeCw({241}).has_value());              // ECI without its designator
}

TEST(DataMatrixEncodation, Unrandomize255AndTriplets) {
    EXPECT_EQ(DataMatrixEncodationDecoder::Unrandomize255(45, 2), 1);
    EXPECT_EQ(DataMatrixEncodationDecoder::Unrandomize255(2, 3), 65);
    const auto t = DataMatrixEncodationDecoder::UnpackTriplet(89, 233);
    EXPECT_EQ(t, (std::array<int32_t, 3>{14, 15, 16}));
}

TEST(DataMatrixEncodation, CodewordsOfDmtxwriteInEverySchemeDecode) {
    struct Case {
        const char* scheme;
        std::string data;
    };
    const Case cases[] = {
        {"a", "Hello, World 2024!"},  {"c", "ABCDEFGHIJ 0123456789XY"}, {"c", "Mixed case C40 text"},
        {"t", "lower case text 42"},  {"t", "Text With CAPITALS"},       {"x", "X12*ANSI>DATA 0123"},
        {"e", "EDIFACT DATA: 0123?"}, {"8", "Base 256 bytes"},           {"a", "123456789012"},
    };
    for (const auto& c : cases) {
        const auto cw = testing::DmtxCodewords(c.data, std::string("-e ") + c.scheme);
        ASSERT_FALSE(cw.empty()) << c.scheme << " " << c.data;
        const auto text = DecodeCw(cw);
        ASSERT_TRUE(text.has_value()) << c.scheme << " " << c.data;
        EXPECT_EQ(*text, std::u16string(c.data.begin(), c.data.end())) << c.scheme;
    }
}

}  // namespace
}  // namespace zelkar::recognition
