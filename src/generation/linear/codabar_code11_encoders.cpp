/*
 * Turns text into module patterns for Codabar and Code 11. Both encoders filter the text, frame it
 * with start and stop characters, map each character to a value and append the pattern at that
 * index. Encode also sets DisplayText, and for Code 11 CheckText, as side effects on the renderer.
 * The pattern tables are built once, on first use, and their order must match the values from
 * GetCharValue.
 */
#include "generation/linear/codabar_code11_encoders.hpp"

#include "generation/core/encoder_text_helper.hpp"
#include "symbology/check_digit.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {

// ---- Codabar ----------------------------------------------------------------

const std::array<std::u16string, 20>& CodabarEncoder::Patterns() {
    // Seven elements (bar first) and the narrow inter-character gap.
    static const std::array<std::u16string, 20> patterns = [] {
        static constexpr std::array<std::u16string_view, 20> kWidths = {
            u"nnnnnwwn", u"nnnnwwnn", u"nnnwnnwn", u"wwnnnnnn", u"nnwnnwnn",  // 0-4
            u"wnnnnwnn", u"nwnnnnwn", u"nwnnwnnn", u"nwwnnnnn", u"wnnwnnnn",  // 5-9
            u"nnnwwnnn", u"nnwwnnnn", u"wnnnwnwn", u"wnwnnnwn", u"wnwnwnnn",  // - $ : / .
            u"nnwnwnwn", u"nnwwnwnn", u"nwnwnnwn", u"nnnwnwwn", u"nnnwwwnn",  // + A B C D
        };
        std::array<std::u16string, 20> out;
        for (size_t i = 0; i < out.size(); ++i) out[i] = EncoderTextHelper::WideNarrowToModules(kWidths[i]);
        return out;
    }();
    return patterns;
}

// The result is an index into Patterns(). Lower-case letters are not accepted, so a start or stop
// character given as 'a' throws.
int32_t CodabarEncoder::GetCharValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    switch (c) {
        case u'-': return 10;
        case u'$': return 11;
        case u':': return 12;
        case u'/': return 13;
        case u'.': return 14;
        case u'+': return 15;
        case u'A': return 16;
        case u'B': return 17;
        case u'C': return 18;
        case u'D': return 19;
        default:
            throw BarcodeException("The character cannot be drawn in Codabar.");
    }
}

std::u16string CodabarEncoder::FilterInput(const std::u16string& text) {
    return EncoderTextHelper::KeepAllowedChars(text, AllowedChars);
}

std::u16string CodabarEncoder::Encode(const std::u16string& text) {
    // The qualified call bypasses virtual dispatch, so an override of FilterInput in a derived
    // class has no effect here.
    const std::u16string filtered = CodabarEncoder::FilterInput(text);
    DisplayText = filtered;
    // Added after filtering, since A to D are not in AllowedChars. With start A and stop B, "12-3"
    // becomes "A12-3B"; an empty text still gives the start and stop patterns.
    const std::u16string symbol = std::u16string(1, Engine.CodabarStartChar) + filtered + std::u16string(1, Engine.CodabarStopChar);
    if (Engine.ShowStartCharAndStopChar) DisplayText = symbol;
    std::u16string pattern;
    // Each pattern brings its own gap, so they are joined without a separator.
    for (char16_t c : symbol) pattern += Patterns()[static_cast<size_t>(GetCharValue(c))];
    return pattern;
}

// ---- Code 11 ----------------------------------------------------------------

const std::array<std::u16string, 12>& Code11Encoder::Patterns() {
    static const std::array<std::u16string, 12> patterns = [] {
        static constexpr std::array<std::u16string_view, 12> kWidths = {
            u"nnnnwn", u"wnnnwn", u"nwnnwn", u"wwnnnn", u"nnwnwn", u"wnwnnn",
            u"nwwnnn", u"nnnwwn", u"wnnwnn", u"wnnnnn", u"nnwnnn", u"nnwwnn",
        };
        std::array<std::u16string, 12> out;
        for (size_t i = 0; i < out.size(); ++i) out[i] = EncoderTextHelper::WideNarrowToModules(kWidths[i]);
        return out;
    }();
    return patterns;
}

// Gives at most 10, so text can never select entry 11, the start/stop pattern; Encode picks that
// one directly.
int32_t Code11Encoder::GetCharValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c == u'-') return 10;
    throw BarcodeException("The character cannot be drawn in Code 11.");
}

std::u16string Code11Encoder::FilterInput(const std::u16string& text) {
    return EncoderTextHelper::KeepAllowedChars(text, AllowedChars);
}

std::u16string Code11Encoder::Encode(const std::u16string& text) {
    std::u16string symbol = Code11Encoder::FilterInput(text);
    // Taken before the check characters are appended, so these reach the bars and CheckText but
    // not DisplayText.
    DisplayText = symbol;
    if (Engine.UseChecksum == 1 || Engine.UseChecksum == 2) {
        // Without a result the symbol is drawn with no check characters, and CheckText is left as
        // it was.
        if (const auto check = CheckDigitFactory::CheckTextFor(SymbologyType::Code11, symbol)) {
            CheckText = *check;
            symbol += *check;
        }
    }
    // The same entry opens and closes the symbol: "12" without a check uses entries 11, 1, 2, 11.
    std::u16string pattern = Patterns()[11];
    for (char16_t c : symbol) pattern += Patterns()[static_cast<size_t>(GetCharValue(c))];
    pattern += Patterns()[11];
    return pattern;
}

}  // namespace zelkar::generation
