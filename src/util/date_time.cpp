#include "util/date_time.hpp"

#include <unicode/basictz.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/tzrule.h>
#include <unicode/tztrans.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <array>
#include <chrono>
#include <cmath>
#include <mutex>

#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::datetime {

namespace {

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

DateTime AddUnit(const DateTime& d, double value, int64_t unitTicks, double limit) {
    if (std::isnan(value)) return d;
    if (std::isinf(value) || std::fabs(value) > limit)
        ThrowArgumentOutOfRange("value", "Value to add was out of range.");
    const double whole = std::trunc(value);
    const double fraction = value - whole;
    const int64_t ticks = static_cast<int64_t>(whole) * unitTicks + static_cast<int64_t>(fraction * static_cast<double>(unitTicks));
    return AddTicks(d, ticks);
}

double TicksToUDate(int64_t ticks) {
    // Whole milliseconds toward the past: zone changes fall on whole seconds.
    int64_t ms = (ticks - kUnixEpochTicks) / kTicksPerMillisecond;
    if ((ticks - kUnixEpochTicks) % kTicksPerMillisecond < 0) --ms;
    return static_cast<double>(ms);
}

int64_t ClampTicks(int64_t ticks) { return ticks < 0 ? 0 : (ticks > kMaxTicks ? kMaxTicks : ticks); }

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

int64_t DaysBefore(int32_t year, int32_t month, int32_t day) {
    const int64_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400 + DaysToMonth(year)[month - 1] + day - 1;
}

DateParts PartsOf(int64_t ticks) {
    int64_t n = ticks / kTicksPerDay;
    const int64_t y400 = n / 146097;
    n -= y400 * 146097;
    int64_t y100 = n / 36524;
    if (y100 == 4) y100 = 3;
    n -= y100 * 36524;
    const int64_t y4 = n / 1461;
    n -= y4 * 1461;
    int64_t y1 = n / 365;
    if (y1 == 4) y1 = 3;
    n -= y1 * 365;
    const int32_t year = static_cast<int32_t>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    const auto& days = DaysToMonth(year);
    int32_t month = 1;
    while (n >= days[month]) ++month;
    return {year, month, static_cast<int32_t>(n - days[month - 1] + 1)};
}

DateTime Create(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                int32_t millisecond, DateTimeKind kind) {
    if (millisecond < 0 || millisecond > 999)
        ThrowArgumentOutOfRange("millisecond", "Valid values are between 0 and 999, inclusive.");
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
int32_t DayOfWeek(const DateTime& d) { return static_cast<int32_t>((d.Ticks / kTicksPerDay + 1) % 7); }

int32_t DayOfYear(const DateTime& d) {
    const DateParts p = PartsOf(d.Ticks);
    return DaysToMonth(p.year)[p.month - 1] + p.day;
}

DateTime DatePart(const DateTime& d) { return WithTicks(d, d.Ticks - d.Ticks % kTicksPerDay); }
TimeSpan TimeOfDay(const DateTime& d) { return TimeSpan{d.Ticks % kTicksPerDay}; }

int32_t HashCode(const DateTime& d) {
    const uint64_t t = static_cast<uint64_t>(d.Ticks) & 0x3FFFFFFFFFFFFFFFull;
    return static_cast<int32_t>(static_cast<uint32_t>(t) ^ static_cast<uint32_t>(t >> 32));
}

int32_t Compare(const DateTime& a, const DateTime& b) { return a.Ticks < b.Ticks ? -1 : (a.Ticks > b.Ticks ? 1 : 0); }

// ---- Arithmetic -------------------------------------------------------------

DateTime AddTicks(const DateTime& d, int64_t ticks) {
    if (ticks > kMaxTicks - d.Ticks || ticks < -d.Ticks) ThrowDateArithmetic();
    return WithTicks(d, d.Ticks + ticks);
}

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
    int64_t index = int64_t{p.month} - 1 + months;
    int64_t year = p.year + (index >= 0 ? index / 12 : (index - 11) / 12);
    const int32_t month = static_cast<int32_t>(index - (year - p.year) * 12) + 1;
    if (year < 1 || year > 9999) ThrowArgumentOutOfRange("months", "The added or subtracted value results in an un-representable DateTime.");
    const int32_t y = static_cast<int32_t>(year);
    const int32_t day = std::min(p.day, DaysInMonth(y, month));
    return WithTicks(d, DaysBefore(y, month, day) * kTicksPerDay + d.Ticks % kTicksPerDay);
}

DateTime AddYears(const DateTime& d, int32_t years) {
    if (years < -10000 || years > 10000)
        ThrowArgumentOutOfRange("years", "The added or subtracted value results in an un-representable DateTime.");
    const DateParts p = PartsOf(d.Ticks);
    const int32_t year = p.year + years;
    if (year < 1 || year > 9999)
        ThrowArgumentOutOfRange("years", "The added or subtracted value results in an un-representable DateTime.");
    const int32_t day = (p.month == 2 && p.day == 29 && !LeapUnchecked(year)) ? 28 : p.day;
    return WithTicks(d, DaysBefore(year, p.month, day) * kTicksPerDay + d.Ticks % kTicksPerDay);
}

TimeSpan Subtract(const DateTime& a, const DateTime& b) { return TimeSpan{a.Ticks - b.Ticks}; }

// ---- The local time zone ----------------------------------------------------

namespace {

std::mutex g_zoneMutex;
std::shared_ptr<const LocalZone> g_zone;

std::unique_ptr<icu::TimeZone> DefaultIcuZone() { return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault()); }

std::u16string FromIcu(const icu::UnicodeString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), static_cast<size_t>(s.length()));
}

