/*
 * Builds Code 93 symbols as strings of '1' and '0' modules, from the start pattern through data
 * and check characters to the stop pattern and a closing bar. Both encoders collect the check
 * input next to the pattern and pass the two to ApplyCheck before the stop is added. The
 * full-ASCII encoder looks up each character in two parallel tables, one for drawing and one for
 * the check. A separate converter turns wide/narrow letters into bar and space elements.
 */
#include "generation/linear/code93_encoders.hpp"

#include "generation/core/encoder_text_helper.hpp"
#include "symbology/full_ascii_table.hpp"
#include "symbology/check_digit.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {

namespace {

// Each entry has nine modules, begins with a bar and ends with a space, so neighbours join without
// a separator. The stop also ends in a space, which is why a termination bar has to close it.
constexpr std::array<std::u16string_view, 48> kPatterns = {
    u"100010100", u"101001000", u"101000100", u"101000010", u"100101000", u"100100100",  // 0-5
    u"100100010", u"101010000", u"100010010", u"100001010", u"110101000", u"110100100",  // 6-9 A B
    u"110100010", u"110010100", u"110010010", u"110001010", u"101101000", u"101100100",  // C-H
    u"101100010", u"100110100", u"100011010", u"101011000", u"101001100", u"101000110",  // I-N
    u"100101100", u"100010110", u"110110100", u"110110010", u"110101100", u"110100110",  // O-T
    u"110010110", u"110011010", u"101101100", u"101100110", u"100110110", u"100111010",  // U-Z
    u"100101110", u"111010100", u"111010010", u"111001010", u"101101110", u"101110110",  // - . sp $ / +
    u"110101110", u"100100110", u"111011010", u"111010110", u"100110010", u"101011110",  // % ($) (%) (/) (+) start
};

// Appends the pattern of each check character; shift tokens give 43-46.
void AppendCheckText(std::u16string& pattern, std::u16string_view check) {
    // A shift takes three characters in the check text but is one symbol character, so it is
    // tested before the alphabet lookup and skipped as a whole. The text A($) gives patterns 10
    // and 43.
    size_t i = 0;
    while (i < check.size()) {
        if (check[i] == u'(') {
            const int32_t v = Code93Characters::TokenValue(check.substr(i));
            if (v < 0) throw BarcodeException("The Code 93 check text holds an unknown shift token.");
            pattern += kPatterns[static_cast<size_t>(v)];
            i += 3;
            continue;
        }
        const size_t v = Code93Characters::Alphabet.find(check[i]);
        if (v == std::u16string_view::npos) throw ArgumentOutOfRangeException("The character has no Code 93 value.");
        pattern += kPatterns[v];
        ++i;
    }
}

void ApplyCheck(BarcodeRenderer& r, std::u16string& pattern, SymbologyType calculatorFlag,
                const std::u16string& checkInput) {
    // The pattern holds only the start and the data at this point, and the caller adds the stop
    // afterwards. Setting 4 is refused for a symbology whose check is mandatory; apart from that,
    // settings other than 1 and 2 add nothing.
    if (r.Engine.UseChecksum == 4 && CheckDigitFactory::IsCheckMandatory(r.Symbology)) {
        CheckDigitFactory::ThrowCheckRequired(r.Symbology);
    }
    if (r.Engine.UseChecksum != 1 && r.Engine.UseChecksum != 2) return;
    if (const auto check = CheckDigitFactory::CheckTextFor(calculatorFlag, checkInput)) {
        r.CheckText = *check;
        AppendCheckText(pattern, *check);
    }
}

std::u16string ShiftToken(char16_t shift) {
    switch (shift) {
        case u'$': return u"($)";
        case u'%': return u"(%)";
        case u'/': return u"(/)";
        default: return u"(+)";
    }
}

// A character of its own keeps a shift apart from the data character of the same sign: '$' as data
// has value 39, the dollar shift 43.
char16_t ShiftChar(char16_t shift) {
    switch (shift) {
        case u'$': return Code93Characters::kShiftDollar;
        case u'%': return Code93Characters::kShiftPercent;
        case u'/': return Code93Characters::kShiftSlash;
        default: return Code93Characters::kShiftPlus;
    }
}

// A two-character full-ASCII text begins with its shift; one character stands
// alone. Code 93 has '$', '%', '+' and '/' as data characters of their own, so
// they stand alone too.
template <class Shift>
std::array<std::u16string, 128> BuildTable(Shift shift) {
    // The callable decides how a shift is written: 'a', which is +A in full ASCII, becomes the
    // plus shift character and A for drawing, but (+)A for the check. '$' is /D in Code 39 full
    // ASCII and stays '$' here.
    std::array<std::u16string, 128> table;
    for (size_t c = 0; c < 128; ++c) {
        const std::u16string_view t = symbology::kFullAsciiShifted[c];
        if (Code93Encoder::AllowedChars.find(static_cast<char16_t>(c)) != std::u16string_view::npos) {
            table[c] = std::u16string(1, static_cast<char16_t>(c));
        } else {
            table[c] = t.size() == 2 ? shift(t[0]) + std::u16string(1, t[1]) : std::u16string(t);
        }
    }
    return table;
}

}  // namespace

