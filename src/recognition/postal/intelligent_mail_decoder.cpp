/*
 * Decodes 65 bar letters into the digits of an Intelligent Mail symbol. BarsToText works in a
 * fixed order: letters to ten characters, characters to codewords plus the check bits hidden in
 * them, codewords to one large number, then the check, and only then the digits. A step that finds
 * a contradiction throws through Fail, and DecodeBars turns the exception into an empty result, so
 * a caller can try the other orientation.
 */
#include "recognition/postal/intelligent_mail_decoder.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/core/large_integer.hpp"
#include "recognition/postal/postal_walk.hpp"
#include "symbology/postal_tables.hpp"

namespace zelkar::recognition {

namespace {

using Tables = symbology::IntelligentMailTables;

// Codeword + 1 of every 13-bit character, 0 for none.
const std::array<int16_t, 8192>& CodewordTable() {
    // Built once on first use; storing codeword + 1 lets the zero-filled entries mean no codeword,
    // which CodewordOf turns into -1.
    static const std::array<int16_t, 8192> table = [] {
        std::array<int16_t, 8192> t{};
        const auto& five = Tables::FiveOf13();
        const auto& two = Tables::TwoOf13();
        for (size_t i = 0; i < five.size(); ++i) t[five[i]] = static_cast<int16_t>(i + 1);
        for (size_t i = 0; i < two.size(); ++i) t[two[i]] = static_cast<int16_t>(1287 + i + 1);
        return t;
    }();
    return table;
}

[[noreturn]] void Fail() { throw ScanFailedException(); }

// The 102-bit value as 13 bytes, most significant first.
Tables::Value BytesOf(const LargeInteger& value) {
    Tables::Value bytes{};
    const auto& words = value.Magnitude();
    for (size_t i = 0; i < 13; ++i) {
        const size_t word = i / 4;
        // The magnitude words run from least to most significant; words beyond its end count as
        // zero, so a small value gets leading zero bytes.
        const uint32_t b = word < words.size() ? (words[word] >> (8 * (i % 4))) & 0xFF : 0;
        bytes[12 - i] = b;
    }
    const bool wider = std::any_of(words.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(words.size(), 4)),
                                   words.end(), [](uint32_t w) { return w != 0; });
    if ((bytes[0] & ~0x3Fu) != 0 || wider) Fail();  // more than 102 bits
    return bytes;
}

std::u16string Padded(int64_t value, size_t digits) {
    std::u16string text;
    for (; value > 0; value /= 10) text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
    if (text.size() < digits) text.insert(0, digits - text.size(), u'0');
    return text;
}

// The routing code of the value left after the tracking code.
std::u16string RoutingCode(const LargeInteger& r) {
    // Checked first, so the loop below stays within 64 bits. The ranges follow each other without
    // gaps: 0 is no code, 1 to 100000 five digits, 100001 to 1000100000 nine, the rest eleven;
    // 100001 itself gives nine zeros.
    if (LargeInteger::Compare(r, LargeInteger::FromInt64(101000100000)) > 0) Fail();
    int64_t v = 0;
    for (char16_t c : r.ToString()) v = v * 10 + (c - u'0');
    if (r.Sign() <= 0) return {};
    if (v > 1000100000) return Padded(v - 1000100001, 11);
    if (v > 100000) return Padded(v - 100001, 9);
    return Padded(v - 1, 5);
}

}  // namespace

int32_t IntelligentMailDecoder::CodewordOf(uint32_t character) {
    if (character >= 8192) return -1;
    return CodewordTable()[character] - 1;
}

bool IntelligentMailDecoder::HasValidLength(std::u16string_view text) {
    const size_t n = text.size();
    // 20 tracking digits followed by a routing code of 0, 5, 9 or 11 digits.
    return n == 20 || n == 25 || n == 29 || n == 31;
}

