// Formatting of date-time values by standard and custom patterns.
#include "util/date_time.hpp"

#include <string>

#include "util/date_time_internal.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::datetime {

namespace detail {

// Being noreturn, it can end a branch: Format dereferences the optional pattern right after a call
// that handles the empty case.
[[noreturn]] void ThrowBadFormat() { throw FormatException("Input string was not in a correct format."); }

// These letters have fixed patterns meant to read the same everywhere. The choice matters most for
// r, which prints day and month names.
bool UsesInvariant(char16_t letter) {
    return letter == u'o' || letter == u'O' || letter == u'r' || letter == u'R' || letter == u's' || letter == u'u';
}

// Needs i inside the string. The result is at least 1, so loops that advance by it make progress.
size_t RunLength(std::u16string_view f, size_t i) {
    size_t n = 1;
    while (i + n < f.size() && f[i + n] == f[i]) ++n;
    return n;
}

// Reads a quoted literal starting at the quote; returns the index after it.
size_t QuotedLiteral(std::u16string_view f, size_t i, std::u16string& out) {
    const char16_t quote = f[i++];
    while (i < f.size()) {
        const char16_t c = f[i++];
        if (c == quote) return i;
        // A backslash makes the next character literal, even the closing quote; as the last
        // character of the pattern it is an error.
        if (c == u'\\') {
            if (i >= f.size()) ThrowBadFormat();
            out += f[i++];
            continue;
        }
        out += c;
    }
    throw FormatException("Cannot find a matching quote character for the character '" +
                          std::string(1, static_cast<char>(quote)) + "'.");
}

}  // namespace detail

using detail::QuotedLiteral;
using detail::RunLength;
using detail::ThrowBadFormat;
using detail::UsesInvariant;

