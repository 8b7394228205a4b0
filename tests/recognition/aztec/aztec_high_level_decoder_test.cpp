// Aztec bits to text: modes, shifts and latches, binary shift, FLG(n) with
// FNC1 and ECI, and the short and malformed inputs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "recognition/aztec/aztec_high_level_decoder.hpp"
#include "recognition/core/gs1_element_formatter.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

// Codes as (value, width) pairs, written most significant bit first.
std::string Bits(std::initializer_list<std::pair<int, int>> codes) {
    std::string s;
    for (auto [value, width] : codes)
        for (int b = width - 1; b >= 0; --b) s.push_back(((value >> b) & 1) ? '1' : '0');
    return s;
}

std::pair<int, int> U(int code) { return {code, 5}; }  // a 5-bit code
std::pair<int, int> D(int code) { return {code, 4}; }  // a Digit-mode code
std::pair<int, int> Byte(int value) { return {value, 8}; }

std::optional<std::u16string> Decode(const std::string& bits) { return AztecHighLevelDecoder().Decode(bits); }

constexpr char16_t kFnc1 = Gs1ElementFormatter::kFnc1;

TEST(AztecHighLevelDecoder, ModesShiftsAndLatches) {
    struct Case {
        const char* name;
        std::string bits;
        std::u16string text;
    };
    const Case cases[] = {
        {"P/S then Upper again", Bits({U(0), U(6), U(2)}), u"!A"},
        {"U/S lasts one character", Bits({U(28), U(2), U(28), U(3), U(4)}), u"aBc"},
        {"Digit latch and U/S", Bits({U(30), D(3), D(4), D(15), U(2), D(5)}), u"12A3"},
        {"Digit comma, point, U/L", Bits({U(30), D(12), D(13), D(14), U(27)}), u",.Z"},
        {"Mixed, P/L and U/L", Bits({U(29), U(20), U(30), U(6), U(31), U(27)}), u"@!Z"},
        {"Mixed controls and DEL", Bits({U(29), U(2), U(14), U(15), U(19), U(27)}), u"\x01\x0D\x1B\x1F\x7F"},
        {"Punct pairs", Bits({U(0), U(2), U(0), U(3), U(0), U(4), U(0), U(5)}), u"\r\n. , : "},
        {"Lower space and letters", Bits({U(28), U(1), U(27)}), u" z"},
        {"Five bits of code 1", Bits({U(1)}), u" "},
        {"Padding bits are ignored", Bits({U(2)}) + "111", u"A"},
        {"Digit padding U/S", Bits({U(30), D(3), D(15)}) + "111", u"1"},
        {"FLG(0) mid-text", Bits({U(2), U(0), U(0), {0, 3}, U(3)}), std::u16string(u"A") + kFnc1 + u"B"},
        {"FLG(0) from Lower", Bits({U(28), U(2), U(0), U(0), {0, 3}, U(3)}), std::u16string(u"a") + kFnc1 + u"b"},
    };
    for (const Case& c : cases) {
        const auto text = Decode(c.bits);
        ASSERT_TRUE(text.has_value()) << c.name;
        EXPECT_EQ(*text, c.text) << c.name;
    }
}

TEST(AztecHighLevelDecoder, BinaryShift) {
    // Five-bit length.
    EXPECT_EQ(Decode(Bits({U(2), U(31), U(2), Byte(0xE9), Byte(0x00), U(3)})), std::u16string(u"A\u00E9") + u'\0' + u"B");
    // Length 0 with the 11-bit extension: 31 + 0 bytes.
    std::string bits = Bits({U(31), U(0), {0, 11}});
    for (int i = 0; i < 31; ++i) bits += Bits({Byte('x')});
    EXPECT_EQ(Decode(bits), std::u16string(31, u'x'));
    // 31 + 9 = 40 bytes.
    bits = Bits({U(31), U(0), {9, 11}});
    for (int i = 0; i < 40; ++i) bits += Bits({Byte(0xFF)});
    EXPECT_EQ(Decode(bits), std::u16string(40, u'\u00FF'));
    // From Lower the mode stays Lower afterwards.
    EXPECT_EQ(Decode(Bits({U(28), U(31), U(1), Byte('!'), U(2)})), u"!a");
    // Announced bytes past the end give no text.
    EXPECT_EQ(Decode(Bits({U(2), U(31), U(3)}) + "1111"), u"A");
    EXPECT_EQ(Decode(Bits({U(31)})), u"");
}

