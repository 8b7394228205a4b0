#include "util/date_time.hpp"

#include <unicode/basictz.h>
#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/tzrule.h>
#include <unicode/tztrans.h>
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
    const int64_t ticks =
        static_cast<int64_t>(whole) * unitTicks + static_cast<int64_t>(fraction * static_cast<double>(unitTicks));
    return AddTicks(d, ticks);
}

double TicksToUDate(int64_t ticks) {
    // Whole milliseconds toward the past: zone changes fall on whole seconds.
    int64_t ms = (ticks - kUnixEpochTicks) / kTicksPerMillisecond;
    if ((ticks - kUnixEpochTicks) % kTicksPerMillisecond < 0) --ms;
    return static_cast<double>(ms);
}

int64_t ClampTicks(int64_t ticks) { return ticks < 0 ? 0 : (ticks > kMaxTicks ? kMaxTicks : ticks); }

std::u16string FromIcu(const icu::UnicodeString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), static_cast<size_t>(s.length()));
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
    if (year < 1 || year > 9999)
        ThrowArgumentOutOfRange("months", "The added or subtracted value results in an un-representable DateTime.");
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

std::unique_ptr<icu::TimeZone> DefaultIcuZone() {
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
}

// Zone names are English whatever the culture.
icu::Locale NamesLocale() { return icu::Locale::getEnglish(); }

}  // namespace

LocalZone::LocalZone(std::unique_ptr<icu::TimeZone> zone) : zone_(std::move(zone)) {
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    zone_->getOffset(static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()), false,
                     raw, dst, status);
    baseOffset_ =
        U_SUCCESS(status) ? int64_t{raw} * kTicksPerMillisecond : int64_t{zone_->getRawOffset()} * kTicksPerMillisecond;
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
    if (!IsLocal(d))
        return static_cast<int64_t>(static_cast<uint64_t>(d.Ticks) | (static_cast<uint64_t>(d.Kind) << 62));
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
            ThrowArgument("dateData",
                          "The binary data must result in a DateTime with ticks between DateTime.MinValue.Ticks and "
                          "DateTime.MaxValue.Ticks.");
        return DateTime{ticks, static_cast<DateTimeKind>(word >> 62)};
    }
    int64_t ticks = static_cast<int64_t>(word & 0x3FFFFFFFFFFFFFFFull);
    if (ticks > (int64_t{1} << 62) - kTicksPerDay) ticks -= int64_t{1} << 62;
    const auto zone = LocalZone::Current();
    bool repeated = false;
    int64_t offset;
    if (ticks < 0)
        offset = zone->OffsetAtUtc(0);
    else if (ticks > kMaxTicks)
        offset = zone->OffsetAtUtc(kMaxTicks);
    else
        offset = zone->OffsetAtUtc(ticks, &repeated);
    ticks += offset;
    if (ticks < 0) ticks += kTicksPerDay;
    if (ticks < 0 || ticks > kMaxTicks)
        ThrowArgument("dateData",
                      "The binary data must result in a DateTime with ticks between DateTime.MinValue.Ticks and "
                      "DateTime.MaxValue.Ticks.");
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

// ---- Culture formats --------------------------------------------------------

