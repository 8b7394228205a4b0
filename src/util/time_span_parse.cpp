// Parsing of time spans: the day, hour, minute, second and fraction patterns
// with the culture's separators.
#include "util/time_span.hpp"

#include <string>
#include <vector>

#include <unicode/uchar.h>

#include "util/current_culture.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"
#include "util/time_span_internal.hpp"

namespace zelkar::time_span {

using detail::kFractionDigits;
using detail::kMaxMilliseconds;
using detail::kPow10;

namespace {

// Tested before the parts are combined in TryPattern, so that the arithmetic there cannot
// overflow.
constexpr int32_t kMaxDays = static_cast<int32_t>(INT64_MAX / kTicksPerDay);  // 10675199

struct Number {
    uint64_t value = 0;
    // Gives a fraction its scale: ".5" and ".05" both have the value 5, but one and two digits
    // make them 5000000 and 500000 ticks.
    size_t digits = 0;  // leading zeros included
};

enum Role : uint8_t { kDays, kHours, kMinutes, kSeconds, kFraction };
enum Sep : uint8_t { kDayHour, kHourMinute, kMinuteSecond, kSecondFraction, kAppCompat };

struct Pattern {
    // Limits how much of the arrays is used: count roles and count - 1 separators. Entries past
    // that are zero, which is also a valid enumerator, so they must not be read.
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

// One set of separator texts; Parse builds an invariant and a localized set and runs the same
// patterns over both.
struct Literals {
    std::u16string dayHour, hourMinute, minuteSecond, secondFraction;
    std::u16string Of(Sep sep) const {
        switch (sep) {
            case kDayHour: return dayHour;
            case kHourMinute: return hourMinute;
            case kMinuteSecond: return minuteSecond;
            case kSecondFraction: return secondFraction;
            // With no seconds between them the two separators form one run: "1:2:.5" is split at
            // ":" and ":.".
            case kAppCompat: return minuteSecond + secondFraction;
        }
        return {};
    }
};

// kOutOfRange means that the count and separators fitted but a number or the total did not; Parse
// uses this to choose its exception.
enum class Outcome { kNoMatch, kOutOfRange, kOk };

// Matches the separators against one pattern and builds the ticks.
Outcome TryPattern(const Pattern& p, const Literals& lit, const std::vector<std::u16string_view>& seps,
                   const std::vector<Number>& numbers, bool negative, int64_t& ticks) {
    // Also guarantees that seps has count + 1 entries for the loop below.
    if (numbers.size() != p.count) return Outcome::kNoMatch;
    // The first and last entries of seps, the sign and the text after the last number, are checked
    // by Parse; hence the shift by one.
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
                // Extra digits are refused rather than rounded, even if they are zeros; this also
                // keeps the table index in range.
                if (n.digits > static_cast<size_t>(kFractionDigits)) return Outcome::kOutOfRange;
                fraction = n.value * kPow10[kFractionDigits - n.digits];
                break;
        }
    }
    // "1.02:03:04" gives 26 hours, 1563 minutes, 93784 seconds and so 93784000 milliseconds.
    const uint64_t milliseconds = (((days * 24 + hours) * 60 + minutes) * 60 + seconds) * 1000;
    if (milliseconds > static_cast<uint64_t>(kMaxMilliseconds)) return Outcome::kOutOfRange;
    const uint64_t magnitude = milliseconds * kTicksPerMillisecond + fraction;
    // A negative span may be one tick larger in magnitude, 2^63 being the smallest span. The
    // fraction can still push the sum past the limit after the millisecond check.
    const uint64_t limit = negative ? uint64_t{1} << 63 : static_cast<uint64_t>(INT64_MAX);
    if (magnitude > limit) return Outcome::kOutOfRange;
    // Negated while unsigned, so that 2^63 never has to exist as a positive int64_t.
    ticks = static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
    return Outcome::kOk;
}

bool IsWhiteSpace(char16_t c) { return u_isUWhiteSpace(c) != 0; }

}  // namespace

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
        // Stored even when empty, so there is always one more separator than numbers: "-1.02:03"
        // gives "-", ".", ":", "" around 1, 2 and 3.
        seps.push_back(s.substr(start, i - start));
        if (i == s.size()) break;
        // No pattern has more than five numbers, so a sixth ends the scan.
        if (numbers.size() == 5) {
            badFormat = true;
            break;
        }
        Number n;
        while (i < s.size() && IsAsciiDigit(s[i])) {
            // Past 10^17 the value is out of range in every role; stop growing.
            if (n.value < 100000000000000000ull) n.value = n.value * 10 + static_cast<uint64_t>(s[i] - u'0');
            // Counted even after the value stops growing, so an overlong fraction is still refused
            // by its length.
            ++n.digits;
            ++i;
        }
        numbers.push_back(n);
    }

    bool outOfRange = false;
    // The text must end in a digit, and a minus sign must touch the first number: "- 1" fails.
    if (!badFormat && !numbers.empty() && seps.back().empty() && (seps[0].empty() || seps[0] == u"-")) {
        const bool negative = !seps[0].empty();
        const Literals invariant{u".", u":", u":", u"."};
        const Literals localized{u":", u":", u":", DecimalSeparator(cultureName)};
        // The first full match wins, invariant separators before the culture's.
        for (const Literals* lit : {&invariant, &localized}) {
            for (const Pattern& p : kPatterns) {
                int64_t ticks = 0;
                switch (TryPattern(p, *lit, seps, numbers, negative, ticks)) {
                    case Outcome::kOk:
                        return TimeSpan{ticks};
                    case Outcome::kOutOfRange:
                        // Only remembered, as a later pattern may still fit: "24:1:2" has too many
                        // hours for h:m:s, but the localized d:h:m form then reads it as 24 days,
                        // 1 hour and 2 minutes. "23:1:2" stops at h:m:s.
                        outOfRange = true;
                        break;
                    case Outcome::kNoMatch:
                        break;
                }
            }
        }
    }
    // Quotes the text as it was passed in, with its outer white space.
    const std::string quoted = Utf16ToUtf8(text);
    if (outOfRange)
        throw ArgumentOutOfRangeException("The TimeSpan string '" + quoted +
                                          "' could not be parsed because at least one of the numeric components "
                                          "is out of range or contains too many digits.");
    throw FormatException("String '" + quoted + "' was not recognized as a valid TimeSpan.");
}

TimeSpan Parse(std::u16string_view text) { return Parse(text, CurrentCultureName()); }

}  // namespace zelkar::time_span
