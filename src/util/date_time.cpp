// Date-time values: the calendar, their parts and their arithmetic.
#include "util/date_time.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "util/errors.hpp"

namespace zelkar::datetime {

namespace {

// Days before each month, indexed from zero. The thirteenth entry is the length of the year, so
// December needs no special case in DaysInMonth or in the month search of PartsOf.
constexpr std::array<int32_t, 13> kDaysToMonth365 = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr std::array<int32_t, 13> kDaysToMonth366 = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

bool LeapUnchecked(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

const std::array<int32_t, 13>& DaysToMonth(int32_t year) {
    return LeapUnchecked(year) ? kDaysToMonth366 : kDaysToMonth365;
}

[[noreturn]] void ThrowDateArithmetic() {
    ThrowArgumentOutOfRange("value", "The added or subtracted value results in an un-representable DateTime.");
}

DateTime WithTicks(const DateTime& d, int64_t ticks) { return DateTime{ticks, d.Kind}; }

// Adds a fractional number of units. NaN leaves the date unchanged, and the limit keeps the
// product below well within 64 bits.
DateTime AddUnit(const DateTime& d, double value, int64_t unitTicks, double limit) {
    if (std::isnan(value)) return d;
    if (std::isinf(value) || std::fabs(value) > limit)
        ThrowArgumentOutOfRange("value", "Value to add was out of range.");
    // Whole units are multiplied as integers, so only the fraction goes through floating point,
    // cut towards zero to a tick. For 1.5 days that is 864000000000 + 432000000000 ticks.
    const double whole = std::trunc(value);
    const double fraction = value - whole;
    const int64_t ticks =
        static_cast<int64_t>(whole) * unitTicks + static_cast<int64_t>(fraction * static_cast<double>(unitTicks));
    return AddTicks(d, ticks);
}

}  // namespace

// ---- Calendar ---------------------------------------------------------------

bool IsLeapYear(int32_t year) {
    if (year < 1 || year > 9999) ThrowArgumentOutOfRange("year", "Year must be between 1 and 9999.");
    return LeapUnchecked(year);
}

int32_t DaysInMonth(int32_t year, int32_t month) {
    if (month < 1 || month > 12) ThrowArgumentOutOfRange("month", "Month must be between one and twelve.");
    if (year < 1 || year > 9999) ThrowArgumentOutOfRange("year", "Year must be between 1 and 9999.");
    const auto& days = DaysToMonth(year);
    return days[month] - days[month - 1];
}

// Counts the days of the completed years, with their leap days, then those of the current year.
// For 2000-03-01 that is 729635 + 499 - 19 + 4 + 60 = 730179. The month must be 1 to 12, since it
// indexes the table directly.
int64_t DaysBefore(int32_t year, int32_t month, int32_t day) {
    const int64_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400 + DaysToMonth(year)[month - 1] + day - 1;
}

// Inverse of DaysBefore: peels off cycles of 400, 100, 4 and 1 years, whose lengths are 146097,
// 36524, 1461 and 365 days, and leaves a zero-based day of the year in n.
DateParts PartsOf(int64_t ticks) {
    int64_t n = ticks / kTicksPerDay;
    const int64_t y400 = n / 146097;
    n -= y400 * 146097;
    int64_t y100 = n / 36524;
    // The last day of a 400-year cycle divides to 4 because the final century is one day longer.
    // For 2000-12-31 n is 146096 here; without the clamp the date would fall into the next year.
    if (y100 == 4) y100 = 3;
    n -= y100 * 36524;
    const int64_t y4 = n / 1461;
    n -= y4 * 1461;
    int64_t y1 = n / 365;
    // The same correction for the last day of a leap year, where n is 1460.
    if (y1 == 4) y1 = 3;
    n -= y1 * 365;
    const int32_t year = static_cast<int32_t>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    const auto& days = DaysToMonth(year);
    // n is below the year's length, the table's last entry, so the search stops at month 12 at the
    // latest.
    int32_t month = 1;
    while (n >= days[month]) ++month;
    return {year, month, static_cast<int32_t>(n - days[month - 1] + 1)};
}

DateTime Create(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                int32_t millisecond, DateTimeKind kind) {
    if (millisecond < 0 || millisecond > 999)
        ThrowArgumentOutOfRange("millisecond", "Valid values are between 0 and 999, inclusive.");
    // Short-circuit order matters: DaysInMonth runs only for a valid year and month, so its own
    // failures never replace this one.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        ThrowArgumentOutOfRange("", "Year, Month, and Day parameters describe an un-representable DateTime.");
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        ThrowArgumentOutOfRange("", "Hour, Minute, and Second parameters describe an un-representable DateTime.");
    const int64_t ticks = DaysBefore(year, month, day) * kTicksPerDay +
                          (int64_t{hour} * 3600 + minute * 60 + second) * kTicksPerSecond +
                          int64_t{millisecond} * kTicksPerMillisecond;
    return DateTime{ticks, kind};
}

int32_t Year(const DateTime& d) { return PartsOf(d.Ticks).year; }
int32_t Month(const DateTime& d) { return PartsOf(d.Ticks).month; }
int32_t Day(const DateTime& d) { return PartsOf(d.Ticks).day; }
int32_t Hour(const DateTime& d) { return static_cast<int32_t>(d.Ticks / kTicksPerHour % 24); }
int32_t Minute(const DateTime& d) { return static_cast<int32_t>(d.Ticks / kTicksPerMinute % 60); }
int32_t Second(const DateTime& d) { return static_cast<int32_t>(d.Ticks / kTicksPerSecond % 60); }
int32_t Millisecond(const DateTime& d) { return static_cast<int32_t>(d.Ticks / kTicksPerMillisecond % 1000); }
// Day 0, 0001-01-01, is a Monday, hence the added 1 to make Sunday 0.
int32_t DayOfWeek(const DateTime& d) { return static_cast<int32_t>((d.Ticks / kTicksPerDay + 1) % 7); }

int32_t DayOfYear(const DateTime& d) {
    const DateParts p = PartsOf(d.Ticks);
    // Gives 1 for January 1; 2000-03-01 gives 60 + 1 = 61.
    return DaysToMonth(p.year)[p.month - 1] + p.day;
}

DateTime DatePart(const DateTime& d) { return WithTicks(d, d.Ticks - d.Ticks % kTicksPerDay); }
TimeSpan TimeOfDay(const DateTime& d) { return TimeSpan{d.Ticks % kTicksPerDay}; }

int32_t HashCode(const DateTime& d) {
    // Ticks within the supported range fit in these 62 bits. The kind is left out, so dates that
    // Compare finds equal also hash alike.
    const uint64_t t = static_cast<uint64_t>(d.Ticks) & 0x3FFFFFFFFFFFFFFFull;
    return static_cast<int32_t>(static_cast<uint32_t>(t) ^ static_cast<uint32_t>(t >> 32));
}

int32_t Compare(const DateTime& a, const DateTime& b) { return a.Ticks < b.Ticks ? -1 : (a.Ticks > b.Ticks ? 1 : 0); }

// ---- Arithmetic -------------------------------------------------------------

DateTime AddTicks(const DateTime& d, int64_t ticks) {
    // Both bounds are tested by subtraction from a value already in range, so the sum is never
    // formed when it could overflow. Reaching tick 0 or kMaxTicks exactly is allowed.
    if (ticks > kMaxTicks - d.Ticks || ticks < -d.Ticks) ThrowDateArithmetic();
    return WithTicks(d, d.Ticks + ticks);
}

// Each limit is the largest whole count of its unit between the first and last supported instants;
// 3652058 is the day number of 9999-12-31. AddTicks still checks the actual result.
DateTime AddDays(const DateTime& d, double value) { return AddUnit(d, value, kTicksPerDay, 3652058.0); }
DateTime AddHours(const DateTime& d, double value) { return AddUnit(d, value, kTicksPerHour, 87649415.0); }
DateTime AddMinutes(const DateTime& d, double value) { return AddUnit(d, value, kTicksPerMinute, 5258964959.0); }
DateTime AddSeconds(const DateTime& d, double value) { return AddUnit(d, value, kTicksPerSecond, 315537897599.0); }
DateTime AddMilliseconds(const DateTime& d, double value) {
    return AddUnit(d, value, kTicksPerMillisecond, 315537897599999.0);
}

DateTime AddMonths(const DateTime& d, int32_t months) {
    if (months < -120000 || months > 120000)
        ThrowArgumentOutOfRange("months", "Months value must be between +/-120000.");
    const DateParts p = PartsOf(d.Ticks);
    // A zero-based month count from January of the current year, which can be negative.
    int64_t index = int64_t{p.month} - 1 + months;
    // Integer division truncates towards zero, so negative values are shifted by 11 to round down.
    // January minus one month gives index -1, then -12 / 12 = -1 year, and the month works out as
    // 12.
    int64_t year = p.year + (index >= 0 ? index / 12 : (index - 11) / 12);
    const int32_t month = static_cast<int32_t>(index - (year - p.year) * 12) + 1;
    if (year < 1 || year > 9999)
        ThrowArgumentOutOfRange("months", "The added or subtracted value results in an un-representable DateTime.");
    const int32_t y = static_cast<int32_t>(year);
    // A day the target month lacks becomes its last day: January 31 plus one month is February 28
    // or 29. The range check above must come first, as DaysInMonth rejects years outside 1 to
    // 9999.
    const int32_t day = std::min(p.day, DaysInMonth(y, month));
    return WithTicks(d, DaysBefore(y, month, day) * kTicksPerDay + d.Ticks % kTicksPerDay);
}

DateTime AddYears(const DateTime& d, int32_t years) {
    // Bounding years first also keeps the addition below from overflowing.
    if (years < -10000 || years > 10000)
        ThrowArgumentOutOfRange("years", "The added or subtracted value results in an un-representable DateTime.");
    const DateParts p = PartsOf(d.Ticks);
    const int32_t year = p.year + years;
    if (year < 1 || year > 9999)
        ThrowArgumentOutOfRange("years", "The added or subtracted value results in an un-representable DateTime.");
    // February 29 is the only date that can vanish when just the year changes: 2024-02-29 plus one
    // year is 2025-02-28.
    const int32_t day = (p.month == 2 && p.day == 29 && !LeapUnchecked(year)) ? 28 : p.day;
    return WithTicks(d, DaysBefore(year, p.month, day) * kTicksPerDay + d.Ticks % kTicksPerDay);
}

// Negative when a is earlier than b. The kinds are ignored, so a local and a UTC value are not
// brought to a common zone first.
TimeSpan Subtract(const DateTime& a, const DateTime& b) { return TimeSpan{a.Ticks - b.Ticks}; }

}  // namespace zelkar::datetime