namespace zelkar::datetime {

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// ICU's pattern language to this library's; shortDate widens every year to four digits.
std::u16string ConvertIcuPattern(const std::u16string& icu, bool shortDate) {
    std::u16string out;
    size_t i = 0;
    auto repeat = [&](char16_t c, size_t n) { out.append(n, c); };
    while (i < icu.size()) {
        char16_t c = icu[i];
        if (c == u'\'') {
            if (i + 1 < icu.size() && icu[i + 1] == u'\'') {
                out += u"\\'";
                i += 2;
                continue;
            }
            std::u16string literal;
            ++i;
            while (i < icu.size()) {
                if (icu[i] == u'\'') {
                    if (i + 1 < icu.size() && icu[i + 1] == u'\'') {
                        literal += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += icu[i++];
            }
            for (char16_t& l : literal)
                if (l == u'\u202F') l = u' ';
            if (literal.find(u'\'') == std::u16string::npos) {
                out += u'\'' + literal + u'\'';
            } else {
                for (char16_t l : literal) {
                    out += u'\\';
                    out += l;
                }
            }
            continue;
        }
        if (!IsAsciiLetter(c)) {
            if (c == u'\u202F')
                out += u' ';
            else if (c == u'%' || c == u'\\' || c == u'"') {
                out += u'\\';
                out += c;
            } else
                out += c;
            ++i;
            continue;
        }
        size_t n = 1;
        while (i + n < icu.size() && icu[i + n] == c) ++n;
        i += n;
        switch (c) {
            case u'G': out += u'g'; break;
            case u'y':
            case u'u':
            case u'Y': repeat(u'y', (n == 2 && !shortDate) ? 2 : 4); break;
            case u'M':
            case u'L': repeat(u'M', std::min<size_t>(n, 4)); break;
            case u'd': repeat(u'd', std::min<size_t>(n, 2)); break;
            case u'E':
            case u'e':
            case u'c': repeat(u'd', n >= 4 ? 4 : 3); break;
            case u'a':
            case u'b':
            case u'B': out += u"tt"; break;
            case u'h':
            case u'K': repeat(u'h', std::min<size_t>(n, 2)); break;
            case u'H':
            case u'k': repeat(u'H', std::min<size_t>(n, 2)); break;
            case u'm': repeat(u'm', std::min<size_t>(n, 2)); break;
            case u's': repeat(u's', std::min<size_t>(n, 2)); break;
            case u'S': repeat(u'f', std::min<size_t>(n, 7)); break;
            case u'z':
            case u'v':
            case u'V':
            case u'O':
            case u'Z':
            case u'X':
            case u'x': out += u"zzz"; break;
            default: break;  // fields without a counterpart are left out
        }
    }
    // Separators left dangling by dropped fields are not worth keeping.
    while (!out.empty() && out.back() == u' ') out.pop_back();
    return out;
}

std::u16string IcuPattern(icu::DateFormat* format) {
    icu::UnicodeString pattern;
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format)) simple->toPattern(pattern);
    delete format;
    return FromIcu(pattern);
}

// The first character between fields of a pattern that is not a letter or blank.
std::u16string SeparatorOf(const std::u16string& pattern, const std::u16string& fallback, const char16_t* fields) {
    bool afterField = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i];
        if (c == u'\'') {
            const size_t end = pattern.find(u'\'', i + 1);
            if (afterField && end != std::u16string::npos && end > i + 1) return pattern.substr(i + 1, end - i - 1);
            i = end == std::u16string::npos ? pattern.size() : end;
            continue;
        }
        if (std::u16string_view(fields).find(c) != std::u16string_view::npos) {
            afterField = true;
            continue;
        }
        const bool formatMark = c == u'\u200E' || c == u'\u200F' || c == u'\u061C';
        if (afterField && c != u' ' && !formatMark && !IsAsciiLetter(c)) return std::u16string(1, c);
    }
    return fallback;
}

std::vector<std::u16string> Names(const icu::UnicodeString* names, int32_t count, int32_t first, int32_t wanted) {
    std::vector<std::u16string> out;
    for (int32_t i = first; i < first + wanted; ++i)
        out.push_back(i < count ? FromIcu(names[i]) : std::u16string());
    return out;
}

}  // namespace

DateTimeFormatData DateTimeFormatData::Invariant() {
    DateTimeFormatData d;
    d.shortDatePattern = u"MM/dd/yyyy";
    d.longDatePattern = u"dddd, dd MMMM yyyy";
    d.shortTimePattern = u"HH:mm";
    d.longTimePattern = u"HH:mm:ss";
    d.fullDateTimePattern = u"dddd, dd MMMM yyyy HH:mm:ss";
    d.monthDayPattern = u"MMMM dd";
    d.yearMonthPattern = u"yyyy MMMM";
    d.dateSeparator = u"/";
    d.timeSeparator = u":";
    d.amDesignator = u"AM";
    d.pmDesignator = u"PM";
    d.eraName = u"A.D.";
    d.abbreviatedEraName = u"AD";
    d.dayNames = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
    d.abbreviatedDayNames = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
    d.shortestDayNames = {u"Su", u"Mo", u"Tu", u"We", u"Th", u"Fr", u"Sa"};
    d.monthNames = {u"January", u"February",  u"March",   u"April",    u"May",      u"June", u"July",
                    u"August",  u"September", u"October", u"November", u"December", u""};
    d.abbreviatedMonthNames = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul",
                               u"Aug", u"Sep", u"Oct", u"Nov", u"Dec", u""};
    d.monthGenitiveNames = d.monthNames;
    d.abbreviatedMonthGenitiveNames = d.abbreviatedMonthNames;
    d.firstDayOfWeek = 0;
    return d;
}

