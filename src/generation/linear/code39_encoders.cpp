/*
 * Turns text into Code 39 element strings, in which '1' and '2' are narrow and wide bars, '0' and
 * '*' narrow and wide spaces. An Encode call filters or expands its input, puts '*' at both ends,
 * adds check text where the settings ask for it, and hands the symbol to Code39CharsToPattern.
 * DisplayText and CheckText are set on the renderer along the way. The VIN encoder only prepares
 * its characters and then runs the plain Code 39 Encode.
 */
#include "generation/linear/code39_encoders.hpp"

#include "generation/core/encoder_text_helper.hpp"
#include "symbology/full_ascii_table.hpp"
#include "symbology/check_digit.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {

namespace {

constexpr std::array<int32_t, 10> kElementMasks = {512, 256, 128, 64, 32, 16, 8, 4, 2, 1};

// ISO/IEC 16388 characters in table-index order; a 1 is a wide element.
constexpr std::array<std::u16string_view, 44> kPatternBits = {
    u"0011001000", u"1000101000", u"0100101000", u"1100001000", u"0010101000", u"1010001000",
    u"0110001000", u"0001101000", u"1001001000", u"0101001000", u"1000100100", u"0100100100",
    u"1100000100", u"0010100100", u"1010000100", u"0110000100", u"0001100100", u"1001000100",
    u"0101000100", u"0011000100", u"1000100010", u"0100100010", u"1100000010", u"0010100010",
    u"1010000010", u"0110000010", u"0001100010", u"1001000010", u"0101000010", u"0011000010",
    u"1000110000", u"0100110000", u"1100010000", u"0010110000", u"1010010000", u"0110010000",
    u"0001110000", u"0000001110", u"0000011100", u"0011010000", u"1001010000", u"0000010110",
    u"0101010000", u"0000011010",
};

// Reads each bit string from the left, doubling the value and adding the new bit. The entry for
// '0', 0011001000, becomes 128 + 64 + 8 = 200.
std::array<int32_t, 44> ParseTable() {
    std::array<int32_t, 44> table{};
    for (size_t i = 0; i < table.size(); ++i) {
        int32_t v = 0;
        for (char16_t c : kPatternBits[i]) v = v * 2 + (c == u'1' ? 1 : 0);
        table[i] = v;
    }
    return table;
}

}  // namespace

// The results are positions in kPatternBits, so the two orders must change together. They are not
// the values of the standard's modulo 43 check, where '.' is 37 and not 40. '*' has an index
// because start and stop characters pass through here as well.
int32_t Code39Index(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    if (c >= u'a' && c <= u'z') return c - u'a' + 10;
    switch (c) {
        case u'-': return 36;
        case u'%': return 37;
        case u'$': return 38;
        case u'*': return 39;
        case u'.': return 40;
        case u'+': return 41;
        case u' ': return 42;
        case u'/': return 43;
        default: return -1;
    }
}

// Bars and spaces are stored apart but drawn in turn, so step k emits bar k and then space k. For
// '0' the value 200 has bars 00110 and spaces 01000, which gives 101*202010. The tenth element is
// the gap to the next character, narrow in each table entry.
std::u16string Code39CharsToPattern(std::u16string_view symbol, const std::array<int32_t, 44>& table,
                                    const std::array<int32_t, 10>& masks) {
    std::u16string out;
    out.reserve(symbol.size() * 10);
    for (char16_t c : symbol) {
        const int32_t index = Code39Index(c);
        if (index < 0) throw ArgumentOutOfRangeException("The character has no Code 39 pattern.");
        const int32_t v = table[static_cast<size_t>(index)];
        for (size_t k = 0; k < 5; ++k) {
            out.push_back((v & masks[k]) ? u'2' : u'1');
            out.push_back((v & masks[5 + k]) ? u'*' : u'0');
        }
    }
    return out;
}

// ---- Code 39 ----------------------------------------------------------------

Code39Encoder::Code39Encoder(GeneratorEngine& engine)
    : BarcodeRenderer(engine), ElementMasks(kElementMasks), StartText(u"*"), StopText(u"*") {}

const std::array<int32_t, 44>& Code39Encoder::Patterns() {
    static const std::array<int32_t, 44> table = ParseTable();
    return table;
}

// AllowedChars leaves out '*', which a reader would take for a start or stop character in the
// middle of the data.
std::u16string Code39Encoder::FilterInput(const std::u16string& text) {
    return EncoderTextHelper::KeepAllowedChars(text, AllowedChars);
}