icu::Locale NamesLocale();

}  // namespace

LocalZone::LocalZone(std::unique_ptr<icu::TimeZone> zone) : zone_(std::move(zone)) {
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    zone_->getOffset(static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()), false,
                     raw, dst, status);
    baseOffset_ = U_SUCCESS(status) ? int64_t{raw} * kTicksPerMillisecond : int64_t{zone_->getRawOffset()} * kTicksPerMillisecond;
}

LocalZone::~LocalZone() = default;

std::shared_ptr<const LocalZone> LocalZone::Current() {
    std::lock_guard lock(g_zoneMutex);
    if (!g_zone) g_zone = std::make_shared<LocalZone>(DefaultIcuZone());
    return g_zone;
}

void LocalZone::Refresh() {
    std::lock_guard lock(g_zoneMutex);
    icu::TimeZone::adoptDefault(icu::TimeZone::detectHostTimeZone());
    g_zone = std::make_shared<LocalZone>(DefaultIcuZone());
}

int64_t LocalZone::OffsetAtUtc(int64_t utcTicks, bool* repeatedDst) const {
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone_->getOffset(TicksToUDate(utcTicks), false, raw, dst, status);
    const int64_t offset = U_SUCCESS(status) ? (int64_t{raw} + dst) * kTicksPerMillisecond : baseOffset_;
    if (repeatedDst) {
        const LocalReading reading = Read(utcTicks + offset);
        *repeatedDst = reading.state == LocalReading::kRepeated && offset == reading.daylightInstanceOffset &&
                       offset != reading.offset;
    }
    return offset;
}