DateTimeFormatData DateTimeFormatData::ForCulture(std::u16string_view name) {
    if (name.empty()) return Invariant();
    UErrorCode status = U_ZERO_ERROR;
    const std::string id = Utf16ToUtf8(std::u16string(name));
    icu::Locale locale = icu::Locale::forLanguageTag(id, status);
    if (U_FAILURE(status) || locale.isBogus() || !*locale.getLanguage()) locale = icu::Locale(id.c_str());
    if (locale.isBogus() || !*locale.getLanguage()) return Invariant();
    // Values are Gregorian, so are the patterns and names.
    status = U_ZERO_ERROR;
    locale.setKeywordValue("calendar", "gregorian", status);
    DateTimeFormatData d = Invariant();
    d.shortDatePattern =
        ConvertIcuPattern(IcuPattern(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale)), true);
    d.longDatePattern =
        ConvertIcuPattern(IcuPattern(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, locale)), false);
    d.shortTimePattern =
        ConvertIcuPattern(IcuPattern(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale)), false);
    d.longTimePattern =
        ConvertIcuPattern(IcuPattern(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale)), false);
    d.fullDateTimePattern = d.longDatePattern + u" " + d.longTimePattern;
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_SUCCESS(status) && generator) {
        auto best = [&](const char* skeleton, bool shortDate) {
            UErrorCode st = U_ZERO_ERROR;
            const icu::UnicodeString p = generator->getBestPattern(icu::UnicodeString(skeleton), st);
            return U_SUCCESS(st) ? ConvertIcuPattern(FromIcu(p), shortDate) : std::u16string();
        };
        if (auto p = best("MMMMd", false); !p.empty()) d.monthDayPattern = p;
        if (auto p = best("yMMMM", true); !p.empty()) d.yearMonthPattern = p;
    }
    d.dateSeparator = SeparatorOf(d.shortDatePattern, u"/", u"dMy");
    d.timeSeparator = SeparatorOf(d.longTimePattern, u":", u"hHms");
    status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(locale, status);
    if (U_SUCCESS(status)) {
        int32_t n = 0;
        const icu::UnicodeString* ampm = symbols.getAmPmStrings(n);
        if (n >= 2) d.amDesignator = FromIcu(ampm[0]), d.pmDesignator = FromIcu(ampm[1]);
        const icu::UnicodeString* eras = symbols.getEras(n);
        if (n >= 2) d.eraName = d.abbreviatedEraName = FromIcu(eras[1]);
        using S = icu::DateFormatSymbols;
        const auto* w = symbols.getWeekdays(n, S::FORMAT, S::WIDE);
        d.dayNames = Names(w, n, 1, 7);
        w = symbols.getWeekdays(n, S::FORMAT, S::ABBREVIATED);
        d.abbreviatedDayNames = Names(w, n, 1, 7);
        w = symbols.getWeekdays(n, S::FORMAT, S::SHORT);
        d.shortestDayNames = Names(w, n, 1, 7);
        const auto* m = symbols.getMonths(n, S::STANDALONE, S::WIDE);
        d.monthNames = Names(m, n, 0, 13);
        m = symbols.getMonths(n, S::STANDALONE, S::ABBREVIATED);
        d.abbreviatedMonthNames = Names(m, n, 0, 13);
        m = symbols.getMonths(n, S::FORMAT, S::WIDE);
        d.monthGenitiveNames = Names(m, n, 0, 13);
        m = symbols.getMonths(n, S::FORMAT, S::ABBREVIATED);
        d.abbreviatedMonthGenitiveNames = Names(m, n, 0, 13);
        for (auto* list :
             {&d.monthNames, &d.abbreviatedMonthNames, &d.monthGenitiveNames, &d.abbreviatedMonthGenitiveNames})
            (*list)[12].clear();
    }
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(locale, status));
    if (U_SUCCESS(status)) d.firstDayOfWeek = static_cast<int32_t>(calendar->getFirstDayOfWeek(status)) - 1;
    return d;
}