std::u16string Code39Encoder::Encode(const std::u16string& text) {
    DisplayText = text;
    const std::u16string filtered = FilterInput(text);
    std::u16string symbol = StartText + filtered;
    // VinEncoder has already put its check character inside the text when it comes through here,
    // so no second one may be added at the end.
    if (Engine.UseChecksum == 2 && Symbology != SymbologyType::VIN) {
        if (const auto check = CheckDigitFactory::CheckTextFor(Symbology, filtered)) {
            CheckText = *check;
            symbol += *check;
        }
    }
    symbol += StopText;
    return Code39CharsToPattern(symbol, Patterns(), ElementMasks);
}

// ---- VIN ----------------------------------------------------------------------

std::u16string VinEncoder::Encode(const std::u16string& text) {
    std::u16string vin = EncoderTextHelper::FilterAndPad(text, EncoderTextHelper::VinCharacters, 17, false);
    // ISO 3779 keeps I, O and Q out of a VIN.
    for (char16_t& c : vin) {
        // Done before the check is computed, so that the check covers the characters that are
        // drawn.
        if (c == u'I' || c == u'O' || c == u'Q') c = u'0';
    }
    if (const auto check = CheckDigitFactory::CheckTextFor(SymbologyType::VIN, vin)) {
        CheckText = *check;
        // Index 8 is the ninth character, the check position of a VIN. The character there is
        // replaced, not pushed along, so a one-character check leaves the length unchanged.
        vin.erase(8, 1);
        vin.insert(8, *check);
    }
    // The prefix joins after the letter replacement, which would otherwise turn its 'I' into '0'.
    // The base Encode sets DisplayText, so the shown text carries the prefix too.
    return Code39Encoder::Encode(std::u16string(Prefix) + vin);
}

// ---- Code 39 full ASCII -------------------------------------------------------

Code39ExtendedEncoder::Code39ExtendedEncoder(GeneratorEngine& engine)
    : BarcodeRenderer(engine), ElementMasks(kElementMasks) {}

const std::array<int32_t, 44>& Code39ExtendedEncoder::Patterns() {
    static const std::array<int32_t, 44> table = ParseTable();
    return table;
}

const std::array<std::u16string_view, 128>& Code39ExtendedEncoder::FullAsciiTable() { return symbology::kFullAsciiShifted; }

std::u16string Code39ExtendedEncoder::ToFullAscii(std::u16string_view text) {
    std::u16string out;
    for (char16_t c : text) {
        if (c >= 128) throw BarcodeException("Code 39 full ASCII holds only characters below code 128.");
        out += FullAsciiTable()[c];
    }
    return out;
}

std::u16string Code39ExtendedEncoder::Encode(const std::u16string& text) {
    DisplayText = text;
    std::u16string symbol = std::u16string(1, StartChar) + ToFullAscii(text);
    if (Engine.UseChecksum == 2) {
        // The calculator gets the original text, not the expanded one, while its result is
        // appended to the expanded symbol.
        if (const auto check = CheckDigitFactory::CheckTextFor(SymbologyType::Code39Extended, text)) {
            CheckText = *check;
            symbol += *check;
        }
    }
    symbol.push_back(StopChar);
    return Code39CharsToPattern(symbol, Patterns(), ElementMasks);
}

// ---- PZN ----------------------------------------------------------------------

PznEncoder::PznEncoder(GeneratorEngine& engine)
    : BarcodeRenderer(engine), ElementMasks(kElementMasks), StartText(u"*"), StopText(u"*") {}

const std::array<int32_t, 44>& PznEncoder::Patterns() {
    static const std::array<int32_t, 44> table = ParseTable();
    return table;
}

std::u16string PznEncoder::FilterInput(const std::u16string& text) {
    return EncoderTextHelper::FilterAndPad(text, AllowedChars, 6, false);
}

std::u16string PznEncoder::Encode(const std::u16string& text) {
    const std::u16string digits = FilterInput(text);
    if (Engine.UseChecksum == 1 || Engine.UseChecksum == 2) {
        // Has to come first, as both the display text and the symbol below take in CheckText.
        // Digits 123456 are drawn as *-123456, the check text and *.
        if (const auto check = CheckDigitFactory::CheckTextFor(SymbologyType::PZN, digits)) CheckText = *check;
    }
    DisplayText = std::u16string(DisplayPrefix) + digits + CheckText;
    const std::u16string symbol = StartText + std::u16string(SymbolPrefix) + digits + CheckText + StopText;
    return Code39CharsToPattern(symbol, Patterns(), ElementMasks);
}

}  // namespace zelkar::generation
