// Parsing of date-time values: by a format, and leniently by the culture's patterns.
#include "util/date_time.hpp"

#include <optional>
#include <vector>

#include "util/date_time_internal.hpp"
#include "util/date_time_matcher.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::datetime {

using detail::Fields;
using detail::Matcher;
using detail::UsesInvariant;

namespace {

[[noreturn]] void ThrowNotDate(std::u16string_view text) {
    throw FormatException("String '" + Utf16ToUtf8(std::u16string(text)) + "' was not recognized as a valid DateTime.");
}

// Builds the value of matched fields; none when they describe no date-time.
std::optional<DateTime> Build(const Fields& f) {
    int32_t year = f.year, month = f.month, day = f.day;
    // Text with only a time gets today's date. Once any date part is given, a missing year becomes
    // the current one, and a missing month or day becomes 1.
    if (year < 0 && month < 0 && day < 0) {
        const DateParts today = PartsOf(Now().Ticks);
        year = today.year, month = today.month, day = today.day;
    } else {
        if (year < 0)
            year = PartsOf(Now().Ticks).year;
        else if (f.twoDigitYear)
            year += year > 49 ? 1900 : 2000;
        if (month < 0) month = 1;
        if (day < 0) day = 1;
    }
    int32_t hour = f.hour < 0 ? 0 : f.hour;
    if (f.designator >= 0) {
        // On a 12-hour clock 12 AM is hour 0 and 12 PM stays 12, while 3 PM becomes 15. Hours
        // above 12 contradict a designator and are refused.
        if (hour > 12) return std::nullopt;
        if (f.designator == 0 && hour == 12) hour = 0;
        if (f.designator == 1 && hour < 12) hour += 12;
    }
    const int32_t minute = f.minute < 0 ? 0 : f.minute, second = f.second < 0 ? 0 : f.second;
    // The year and month are checked before DaysInMonth is called, so it only receives values in
    // range.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    DateTime value{DaysBefore(year, month, day) * kTicksPerDay +
                       (int64_t{hour} * 3600 + minute * 60 + second) * kTicksPerSecond + f.fraction,
                   DateTimeKind::Unspecified};
    // The weekday must agree with the date as written, so it is checked before the conversion to
    // local time can move the date.
    if (f.dayOfWeek >= 0 && f.dayOfWeek != DayOfWeek(value)) return std::nullopt;
    if (f.utc || f.offset) {
        // Subtracting the offset gives UTC: 10:00 at +02:00 is 08:00. Near either end of the range
        // this can leave the valid ticks, so the result is checked before it is converted.
        const int64_t utc = value.Ticks - (f.offset ? *f.offset : 0);
        if (utc < 0 || utc > kMaxTicks) return std::nullopt;
        value = ToLocalTime(DateTime{utc, DateTimeKind::Utc});
    }
    return value;
}

// The pattern without its day name ("dddd, d. MMMM yyyy" -> "d. MMMM yyyy",
// "yyyy年M月d日dddd" -> "yyyy年M月d日"): the long date as it is also written.
std::u16string WithoutDayName(std::u16string_view pattern) {
    auto separator = [](char16_t c) {
        return c == u' ' || c == u',' || c == u'\u060C' || c == u'\uFF0C' || c == u'\u3001';
    };
    bool quoted = false;
    char16_t quote = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i];
        if (quoted) {
            if (c == quote) quoted = false;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quoted = true;
            quote = c;
            continue;
        }
        if (c != u'd') continue;
        size_t end = i;
        while (end < pattern.size() && pattern[end] == u'd') ++end;
        // One or two letters are the day number and stay. The index moves to the end of the run so
        // that its second letter is not taken as a new run.
        if (end - i < 3) {
            i = end - 1;
            continue;
        }
        size_t from = i, to = end;
        // Separators are removed on one side only: after a leading day name, otherwise before it.
        // "d MMM, dddd" thus becomes "d MMM" with no comma left over.
        if (from == 0) {
            while (to < pattern.size() && separator(pattern[to])) ++to;
        } else {
            while (from > 0 && separator(pattern[from - 1])) --from;
        }
        std::u16string out(pattern.substr(0, from));
        out += pattern.substr(to);
        return out;
    }
    return std::u16string(pattern);
}