std::optional<std::u16string> StandardPattern(char16_t letter, const DateTimeFormatData& d) {
    switch (letter) {
        case u'd': return d.shortDatePattern;
        case u'D': return d.longDatePattern;
        case u'f': return d.longDatePattern + u" " + d.shortTimePattern;
        case u'F':
        case u'U': return d.fullDateTimePattern;
        case u'g': return d.shortDatePattern + u" " + d.shortTimePattern;
        case u'G': return d.shortDatePattern + u" " + d.longTimePattern;
        case u'm':
        case u'M': return d.monthDayPattern;
        case u'o':
        case u'O': return std::u16string(u"yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK");
        case u'r':
        case u'R': return std::u16string(u"ddd, dd MMM yyyy HH':'mm':'ss 'GMT'");
        case u's': return std::u16string(u"yyyy'-'MM'-'dd'T'HH':'mm':'ss");
        case u't': return d.shortTimePattern;
        case u'T': return d.longTimePattern;
        case u'u': return std::u16string(u"yyyy'-'MM'-'dd HH':'mm':'ss'Z'");
        case u'y':
        case u'Y': return d.yearMonthPattern;
        default: return std::nullopt;
    }
}

namespace {

[[noreturn]] void ThrowBadFormat() { throw FormatException("Input string was not in a correct format."); }

bool UsesInvariant(char16_t letter) {
    return letter == u'o' || letter == u'O' || letter == u'r' || letter == u'R' || letter == u's' || letter == u'u';
}

size_t RunLength(std::u16string_view f, size_t i) {
    size_t n = 1;
    while (i + n < f.size() && f[i + n] == f[i]) ++n;
    return n;
}

void AppendNumber(std::u16string& out, int64_t value, size_t minDigits) {
    std::string digits = std::to_string(value);
    if (digits.size() < minDigits) digits.insert(0, minDigits - digits.size(), '0');
    out += Latin1ToUtf16(digits);
}

// Reads a quoted literal starting at the quote; returns the index after it.
size_t QuotedLiteral(std::u16string_view f, size_t i, std::u16string& out) {
    const char16_t quote = f[i++];
    while (i < f.size()) {
        const char16_t c = f[i++];
        if (c == quote) return i;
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

// The genitive month names apply when the pattern also shows the day number.
bool HasDayNumber(std::u16string_view f) {
    for (size_t i = 0; i < f.size();) {
        const char16_t c = f[i];
        if (c == u'\'' || c == u'"') {
            std::u16string ignored;
            try {
                i = QuotedLiteral(f, i, ignored);
            } catch (const FormatException&) {
                return false;
            }
            continue;
        }
        if (c == u'\\') {
            i += 2;
            continue;
        }
        const size_t n = RunLength(f, i);
        if (c == u'd' && n <= 2) return true;
        i += n;
    }
    return false;
}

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
                for (size_t k = n; k < 7; ++k) fraction /= 10;
                std::u16string digits;
                AppendNumber(digits, fraction, n);
                if (c == u'F') {
                    while (!digits.empty() && digits.back() == u'0') digits.pop_back();
                    if (digits.empty() && !out.empty() && out.back() == u'.') out.pop_back();
                }
                out += digits;
                break;
            }
            case u'g': out += data.eraName; break;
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
                    if (!designator.empty()) out += designator[0];
                } else
                    out += designator;
                break;
            }
            case u'y':
                if (n <= 2)
                    AppendNumber(out, parts.year % 100, n);
                else
                    AppendNumber(out, parts.year, n);
                break;
            case u'z': {
                const int64_t offset = d.Kind == DateTimeKind::Utc
                                           ? 0
                                           : LocalZone::Current()->OffsetAtLocal(d.Ticks, d.Kind == kLocalAmbiguousDst);
                AppendOffset(out, offset, n == 1 ? 1 : 2, n >= 3);
                break;
            }
            case u'K':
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
            case u'"': i = QuotedLiteral(f, i, out); continue;
            case u'%':
                // The next character alone, as a custom format.
                if (i + 1 >= f.size() || f[i + 1] == u'%') ThrowBadFormat();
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
    if (format.empty()) format = u"G";
    if (format.size() == 1) {
        const char16_t letter = format[0];
        const auto pattern = StandardPattern(letter, data);
        if (!pattern) ThrowBadFormat();
        if (letter == u'U') return FormatCustom(ToUniversalTime(d), *pattern, data);
        if (UsesInvariant(letter)) {
            static const DateTimeFormatData invariant = DateTimeFormatData::Invariant();
            return FormatCustom(d, *pattern, invariant);
        }
        return FormatCustom(d, *pattern, data);
    }
    return FormatCustom(d, format, data);
}

