#pragma once
// Date-time values: calendar arithmetic on 100-nanosecond ticks since
// 0001-01-01 in the proleptic Gregorian calendar, the local time zone (ICU's
// default zone), and culture-dependent formatting and parsing.

#include <unicode/uversion.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/value_types.hpp"

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

namespace zelkar::datetime {

inline constexpr int64_t kTicksPerMillisecond = 10000;
inline constexpr int64_t kTicksPerSecond = 10000000;
inline constexpr int64_t kTicksPerMinute = 600000000;
inline constexpr int64_t kTicksPerHour = 36000000000;
inline constexpr int64_t kTicksPerDay = 864000000000;
inline constexpr int64_t kMaxTicks = 3155378975999999999;  // 9999-12-31 23:59:59.9999999
inline constexpr int64_t kUnixEpochTicks = 621355968000000000;
inline constexpr int64_t kFileTimeOffset = 504911232000000000;    // 1601-01-01
inline constexpr int64_t kOADateEpochTicks = 599264352000000000;  // 1899-12-30

// The fourth kind code: a local time inside the repeated hour at the end of
// daylight saving time, standing for the daylight-time instance.
inline constexpr DateTimeKind kLocalAmbiguousDst = static_cast<DateTimeKind>(3);

inline bool IsLocal(const DateTime& d) { return d.Kind == DateTimeKind::Local || d.Kind == kLocalAmbiguousDst; }
// The kind as the host sees it: 0 unspecified, 1 UTC, 2 local.
inline int32_t PublicKind(const DateTime& d) { return IsLocal(d) ? 2 : static_cast<int32_t>(d.Kind); }

// ---- Calendar ---------------------------------------------------------------

bool IsLeapYear(int32_t year);                     // year 1-9999, else out-of-range failure
int32_t DaysInMonth(int32_t year, int32_t month);  // month checked first
// Days since 0001-01-01 of a valid date (unchecked).
int64_t DaysBefore(int32_t year, int32_t month, int32_t day);

struct DateParts {
    int32_t year, month, day;
};
DateParts PartsOf(int64_t ticks);

DateTime Create(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                int32_t millisecond, DateTimeKind kind = DateTimeKind::Unspecified);

int32_t Year(const DateTime& d);
int32_t Month(const DateTime& d);
int32_t Day(const DateTime& d);
int32_t Hour(const DateTime& d);
int32_t Minute(const DateTime& d);
int32_t Second(const DateTime& d);
int32_t Millisecond(const DateTime& d);
int32_t DayOfWeek(const DateTime& d);  // 0 Sunday
int32_t DayOfYear(const DateTime& d);
DateTime DatePart(const DateTime& d);
TimeSpan TimeOfDay(const DateTime& d);
int32_t HashCode(const DateTime& d);
int32_t Compare(const DateTime& a, const DateTime& b);

// ---- Arithmetic (results outside 0001-9999 are out-of-range failures) -------

DateTime AddTicks(const DateTime& d, int64_t ticks);
DateTime AddDays(const DateTime& d, double value);
DateTime AddHours(const DateTime& d, double value);
DateTime AddMinutes(const DateTime& d, double value);
DateTime AddSeconds(const DateTime& d, double value);
DateTime AddMilliseconds(const DateTime& d, double value);
DateTime AddMonths(const DateTime& d, int32_t months);
DateTime AddYears(const DateTime& d, int32_t years);
TimeSpan Subtract(const DateTime& a, const DateTime& b);

// ---- The local time zone ----------------------------------------------------

// How one local clock reading maps to UTC.
struct LocalReading {
    enum State { kNormal, kRepeated, kMissing } state = kNormal;
    int64_t offset = 0;                  // the offset to use (ticks)
    int64_t daylightOffset = 0;          // the daylight part of that offset
    int64_t daylightInstanceOffset = 0;  // a repeated reading's daylight instance
};

// An immutable snapshot of the local zone; a refresh makes a new one.
class LocalZone {
public:
    explicit LocalZone(std::unique_ptr<icu::TimeZone> zone);
    ~LocalZone();
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

