// The local time zone: offsets, daylight saving time and names from ICU's default zone.
#include "util/date_time.hpp"

#include <unicode/basictz.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/tzrule.h>
#include <unicode/tztrans.h>
#include <unicode/unistr.h>

#include <mutex>

#include "util/date_time_internal.hpp"
#include "util/errors.hpp"

namespace zelkar::datetime {

using detail::FromIcu;

// ---- The local time zone ----------------------------------------------------

namespace {

// Dividing a negative difference truncates toward zero, so a time before the Unix epoch would land
// one millisecond late. One tick before the epoch gives quotient 0 and remainder -1, and the
// decrement turns that into -1 ms.
double TicksToUDate(int64_t ticks) {
    // Whole milliseconds toward the past: zone changes fall on whole seconds.
    int64_t ms = (ticks - kUnixEpochTicks) / kTicksPerMillisecond;
    if ((ticks - kUnixEpochTicks) % kTicksPerMillisecond < 0) --ms;
    return static_cast<double>(ms);
}

// Guards g_zone, and in Refresh also the swap of ICU's default zone, so Current cannot build a
// zone halfway through a refresh.
std::mutex g_zoneMutex;
// Null until the first call of Current or Refresh. Refresh puts a new object here instead of
// changing the old one, so holders of the earlier pointer keep a consistent zone.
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
    // The false argument says that the time is UTC. Only the raw part is kept, so baseOffset_
    // excludes daylight saving time; it is what OffsetAtUtc returns when ICU reports a failure.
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
    // adoptDefault takes ownership of the detected zone. It has to run before DefaultIcuZone,
    // which copies whatever ICU's default is at that moment.
    icu::TimeZone::adoptDefault(icu::TimeZone::detectHostTimeZone());
    g_zone = std::make_shared<LocalZone>(DefaultIcuZone());
}

// The offset, daylight part included, in force at a UTC time. The optional flag tells the two
// instances of a repeated local reading apart. With clocks going back from -4h to -5h, 05:30 and
// 06:30 UTC both read 01:30, and only the first sets the flag.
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

// Finds the offsets that a wall-clock reading can have by asking ICU for the sides before and
// after a nearby change. Equal answers mean an ordinary reading; different ones mean that the
// reading occurs twice or not at all.
LocalReading LocalZone::Read(int64_t localTicks) const {
    LocalReading reading;
    const double local = TicksToUDate(localTicks);
    auto* basic = dynamic_cast<const icu::BasicTimeZone*>(zone_.get());
    // Only a BasicTimeZone can be asked for both sides of a change. Other zones get a single
    // lookup in local time, and their state is left at its default.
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
        // The option is passed twice because ICU takes one choice for skipped readings and another
        // for repeated ones.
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
    // Converts the reading to UTC with the earlier offset and looks up the offset there. Going
    // from -5h to -4h, 02:30 becomes 07:30 UTC, where -4h already applies, so the reading is
    // missing. Going back from -4h to -5h, 01:30 becomes 05:30 UTC, still at -4h, so it is
    // repeated. The offset is divided because local is in milliseconds.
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
    // The flag counts only for a repeated reading; elsewhere there is just one offset to return.
    if (reading.state == LocalReading::kRepeated && repeatedDst) return reading.daylightInstanceOffset;
    return reading.offset;
}

bool LocalZone::IsDaylightAtLocal(int64_t localTicks, bool repeatedDst) const {
    const LocalReading reading = Read(localTicks);
    switch (reading.state) {
        case LocalReading::kMissing: return false;
        // Read reports the default instance of a repeated reading in daylightOffset, so only the
        // caller's flag can tell which instance is meant.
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
    // A zone without daylight saving time gets its standard name here, the same as StandardName
    // gives.
    zone_->getDisplayName(zone_->useDaylightTime(), icu::TimeZone::LONG, NamesLocale(), name);
    return FromIcu(name);
}

std::u16string LocalZone::Id() const {
    icu::UnicodeString id;
    zone_->getID(id);
    return FromIcu(id);
}

// Returns the first start and first end of daylight saving time in the year, as wall-clock ticks
// read just before each change. Both must fall in the year, else there is no result. The start can
// be later than the end, as in southern zones.
std::optional<LocalZone::DaylightPeriod> LocalZone::DaylightChanges(int32_t year) const {
    auto* basic = dynamic_cast<const icu::BasicTimeZone*>(zone_.get());
    if (!basic) return std::nullopt;
    const int64_t yearStart = DaysBefore(year, 1, 1) * kTicksPerDay;
    // The year after 9999 cannot be represented, so the exclusive end is taken from the last valid
    // tick.
    const int64_t yearEnd = year == 9999 ? kMaxTicks + 1 : DaysBefore(year + 1, 1, 1) * kTicksPerDay;
    // The year bounds are local but the search runs in UTC. Two days of margin on each side cover
    // the zone offset, and the exact test on the local reading follows in the loop.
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
        // Adds the offset in force before the change, giving the reading at which clocks are
        // moved: a change at 07:00 UTC from -5h reads 02:00.
        const int64_t before = static_cast<int64_t>(at) * kTicksPerMillisecond + kUnixEpochTicks +
                               (int64_t{from->getRawOffset()} + from->getDSTSavings()) * kTicksPerMillisecond;
        if (before < yearStart || before >= yearEnd) continue;
        if (from->getDSTSavings() == 0 && to->getDSTSavings() != 0 && !start) {
            start = before;
            delta = int64_t{to->getDSTSavings()} * kTicksPerMillisecond;
        } else if (from->getDSTSavings() != 0 && to->getDSTSavings() == 0 && !end) {
            end = before;
            // Used when the end comes before the start in the year. A start found later replaces
            // this value with its own savings.
            if (delta == 0) delta = int64_t{from->getDSTSavings()} * kTicksPerMillisecond;
        }
    }
    if (!start || !end || delta == 0) return std::nullopt;
    return DaylightPeriod{*start, *end, delta};
}

}  // namespace zelkar::datetime