std::vector<std::u16string> AllFormats(const DateTime& d, const DateTimeFormatData& data) {
    std::vector<std::u16string> out;
    for (char16_t letter : std::u16string_view(u"dDfFgGmMoOrRstTuUyY"))
        out.push_back(Format(d, std::u16string(1, letter), data));
    return out;
}

// ---- Parsing ----------------------------------------------------------------

namespace {

struct Fields {
    int32_t year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
    int64_t fraction = 0;     // ticks below one second
    int32_t designator = -1;  // 0 AM, 1 PM
    int32_t dayOfWeek = -1;
    bool twoDigitYear = false;
    bool utc = false;
    std::optional<int64_t> offset;
};

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\u202F' || c == u'\n' || c == u'\r';
}

char16_t Fold(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
    return c;
}

bool StartsWithFolded(std::u16string_view text, size_t pos, std::u16string_view word) {
    if (word.empty() || pos + word.size() > text.size()) return false;
    for (size_t k = 0; k < word.size(); ++k) {
        char16_t a = text[pos + k], b = word[k];
        if (IsBlank(a) && IsBlank(b)) continue;
        if (a != b && Fold(a) != Fold(b)) {
            // Case folding beyond ASCII through ICU.
            if (icu::UnicodeString(static_cast<UChar32>(a)).foldCase() !=
                icu::UnicodeString(static_cast<UChar32>(b)).foldCase())
                return false;
        }
    }
    return true;
}

class Matcher {
public:
    Matcher(std::u16string_view text, const DateTimeFormatData& data, bool lenient)
        : text_(text), data_(data), lenient_(lenient) {}

    bool Match(std::u16string_view f, Fields& out) {
        pos_ = 0;
        Fields fields;
        if (!MatchFrom(f, fields)) return false;
        if (lenient_) SkipBlanks();
        if (pos_ != text_.size()) return false;
        out = fields;
        return true;
    }

private:
    void SkipBlanks() {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    }

    bool Digits(size_t minDigits, size_t maxDigits, int64_t& value) {
        if (lenient_) SkipBlanks();
        size_t n = 0;
        value = 0;
        while (n < maxDigits && pos_ + n < text_.size() && text_[pos_ + n] >= u'0' && text_[pos_ + n] <= u'9') {
            value = value * 10 + (text_[pos_ + n] - u'0');
            ++n;
        }
        if (n < minDigits) return false;
        pos_ += n;
        return true;
    }

    bool Number(size_t patternDigits, int32_t& field) {
        int64_t v = 0;
        const size_t minDigits = (lenient_ || patternDigits == 1) ? 1 : patternDigits;
        if (!Digits(minDigits, std::max<size_t>(2, patternDigits), v)) return false;
        if (field >= 0 && field != v) return false;
        field = static_cast<int32_t>(v);
        return true;
    }

    bool Literal(std::u16string_view word) {
        for (char16_t c : word) {
            if (lenient_ && IsBlank(c)) {
                SkipBlanks();
                continue;
            }
            if (lenient_) SkipBlanks();
            if (pos_ >= text_.size()) return false;
            const char16_t t = text_[pos_];
            if (t != c && !(lenient_ && Fold(t) == Fold(c)) && !(IsBlank(t) && IsBlank(c))) return false;
            ++pos_;
        }
        return true;
    }

    // The longest of the names that the text starts with; index or -1.
    int32_t Name(std::initializer_list<const std::vector<std::u16string>*> lists) {
        if (lenient_) SkipBlanks();
        int32_t best = -1;
        size_t bestLength = 0;
        for (const auto* list : lists)
            for (size_t k = 0; k < list->size(); ++k) {
                const std::u16string& name = (*list)[k];
                if (name.size() > bestLength && StartsWithFolded(text_, pos_, name))
                    best = static_cast<int32_t>(k), bestLength = name.size();
            }
        pos_ += bestLength;
        return best;
    }