    // The process's local zone (ICU's default zone, read once).
    static std::shared_ptr<const LocalZone> Current();
    // Reads the host's zone again (the TZ variable) and makes it ICU's default.
    static void Refresh();

    // The offset from UTC at a UTC instant; repeatedDst receives whether the
    // local time is the daylight instance of a repeated hour.
    int64_t OffsetAtUtc(int64_t utcTicks, bool* repeatedDst = nullptr) const;
    // The offset of a local clock reading: a repeated reading is standard time
    // unless marked as the daylight instance; a missing one is standard time.
    int64_t OffsetAtLocal(int64_t localTicks, bool repeatedDst = false) const;
    bool IsDaylightAtLocal(int64_t localTicks, bool repeatedDst = false) const;
    LocalReading Read(int64_t localTicks) const;

    // The standard offset of the zone now.
    int64_t BaseOffset() const { return baseOffset_; }
    std::u16string StandardName() const;
    std::u16string DaylightName() const;
    std::u16string Id() const;

    // The daylight period of a year as local clock readings: start is the
    // standard-time reading when daylight time begins, end the daylight-time
    // reading when it ends. None for a year without daylight saving time.
    struct DaylightPeriod {
        int64_t start = 0, end = 0, delta = 0;
    };
    std::optional<DaylightPeriod> DaylightChanges(int32_t year) const;

private:
    std::unique_ptr<icu::TimeZone> zone_;
    int64_t baseOffset_ = 0;
};

DateTime ToLocalTime(const DateTime& d);
DateTime ToUniversalTime(const DateTime& d);
bool IsDaylightSavingTime(const DateTime& d);
int64_t ToBinary(const DateTime& d);
DateTime FromBinary(int64_t data);
int64_t ToFileTime(const DateTime& d);
int64_t ToFileTimeUtc(const DateTime& d);
DateTime FromFileTimeUtc(int64_t fileTime);
DateTime FromFileTime(int64_t fileTime);
double ToOADate(const DateTime& d);
DateTime FromOADate(double value);

DateTime UtcNow();
DateTime Now();
DateTime Today();

// ---- Culture formats --------------------------------------------------------

// The date-time texts of one culture, in this library's pattern language
// (d dd ddd dddd M MM MMM MMMM y yy yyyy h hh H HH m mm s ss f-fffffff
// F-FFFFFFF t tt z zz zzz K g : / 'literal' \c %c).
struct DateTimeFormatData {
    std::u16string shortDatePattern, longDatePattern, shortTimePattern, longTimePattern;
    std::u16string fullDateTimePattern, monthDayPattern, yearMonthPattern;
    std::u16string dateSeparator, timeSeparator, amDesignator, pmDesignator;
    std::u16string eraName, abbreviatedEraName;
    std::vector<std::u16string> dayNames, abbreviatedDayNames, shortestDayNames;    // 7, from Sunday
    std::vector<std::u16string> monthNames, abbreviatedMonthNames;                  // 13, last empty
    std::vector<std::u16string> monthGenitiveNames, abbreviatedMonthGenitiveNames;  // 13
    int32_t firstDayOfWeek = 0;

    static DateTimeFormatData Invariant();
    // From ICU's data for a culture name or ICU locale id ("" is the invariant culture).
    static DateTimeFormatData ForCulture(std::u16string_view name);
};

// The standard form of a one-letter format, or none.
std::optional<std::u16string> StandardPattern(char16_t letter, const DateTimeFormatData& data);

// Formats with a standard or custom format; an empty format is the general
// form ("G"). A bad format is a format failure.
std::u16string Format(const DateTime& d, std::u16string_view format, const DateTimeFormatData& data);
// The value in every standard format.
std::vector<std::u16string> AllFormats(const DateTime& d, const DateTimeFormatData& data);
// Lenient parse over the culture's patterns and the ISO 8601 forms.
DateTime Parse(std::u16string_view text, const DateTimeFormatData& data);
// Exact parse against one standard or custom format.
DateTime ParseExact(std::u16string_view text, std::u16string_view format, const DateTimeFormatData& data);

}  // namespace zelkar::datetime