namespace {

// Pads on the left but never cuts: 5 with two digits gives 05, and 2024 stays 2024. Values must
// not be negative, since the zeros would land before the sign.
void AppendNumber(std::u16string& out, int64_t value, size_t minDigits) {
    std::string digits = std::to_string(value);
    if (digits.size() < minDigits) digits.insert(0, minDigits - digits.size(), '0');
    out += Latin1ToUtf16(digits);
}

// The genitive month names apply when the pattern also shows the day number.
bool HasDayNumber(std::u16string_view f) {
    for (size_t i = 0; i < f.size();) {
        const char16_t c = f[i];
        if (c == u'\'' || c == u'"') {
            std::u16string ignored;
            try {
                i = QuotedLiteral(f, i, ignored);
            } catch (const FormatException&) {
                // The error is swallowed because this is only a look ahead; FormatCustom throws it
                // when it reaches the same quote.
                return false;
            }
            continue;
        }
        if (c == u'\\') {
            i += 2;
            continue;
        }
        const size_t n = RunLength(f, i);
        // One or two d's print a number, three or more a name. So dddd, dd MMMM selects the
        // genitive, while yyyy MMMM does not.
        if (c == u'd' && n <= 2) return true;
        i += n;
    }
    return false;
}

// The sign is written first and the rest works on the magnitude, so minus five and a half hours
// gives -05:30 with two digits and minutes, and -5 with one digit and none.
void AppendOffset(std::u16string& out, int64_t offsetTicks, size_t digits, bool minutes) {
    out += offsetTicks < 0 ? u'-' : u'+';
    const int64_t abs = offsetTicks < 0 ? -offsetTicks : offsetTicks;
    AppendNumber(out, abs / kTicksPerHour, digits);
    if (minutes) {
        out += u':';
        AppendNumber(out, abs / kTicksPerMinute % 60, 2);
    }
}

std::u16string FormatCustom(const DateTime& d, std::u16string_view f, const DateTimeFormatData& data) {
    std::u16string out;
    const DateParts parts = PartsOf(d.Ticks);
    // Decided once for the whole pattern, since the day number may come after the month.
    const bool genitive = HasDayNumber(f);
    for (size_t i = 0; i < f.size();) {
        const char16_t c = f[i];
        size_t n = RunLength(f, i);
        switch (c) {
            case u'd':
                if (n == 1)
                    AppendNumber(out, parts.day, 1);
                else if (n == 2)
                    AppendNumber(out, parts.day, 2);
                else
                    out += (n == 3 ? data.abbreviatedDayNames : data.dayNames)[static_cast<size_t>(DayOfWeek(d))];
                break;
            case u'f':
            case u'F': {
                if (n > 7) ThrowBadFormat();
                int64_t fraction = d.Ticks % kTicksPerSecond;
                // A second has seven decimal digits of ticks, and dividing drops the ones not
                // asked for without rounding. With fff, 1234567 becomes 123 and 500000 becomes 50,
                // padded to 050.
                for (size_t k = n; k < 7; ++k) fraction /= 10;
                std::u16string digits;
                AppendNumber(digits, fraction, n);
                if (c == u'F') {
                    while (!digits.empty() && digits.back() == u'0') digits.pop_back();
                    // When F trims every digit, a decimal point just before it goes too, so ss.FFF
                    // prints 07 and not 07. with a trailing dot.
                    if (digits.empty() && !out.empty() && out.back() == u'.') out.pop_back();
                }
                out += digits;
                break;
            }
            case u'g': out += data.eraName; break;
            // Hours 0 and 12 both print as 12, and 13 prints as 1.
            case u'h': AppendNumber(out, Hour(d) % 12 == 0 ? 12 : Hour(d) % 12, n >= 2 ? 2 : 1); break;
            case u'H': AppendNumber(out, Hour(d), n >= 2 ? 2 : 1); break;
            case u'm': AppendNumber(out, Minute(d), n >= 2 ? 2 : 1); break;
            case u's': AppendNumber(out, Second(d), n >= 2 ? 2 : 1); break;
            case u'M':
                if (n <= 2)
                    AppendNumber(out, parts.month, n);
                else if (n == 3)
                    out += (genitive ? data.abbreviatedMonthGenitiveNames
                                     : data.abbreviatedMonthNames)[static_cast<size_t>(parts.month - 1)];
                else
                    out += (genitive ? data.monthGenitiveNames : data.monthNames)[static_cast<size_t>(parts.month - 1)];
                break;
            case u't': {
                const std::u16string& designator = Hour(d) < 12 ? data.amDesignator : data.pmDesignator;
                if (n == 1) {
                    // Some cultures have no designator; indexing an empty string would append a
                    // null character.
                    if (!designator.empty()) out += designator[0];
                } else
                    out += designator;
                break;
            }
            case u'y':
                // For 2005, y gives 5 and yy gives 05. Longer runs set a minimum width for the
                // full year, so yyyyy gives 02005.
                if (n <= 2)
                    AppendNumber(out, parts.year % 100, n);
                else
                    AppendNumber(out, parts.year, n);
                break;
            case u'z': {
                // An Unspecified value is treated as local here, while K below writes nothing for
                // it.
                const int64_t offset = d.Kind == DateTimeKind::Utc
                                           ? 0
                                           : LocalZone::Current()->OffsetAtLocal(d.Ticks, d.Kind == kLocalAmbiguousDst);
                AppendOffset(out, offset, n == 1 ? 1 : 2, n >= 3);
                break;
            }
            case u'K':
                // Resetting n makes each K of a run count separately, as with the separators
                // below.
                n = 1;
                if (d.Kind == DateTimeKind::Utc)
                    out += u'Z';
                else if (IsLocal(d))
                    AppendOffset(out, LocalZone::Current()->OffsetAtLocal(d.Ticks, d.Kind == kLocalAmbiguousDst), 2,
                                 true);
                break;
            case u':':
                n = 1;
                out += data.timeSeparator;
                break;
            case u'/':
                n = 1;
                out += data.dateSeparator;
                break;
            case u'\'':
            // QuotedLiteral already returns the index after the closing quote, so the common
            // advance at the end of the loop must be skipped.
            case u'"': i = QuotedLiteral(f, i, out); continue;
            case u'%':
                // The next character alone, as a custom format.
                if (i + 1 >= f.size() || f[i + 1] == u'%') ThrowBadFormat();
                // Recursing here and not into Format keeps a single letter custom: %d prints the
                // day number, whereas d alone means the short date pattern.
                out += FormatCustom(d, f.substr(i + 1, 1), data);
                i += 2;
                continue;
            case u'\\':
                if (i + 1 >= f.size()) ThrowBadFormat();
                out += f[i + 1];
                i += 2;
                continue;
            default:
                n = 1;
                out += c;
                break;
        }
        i += n;
    }
    return out;
}

}  // namespace

std::u16string Format(const DateTime& d, std::u16string_view format, const DateTimeFormatData& data) {
    // An empty format means G. After that, one character is always a standard letter, and anything
    // longer is a custom pattern.
    if (format.empty()) format = u"G";
    if (format.size() == 1) {
        const char16_t letter = format[0];
        const auto pattern = StandardPattern(letter, data);
        if (!pattern) ThrowBadFormat();
        if (letter == u'U') return FormatCustom(ToUniversalTime(d), *pattern, data);
        if (UsesInvariant(letter)) {
            // Built once on first use and shared by later calls, as it does not depend on the
            // culture passed in.
            static const DateTimeFormatData invariant = DateTimeFormatData::Invariant();
            return FormatCustom(d, *pattern, invariant);
        }
        return FormatCustom(d, *pattern, data);
    }
    return FormatCustom(d, format, data);
}

std::vector<std::u16string> AllFormats(const DateTime& d, const DateTimeFormatData& data) {
    std::vector<std::u16string> out;
    // The view leaves out the literal's terminating null, which would otherwise reach Format as an
    // unknown letter and throw. The result follows this order, with one entry per letter, so
    // letters sharing a pattern, such as m and M, repeat the same text.
    for (char16_t letter : std::u16string_view(u"dDfFgGmMoOrRstTuUyY"))
        out.push_back(Format(d, std::u16string(1, letter), data));
    return out;
}

}  // namespace zelkar::datetime