LocalReading LocalZone::Read(int64_t localTicks) const {
    LocalReading reading;
    const double local = TicksToUDate(localTicks);
    auto* basic = dynamic_cast<const icu::BasicTimeZone*>(zone_.get());
    if (!basic) {
        int32_t raw = 0, dst = 0;
        UErrorCode status = U_ZERO_ERROR;
        zone_->getOffset(local, true, raw, dst, status);
        reading.offset = reading.daylightInstanceOffset = (int64_t{raw} + dst) * kTicksPerMillisecond;
        reading.daylightOffset = int64_t{dst} * kTicksPerMillisecond;
        return reading;
    }
    auto offsetWith = [&](UTimeZoneLocalOption option, int32_t& dst) {
        int32_t raw = 0;
        UErrorCode status = U_ZERO_ERROR;
        basic->getOffsetFromLocal(local, option, option, raw, dst, status);
        if (U_FAILURE(status)) raw = zone_->getRawOffset(), dst = 0;
        return (int64_t{raw} + dst) * kTicksPerMillisecond;
    };
    int32_t dstF = 0, dstL = 0;
    const int64_t former = offsetWith(UCAL_TZ_LOCAL_FORMER, dstF);
    const int64_t latter = offsetWith(UCAL_TZ_LOCAL_LATTER, dstL);
    reading.offset = reading.daylightInstanceOffset = former;
    reading.daylightOffset = int64_t{dstF} * kTicksPerMillisecond;
    if (former == latter) return reading;
    // The reading exists when converting it back gives it again.
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone_->getOffset(local - static_cast<double>(former / kTicksPerMillisecond), false, raw, dst, status);
    const bool repeated = U_SUCCESS(status) && (int64_t{raw} + dst) * kTicksPerMillisecond == former;
    if (repeated) {
        // Standard time by default (the reading without a daylight part, else
        // the latter); the daylight instance is the other one.
        reading.state = LocalReading::kRepeated;
        const bool standardIsFormer = dstF == 0 && dstL != 0;
        reading.offset = standardIsFormer ? former : latter;
        reading.daylightOffset = int64_t{standardIsFormer ? dstF : dstL} * kTicksPerMillisecond;
        reading.daylightInstanceOffset = standardIsFormer ? latter : former;
    } else {
        // A missing reading counts as the time before the forward change.
        reading.state = LocalReading::kMissing;
    }
    return reading;
}

int64_t LocalZone::OffsetAtLocal(int64_t localTicks, bool repeatedDst) const {
    const LocalReading reading = Read(localTicks);
    if (reading.state == LocalReading::kRepeated && repeatedDst) return reading.daylightInstanceOffset;
    return reading.offset;
}

bool LocalZone::IsDaylightAtLocal(int64_t localTicks, bool repeatedDst) const {
    const LocalReading reading = Read(localTicks);
    switch (reading.state) {
        case LocalReading::kMissing: return false;
        case LocalReading::kRepeated: return repeatedDst;
        default: return reading.daylightOffset != 0;
    }
}

namespace {

icu::Locale NamesLocale() {
    return icu::Locale::getEnglish();
}

}  // namespace

std::u16string LocalZone::StandardName() const {
    icu::UnicodeString name;
    zone_->getDisplayName(false, icu::TimeZone::LONG, NamesLocale(), name);
    return FromIcu(name);
}

std::u16string LocalZone::DaylightName() const {
    icu::UnicodeString name;
    zone_->getDisplayName(zone_->useDaylightTime(), icu::TimeZone::LONG, NamesLocale(), name);
    return FromIcu(name);
}

std::u16string LocalZone::Id() const {
    icu::UnicodeString id;
    zone_->getID(id);
    return FromIcu(id);
}

