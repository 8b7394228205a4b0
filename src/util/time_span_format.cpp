// Formatting of time spans: the constant, general and custom formats, and the
// culture's decimal separator.
#include "util/time_span.hpp"

#include <map>
#include <mutex>
#include <string>

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>

#include "util/current_culture.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"
#include "util/time_span_internal.hpp"

namespace zelkar::time_span {

using detail::kFractionDigits;
using detail::kPow10;

namespace {

[[noreturn]] void ThrowBadFormat() { throw FormatException("Input string was not in a correct format."); }

// ---- Formatting -------------------------------------------------------------

// The parts of the absolute value (the smallest span included).
struct Clock {
    bool negative = false;
    // Unsigned like the magnitude it is divided from; the sign is kept only in the flag above.
    uint64_t days = 0;
    // Hours stay within 0 to 23, minutes and seconds within 0 to 59, because each is taken from
    // the remainder of the larger unit.
    uint32_t hours = 0, minutes = 0, seconds = 0;
    uint32_t fraction = 0;  // ticks below one second
};

Clock Split(TimeSpan t) {
    Clock c;
    c.negative = t.Ticks < 0;
    // Negating in unsigned arithmetic gives 2^63 for INT64_MIN, which has no positive int64_t
    // counterpart.
    const uint64_t magnitude = c.negative ? 0 - static_cast<uint64_t>(t.Ticks) : static_cast<uint64_t>(t.Ticks);
    c.days = magnitude / kTicksPerDay;
    // Each step divides what the larger unit left over: -90 minutes is a magnitude of 54000000000
    // ticks, giving 0 days, 1 hour, 30 minutes and nothing below.
    uint64_t rest = magnitude % kTicksPerDay;
    c.hours = static_cast<uint32_t>(rest / kTicksPerHour);
    rest %= kTicksPerHour;
    c.minutes = static_cast<uint32_t>(rest / kTicksPerMinute);
    rest %= kTicksPerMinute;
    c.seconds = static_cast<uint32_t>(rest / kTicksPerSecond);
    // Less than 10000000, so it never needs more than seven digits; half a second is 5000000.
    c.fraction = static_cast<uint32_t>(rest % kTicksPerSecond);
    return c;
}

// Decimal digits of the number, zero-padded to at least minDigits.
void AppendNumber(std::u16string& out, uint64_t value, size_t minDigits) {
    // Twenty places hold the largest uint64_t, 18446744073709551615.
    char16_t digits[20];
    size_t n = 0;
    // Runs at least once so that zero still gives a digit. The digits come out lowest first and
    // are written in reverse below.
    do {
        digits[n++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    // Only pads; a number longer than minDigits is written in full, so 12 with minDigits 1 stays
    // 12.
    for (size_t i = n; i < minDigits; ++i) out += u'0';
    while (n > 0) out += digits[--n];
}

// "[-][d.]hh:mm:ss[.fffffff]"
std::u16string FormatConstant(const Clock& c) {
    std::u16string out;
    if (c.negative) out += u'-';
    if (c.days != 0) {
        AppendNumber(out, c.days, 1);
        out += u'.';
    }
    AppendNumber(out, c.hours, 2);
    out += u':';
    AppendNumber(out, c.minutes, 2);
    out += u':';
    AppendNumber(out, c.seconds, 2);
    if (c.fraction != 0) {
        out += u'.';
        // The padding keeps the place value: one millisecond is 10000 ticks and must read 0010000.
        // Trailing zeros stay.
        AppendNumber(out, c.fraction, kFractionDigits);
    }
    return out;
}

// "g": "[-][d:]h:mm:ss[<sep>F]" with trailing zeros of the fraction dropped.
// "G": "[-]d:hh:mm:ss<sep>fffffff".
std::u16string FormatGeneral(const Clock& c, bool full, const std::u16string& decimalSeparator) {
    std::u16string out;
    if (c.negative) out += u'-';
    if (full || c.days != 0) {
        AppendNumber(out, c.days, 1);
        out += u':';
    }
    AppendNumber(out, c.hours, full ? 2 : 1);
    out += u':';
    AppendNumber(out, c.minutes, 2);
    out += u':';
    AppendNumber(out, c.seconds, 2);
    uint32_t fraction = c.fraction;
    size_t digits = kFractionDigits;
    if (!full) {
        // Needed before the loop as well as for the output: zero is divisible by ten forever, so
        // the loop would not end.
        if (fraction == 0) return out;
        // Lowering digits with each dropped zero keeps the leading zeros: 50 milliseconds is
        // 500000 in seven places, becomes 5 in two places and is written 05.
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
    }
    out += decimalSeparator;
    AppendNumber(out, fraction, digits);
    return out;
}

// Length of the run of one character starting at pos, which must lie inside the format: "hhmm" at
// 0 gives 2.
size_t RepeatCount(std::u16string_view format, size_t pos) {
    size_t end = pos + 1;
    while (end < format.size() && format[end] == format[pos]) ++end;
    return end - pos;
}

// A quoted literal from format[pos] (the quote) to its closing quote; a
// backslash inside takes the next character as it is. Returns its length.
size_t AppendQuoted(std::u16string& out, std::u16string_view format, size_t pos) {
    const char16_t quote = format[pos];
    size_t i = pos + 1;
    while (i < format.size()) {
        const char16_t ch = format[i++];
        // The length covers both quotes, so the caller can step over the whole literal: 'abc'
        // gives 5.
        if (ch == quote) return i - pos;
        if (ch == u'\\') {
            // A backslash as the last character has nothing to escape.
            if (i >= format.size()) ThrowBadFormat();
            out += format[i++];
        } else {
            out += ch;
        }
    }
    ThrowBadFormat();  // no closing quote
}

// Custom specifiers: d (1-8), h, m, s (1-2), f and F (1-7), quoted literals,
// \c, and %c for one specifier alone. Anything else, separators included,
// is refused. The sign is never written.
void FormatCustom(std::u16string& out, const Clock& c, std::u16string_view format) {
    size_t i = 0;
    while (i < format.size()) {
        const char16_t ch = format[i];
        // Each case sets this to the number of format characters it used, and the loop steps on by
        // that much.
        size_t length = 1;
        switch (ch) {
            case u'h':
            case u'm':
            case u's': {
                length = RepeatCount(format, i);
                if (length > 2) ThrowBadFormat();
                const uint32_t value = ch == u'h' ? c.hours : (ch == u'm' ? c.minutes : c.seconds);
                // The run length is the minimum width: 5 hours gives 5 for "h" and 05 for "hh",
                // while 12 gives 12 for both.
                AppendNumber(out, value, length);
                break;
            }
            case u'd':
                length = RepeatCount(format, i);
                if (length > 8) ThrowBadFormat();
                // Longer day counts are not cut: 12 days gives 12 for "d" and 012 for "ddd".
                AppendNumber(out, c.days, length);
                break;
            case u'f':
                length = RepeatCount(format, i);
                if (length > kFractionDigits) ThrowBadFormat();
                // Keeps the leading digits and truncates the rest: 1234567 with "fff" is divided
                // by 10000 and gives 123.
                AppendNumber(out, c.fraction / kPow10[kFractionDigits - length], length);
                break;
            case u'F': {
                length = RepeatCount(format, i);
                if (length > kFractionDigits) ThrowBadFormat();
                // As for 'f', then trailing zeros go: 1200000 with "FFF" gives 120, then 12 in two
                // places. A zero value runs digits down to 0 and writes nothing.
                uint64_t value = c.fraction / kPow10[kFractionDigits - length];
                size_t digits = length;
                while (digits > 0 && value % 10 == 0) {
                    value /= 10;
                    --digits;
                }
                if (digits > 0) AppendNumber(out, value, digits);
                break;
            }
            case u'\'':
            case u'"':
                length = AppendQuoted(out, format, i);
                break;
            case u'%':
                // Refusing a second '%' and passing on a single character keep the recursion one
                // level deep. A quote or backslash after '%' also fails there, having nothing
                // behind it.
                if (i + 1 >= format.size() || format[i + 1] == u'%') ThrowBadFormat();
                FormatCustom(out, c, format.substr(i + 1, 1));
                length = 2;
                break;
            case u'\\':
                if (i + 1 >= format.size()) ThrowBadFormat();
                // The way to write a separator without quotes: hh\:mm gives 05:30, where a bare
                // colon would be refused.
                out += format[i + 1];
                length = 2;
                break;
            default:
                ThrowBadFormat();
        }
        i += length;
    }
}

}  // namespace

// ---- Text ---------------------------------------------------------------------

std::u16string ToString(TimeSpan t) { return FormatConstant(Split(t)); }

std::u16string ToString(TimeSpan t, std::u16string_view format, const std::u16string& cultureName) {
    const Clock c = Split(t);
    if (format.empty()) return FormatConstant(c);
    // A single character is always taken as a standard format, so "h" alone fails and "%h" is
    // needed to reach the custom branch.
    if (format.size() == 1) {
        switch (format[0]) {
            case u'c':
            case u't':
            case u'T':
                return FormatConstant(c);
            case u'g':
                // The separator is looked up only for "g" and "G"; the other formats do not depend
                // on the culture name.
                return FormatGeneral(c, false, DecimalSeparator(cultureName));
            case u'G':
                return FormatGeneral(c, true, DecimalSeparator(cultureName));
            default:
                ThrowBadFormat();
        }
    }
    std::u16string out;
    FormatCustom(out, c, format);
    return out;
}

std::u16string ToString(TimeSpan t, std::u16string_view format) {
    return ToString(t, format, CurrentCultureName());
}

std::u16string DecimalSeparator(const std::u16string& cultureName) {
    if (cultureName.empty()) return u".";
    // Guards the cache shared by all threads. It is held during the ICU lookup too, and a cached
    // string is copied into the result before it is released.
    static std::mutex mutex;
    static std::map<std::u16string, std::u16string> cache;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(cultureName); it != cache.end()) return it->second;

    // Stays as the answer whenever a step below fails, and that fallback may be cached like a real
    // result.
    std::u16string separator = u".";
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(Utf16ToUtf8(cultureName), status);
    // A tag that parses but names no language is treated like an unknown culture.
    if (U_SUCCESS(status) && !locale.isBogus() && *locale.getLanguage() != '\0') {
        // Success can include a warning code, so the next call starts from a fresh status.
        status = U_ZERO_ERROR;
        const icu::DecimalFormatSymbols symbols(locale, status);
        if (U_SUCCESS(status)) {
            const icu::UnicodeString symbol = symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
            // The length is passed because the ICU buffer need not end in a null character.
            if (!symbol.isEmpty()) separator.assign(symbol.getBuffer(), static_cast<size_t>(symbol.length()));
        }
    }
    // Culture names come from the host: the cache stays small.
    if (cache.size() < 256) cache.emplace(cultureName, separator);
    return separator;
}

}  // namespace zelkar::time_span
