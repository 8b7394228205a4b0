#pragma once
// Text filters, padding and the narrow/wide converter of the encoders, the
// EAN/UPC number sets and guards, and the shared character tests.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/text.hpp"

namespace zelkar::generation {

struct EncoderTextHelper {
    static constexpr std::u16string_view Digits = u"0123456789";
    // ISO 3779: digits and capital letters without I, O and Q.
    static constexpr std::u16string_view VinCharacters = u"0123456789ABCDEFGHJKLMNPRSTUVWXYZ";
    static constexpr std::u16string_view NormalGuard = u"101";
    static constexpr std::u16string_view CentreGuard = u"01010";
    // Number sets A, B and C of ISO/IEC 15420, 7 modules each, index = digit.
    static const std::array<std::u16string_view, 10>& SetA();
    static const std::array<std::u16string_view, 10>& SetB();
    static const std::array<std::u16string_view, 10>& SetC();

    // The characters of the text that occur in the allowed text, in order.
    static std::u16string KeepAllowedChars(std::u16string_view text, std::u16string_view allowed);
    // Filtered, cut to the length and padded with '0' (left when padLeft);
    // a null or blank text counts as empty.
    static std::u16string FilterAndPad(const std::u16string* text, std::u16string_view allowed, int32_t length,
                                       bool padLeft);
    static std::u16string FilterAndPad(std::u16string_view text, std::u16string_view allowed, int32_t length,
                                       bool padLeft);
    // 'n'/'w' element widths (bars and spaces alternating from a bar) to symbols.
    static std::u16string WideNarrowToModules(std::u16string_view widths);
    // White space as the platform defines it, trimmed at both ends.
    static std::u16string_view Trim(std::u16string_view text) { return TrimWhiteSpace(text); }
    static bool IsBlank(std::u16string_view text) { return IsBlankText(text); }
};

struct CharTests {
    static constexpr bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
    static constexpr bool IsLetterOfCase(char16_t c, bool upper) {
        return upper ? (c >= u'A' && c <= u'Z') : (c >= u'a' && c <= u'z');
    }
    static constexpr bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
    // White space of the platform (Unicode Zs/Zl/Zp, tab to carriage return, U+0085).
    static constexpr bool IsWhiteSpace(char16_t c) { return IsWhiteSpaceUnit(c); }
    // The digits of the text, in order.
    static std::u16string KeepDigits(std::u16string_view text);
    // Not empty and only '0'..'9'.
    static bool IsAllDigits(std::u16string_view text);
    // Every character 0-9 or A-Z, or (strict clear) one of " $%*+-./:".
    static bool IsUpperAlnumText(std::u16string_view text, bool strict);
    // n characters '0'/'1', the most significant of the low n bits first.
    static std::u16string ToBinaryDigits(int64_t value, int32_t n);
};

// The EAN/UPC 2- and 5-digit add-on.
struct EanSupplement {
    static constexpr std::u16string_view Guard = u"1011";
    static constexpr std::u16string_view Delineator = u"01";
    // The add-on pattern, or the empty text when it cannot be encoded.
    static std::u16string Encode(std::u16string_view text);
    // Sum of the digits weighted 3 (even positions) and 9 (odd), mod 10.
    static int32_t ParityChecksum(std::u16string_view text);
};

}  // namespace zelkar::generation