// The order decides ambiguous input, because Parse keeps the first pattern that gives a valid
// date. ISO forms come first, then the culture's own patterns, then fixed ones such as "M/d/yyyy",
// and bare times last.
std::vector<std::u16string> LenientPatterns(const DateTimeFormatData& d) {
    std::vector<std::u16string> out;
    const std::u16string isoDate = u"yyyy'-'M'-'d";
    // The fraction has its own variant because the dot before "FFFFFFF" is a literal that must be
    // present in the text.
    for (const char16_t* time : {u"H':'m':'s'.'FFFFFFF", u"H':'m':'s", u"H':'m"})
        for (const char16_t* separator : {u"'T'", u" "}) out.push_back(isoDate + separator + time + u"K");
    out.push_back(isoDate + u"K");
    out.push_back(u"ddd, d MMM yyyy H':'m':'s K");
    out.push_back(u"d MMM yyyy H':'m':'s K");
    const std::u16string dates[] = {d.shortDatePattern,    d.longDatePattern,  WithoutDayName(d.longDatePattern),
                                    u"M/d/yyyy",           u"yyyy/M/d",        u"d MMMM yyyy",
                                    u"MMMM d, yyyy",       u"dddd, MMMM d, yyyy", d.monthDayPattern,
                                    d.yearMonthPattern};
    const std::u16string times[] = {d.longTimePattern, d.shortTimePattern, u"H:m:s.FFFFFFF", u"H:m:s", u"H:m",
                                    u"h:m:s tt",       u"h:m tt"};
    for (const auto& date : dates) {
        // A culture may lack one of these patterns; joining an empty one would only repeat the
        // bare times.
        if (date.empty()) continue;
        for (const auto& time : times) out.push_back(date + u" " + time);
        out.push_back(date);
    }
    for (const auto& time : times) out.push_back(time);
    return out;
}

}  // namespace

// Tries every pattern with the culture's names and then again with the invariant ones, so English
// month names are understood under any culture.
DateTime Parse(std::u16string_view text, const DateTimeFormatData& data) {
    static const DateTimeFormatData invariant = DateTimeFormatData::Invariant();
    for (const DateTimeFormatData* names : {&data, &invariant}) {
        Matcher matcher(text, *names, true);
        for (const auto& pattern : LenientPatterns(*names)) {
            Fields fields;
            if (!matcher.Match(pattern, fields)) continue;
            // A pattern can fit the text and still give no date, for instance with 13 read as the
            // month. The search then goes on to the next pattern.
            if (auto value = Build(fields)) return *value;
        }
    }
    ThrowNotDate(text);
}

DateTime ParseExact(std::u16string_view text, std::u16string_view format, const DateTimeFormatData& data) {
    if (format.empty()) throw FormatException("Format specifier was invalid.");
    static const DateTimeFormatData invariant = DateTimeFormatData::Invariant();
    std::u16string pattern(format);
    const DateTimeFormatData* names = &data;
    bool utc = false;
    // A single character is always a standard format letter here; a custom pattern of one letter
    // has to be written with a percent sign, as in "%d".
    if (format.size() == 1) {
        const auto standard = StandardPattern(format[0], data);
        if (!standard) throw FormatException("Format specifier was invalid.");
        pattern = *standard;
        if (UsesInvariant(format[0])) names = &invariant;
        utc = format[0] == u'r' || format[0] == u'R' || format[0] == u'u' || format[0] == u'U';
    }
    Matcher matcher(text, *names, false);
    Fields fields;
    if (!matcher.Match(pattern, fields)) ThrowNotDate(text);
    // Has to follow Match, which overwrites the fields. The text for these letters is in UTC, and
    // the flag makes Build convert it to local time.
    if (utc) fields.utc = true;
    if (auto value = Build(fields)) return *value;
    ThrowNotDate(text);
}

}  // namespace zelkar::datetime