    bool Offset(bool requireMinutes, Fields& fields) {
        if (lenient_) SkipBlanks();
        if (pos_ >= text_.size() || (text_[pos_] != u'+' && text_[pos_] != u'-')) return false;
        const bool negative = text_[pos_++] == u'-';
        int64_t hours = 0, minutes = 0;
        if (!Digits(1, 2, hours)) return false;
        if (pos_ < text_.size() && text_[pos_] == u':') {
            ++pos_;
            if (!Digits(2, 2, minutes)) return false;
        } else if (requireMinutes && !lenient_) {
            return false;
        } else if (lenient_ && hours >= 0) {
            int64_t packed = 0;
            const size_t before = pos_;
            if (Digits(2, 2, packed))
                minutes = packed;
            else
                pos_ = before;
        }
        if (hours > 14 || minutes > 59) return false;
        const int64_t offset = (hours * 60 + minutes) * kTicksPerMinute;
        fields.offset = negative ? -offset : offset;
        return true;
    }

    bool MatchFrom(std::u16string_view f, Fields& fields) {
        for (size_t i = 0; i < f.size();) {
            const char16_t c = f[i];
            size_t n = RunLength(f, i);
            bool ok = true;
            switch (c) {
                case u'd':
                    if (n <= 2)
                        ok = Number(n, fields.day);
                    else {
                        const int32_t k = lenient_ ? Name({&data_.dayNames, &data_.abbreviatedDayNames})
                                                   : Name({n == 3 ? &data_.abbreviatedDayNames : &data_.dayNames});
                        ok = k >= 0;
                        fields.dayOfWeek = k;
                    }
                    break;
                case u'M':
                    if (n <= 2)
                        ok = Number(n, fields.month);
                    else {
                        const int32_t k =
                            (lenient_ || n == 4)
                                ? Name({&data_.monthNames, &data_.monthGenitiveNames, &data_.abbreviatedMonthNames,
                                        &data_.abbreviatedMonthGenitiveNames})
                                : Name({&data_.abbreviatedMonthNames, &data_.abbreviatedMonthGenitiveNames});
                        ok = k >= 0 && k < 12;
                        if (ok) fields.month = k + 1;
                    }
                    break;
                case u'y': {
                    int64_t v = 0;
                    if (n <= 2) {
                        ok = Digits(lenient_ || n == 1 ? 1 : 2, 2, v);
                        fields.twoDigitYear = true;
                    } else {
                        const size_t before = pos_;
                        ok = Digits(lenient_ ? 1 : n, std::max<size_t>(n, 4), v);
                        fields.twoDigitYear = ok && lenient_ && pos_ - before <= 2;
                    }
                    if (ok) fields.year = static_cast<int32_t>(v);
                    break;
                }
                case u'h':
                case u'H': ok = Number(n, fields.hour); break;
                case u'm': ok = Number(n, fields.minute); break;
                case u's': ok = Number(n, fields.second); break;
                case u'f':
                case u'F': {
                    if (n > 7) return false;
                    int64_t v = 0;
                    const size_t before = pos_;
                    ok = Digits(c == u'f' ? n : 0, n, v);
                    for (size_t k = pos_ - before; k < 7; ++k) v *= 10;
                    fields.fraction = v;
                    break;
                }
                case u't': {
                    if (lenient_) SkipBlanks();
                    auto matches = [&](const std::u16string& designator, size_t length) {
                        return length > 0 &&
                               StartsWithFolded(text_, pos_, std::u16string_view(designator).substr(0, length));
                    };
                    const size_t lengthAm =
                        n == 1 ? std::min<size_t>(1, data_.amDesignator.size()) : data_.amDesignator.size();
                    const size_t lengthPm =
                        n == 1 ? std::min<size_t>(1, data_.pmDesignator.size()) : data_.pmDesignator.size();
                    if (matches(data_.amDesignator, lengthAm))
                        fields.designator = 0, pos_ += lengthAm;
                    else if (matches(data_.pmDesignator, lengthPm))
                        fields.designator = 1, pos_ += lengthPm;
                    else
                        ok = lenient_;  // a missing designator is tolerated when lenient
                    break;
                }
                case u'z': ok = Offset(n >= 3, fields); break;
                case u'K':
                    n = 1;
                    if (lenient_) SkipBlanks();
                    if (StartsWithFolded(text_, pos_, u"Z")) {
                        fields.utc = true;
                        ++pos_;
                    } else if (lenient_ && StartsWithFolded(text_, pos_, u"GMT")) {
                        fields.utc = true;
                        pos_ += 3;
                    } else if (pos_ < text_.size() && (text_[pos_] == u'+' || text_[pos_] == u'-')) {
                        ok = Offset(true, fields);
                    }
                    break;
                case u'g': {
                    n = RunLength(f, i);
                    if (lenient_) SkipBlanks();
                    if (StartsWithFolded(text_, pos_, data_.eraName))
                        pos_ += data_.eraName.size();
                    else if (StartsWithFolded(text_, pos_, data_.abbreviatedEraName))
                        pos_ += data_.abbreviatedEraName.size();
                    else
                        ok = lenient_;
                    break;
                }
                case u':':
                    n = 1;
                    ok = Literal(data_.timeSeparator);
                    break;
                case u'/':
                    n = 1;
                    ok = Literal(data_.dateSeparator);
                    if (!ok && lenient_ && pos_ < text_.size() &&
                        (text_[pos_] == u'/' || text_[pos_] == u'-' || text_[pos_] == u'.')) {
                        ++pos_;
                        ok = true;
                    }
                    break;
                case u'\'':
                case u'"': {
                    std::u16string literal;
                    i = QuotedLiteral(f, i, literal);
                    if (!Literal(literal)) return false;
                    continue;
                }
                case u'%':
                    if (i + 1 >= f.size() || f[i + 1] == u'%') ThrowBadFormat();
                    if (!MatchFrom(f.substr(i + 1, 1), fields)) return false;
                    i += 2;
                    continue;
                case u'\\':
                    if (i + 1 >= f.size()) ThrowBadFormat();
                    if (!Literal(f.substr(i + 1, 1))) return false;
                    i += 2;
                    continue;
                default:
                    n = 1;
                    ok = Literal(f.substr(i, 1));
                    break;
            }
            if (!ok) return false;
            i += n;
        }
        return true;
    }

