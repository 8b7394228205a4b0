#pragma once
// Operations on TimeSpan (signed 100-nanosecond ticks): construction with
// overflow checks, parts and totals, checked arithmetic, comparison, and the
// standard ("c", "t", "T", "g", "G") and custom formats and parsing.
//
// Failures: a value outside the tick range is an argument-out-of-range
// failure ("TimeSpan overflowed because the duration is too long."); a NaN
// amount is an argument failure; a bad format or text is a format failure.

#include <cstdint>
#include <string>
#include <string_view>

#include "util/value_types.hpp"

namespace zelkar::time_span {

inline constexpr int64_t kTicksPerMillisecond = 10000;
inline constexpr int64_t kTicksPerSecond = kTicksPerMillisecond * 1000;
inline constexpr int64_t kTicksPerMinute = kTicksPerSecond * 60;
inline constexpr int64_t kTicksPerHour = kTicksPerMinute * 60;
inline constexpr int64_t kTicksPerDay = kTicksPerHour * 24;

inline constexpr TimeSpan kZero{0};
inline constexpr TimeSpan kMaxValue{INT64_MAX};
inline constexpr TimeSpan kMinValue{INT64_MIN};

// ---- Construction

constexpr TimeSpan FromTicks(int64_t ticks) { return TimeSpan{ticks}; }
// The exact sum of the parts (none limited to its usual range, negative parts
// count negatively); a total beyond the tick range fails.
TimeSpan FromParts(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds);
TimeSpan FromParts(int32_t hours, int32_t minutes, int32_t seconds);
// amount x unit ticks in double, truncated toward zero. NaN fails as an
// argument; a product beyond +-2^63 (infinities included) fails; exactly 2^63
// gives the largest span. No rounding to whole milliseconds.
TimeSpan FromUnits(double amount, int64_t ticksPerUnit);
inline TimeSpan FromDays(double amount) { return FromUnits(amount, kTicksPerDay); }
inline TimeSpan FromHours(double amount) { return FromUnits(amount, kTicksPerHour); }
inline TimeSpan FromMinutes(double amount) { return FromUnits(amount, kTicksPerMinute); }
inline TimeSpan FromSeconds(double amount) { return FromUnits(amount, kTicksPerSecond); }
inline TimeSpan FromMilliseconds(double amount) { return FromUnits(amount, kTicksPerMillisecond); }

// ---- Parts (truncated toward zero: every part of a negative span is <= 0)

constexpr int32_t Days(TimeSpan t) { return static_cast<int32_t>(t.Ticks / kTicksPerDay); }
constexpr int32_t Hours(TimeSpan t) { return static_cast<int32_t>((t.Ticks / kTicksPerHour) % 24); }
constexpr int32_t Minutes(TimeSpan t) { return static_cast<int32_t>((t.Ticks / kTicksPerMinute) % 60); }
constexpr int32_t Seconds(TimeSpan t) { return static_cast<int32_t>((t.Ticks / kTicksPerSecond) % 60); }
constexpr int32_t Milliseconds(TimeSpan t) { return static_cast<int32_t>((t.Ticks / kTicksPerMillisecond) % 1000); }

inline double TotalDays(TimeSpan t) { return static_cast<double>(t.Ticks) / static_cast<double>(kTicksPerDay); }
inline double TotalHours(TimeSpan t) { return static_cast<double>(t.Ticks) / static_cast<double>(kTicksPerHour); }
inline double TotalMinutes(TimeSpan t) { return static_cast<double>(t.Ticks) / static_cast<double>(kTicksPerMinute); }
inline double TotalSeconds(TimeSpan t) { return static_cast<double>(t.Ticks) / static_cast<double>(kTicksPerSecond); }
// Held within -922337203685477 to 922337203685477 (the whole milliseconds of
// the tick range), so the extremes do not round up past it.
double TotalMilliseconds(TimeSpan t);

// ---- Arithmetic (overflow fails)

TimeSpan Add(TimeSpan a, TimeSpan b);
TimeSpan Subtract(TimeSpan a, TimeSpan b);
TimeSpan Negate(TimeSpan t);    // the smallest span fails
TimeSpan Duration(TimeSpan t);  // absolute value; the smallest span fails

// ---- Comparison

constexpr int32_t Compare(TimeSpan a, TimeSpan b) { return a.Ticks < b.Ticks ? -1 : (a.Ticks > b.Ticks ? 1 : 0); }
constexpr int32_t HashCode(TimeSpan t) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(t.Ticks)) ^
                                static_cast<uint32_t>(static_cast<uint64_t>(t.Ticks) >> 32));
}

// ---- Text

// The constant format "[-][d.]hh:mm:ss[.fffffff]", the same in every culture.
std::u16string ToString(TimeSpan t);
// A standard ("c", "t", "T", "g", "G") or custom format; empty means "c".
// "g" and "G" use the decimal separator of the culture (a culture name as
// in CurrentCultureName(); "" is the invariant culture).
std::u16string ToString(TimeSpan t, std::u16string_view format, const std::u16string& cultureName);
// Same, in the calling thread's current culture.
std::u16string ToString(TimeSpan t, std::u16string_view format);

// Parses "[ws][-]d[ws]", "[ws][-][d.]h:m[:s[.f]][ws]" and the culture's general
// form "[-]d:h:m:s<decimal separator>f" (and their shorter forms); hours
// 0-23, minutes and seconds 0-59, up to seven fraction digits. Text that does
// not parse is a format failure; a part or total out of range fails as an
// overflow.
TimeSpan Parse(std::u16string_view text, const std::u16string& cultureName);
TimeSpan Parse(std::u16string_view text);

// The culture's decimal separator (from ICU; "." for the invariant culture
// and for names ICU does not know).
std::u16string DecimalSeparator(const std::u16string& cultureName);

}  // namespace zelkar::time_span