// ---- Code 93 ----------------------------------------------------------------

std::u16string_view Code93Encoder::Alphabet() { return Code93Characters::Alphabet; }

const std::array<std::u16string_view, 48>& Code93Encoder::Patterns() { return kPatterns; }

std::u16string Code93Encoder::FilterInput(const std::u16string& text) {
    return EncoderTextHelper::KeepAllowedChars(text, AllowedChars);
}

std::u16string Code93Encoder::Encode(const std::u16string& text) {
    DisplayText = text;
    std::u16string pattern(kPatterns[47]);
    std::u16string checkInput;
    for (char16_t c : FilterInput(text)) {
        if (c >= 128) continue;
        // The position in the alphabet is also the pattern index: 'A' is 10 and takes 110101000.
        const size_t v = Alphabet().find(c);
        if (v == std::u16string_view::npos) throw ArgumentOutOfRangeException("The character has no Code 93 value.");
        checkInput.push_back(c);
        pattern += kPatterns[v];
    }
    ApplyCheck(*this, pattern, SymbologyType::Code93Standard, checkInput);
    pattern += kPatterns[47];
    pattern += Termination;
    return pattern;
}

// ---- Code 93 full ASCII -------------------------------------------------------

std::u16string_view Code93ExtendedEncoder::Alphabet() { return Code93Characters::Alphabet; }

const std::array<std::u16string_view, 48>& Code93ExtendedEncoder::Patterns() { return kPatterns; }

const std::array<std::u16string, 128>& Code93ExtendedEncoder::FullAsciiTable() {
    static const std::array<std::u16string, 128> table =
        BuildTable([](char16_t s) { return std::u16string(1, ShiftChar(s)); });
    return table;
}

const std::array<std::u16string, 128>& Code93ExtendedEncoder::CheckInputTable() {
    static const std::array<std::u16string, 128> table = BuildTable(ShiftToken);
    return table;
}

std::u16string Code93ExtendedEncoder::Encode(const std::u16string& text) {
    DisplayText = text;
    std::u16string pattern(kPatterns[47]);
    std::u16string checkInput;
    for (char16_t c : text) {
        // Characters above 127 are skipped, which also keeps the index within the 128 entries of
        // both tables.
        if (c > 127) continue;
        for (char16_t a : FullAsciiTable()[c]) pattern += kPatterns[Alphabet().find(a)];
        checkInput += CheckInputTable()[c];
    }
    // Text whose characters were all skipped ends here, while an empty text goes on and yields a
    // symbol without data.
    if (checkInput.empty() && !text.empty()) ThrowNothingToEncode();
    ApplyCheck(*this, pattern, SymbologyType::Code93Extended, checkInput);
    pattern += kPatterns[47];
    pattern += Code93Encoder::Termination;
    return pattern;
}

// ---- WideNarrowPattern --------------------------------------------------------

std::u16string WideNarrowPattern::ToModules(std::u16string_view text) {
    // Each call starts with a bar, so nwn gives 1*1 and wnw gives 202. Text split over several
    // calls needs pieces of even length to keep bars and spaces in turn.
    std::u16string out;
    bool bar = true;
    for (char16_t c : text) {
        if (c == u'n') {
            out.push_back(bar ? u'1' : u'0');
        } else if (c == u'w') {
            out.push_back(bar ? u'2' : u'*');
        } else {
            throw BarcodeException("A wide/narrow pattern holds only the letters n and w.");
        }
        bar = !bar;
    }
    return out;
}

}  // namespace zelkar::generation