TEST(AztecHighLevelDecoder, EciDesignators) {
    // FLG(2) 26: UTF-8 for the bytes that follow.
    EXPECT_EQ(Decode(Bits({U(0), U(0), {2, 3}, D(4), D(8), U(31), U(2), Byte(0xD0), Byte(0x96)})), u"\u0416");
    // FLG(1) 7 (ISO-8859-5), then back to ISO-8859-1 with FLG(1) 3.
    EXPECT_EQ(Decode(Bits({U(0), U(0), {1, 3}, D(9), U(31), U(1), Byte(0xB6), U(0), U(0), {1, 3}, D(5), U(31),
                           U(1), Byte(0xB6)})),
              u"\u0416\u00B6");
    // FLG(6) 000026 with leading zeros; the mode returns after the shift.
    EXPECT_EQ(Decode(Bits({U(28), U(0), U(0), {6, 3}, D(2), D(2), D(2), D(2), D(4), D(8), U(2)})), u"a");
    // A UTF-8 sequence may span a binary shift and letters.
    EXPECT_EQ(Decode(Bits({U(0), U(0), {2, 3}, D(4), D(8), U(31), U(1), Byte(0xC3), U(31), U(1), Byte(0xA9), U(2)})),
              u"\u00E9A");
}

TEST(AztecHighLevelDecoder, InputsThatGiveNoText) {
    const std::pair<const char*, std::string> cases[] = {
        {"four bits", "0000"},
        {"empty", ""},
        {"FLG(7)", Bits({U(2), U(0), U(0), {7, 3}})},
        {"FLG cut short", Bits({U(2), U(0), U(0)}) + "01"},
        {"ECI digit code 12", Bits({U(0), U(0), {1, 3}, D(12)})},
        {"ECI digit code 1", Bits({U(0), U(0), {1, 3}, D(1)})},
        {"ECI digits cut short", Bits({U(0), U(0), {2, 3}, D(4)})},
        {"data after ECI 999999", Bits({U(0), U(0), {6, 3}, D(11), D(11), D(11), D(11), D(11), D(11), U(2)})},
    };
    for (const auto& [name, bits] : cases) EXPECT_FALSE(Decode(bits).has_value()) << name;
    // An ECI without a character set and with no data after it does no harm.
    EXPECT_EQ(Decode(Bits({U(2), U(0), U(0), {6, 3}, D(11), D(11), D(11), D(11), D(11), D(11)})), u"A");
}

TEST(AztecHighLevelDecoder, CodeWidthsAndTables) {
    EXPECT_EQ(AztecHighLevelDecoder::CodeWidth(AztecHighLevelDecoder::kPunct), 5);
    EXPECT_EQ(AztecHighLevelDecoder::CodeWidth(AztecHighLevelDecoder::kDigit), 4);
    EXPECT_THROW(AztecHighLevelDecoder::CodeWidth(5), ArgumentOutOfRangeException);
    // No table has entries for its shift and latch codes.
    for (int mode = 0; mode < 4; ++mode) {
        EXPECT_FALSE(AztecHighLevelDecoder::LookUpCharacter(mode, 0)) << mode;
        EXPECT_FALSE(AztecHighLevelDecoder::LookUpCharacter(mode, 31)) << mode;
    }
    EXPECT_FALSE(AztecHighLevelDecoder::LookUpCharacter(AztecHighLevelDecoder::kUpper, 28));
    EXPECT_FALSE(AztecHighLevelDecoder::LookUpCharacter(AztecHighLevelDecoder::kDigit, 14));
    EXPECT_EQ(AztecHighLevelDecoder::LookUpCharacter(AztecHighLevelDecoder::kPunct, 30), "}");
    EXPECT_EQ(AztecHighLevelDecoder::LookUpCharacter(AztecHighLevelDecoder::kMixed, 1), " ");
}

}  // namespace
}  // namespace zelkar::recognition
