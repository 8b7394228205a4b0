/*
 * Turns encoder text into clean digit strings and into strings of bar and space modules. The text
 * filters keep allowed characters and bring them to a fixed length, while the converters map
 * element widths, numbers or digits to pattern characters. The add-on encoder ties the parts
 * together: it checks its digits, has the symbology code choose a number set for each one, then
 * joins patterns from sets A and B. The functions keep no state between calls, and the tables are
 * constant.
 */
#include "generation/core/encoder_text_helper.hpp"

#include <array>
#include <span>
#include <vector>

#include "symbology/ean_add_on_sets.hpp"

namespace zelkar::generation {

// ---- EncoderTextHelper ------------------------------------------------------

const std::array<std::u16string_view, 10>& EncoderTextHelper::SetA() {
    // Static storage keeps the returned reference valid after the call. Each pattern starts with a
    // space module, ends with a bar module and has an odd number of 1s.
    static constexpr std::array<std::u16string_view, 10> kSet = {
        u"0001101", u"0011001", u"0010011", u"0111101", u"0100011",
        u"0110001", u"0101111", u"0111011", u"0110111", u"0001011",
    };
    return kSet;
}

const std::array<std::u16string_view, 10>& EncoderTextHelper::SetB() {
    // Each entry is the set C entry read backwards, 0100111 against 1110010 for digit 0, and has
    // an even number of 1s. A change to one table must be carried into the others.
    static constexpr std::array<std::u16string_view, 10> kSet = {
        u"0100111", u"0110011", u"0011011", u"0100001", u"0011101",
        u"0111001", u"0000101", u"0010001", u"0001001", u"0010111",
    };
    return kSet;
}

const std::array<std::u16string_view, 10>& EncoderTextHelper::SetC() {
    // Each entry is the set A entry with 0 and 1 exchanged: 0001101 becomes 1110010.
    static constexpr std::array<std::u16string_view, 10> kSet = {
        u"1110010", u"1100110", u"1101100", u"1000010", u"1011100",
        u"1001110", u"1010000", u"1000100", u"1001000", u"1110100",
    };
    return kSet;
}

std::u16string EncoderTextHelper::KeepAllowedChars(std::u16string_view text, std::u16string_view allowed) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (allowed.find(c) != std::u16string_view::npos) out.push_back(c);
    }
    return out;
}

std::u16string EncoderTextHelper::FilterAndPad(const std::u16string* text, std::u16string_view allowed,
                                               int32_t length, bool padLeft) {
    return FilterAndPad(text ? std::u16string_view(*text) : std::u16string_view(), allowed, length, padLeft);
}

std::u16string EncoderTextHelper::FilterAndPad(std::u16string_view text, std::u16string_view allowed, int32_t length,
                                               bool padLeft) {
    // Matters when the allowed characters include a space: without it a blank text would keep its
    // spaces instead of becoming all padding.
    if (IsBlank(text)) text = {};
    // Filtering comes before the cut, so dropped characters use up no length: "12-34" with digits
    // allowed gives "001234" for length 6 padded left, and "123" for length 3.
    std::u16string kept = KeepAllowedChars(text, allowed);
    const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
    // The cut takes characters off the right end even when padLeft is set.
    if (kept.size() > n) kept.resize(n);
    if (kept.size() < n) {
        const std::u16string pad(n - kept.size(), u'0');
        kept = padLeft ? pad + kept : kept + pad;
    }
    return kept;
}

std::u16string EncoderTextHelper::WideNarrowToModules(std::u16string_view widths) {
    std::u16string out;
    out.reserve(widths.size());
    for (size_t i = 0; i < widths.size(); ++i) {
        char16_t c = widths[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        // Position alone decides bar or space, so "nwwn" gives "1*20". A character other than n or
        // w adds no output but still takes a position, which shifts the alternation after it.
        const bool bar = i % 2 == 0;
        if (c == u'n') {
            out.push_back(bar ? u'1' : u'0');
        } else if (c == u'w') {
            out.push_back(bar ? u'2' : u'*');
        }
    }
    return out;
}

// ---- CharTests --------------------------------------------------------------

std::u16string CharTests::KeepDigits(std::u16string_view text) {
    std::u16string out;
    for (char16_t c : text) {
        if (IsDigit(c)) out.push_back(c);
    }
    return out;
}

bool CharTests::IsAllDigits(std::u16string_view text) {
    if (text.empty()) return false;
    for (char16_t c : text) {
        if (!IsDigit(c)) return false;
    }
    return true;
}

bool CharTests::IsUpperAlnumText(std::u16string_view text, bool strict) {
    static constexpr std::u16string_view kExtra = u" $%*+-./:";
    // Empty text passes here, unlike in IsAllDigits.
    for (char16_t c : text) {
        if (IsDigit(c) || (c >= u'A' && c <= u'Z')) continue;
        if (!strict && kExtra.find(c) != std::u16string_view::npos) continue;
        return false;
    }
    return true;
}

std::u16string CharTests::ToBinaryDigits(int64_t value, int32_t n) {
    if (n < 1) return {};
    std::u16string out(static_cast<size_t>(n), u'0');
    const auto bits = static_cast<uint64_t>(value);
    // Stops at 64 because a wider shift of a 64-bit value is undefined; further places on the left
    // stay '0'. Value 5 with n = 4 gives "0101".
    for (int32_t k = 0; k < n && k < 64; ++k) {
        if ((bits >> k) & 1u) out[static_cast<size_t>(n - 1 - k)] = u'1';
    }
    return out;
}

// ---- EanSupplement ----------------------------------------------------------

int32_t EanSupplement::ParityChecksum(std::u16string_view text) {
    std::vector<int32_t> digits(text.size());
    // No digit test is made here, so the caller must pass '0' to '9' only.
    for (size_t i = 0; i < text.size(); ++i) digits[i] = static_cast<int32_t>(text[i]) - u'0';
    return symbology::AddOnCheck(digits);
}

std::u16string EanSupplement::Encode(std::u16string_view text) {
    // Two digits take the 2-digit sets; three to five the first sets of the
    // 5-digit ones (missing digits add nothing to the check).
    if (text.size() < 2 || text.size() > 5) return {};
    std::array<int32_t, 5> digits{};
    for (size_t i = 0; i < text.size(); ++i) {
        if (!CharTests::IsDigit(text[i])) return {};
        digits[i] = static_cast<int32_t>(text[i]) - u'0';
    }
    // Three or four digits are followed by the zeros the array started with, so five entries are
    // still passed on.
    const size_t entries = text.size() == 2 ? 2 : 5;
    const uint32_t sets = symbology::AddOnNumberSets(std::span<const int32_t>(digits.data(), entries));
    std::u16string pattern(Guard);
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0) pattern += Delineator;
        // The first digit reads the highest bit: bit 4 down to bit 0 for five entries, bits 4 to 2
        // for a three-digit text.
        const bool setB = ((sets >> (entries - 1 - i)) & 1u) != 0;
        const auto& set = setB ? EncoderTextHelper::SetB() : EncoderTextHelper::SetA();
        pattern += set[static_cast<size_t>(text[i] - u'0')];
    }
    return pattern;
}

}  // namespace zelkar::generation
