/*
 * Turns integers and floats into UTF-16 text with the signs, decimal separator and special names
 * of a culture. The one-argument formatters fetch the symbols cached for the calling thread and
 * pass them to the two-argument ones, which depend on nothing but their arguments. The cache is
 * refilled through SymbolsOf when the current culture's name changes. Digits come from
 * std::to_chars, which ignores the C locale, so only the symbols vary.
 */
#include "interop/value_types/geometry_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "util/current_culture.hpp"
#include "util/text.hpp"

namespace zelkar::geometry_text {

namespace {

std::u16string FromIcu(const icu::UnicodeString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), static_cast<size_t>(s.length()));
}

// The largest uint32_t has ten digits, so the buffer can't overflow and the error code needs no
// check.
std::u16string Digits(uint32_t magnitude) {
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr;
    return std::u16string(buffer, end);
}

// The symbols of the last culture asked for on this thread.
const NumberSymbols& CurrentSymbols() {
    thread_local std::u16string name;
    thread_local NumberSymbols symbols;
    thread_local bool filled = false;
    const std::u16string& current = CurrentCultureName();
    // Refilling overwrites the cached object in place, so a reference returned earlier on this
    // thread then shows the new culture.
    if (!filled || current != name) {
        symbols = SymbolsOf(current);
        name = current;
        filled = true;
    }
    return symbols;
}

}  // namespace

NumberSymbols SymbolsOf(std::u16string_view cultureName) {
    NumberSymbols symbols;
    if (cultureName.empty()) return symbols;
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(Utf16ToUtf8(std::u16string(cultureName)), status);
    if (U_FAILURE(status)) return symbols;
    locale.setKeywordValue("numbers", "latn", status);  // the digits written are always 0-9
    // ICU calls do nothing when handed a failed status, so an error from setting the keyword is
    // cleared and the symbols are still loaded.
    status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols icu(locale, status);
    if (U_FAILURE(status)) return symbols;
    symbols.negativeSign = FromIcu(icu.getConstSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol));
    symbols.positiveSign = FromIcu(icu.getConstSymbol(icu::DecimalFormatSymbols::kPlusSignSymbol));
    symbols.decimalSeparator = FromIcu(icu.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
    symbols.nan = FromIcu(icu.getConstSymbol(icu::DecimalFormatSymbols::kNaNSymbol));
    symbols.positiveInfinity = FromIcu(icu.getConstSymbol(icu::DecimalFormatSymbols::kInfinitySymbol));
    // Composed from two symbols, so both must be set before this.
    symbols.negativeInfinity = symbols.negativeSign + symbols.positiveInfinity;
    return symbols;
}

std::u16string FormatInt32(int32_t value, const NumberSymbols& symbols) {
    if (value >= 0) return Digits(static_cast<uint32_t>(value));
    // Negating in unsigned arithmetic also works for the lowest value: -2147483648 gives the
    // magnitude 2147483648, which int32_t can't hold.
    return symbols.negativeSign + Digits(0u - static_cast<uint32_t>(value));
}

std::u16string FormatSingle(float value, const NumberSymbols& symbols) {
    if (std::isnan(value)) return symbols.nan;
    if (std::isinf(value)) return value > 0 ? symbols.positiveInfinity : symbols.negativeInfinity;

    // Shortest round-trip digits as d.ddde±x.
    char buffer[32];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const char* p = buffer;
    const bool negative = *p == '-';
    if (negative) ++p;
    std::string digits;
    while (p < end && *p != 'e') {
        if (*p != '.') digits.push_back(*p);
        ++p;
    }
    // The buffer has no terminating null, hence the copy into a string. For 1234.5 the text is
    // 1.2345e+03, giving digits 12345, exponent 3 and scale 4.
    const int exponent = std::atoi(std::string(p + 1, end).c_str());
    // Zero has no significant digits; the sign was taken from the text before, so -0 keeps it.
    if (value == 0) digits.clear();
    // The value is 0.digits times ten to the scale.
    const int scale = digits.empty() ? 0 : exponent + 1;
    // 100000000 has scale 9 and stays plain, while 1000000000 has scale 10 and becomes 1E+09. At
    // the low end 0.0001 stays plain and 0.00001 becomes 1E-05.
    const bool scientific = !digits.empty() && (scale > 9 || scale < -3);

    std::u16string out;
    if (negative) out += symbols.negativeSign;
    // A positive position counts the digits before the separator, a negative one the zeros right
    // after it: 0.0012 has scale -2, so 0, the separator and 00 precede 12.
    int position = scientific ? 1 : scale;
    size_t next = 0;
    if (position > 0) {
        do {
            out.push_back(next < digits.size() ? static_cast<char16_t>(digits[next++]) : u'0');
        } while (--position > 0);
    } else {
        out.push_back(u'0');
    }
    if (next < digits.size() || position < 0) {
        out += symbols.decimalSeparator;
        for (; position < 0; ++position) out.push_back(u'0');
        while (next < digits.size()) out.push_back(static_cast<char16_t>(digits[next++]));
    }
    if (scientific) {
        const int e = scale - 1;
        out.push_back(u'E');
        out += e < 0 ? symbols.negativeSign : symbols.positiveSign;
        const std::u16string magnitude = Digits(static_cast<uint32_t>(std::abs(e)));
        if (magnitude.size() < 2) out.push_back(u'0');
        out += magnitude;
    }
    return out;
}

std::u16string FormatInt32(int32_t value) { return FormatInt32(value, CurrentSymbols()); }
std::u16string FormatSingle(float value) { return FormatSingle(value, CurrentSymbols()); }

}  // namespace zelkar::geometry_text
