/*
 * Turns digit strings into module patterns for MSI and the one-track Pharmacode. In both encoders,
 * Encode filters the text itself, stores DisplayText and returns the pattern. MSI joins table
 * entries between a start and a stop, while Pharmacode converts the whole number into a row of
 * bars. TryParseValue serves the Pharmacode filter as its range test and Encode as its source of
 * the number.
 */
#include "generation/linear/msi_pharmacode_encoders.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/unit_converter.hpp"
#include "symbology/check_digit.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::generation {

// ---- MSI ----------------------------------------------------------------------

const MsiEncoder::Tables& MsiEncoder::Patterns() {
    static const Tables tables = [] {
        Tables t;
        t.start = u"20";
        t.stop = u"1*1";
        for (size_t d = 0; d < 10; ++d) {
            // Digit 5 is 0101 in binary and gives "1*201*20".
            for (int bit = 3; bit >= 0; --bit) t.digits[d] += ((d >> bit) & 1u) ? u"20" : u"1*";
        }
        return t;
    }();
    return tables;
}

std::u16string MsiEncoder::FilterInput(const std::u16string& text) {
    return EncoderTextHelper::KeepAllowedChars(text, EncoderTextHelper::Digits);
}

std::u16string MsiEncoder::Encode(const std::u16string& text) {
    std::u16string digits = FilterInput(text);
    DisplayText = digits;
    const Tables& t = Patterns();
    std::u16string pattern = t.start;
    // DisplayText was stored before this step, so the check digits go into the bars and CheckText
    // but not into the shown digits.
    if (Engine.UseChecksum == 2) {
        if (const auto check = CheckDigitFactory::CheckTextFor(SymbologyType::MSI, digits)) {
            CheckText = *check;
            digits += *check;
        }
    }
    for (char16_t c : digits) pattern += t.digits[static_cast<size_t>(c - u'0')];
    pattern += t.stop;
    return pattern;
}

// ---- Pharmacode ---------------------------------------------------------------

bool PharmacodeEncoder::TryParseValue(const std::u16string* text, int32_t& value) {
    value = std::numeric_limits<int32_t>::min();
    if (text == nullptr) return false;
    const std::u16string_view t = EncoderTextHelper::Trim(*text);
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i >= t.size()) return false;
    int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (!CharTests::IsDigit(t[i])) return false;
        v = v * 10 + (t[i] - u'0');
        // Stops long input before the 64-bit value can overflow. 2^31 itself still passes because
        // "-2147483648" is valid; the range test below rejects it without the minus sign.
        if (v > int64_t{1} << 31) return false;
    }
    if (negative) v = -v;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    value = static_cast<int32_t>(v);
    return true;
}

std::u16string PharmacodeEncoder::FilterInput(const std::u16string& text) {
    std::u16string digits = EncoderTextHelper::KeepAllowedChars(text, EncoderTextHelper::Digits);
    int32_t value = 0;
    // The raw text is tested, not the kept digits, so "12a" becomes DefaultText instead of 12,
    // while "+12" passes and yields "12".
    if (!TryParseValue(&text, value) || value < kMinValue || value > kMaxValue) return std::u16string(DefaultText);
    return digits;
}

std::u16string PharmacodeEncoder::Encode(const std::u16string& text) {
    const std::u16string filtered = FilterInput(text);
    int32_t parsed = 0;
    if (!TryParseValue(&filtered, parsed)) throw FormatException("The Pharmacode value is not a number.");
    DisplayText = filtered;
    std::u16string bars;
    int64_t n = parsed;
    // Writes the number in base 2 with the digits 1 and 2, lowest first: 123 gives 1, 1, 2, 2, 2,
    // 2, and after the reversal "23232323131".
    while (n > 0) {
        if (n % 2 == 1) {
            bars.push_back(u'1');
            n = (n - 1) / 2;
        } else {
            bars.push_back(u'2');
            n = (n - 2) / 2;
        }
        bars += Separator;
    }
    if (!bars.empty() && bars.back() == u'3') bars.pop_back();
    std::reverse(bars.begin(), bars.end());
    return bars;
}

void PharmacodeEncoder::ComputeBarHeight() {
    const float dpiY = Engine.Resolution.DpiY();
    const float barHeight = Engine.BarHeight();
    LayoutInfo.BarHeight = SaturatingCast<int32_t>(UnitConverter::ToPixels(Engine.Unit, dpiY, barHeight));
    const float millimetres =
        Engine.Unit == 6 ? barHeight : UnitConverter::ToMillimeters(Engine.Unit, dpiY, barHeight);
    // Enforces a minimum height of 6 mm; unit 6 is millimetres.
    if (millimetres < 6) LayoutInfo.BarHeight = SaturatingCast<int32_t>(UnitConverter::ToPixels(6, dpiY, 6.0f));
}

}  // namespace zelkar::generation