    std::u16string_view text_;
    const DateTimeFormatData& data_;
    bool lenient_;
    size_t pos_ = 0;
};

[[noreturn]] void ThrowNotDate(std::u16string_view text) {
    throw FormatException("String '" + Utf16ToUtf8(std::u16string(text)) + "' was not recognized as a valid DateTime.");
}

// Builds the value of matched fields; none when they describe no date-time.
std::optional<DateTime> Build(const Fields& f) {
    int32_t year = f.year, month = f.month, day = f.day;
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
        if (hour > 12) return std::nullopt;
        if (f.designator == 0 && hour == 12) hour = 0;
        if (f.designator == 1 && hour < 12) hour += 12;
    }
    const int32_t minute = f.minute < 0 ? 0 : f.minute, second = f.second < 0 ? 0 : f.second;
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    DateTime value{DaysBefore(year, month, day) * kTicksPerDay +
                       (int64_t{hour} * 3600 + minute * 60 + second) * kTicksPerSecond + f.fraction,
                   DateTimeKind::Unspecified};
    if (f.dayOfWeek >= 0 && f.dayOfWeek != DayOfWeek(value)) return std::nullopt;
    if (f.utc || f.offset) {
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
        if (end - i < 3) {
            i = end - 1;
            continue;
        }
        size_t from = i, to = end;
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

std::vector<std::u16string> LenientPatterns(const DateTimeFormatData& d) {
    std::vector<std::u16string> out;
    const std::u16string isoDate = u"yyyy'-'M'-'d";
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
        if (date.empty()) continue;
        for (const auto& time : times) out.push_back(date + u" " + time);
        out.push_back(date);
    }
    for (const auto& time : times) out.push_back(time);
    return out;
}

}  // namespace

DateTime Parse(std::u16string_view text, const DateTimeFormatData& data) {
    static const DateTimeFormatData invariant = DateTimeFormatData::Invariant();
    for (const DateTimeFormatData* names : {&data, &invariant}) {
        Matcher matcher(text, *names, true);
        for (const auto& pattern : LenientPatterns(*names)) {
            Fields fields;
            if (!matcher.Match(pattern, fields)) continue;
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
    if (utc) fields.utc = true;
    if (auto value = Build(fields)) return *value;
    ThrowNotDate(text);
}

}  // namespace zelkar::datetime