std::optional<LocalZone::DaylightPeriod> LocalZone::DaylightChanges(int32_t year) const {
    auto* basic = dynamic_cast<const icu::BasicTimeZone*>(zone_.get());
    if (!basic) return std::nullopt;
    const int64_t yearStart = DaysBefore(year, 1, 1) * kTicksPerDay;
    const int64_t yearEnd = year == 9999 ? kMaxTicks + 1 : DaysBefore(year + 1, 1, 1) * kTicksPerDay;
    double at = TicksToUDate(yearStart) - 2.0 * 86400000.0;
    const double stop = TicksToUDate(yearEnd - 1) + 2.0 * 86400000.0;
    std::optional<int64_t> start, end;
    int64_t delta = 0;
    icu::TimeZoneTransition transition;
    for (int guard = 0; guard < 64 && basic->getNextTransition(at, false, transition); ++guard) {
        at = transition.getTime();
        if (at > stop) break;
        const icu::TimeZoneRule* from = transition.getFrom();
        const icu::TimeZoneRule* to = transition.getTo();
        if (!from || !to) continue;
        const int64_t before = static_cast<int64_t>(at) * kTicksPerMillisecond + kUnixEpochTicks +
                               (int64_t{from->getRawOffset()} + from->getDSTSavings()) * kTicksPerMillisecond;
        if (before < yearStart || before >= yearEnd) continue;
        if (from->getDSTSavings() == 0 && to->getDSTSavings() != 0 && !start) {
            start = before;
            delta = int64_t{to->getDSTSavings()} * kTicksPerMillisecond;
        } else if (from->getDSTSavings() != 0 && to->getDSTSavings() == 0 && !end) {
            end = before;
            if (delta == 0) delta = int64_t{from->getDSTSavings()} * kTicksPerMillisecond;
        }
    }
    if (!start || !end || delta == 0) return std::nullopt;
    return DaylightPeriod{*start, *end, delta};
}

// ---- Conversions ------------------------------------------------------------

DateTime ToLocalTime(const DateTime& d) {
    if (IsLocal(d)) return d;
    bool repeated = false;
    const int64_t offset = LocalZone::Current()->OffsetAtUtc(d.Ticks, &repeated);
    const int64_t ticks = d.Ticks + offset;
    if (ticks > kMaxTicks) return DateTime{kMaxTicks, DateTimeKind::Local};
    if (ticks < 0) return DateTime{0, DateTimeKind::Local};
    return DateTime{ticks, repeated ? kLocalAmbiguousDst : DateTimeKind::Local};
}

DateTime ToUniversalTime(const DateTime& d) {
    if (d.Kind == DateTimeKind::Utc) return d;
    const int64_t offset = LocalZone::Current()->OffsetAtLocal(d.Ticks, d.Kind == kLocalAmbiguousDst);
    return DateTime{ClampTicks(d.Ticks - offset), DateTimeKind::Utc};
}

bool IsDaylightSavingTime(const DateTime& d) {
    if (d.Kind == DateTimeKind::Utc) return false;
    return LocalZone::Current()->IsDaylightAtLocal(d.Ticks, d.Kind == kLocalAmbiguousDst);
}

int64_t ToBinary(const DateTime& d) {
    if (!IsLocal(d)) return static_cast<int64_t>(static_cast<uint64_t>(d.Ticks) | (static_cast<uint64_t>(d.Kind) << 62));
    const int64_t offset = LocalZone::Current()->OffsetAtLocal(d.Ticks, d.Kind == kLocalAmbiguousDst);
    int64_t ticks = d.Ticks - offset;
    if (ticks < 0) ticks += int64_t{1} << 62;
    return static_cast<int64_t>(static_cast<uint64_t>(ticks) | (uint64_t{1} << 63));
}

DateTime FromBinary(int64_t data) {
    const uint64_t word = static_cast<uint64_t>(data);
    if ((word & (uint64_t{1} << 63)) == 0) {
        const int64_t ticks = static_cast<int64_t>(word & 0x3FFFFFFFFFFFFFFFull);
        if (ticks > kMaxTicks)
            ThrowArgument("dateData", "The binary data must result in a DateTime with ticks between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.");
        return DateTime{ticks, static_cast<DateTimeKind>(word >> 62)};
    }
    int64_t ticks = static_cast<int64_t>(word & 0x3FFFFFFFFFFFFFFFull);
    if (ticks > (int64_t{1} << 62) - kTicksPerDay) ticks -= int64_t{1} << 62;
    const auto zone = LocalZone::Current();
    bool repeated = false;
    int64_t offset;
    if (ticks < 0) offset = zone->OffsetAtUtc(0);
    else if (ticks > kMaxTicks) offset = zone->OffsetAtUtc(kMaxTicks);
    else offset = zone->OffsetAtUtc(ticks, &repeated);
    ticks += offset;
    if (ticks < 0) ticks += kTicksPerDay;
    if (ticks < 0 || ticks > kMaxTicks)
        ThrowArgument("dateData", "The binary data must result in a DateTime with ticks between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.");
    return DateTime{ticks, repeated ? kLocalAmbiguousDst : DateTimeKind::Local};
}

