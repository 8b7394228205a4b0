#pragma once
// The current time zone of the time-zone exports: the local zone's base
// offset, names and daylight-saving periods, worked out per year.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "util/date_time.hpp"
#include "util/object.hpp"
#include "util/value_types.hpp"

namespace zelkar::interop {

// One year's daylight-saving period: start and end as local clock readings,
// delta the amount daylight time adds. A year without one has start = end =
// the smallest date-time and delta 0.
class DaylightTime final : public Object {
public:
    DaylightTime(DateTime start, DateTime end, TimeSpan delta) : start(start), end(end), delta(delta) {}
    const DateTime start, end;
    const TimeSpan delta;
};

class CurrentTimeZone final : public Object {
public:
    explicit CurrentTimeZone(std::shared_ptr<const datetime::LocalZone> zone);

    // The shared zone, made from the local zone on first use.
    static std::shared_ptr<CurrentTimeZone> Current();
    // Forgets the shared zone; the next request makes a new one.
    static void Drop();

    const std::u16string& StandardName() const { return standardName_; }
    const std::u16string& DaylightName() const { return daylightName_; }
    TimeSpan GetUtcOffset(const DateTime& time);
    DateTime ToUniversalTime(const DateTime& time);
    DateTime ToLocalTime(const DateTime& time);
    bool IsDaylightSavingTime(const DateTime& time);
    // The daylight part of the offset at time under a period (0 outside it).
    static int64_t DaylightOffset(const DateTime& time, const DaylightTime* period);
    std::shared_ptr<DaylightTime> GetDaylightChanges(int32_t year);

private:
    std::shared_ptr<const datetime::LocalZone> zone_;
    int64_t baseOffset_;
    std::u16string standardName_, daylightName_;
    std::mutex mutex_;
    std::map<int32_t, std::shared_ptr<DaylightTime>> years_;
};

}  // namespace zelkar::interop
