/*
 * Converts date-times between UTC and the local zone by applying a base offset and, inside the
 * year's daylight period, a delta. A conversion that needs the offset gets the period from
 * GetDaylightChanges, which keeps one record per year behind the instance mutex; a file-level
 * mutex guards the shared zone. Clock readings that occur twice when the clock is set back are
 * told apart by kind: ToLocalTime marks those that belong to daylight time, and DaylightOffset
 * reads the mark on the way back to UTC.
 */
#include "interop/value_types/time_zone.hpp"

#include "util/errors.hpp"

namespace zelkar::interop {

namespace {

std::mutex g_mutex;
std::shared_ptr<CurrentTimeZone> g_current;

DateTime Clamped(int64_t ticks, DateTimeKind kind) {
    if (ticks > datetime::kMaxTicks) return DateTime{datetime::kMaxTicks, kind};
    if (ticks < 0) return DateTime{0, kind};
    return DateTime{ticks, kind};
}

}  // namespace

CurrentTimeZone::CurrentTimeZone(std::shared_ptr<const datetime::LocalZone> zone)
    : zone_(std::move(zone)),
      baseOffset_(zone_->BaseOffset()),
      standardName_(zone_->StandardName()),
      daylightName_(zone_->DaylightName()) {}

std::shared_ptr<CurrentTimeZone> CurrentTimeZone::Current() {
    std::lock_guard lock(g_mutex);
    if (!g_current) g_current = std::make_shared<CurrentTimeZone>(datetime::LocalZone::Current());
    return g_current;
}

void CurrentTimeZone::Drop() {
    std::lock_guard lock(g_mutex);
    g_current.reset();
}

// The start is a standard-time reading, so daylight readings begin at start plus delta. With start
// 02:00, end 03:00 and delta one hour, 02:30 on the first day gives 0; 02:30 on the last day is
// repeated and gives the delta only with kind kLocalAmbiguousDst.
int64_t CurrentTimeZone::DaylightOffset(const DateTime& time, const DaylightTime* period) {
    if (!period || time.Kind == DateTimeKind::Utc) return 0;
    const int64_t delta = period->delta.Ticks;
    const int64_t begin = period->start.Ticks + delta;
    const int64_t end = period->end.Ticks;
    // The repeated time: the last delta before the change back.
    const int64_t repeatedStart = delta >= 0 ? end - delta : begin;
    const int64_t repeatedEnd = delta >= 0 ? end : begin - delta;
    const int64_t t = time.Ticks;
    // A period that runs over the new year has begin after end, so its inside is the two outer
    // parts of the year.
    bool inside = begin > end ? (t >= begin || t < end) : (t >= begin && t < end);
    if (inside && t >= repeatedStart && t < repeatedEnd) inside = time.Kind == datetime::kLocalAmbiguousDst;
    return inside ? delta : 0;
}

TimeSpan CurrentTimeZone::GetUtcOffset(const DateTime& time) {
    if (time.Kind == DateTimeKind::Utc) return TimeSpan{0};
    const auto period = GetDaylightChanges(datetime::Year(time));
    return TimeSpan{baseOffset_ + DaylightOffset(time, period.get())};
}

DateTime CurrentTimeZone::ToUniversalTime(const DateTime& time) {
    if (time.Kind == DateTimeKind::Utc) return time;
    return Clamped(time.Ticks - GetUtcOffset(time).Ticks, DateTimeKind::Utc);
}

DateTime CurrentTimeZone::ToLocalTime(const DateTime& time) {
    if (datetime::IsLocal(time)) return time;
    const auto period = GetDaylightChanges(datetime::Year(time));
    int64_t offset = baseOffset_;
    bool repeated = false;
    if (period && period->delta.Ticks != 0) {
        const int64_t delta = period->delta.Ticks;
        // Start moves to UTC by the base offset alone, end by base offset plus delta, since
        // daylight time still holds there. With both one hour, an end of 03:00 becomes 01:00 UTC.
        const int64_t start = period->start.Ticks - baseOffset_;
        const int64_t end = period->end.Ticks - baseOffset_ - delta;
        const int64_t repeatedStart = delta > 0 ? end - delta : start;
        const int64_t repeatedEnd = delta > 0 ? end : start - delta;
        const int64_t t = time.Ticks;
        const bool inside = start > end ? (t < end || t >= start) : (t >= start && t < end);
        if (inside) {
            offset += delta;
            repeated = t >= repeatedStart && t < repeatedEnd;
        }
    }
    const int64_t ticks = time.Ticks + offset;
    if (ticks > datetime::kMaxTicks || ticks < 0) return Clamped(ticks, DateTimeKind::Local);
    return DateTime{ticks, repeated ? datetime::kLocalAmbiguousDst : DateTimeKind::Local};
}

bool CurrentTimeZone::IsDaylightSavingTime(const DateTime& time) {
    return DaylightOffset(time, GetDaylightChanges(datetime::Year(time)).get()) != 0;
}

std::shared_ptr<DaylightTime> CurrentTimeZone::GetDaylightChanges(int32_t year) {
    if (year < 1 || year > 9999) ThrowArgumentOutOfRange("year", "Valid values are between 1 and 9999, inclusive.");
    {
        std::lock_guard lock(mutex_);
        if (auto it = years_.find(year); it != years_.end()) return it->second;
    }
    std::shared_ptr<DaylightTime> record;
    if (const auto period = zone_->DaylightChanges(year))
        record =
            std::make_shared<DaylightTime>(DateTime{period->start, DateTimeKind::Unspecified},
                                           DateTime{period->end, DateTimeKind::Unspecified}, TimeSpan{period->delta});
    else
        record = std::make_shared<DaylightTime>(DateTime{}, DateTime{}, TimeSpan{});
    // The zone was asked without the lock, so another thread may have stored this year meanwhile;
    // emplace then keeps the earlier record and both callers share it.
    std::lock_guard lock(mutex_);
    return years_.emplace(year, record).first->second;
}

}  // namespace zelkar::interop