std::u16string IntelligentMailDecoder::BarsToText(std::u16string_view letters) {
    if (letters.size() != static_cast<size_t>(Tables::BarCount)) Fail();
    std::array<uint32_t, 10> characters{};
    for (size_t k = 0; k < letters.size(); ++k) {
        uint32_t ascender = 0, descender = 0;
        switch (letters[k]) {
            case u'A': ascender = 1; break;
            case u'D': descender = 1; break;
            case u'F': ascender = descender = 1; break;
            case u'T': break;
            default: Fail();
        }
        // Each bar adds one descender bit and one ascender bit at places the tables give: 65 bars
        // hold the 130 bits of ten 13-bit characters.
        characters[Tables::DescenderChar[k]] |= descender << Tables::DescenderBit[k];
        characters[Tables::AscenderChar[k]] |= ascender << Tables::AscenderBit[k];
    }
    std::array<int32_t, 10> codewords{};
    uint32_t fcs = 0;
    for (size_t i = 0; i < 10; ++i) {
        const int32_t straight = CodewordOf(characters[i]);
        const int32_t inverted = CodewordOf(~characters[i] & 0x1FFF);
        // Exactly one of the two readings may have a codeword; an inverted character sets its bit
        // of the frame check sequence.
        if ((straight < 0) == (inverted < 0)) Fail();
        codewords[i] = straight >= 0 ? straight : inverted;
        if (straight < 0) fcs |= 1u << i;
    }
    // The first codeword carries the eleventh check bit as an added 659: 700 means 41 with bit 10
    // set.
    if (codewords[0] >= 659) {
        codewords[0] -= 659;
        fcs |= 1u << 10;
    }
    if (codewords[9] % 2 != 0) Fail();  // J is always doubled
    codewords[9] /= 2;

    const LargeInteger base1365 = LargeInteger::FromInt32(1365);
    LargeInteger value = LargeInteger::Zero();
    // Horner's scheme in mixed radix: eight steps of 1365, then 636 to make room for the last
    // codeword.
    for (size_t i = 0; i < 8; ++i)
        value = LargeInteger::Multiply(LargeInteger::Add(value, LargeInteger::FromInt32(codewords[i])), base1365);
    value = LargeInteger::Add(
        LargeInteger::Multiply(LargeInteger::Add(value, LargeInteger::FromInt32(codewords[8])),
                               LargeInteger::FromInt32(636)),
        LargeInteger::FromInt32(codewords[9]));
    if (Tables::FrameCheckSequence(BytesOf(value)) != fcs) Fail();

    std::u16string digits = value.ToStringRadix(10);
    if (digits.size() < 18) digits.insert(0, 18 - digits.size(), u'0');
    const std::u16string tail = digits.substr(digits.size() - 18);
    const LargeInteger lead = LargeInteger::ParseDecimal(std::u16string_view(digits).substr(0, digits.size() - 18));
    LargeInteger second = LargeInteger::Zero(), first = LargeInteger::Zero();
    // The part above the low 18 digits is (routing * 10 + first) * 5 + second: 123 gives second 3,
    // first 4 and routing 2.
    const LargeInteger q = LargeInteger::DivRem(lead, LargeInteger::FromInt32(5), second);
    const LargeInteger routing = LargeInteger::DivRem(q, LargeInteger::FromInt32(10), first);
    std::u16string text;
    text.push_back(static_cast<char16_t>(u'0' + first.ToInt32()));
    text.push_back(static_cast<char16_t>(u'0' + second.ToInt32()));
    text += tail;
    text += RoutingCode(routing);
    return text;
}

std::optional<std::u16string> IntelligentMailDecoder::DecodeBars(std::u16string_view letters, bool upsideDown) {
    if (letters.size() != static_cast<size_t>(Tables::BarCount)) return std::nullopt;
    const std::u16string bars = upsideDown ? postal::TurnedLetters(letters, true) : std::u16string(letters);
    try {
        return BarsToText(bars);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace zelkar::recognition
