#pragma once
// Values read from the text of member arguments under the current culture:
// integers, reals, booleans and dates.

#include <unicode/locid.h>

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "util/value_types.hpp"

namespace zelkar::interop::detail {

struct Separators {
    std::u16string decimal = u".";
    std::u16string group = u",";
};

icu::Locale CultureLocale();
const Separators& CultureSeparators();
std::u16string_view Trimmed(std::u16string_view s);
inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// White space around, an optional sign, digits only.
template <class Int>
std::optional<Int> ParseInteger(std::u16string_view text) {
    text = Trimmed(text);
    if (text.empty()) return std::nullopt;
    std::string ascii;
    size_t i = 0;
    if (text[0] == u'+' || text[0] == u'-') {
        if (text[0] == u'-') ascii += '-';
        i = 1;
    }
    if (i == text.size()) return std::nullopt;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i])) return std::nullopt;
        ascii += static_cast<char>(text[i]);
    }
    Int value{};
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ec != std::errc() || end != ascii.data() + ascii.size()) return std::nullopt;
    return value;
}

// White space around, a sign, group separators in the integer part, the
// culture's decimal separator and an exponent.
std::optional<double> ParseReal(std::u16string_view text);
std::optional<bool> ParseBool(std::u16string_view text);
// Dates as "yyyy-MM-dd", "MM/dd/yyyy", each optionally followed by " HH:mm[:ss]"
// (or "T" and the time).
std::optional<DateTime> ParseDate(std::u16string_view text);

}  // namespace zelkar::interop::detail
