// Values read from the text of member arguments under the current culture:
// integers, reals, booleans and dates.
#include "interop/member_text_values.hpp"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cmath>
#include <map>
#include <vector>

#include "util/current_culture.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::interop::detail {

// Falls back to the root locale both for an empty culture name and for a tag ICU rejects, so
// callers get a usable locale and no failure to handle.
icu::Locale CultureLocale() {
    const std::u16string& name = CurrentCultureName();
    if (name.empty()) return icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(Utf16ToUtf8(name), status);
    return U_SUCCESS(status) ? locale : icu::Locale::getRoot();
}

const Separators& CultureSeparators() {
    // One cache per thread needs no lock. Entries are not erased, and map nodes stay put when
    // others are added, so the returned reference remains valid while the thread lives.
    thread_local std::map<std::u16string, Separators> cache;
    const std::u16string& name = CurrentCultureName();
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    Separators s;
    // With an empty name, or when ICU reports an error, the defaults of Separators stand; that
    // result is cached too, so the lookup is not repeated.
    if (!name.empty()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::DecimalFormatSymbols symbols(CultureLocale(), status);
        if (U_SUCCESS(status)) {
            // The buffer need not end in a null, so the length is passed explicitly.
            auto text = [](const icu::UnicodeString& u) {
                return std::u16string(reinterpret_cast<const char16_t*>(u.getBuffer()), static_cast<size_t>(u.length()));
            };
            s.decimal = text(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
            s.group = text(symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
        }
    }
    return cache.emplace(name, std::move(s)).first->second;
}

namespace {

bool IsWhite(char16_t c) { return u_isUWhiteSpace(c) || c == u'\t' || c == u'\n' || c == u'\r'; }

}  // namespace

// The result is a view into the caller's characters and must not outlive them. Text of white space
// alone gives an empty view.
std::u16string_view Trimmed(std::u16string_view s) {
    while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
    return s;
}

// White space around, a sign, group separators in the integer part, the
// culture's decimal separator and an exponent.
std::optional<double> ParseReal(std::u16string_view text) {
    // The text is rewritten into the plain ASCII form that from_chars reads in any culture. With
    // "." and "," as separators, "-1,234.5e+2" becomes "-1234.5e+2" and yields -123450.
    const Separators& sep = CultureSeparators();
    text = Trimmed(text);
    std::string ascii;
    size_t i = 0;
    // A leading plus is consumed but not copied, because from_chars accepts only a minus there.
    if (!text.empty() && (text[0] == u'+' || text[0] == u'-')) {
        if (text[0] == u'-') ascii += '-';
        i = 1;
    }
    bool digits = false, point = false;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (IsDigit(c)) {
            ascii += static_cast<char>(c);
            digits = true;
            ++i;
        } else if (!point && !sep.decimal.empty() && text.substr(i, sep.decimal.size()) == sep.decimal) {
            ascii += '.';
            point = true;
            i += sep.decimal.size();
        } else if (!point && digits && !sep.group.empty() && text.substr(i, sep.group.size()) == sep.group) {
            i += sep.group.size();
        } else {
            break;
        }
    }
    if (!digits) return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ascii += 'e';
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ascii += static_cast<char>(text[i++]);
        bool exponentDigits = false;
        while (i < text.size() && IsDigit(text[i])) {
            ascii += static_cast<char>(text[i++]);
            exponentDigits = true;
        }
        if (!exponentDigits) return std::nullopt;
    }
    // Whatever stopped the loop and was not an exponent is still unread here, so "12x" fails.
    if (i != text.size()) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // A magnitude too large for double, such as "1e999", gives no value instead of infinity.
    if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<bool> ParseBool(std::u16string_view text) {
    std::u16string t(Trimmed(text));
    for (char16_t& c : t) c = AsciiToLower(c);
    if (t == u"true") return true;
    if (t == u"false") return false;
    return std::nullopt;
}

// Days from 0001-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Days before each month in a common year. The index is m - 1, so m must be 1 to 12; ParseDate
    // checks that before calling.
    static constexpr int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int64_t py = y - 1;
    // Each full year before y adds 365 days plus its leap days. For 2000-03-01, 1999 years give
    // 730119, the months before March add 59, and the leap step below adds 1: 730179.
    int64_t days = py * 365 + py / 4 - py / 100 + py / 400 + kBefore[m - 1] + d - 1;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (leap && m > 2) ++days;
    return days;
}

// Dates as "yyyy-MM-dd", "MM/dd/yyyy", each optionally followed by " HH:mm[:ss]"
// (or "T" and the time).
std::optional<DateTime> ParseDate(std::u16string_view text) {
    text = Trimmed(text);
    std::u16string t(text);
    // Turning T into a space lets both notations share the split below.
    for (char16_t& c : t)
        if (c == u'T') c = u' ';
    const size_t space = t.find(u' ');
    const std::u16string date = t.substr(0, space);
    const std::u16string time = space == std::u16string::npos ? u"" : std::u16string(Trimmed(t.substr(space + 1)));
    auto split = [](const std::u16string& s, char16_t by) {
        std::vector<std::u16string> parts;
        size_t start = 0;
        // Empty pieces are kept, so "2024--05" has three parts and fails on its empty month.
        for (size_t p; (p = s.find(by, start)) != std::u16string::npos; start = p + 1) parts.push_back(s.substr(start, p - start));
        parts.push_back(s.substr(start));
        return parts;
    };
    int64_t y = 0, m = 0, d = 0;
    // An unreadable number becomes -1, which the range checks below reject.
    auto number = [](const std::u16string& s) { return ParseInteger<int64_t>(s).value_or(-1); };
    if (auto parts = split(date, u'-'); parts.size() == 3) {
        y = number(parts[0]), m = number(parts[1]), d = number(parts[2]);
    } else if (auto slash = split(date, u'/'); slash.size() == 3) {
        // Slashes put the month first: 03/04/2024 is 4 March.
        m = number(slash[0]), d = number(slash[1]), y = number(slash[2]);
    } else {
        return std::nullopt;
    }
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return std::nullopt;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The day is checked only after the month, which indexes the table. 29 February passes for
    // 2000 but not for 1900.
    if (d > kDays[m - 1] + (m == 2 && leap ? 1 : 0)) return std::nullopt;
    int64_t hh = 0, mm = 0, ss = 0;
    if (!time.empty()) {
        auto parts = split(time, u':');
        if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
        hh = number(parts[0]), mm = number(parts[1]), ss = parts.size() == 3 ? number(parts[2]) : 0;
        if (hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss < 0 || ss > 59) return std::nullopt;
    }
    constexpr int64_t kTicksPerSecond = 10'000'000;
    DateTime result;
    // A tick is 100 nanoseconds. Year 9999 comes to about 3.2e18 ticks, which still fits in
    // int64_t.
    result.Ticks = (DaysFromCivil(y, m, d) * 86400 + hh * 3600 + mm * 60 + ss) * kTicksPerSecond;
    return result;
}

}  // namespace zelkar::interop::detail