namespace {

int64_t FileTimeFromUtcTicks(int64_t ticks) {
    const int64_t fileTime = ticks - kFileTimeOffset;
    if (fileTime < 0) ThrowArgumentOutOfRange("", "Not a valid Win32 FileTime.");
    return fileTime;
}

}  // namespace

int64_t ToFileTimeUtc(const DateTime& d) {
    return FileTimeFromUtcTicks(IsLocal(d) ? ToUniversalTime(d).Ticks : d.Ticks);
}

int64_t ToFileTime(const DateTime& d) { return FileTimeFromUtcTicks(ToUniversalTime(d).Ticks); }

DateTime FromFileTimeUtc(int64_t fileTime) {
    if (fileTime < 0 || fileTime > kMaxTicks - kFileTimeOffset)
        ThrowArgumentOutOfRange("fileTime", "Not a valid Win32 FileTime.");
    return DateTime{fileTime + kFileTimeOffset, DateTimeKind::Utc};
}

DateTime FromFileTime(int64_t fileTime) { return ToLocalTime(FromFileTimeUtc(fileTime)); }

double ToOADate(const DateTime& d) {
    int64_t ticks = d.Ticks;
    if (ticks == 0) return 0.0;
    if (ticks < kTicksPerDay) ticks += kOADateEpochTicks;
    if (ticks < 31241376000000000) throw ArgumentException("Not a legal OleAut date.");
    int64_t ms = (ticks - kOADateEpochTicks) / kTicksPerMillisecond;
    if (ms < 0) {
        const int64_t r = ms % 86400000;
        if (r != 0) ms -= (86400000 + r) * 2;
    }
    return static_cast<double>(ms) / 86400000.0;
}

DateTime FromOADate(double value) {
    if (!(value > -657435.0 && value < 2958466.0)) ThrowArgument("d", "Not a legal OleAut date.");
    const double scaled = value * 86400000.0;
    int64_t ms = static_cast<int64_t>(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
    if (ms < 0) ms -= (ms % 86400000) * 2;
    ms += kOADateEpochTicks / kTicksPerMillisecond;
    if (ms < 0 || ms > 315537897599999) ThrowArgument("d", "Not a legal OleAut date.");
    return DateTime{ms * kTicksPerMillisecond, DateTimeKind::Unspecified};
}

DateTime UtcNow() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const int64_t ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100 + kUnixEpochTicks;
    return DateTime{ClampTicks(ticks), DateTimeKind::Utc};
}

DateTime Now() { return ToLocalTime(UtcNow()); }

DateTime Today() {
    const DateTime now = Now();
    return DateTime{now.Ticks - now.Ticks % kTicksPerDay, DateTimeKind::Local};
}

}  // namespace zelkar::datetime

namespace zelkar::datetime {
DateTimeFormatData DateTimeFormatData::Invariant() { return {}; }
DateTimeFormatData DateTimeFormatData::ForCulture(std::u16string_view) { return {}; }
std::u16string Format(const DateTime&, std::u16string_view, const DateTimeFormatData&) { throw NotSupportedException(); }
std::vector<std::u16string> AllFormats(const DateTime&, const DateTimeFormatData&) { throw NotSupportedException(); }
DateTime Parse(std::u16string_view, const DateTimeFormatData&) { throw NotSupportedException(); }
DateTime ParseExact(std::u16string_view, std::u16string_view, const DateTimeFormatData&) { throw NotSupportedException(); }
}
