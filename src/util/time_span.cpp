#include "util/time_span.hpp"

#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>

#include "util/current_culture.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::time_span {

namespace {

constexpr const char* kTooLong = "TimeSpan overflowed because the duration is too long.";
constexpr int64_t kMaxMilliseconds = INT64_MAX / kTicksPerMillisecond;  // 922337203685477
constexpr int64_t kMaxSeconds = INT64_MAX / kTicksPerSecond;            // 922337203685
constexpr int32_t kMaxDays = static_cast<int32_t>(INT64_MAX / kTicksPerDay);  // 10675199
constexpr int kFractionDigits = 7;
constexpr uint64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

[[noreturn]] void ThrowTooLong() { throw ArgumentOutOfRangeException(kTooLong); }
[[noreturn]] void ThrowBadFormat() { throw FormatException("Input string was not in a correct format."); }

// ---- Formatting -------------------------------------------------------------

// The parts of the absolute value (the smallest span included).
struct Clock {
    bool negative = false;
    uint64_t days = 0;
    uint32_t hours = 0, minutes = 0, seconds = 0;
    uint32_t fraction = 0;  // ticks below one second
};

Clock Split(TimeSpan t) {
    Clock c;
    c.negative = t.Ticks < 0;
    const uint64_t magnitude = c.negative ? 0 - static_cast<uint64_t>(t.Ticks) : static_cast<uint64_t>(t.Ticks);
    c.days = magnitude / kTicksPerDay;
    uint64_t rest = magnitude % kTicksPerDay;
    c.hours = static_cast<uint32_t>(rest / kTicksPerHour);
    rest %= kTicksPerHour;
    c.minutes = static_cast<uint32_t>(rest / kTicksPerMinute);
    rest %= kTicksPerMinute;
    c.seconds = static_cast<uint32_t>(rest / kTicksPerSecond);
    c.fraction = static_cast<uint32_t>(rest % kTicksPerSecond);
    return c;
}

// Decimal digits of the number, zero-padded to at least minDigits.
void AppendNumber(std::u16string& out, uint64_t value, size_t minDigits) {
    char16_t digits[20];
    size_t n = 0;
    do {
        digits[n++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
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
        if (fraction == 0) return out;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
    }
    out += decimalSeparator;
    AppendNumber(out, fraction, digits);
    return out;
}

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
        if (ch == quote) return i - pos;
        if (ch == u'\\') {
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
        size_t length = 1;
        switch (ch) {
            case u'h':
            case u'm':
            case u's': {
                length = RepeatCount(format, i);
                if (length > 2) ThrowBadFormat();
                const uint32_t value = ch == u'h' ? c.hours : (ch == u'm' ? c.minutes : c.seconds);
                AppendNumber(out, value, length);
                break;
            }
            case u'd':
                length = RepeatCount(format, i);
                if (length > 8) ThrowBadFormat();
                AppendNumber(out, c.days, length);
                break;
            case u'f':
                length = RepeatCount(format, i);
                if (length > kFractionDigits) ThrowBadFormat();
                AppendNumber(out, c.fraction / kPow10[kFractionDigits - length], length);
                break;
            case u'F': {
                length = RepeatCount(format, i);
                if (length > kFractionDigits) ThrowBadFormat();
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
                if (i + 1 >= format.size() || format[i + 1] == u'%') ThrowBadFormat();
                FormatCustom(out, c, format.substr(i + 1, 1));
                length = 2;
                break;
            case u'\\':
                if (i + 1 >= format.size()) ThrowBadFormat();
                out += format[i + 1];
                length = 2;
                break;
            default:
                ThrowBadFormat();
        }
        i += length;
    }
}

// ---- Parsing ----------------------------------------------------------------

struct Number {
    uint64_t value = 0;
    size_t digits = 0;  // leading zeros included
};

enum Role : uint8_t { kDays, kHours, kMinutes, kSeconds, kFraction };
enum Sep : uint8_t { kDayHour, kHourMinute, kMinuteSecond, kSecondFraction, kAppCompat };

struct Pattern {
    size_t count;
    Role roles[5];
    Sep seps[4];  // between the numbers
};

// In the order they are tried; "h:m:.f" and "d.h:m:.f" are the old forms
// with the seconds left out.
constexpr Pattern kPatterns[] = {
    {1, {kDays}, {}},
    {2, {kHours, kMinutes}, {kHourMinute}},
    {3, {kHours, kMinutes, kSeconds}, {kHourMinute, kMinuteSecond}},
    {3, {kDays, kHours, kMinutes}, {kDayHour, kHourMinute}},
    {3, {kHours, kMinutes, kFraction}, {kHourMinute, kAppCompat}},
    {4, {kHours, kMinutes, kSeconds, kFraction}, {kHourMinute, kMinuteSecond, kSecondFraction}},
    {4, {kDays, kHours, kMinutes, kSeconds}, {kDayHour, kHourMinute, kMinuteSecond}},
    {4, {kDays, kHours, kMinutes, kFraction}, {kDayHour, kHourMinute, kAppCompat}},
    {5, {kDays, kHours, kMinutes, kSeconds, kFraction}, {kDayHour, kHourMinute, kMinuteSecond, kSecondFraction}},
};

struct Literals {
    std::u16string dayHour, hourMinute, minuteSecond, secondFraction;
    std::u16string Of(Sep sep) const {
        switch (sep) {
            case kDayHour: return dayHour;
            case kHourMinute: return hourMinute;
            case kMinuteSecond: return minuteSecond;
            case kSecondFraction: return secondFraction;
            case kAppCompat: return minuteSecond + secondFraction;
        }
        return {};
    }
};

enum class Outcome { kNoMatch, kOutOfRange, kOk };

// Matches the separators against one pattern and builds the ticks.
Outcome TryPattern(const Pattern& p, const Literals& lit, const std::vector<std::u16string_view>& seps,
                   const std::vector<Number>& numbers, bool negative, int64_t& ticks) {
    if (numbers.size() != p.count) return Outcome::kNoMatch;
    for (size_t i = 0; i + 1 < p.count; ++i)
        if (seps[i + 1] != lit.Of(p.seps[i])) return Outcome::kNoMatch;
    uint64_t days = 0, hours = 0, minutes = 0, seconds = 0, fraction = 0;
    for (size_t i = 0; i < p.count; ++i) {
        const Number& n = numbers[i];
        switch (p.roles[i]) {
            case kDays:
                if (n.value > static_cast<uint64_t>(kMaxDays)) return Outcome::kOutOfRange;
                days = n.value;
                break;
            case kHours:
                if (n.value > 23) return Outcome::kOutOfRange;
                hours = n.value;
                break;
            case kMinutes:
                if (n.value > 59) return Outcome::kOutOfRange;
                minutes = n.value;
                break;
            case kSeconds:
                if (n.value > 59) return Outcome::kOutOfRange;
                seconds = n.value;
                break;
            case kFraction:
                if (n.digits > static_cast<size_t>(kFractionDigits)) return Outcome::kOutOfRange;
                fraction = n.value * kPow10[kFractionDigits - n.digits];
                break;
        }
    }
    const uint64_t milliseconds = (((days * 24 + hours) * 60 + minutes) * 60 + seconds) * 1000;
    if (milliseconds > static_cast<uint64_t>(kMaxMilliseconds)) return Outcome::kOutOfRange;
    const uint64_t magnitude = milliseconds * kTicksPerMillisecond + fraction;
    const uint64_t limit = negative ? uint64_t{1} << 63 : static_cast<uint64_t>(INT64_MAX);
    if (magnitude > limit) return Outcome::kOutOfRange;
    ticks = static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
    return Outcome::kOk;
}

bool IsWhiteSpace(char16_t c) { return u_isUWhiteSpace(c) != 0; }

}  // namespace

// ---- Construction -------------------------------------------------------------

TimeSpan FromParts(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds) {
    // At most about 1.9e17 milliseconds: exact in 64 bits.
    const int64_t total = static_cast<int64_t>(days) * 86400000 + static_cast<int64_t>(hours) * 3600000 +
                          static_cast<int64_t>(minutes) * 60000 + static_cast<int64_t>(seconds) * 1000 + milliseconds;
    if (total > kMaxMilliseconds || total < -kMaxMilliseconds) ThrowTooLong();
    return TimeSpan{total * kTicksPerMillisecond};
}

TimeSpan FromParts(int32_t hours, int32_t minutes, int32_t seconds) {
    const int64_t total =
        static_cast<int64_t>(hours) * 3600 + static_cast<int64_t>(minutes) * 60 + static_cast<int64_t>(seconds);
    if (total > kMaxSeconds || total < -kMaxSeconds) ThrowTooLong();
    return TimeSpan{total * kTicksPerSecond};
}

TimeSpan FromUnits(double amount, int64_t ticksPerUnit) {
    if (std::isnan(amount)) throw ArgumentException("TimeSpan does not accept floating point Not-a-Number values.");
    const double ticks = amount * static_cast<double>(ticksPerUnit);
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (ticks > kTwoTo63 || ticks < -kTwoTo63) ThrowTooLong();
    if (ticks == kTwoTo63) return kMaxValue;
    return TimeSpan{static_cast<int64_t>(ticks)};
}

double TotalMilliseconds(TimeSpan t) {
    const double value = static_cast<double>(t.Ticks) / static_cast<double>(kTicksPerMillisecond);
    constexpr double kMax = static_cast<double>(kMaxMilliseconds);
    if (value > kMax) return kMax;
    if (value < -kMax) return -kMax;
    return value;
}

// ---- Arithmetic ---------------------------------------------------------------

TimeSpan Add(TimeSpan a, TimeSpan b) {
    const int64_t sum = static_cast<int64_t>(static_cast<uint64_t>(a.Ticks) + static_cast<uint64_t>(b.Ticks));
    // Overflow: both operands have one sign and the sum the other.
    if (((a.Ticks ^ sum) & (b.Ticks ^ sum)) < 0) ThrowTooLong();
    return TimeSpan{sum};
}

TimeSpan Subtract(TimeSpan a, TimeSpan b) {
    const int64_t difference = static_cast<int64_t>(static_cast<uint64_t>(a.Ticks) - static_cast<uint64_t>(b.Ticks));
    // Overflow: the operands differ in sign and the difference differs from the first.
    if (((a.Ticks ^ b.Ticks) & (a.Ticks ^ difference)) < 0) ThrowTooLong();
    return TimeSpan{difference};
}

TimeSpan Negate(TimeSpan t) {
    if (t.Ticks == INT64_MIN)
        throw ArgumentOutOfRangeException("Negating the minimum value of a twos complement number is invalid.");
    return TimeSpan{-t.Ticks};
}

TimeSpan Duration(TimeSpan t) {
    if (t.Ticks == INT64_MIN)
        throw ArgumentOutOfRangeException(
            "The duration cannot be returned for TimeSpan.MinValue because the absolute value of "
            "TimeSpan.MinValue exceeds the value of TimeSpan.MaxValue.");
    return TimeSpan{t.Ticks < 0 ? -t.Ticks : t.Ticks};
}

// ---- Text ---------------------------------------------------------------------

std::u16string ToString(TimeSpan t) { return FormatConstant(Split(t)); }

std::u16string ToString(TimeSpan t, std::u16string_view format, const std::u16string& cultureName) {
    const Clock c = Split(t);
    if (format.empty()) return FormatConstant(c);
    if (format.size() == 1) {
        switch (format[0]) {
            case u'c':
            case u't':
            case u'T':
                return FormatConstant(c);
            case u'g':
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

TimeSpan Parse(std::u16string_view text, const std::u16string& cultureName) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsWhiteSpace(text[begin])) ++begin;
    while (end > begin && IsWhiteSpace(text[end - 1])) --end;
    const std::u16string_view s = text.substr(begin, end - begin);

    // Separators and numbers alternate: seps[0] n0 seps[1] ... n(k-1) seps[k].
    std::vector<std::u16string_view> seps;
    std::vector<Number> numbers;
    size_t i = 0;
    bool badFormat = false;
    while (true) {
        const size_t start = i;
        while (i < s.size() && !IsAsciiDigit(s[i])) ++i;
        seps.push_back(s.substr(start, i - start));
        if (i == s.size()) break;
        if (numbers.size() == 5) {
            badFormat = true;
            break;
        }
        Number n;
        while (i < s.size() && IsAsciiDigit(s[i])) {
            // Past 10^17 the value is out of range in every role; stop growing.
            if (n.value < 100000000000000000ull) n.value = n.value * 10 + static_cast<uint64_t>(s[i] - u'0');
            ++n.digits;
            ++i;
        }
        numbers.push_back(n);
    }

    bool outOfRange = false;
    if (!badFormat && !numbers.empty() && seps.back().empty() && (seps[0].empty() || seps[0] == u"-")) {
        const bool negative = !seps[0].empty();
        const Literals invariant{u".", u":", u":", u"."};
        const Literals localized{u":", u":", u":", DecimalSeparator(cultureName)};
        for (const Literals* lit : {&invariant, &localized}) {
            for (const Pattern& p : kPatterns) {
                int64_t ticks = 0;
                switch (TryPattern(p, *lit, seps, numbers, negative, ticks)) {
                    case Outcome::kOk:
                        return TimeSpan{ticks};
                    case Outcome::kOutOfRange:
                        outOfRange = true;
                        break;
                    case Outcome::kNoMatch:
                        break;
                }
            }
        }
    }
    const std::string quoted = Utf16ToUtf8(text);
    if (outOfRange)
        throw ArgumentOutOfRangeException("The TimeSpan string '" + quoted +
                                          "' could not be parsed because at least one of the numeric components "
                                          "is out of range or contains too many digits.");
    throw FormatException("String '" + quoted + "' was not recognized as a valid TimeSpan.");
}

TimeSpan Parse(std::u16string_view text) { return Parse(text, CurrentCultureName()); }

std::u16string DecimalSeparator(const std::u16string& cultureName) {
    if (cultureName.empty()) return u".";
    static std::mutex mutex;
    static std::map<std::u16string, std::u16string> cache;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(cultureName); it != cache.end()) return it->second;

    std::u16string separator = u".";
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(Utf16ToUtf8(cultureName), status);
    if (U_SUCCESS(status) && !locale.isBogus() && *locale.getLanguage() != '\0') {
        status = U_ZERO_ERROR;
        const icu::DecimalFormatSymbols symbols(locale, status);
        if (U_SUCCESS(status)) {
            const icu::UnicodeString symbol = symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
            if (!symbol.isEmpty()) separator.assign(symbol.getBuffer(), static_cast<size_t>(symbol.length()));
        }
    }
    // Culture names come from the host: the cache stays small.
    if (cache.size() < 256) cache.emplace(cultureName, separator);
    return separator;
}

}  // namespace zelkar::time_span
