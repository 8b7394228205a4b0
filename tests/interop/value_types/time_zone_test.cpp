/*
 * Checks the time zone exports against real zones: names, offsets, daylight records and
 * conversions between local time and UTC. A test sets the process's zone through ZoneScope, asks
 * for a handle to the shared CurrentTimeZone, and passes it on with date-time handles; small
 * helpers turn the returned handles back into values. The zone object is shared and keeps the data
 * it was made with, so it has to be dropped whenever the zone setting changes. Errors gather in a
 * Slot, which is read and emptied between groups of calls.
 */
#include "interop/value_types/time_zone.hpp"

#include <gtest/gtest.h>

#include <string>

#include "interop/handle_table.hpp"
#include "support/scoped_locale.hpp"
#include "util/date_time.hpp"
#include "zelkar_barcode.h"
#include "support/export_results.hpp"

using namespace zelkar;
using namespace zelkar::interop;

namespace {

using zelkar::testing::Take;

constexpr int64_t kHour = 36000000000;

// An error slot that is passed as &e like a plain char* variable and frees its own text when
// asked.
struct Slot {
    char* text = nullptr;
    // Gives the address of the text, not of the Slot, so that &e fits the char** parameter of the
    // exports.
    char** operator&() { return &text; }
    // Frees and clears the text, so each check speaks only for the calls since the last one;
    // otherwise one expected failure would make the following checks report failure too.
    bool Failed() {
        const bool failed = text != nullptr;
        Zelkar_FreeHGlobal(text);
        text = nullptr;
        return failed;
    }
};

// A local zone for one test; the shared time zone is made again from it.
class ZoneScope {
public:
    // zone_ is initialised before this body runs, so the shared object is dropped with the new
    // zone already in place and the next request reads that zone.
    explicit ZoneScope(const char* tz) : zone_(tz) { CurrentTimeZone::Drop(); }
    // Dropped again so that no later test gets this zone's object. The member is destroyed after
    // this body, which ends the zone setting.
    ~ZoneScope() { CurrentTimeZone::Drop(); }

private:
    zelkar::testing::ScopedTimeZone zone_;
};

// Seconds and milliseconds are 0. The default kind, Unspecified, counts as local time for offsets
// and for TimeZone_ToUniversalTime, but as UTC for TimeZone_ToLocalTime.
ZelkarHandle At(int y, int mo, int d, int h, int mi, DateTimeKind kind = DateTimeKind::Unspecified) {
    return ValueToPtr(datetime::Create(y, mo, d, h, mi, 0, 0, kind));
}

DateTime Date(ZelkarHandle h) { return PtrToValue<DateTime>(h); }
int64_t Span(ZelkarHandle h) { return PtrToValue<TimeSpan>(h).Ticks; }
int64_t TicksOf(int y, int mo, int d, int h, int mi) { return datetime::Create(y, mo, d, h, mi, 0, 0).Ticks; }

}  // namespace

TEST(TimeZoneExports, OneSharedZoneWithItsNamesAndOffsets) {
    ZoneScope scope("America/New_York");
    Slot e;
    const ZelkarHandle z1 = TimeZone_get_CurrentTimeZone(&e);
    const ZelkarHandle z2 = TimeZone_get_CurrentTimeZone(&e);
    EXPECT_NE(z1, z2);
    // The handles differ, but both lead to the same object.
    EXPECT_EQ(PtrToObject<CurrentTimeZone>(z1), PtrToObject<CurrentTimeZone>(z2));
    EXPECT_EQ(Take(TimeZone_get_StandardName(z1, &e)), "Eastern Standard Time");
    EXPECT_EQ(Take(TimeZone_get_DaylightName(z1, &e)), "Eastern Daylight Time");

    EXPECT_EQ(Span(TimeZone_GetUtcOffset(z1, At(2024, 7, 1, 12, 0), &e)), -4 * kHour);
    EXPECT_EQ(Span(TimeZone_GetUtcOffset(z1, At(2024, 1, 1, 12, 0), &e)), -5 * kHour);
    // A UTC date has offset 0 whatever the zone, and is never in daylight time below.
    EXPECT_EQ(Span(TimeZone_GetUtcOffset(z1, At(2024, 7, 1, 12, 0, DateTimeKind::Utc), &e)), 0);
    EXPECT_EQ(TimeZone_IsDaylightSavingTime(z1, At(2024, 7, 1, 12, 0), &e), 1);
    EXPECT_EQ(TimeZone_IsDaylightSavingTime(z1, At(2024, 7, 1, 12, 0, DateTimeKind::Utc), &e), 0);
    EXPECT_EQ(TimeZone_IsDaylightSavingTime(z1, At(2024, 3, 10, 2, 30), &e), 0);  // the missing hour
    // Clocks jump from 02:00 to 03:00 on this day, so 03:00 is the first daylight minute.
    EXPECT_EQ(TimeZone_IsDaylightSavingTime(z1, At(2024, 3, 10, 3, 0), &e), 1);
    // The repeated hour counts as daylight time only when so marked.
    EXPECT_EQ(TimeZone_IsDaylightSavingTime(z1, At(2024, 11, 3, 1, 30), &e), 0);
    EXPECT_EQ(TimeZone_IsDaylightSavingTime(z1, At(2024, 11, 3, 1, 30, datetime::kLocalAmbiguousDst), &e), 1);
    EXPECT_EQ(TimeZone_IsDaylightSavingTime(z1, At(2024, 11, 3, 0, 59), &e), 1);
    EXPECT_FALSE(e.Failed());

    // Handle 0 as the zone is a null-object failure; a date of the wrong type fails.
    EXPECT_EQ(Take(TimeZone_get_StandardName(0, &e)), "<null>");
    EXPECT_TRUE(e.Failed());
    EXPECT_EQ(TimeZone_GetUtcOffset(z1, ValueToPtr(TimeSpan{1}), &e), 0);
    EXPECT_TRUE(e.Failed());
    // 0 is also the answer for standard time, so only the slot shows that the call failed.
    EXPECT_EQ(TimeZone_IsDaylightSavingTime(0, At(2024, 7, 1, 12, 0), &e), 0);
    EXPECT_TRUE(e.Failed());
}

TEST(TimeZoneExports, ConversionsBetweenLocalTimeAndUtc) {
    ZoneScope scope("America/New_York");
    Slot e;
    const ZelkarHandle z = TimeZone_get_CurrentTimeZone(&e);
    // 08:00 at offset -4 is 12:00 UTC.
    EXPECT_EQ(Date(TimeZone_ToUniversalTime(z, At(2024, 7, 1, 8, 0), &e)),
              (DateTime{TicksOf(2024, 7, 1, 12, 0), DateTimeKind::Utc}));
    EXPECT_EQ(Date(TimeZone_ToLocalTime(z, At(2024, 7, 1, 12, 0, DateTimeKind::Utc), &e)),
              (DateTime{TicksOf(2024, 7, 1, 8, 0), DateTimeKind::Local}));
    EXPECT_EQ(Date(TimeZone_ToLocalTime(z, At(2024, 1, 1, 12, 0), &e)),  // unspecified taken as UTC
              (DateTime{TicksOf(2024, 1, 1, 7, 0), DateTimeKind::Local}));
    // A date that already has the wanted kind comes back unchanged; the same goes for the local
    // one below.
    const DateTime utc{TicksOf(2024, 5, 5, 5, 5), DateTimeKind::Utc};
    EXPECT_EQ(Date(TimeZone_ToUniversalTime(z, ValueToPtr(utc), &e)), utc);
    const DateTime local{TicksOf(2024, 5, 5, 5, 5), DateTimeKind::Local};
    EXPECT_EQ(Date(TimeZone_ToLocalTime(z, ValueToPtr(local), &e)), local);

    // 05:30 and 06:30 UTC on 3 November both read 01:30; the first is the daylight instance.
    const DateTime first = Date(TimeZone_ToLocalTime(z, At(2024, 11, 3, 5, 30, DateTimeKind::Utc), &e));
    const DateTime second = Date(TimeZone_ToLocalTime(z, At(2024, 11, 3, 6, 30, DateTimeKind::Utc), &e));
    // The kind carries the difference between the two: the ticks are equal, and only the first has
    // the ambiguous-daylight mark.
    EXPECT_EQ(first, (DateTime{TicksOf(2024, 11, 3, 1, 30), datetime::kLocalAmbiguousDst}));
    EXPECT_EQ(second, (DateTime{TicksOf(2024, 11, 3, 1, 30), DateTimeKind::Local}));
    // The mark picks the offset on the way back: 01:30 + 4 h = 05:30 for the first, 01:30 + 5 h =
    // 06:30 for the second. Losing it would shift the first by an hour.
    EXPECT_EQ(Date(TimeZone_ToUniversalTime(z, ValueToPtr(first), &e)).Ticks, TicksOf(2024, 11, 3, 5, 30));
    EXPECT_EQ(Date(TimeZone_ToUniversalTime(z, ValueToPtr(second), &e)).Ticks, TicksOf(2024, 11, 3, 6, 30));

    // The ends of the range clamp.
    EXPECT_EQ(Date(TimeZone_ToLocalTime(z, ValueToPtr(DateTime{0, DateTimeKind::Utc}), &e)),
              (DateTime{0, DateTimeKind::Local}));
    // Adding the offset of several hours would pass the largest date-time, so the result stays at
    // the maximum.
    EXPECT_EQ(Date(TimeZone_ToUniversalTime(z, DateTime_MaxValue(&e), &e)),
              (DateTime{datetime::kMaxTicks, DateTimeKind::Utc}));
    EXPECT_FALSE(e.Failed());
}

TEST(TimeZoneExports, DaylightRecordsByYear) {
    ZoneScope scope("America/New_York");
    Slot e;
    const ZelkarHandle z = TimeZone_get_CurrentTimeZone(&e);
    const ZelkarHandle r = TimeZone_GetDaylightChanges(z, 2024, &e);
    const auto record = PtrToObject<DaylightTime>(r);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->start.Ticks, TicksOf(2024, 3, 10, 2, 0));
    // The end is given in daylight wall time: at 02:00 clocks go back to 01:00.
    EXPECT_EQ(record->end.Ticks, TicksOf(2024, 11, 3, 2, 0));
    EXPECT_EQ(record->delta.Ticks, kHour);
    EXPECT_EQ(PtrToObject<DaylightTime>(TimeZone_GetDaylightChanges(z, 2024, &e)), record);  // kept per year
    EXPECT_EQ(TimeZone_IsDaylightSavingTimeTD(At(2024, 7, 1, 0, 0), r, &e), 1);
    EXPECT_EQ(TimeZone_IsDaylightSavingTimeTD(At(2024, 3, 10, 2, 30), r, &e), 0);  // begins at start + delta
    EXPECT_EQ(TimeZone_IsDaylightSavingTimeTD(At(2024, 12, 1, 0, 0), r, &e), 0);
    EXPECT_EQ(TimeZone_IsDaylightSavingTimeTD(At(2024, 7, 1, 0, 0, DateTimeKind::Utc), r, &e), 0);
    // A missing record means no daylight time and is not an error, unlike a handle to another type
    // at the end of this test.
    EXPECT_EQ(TimeZone_IsDaylightSavingTimeTD(At(2024, 7, 1, 0, 0), 0, &e), 0);
    EXPECT_FALSE(e.Failed());
    // These are the first years outside the range 1 to 9999 on either side.
    for (int32_t year : {0, 10000}) {
        EXPECT_EQ(TimeZone_GetDaylightChanges(z, year, &e), 0);
        EXPECT_TRUE(e.Failed());
    }
    EXPECT_EQ(TimeZone_IsDaylightSavingTimeTD(At(2024, 7, 1, 0, 0), z, &e), 0);  // not a record
    EXPECT_TRUE(e.Failed());
}

TEST(TimeZoneExports, ZonesWithoutAndAcrossTheTurnOfTheYear) {
    Slot e;
    {
        ZoneScope scope("Asia/Tokyo");
        const ZelkarHandle z = TimeZone_get_CurrentTimeZone(&e);
        const auto record = PtrToObject<DaylightTime>(TimeZone_GetDaylightChanges(z, 2024, &e));
        // A zone without daylight time still gives a record, with default dates and a zero delta,
        // so callers need no null check for it.
        EXPECT_EQ(record->start, DateTime{});
        EXPECT_EQ(record->end, DateTime{});
        EXPECT_EQ(record->delta.Ticks, 0);
        EXPECT_EQ(Span(TimeZone_GetUtcOffset(z, At(2024, 7, 1, 0, 0), &e)), 9 * kHour);
        // East of UTC, the smallest date-time stays the smallest.
        EXPECT_EQ(Date(TimeZone_ToUniversalTime(z, DateTime_MinValue(&e), &e)), (DateTime{0, DateTimeKind::Utc}));
    }
    {
        ZoneScope scope("Australia/Sydney");
        const ZelkarHandle z = TimeZone_get_CurrentTimeZone(&e);
        // Southern daylight time runs over New Year: January and December are at +11 and July at
        // +10. The start falls later in the year than the end, so a plain start <= t < end test
        // would fail here.
        EXPECT_EQ(Span(TimeZone_GetUtcOffset(z, At(2024, 1, 15, 12, 0), &e)), 11 * kHour);
        EXPECT_EQ(Span(TimeZone_GetUtcOffset(z, At(2024, 7, 15, 12, 0), &e)), 10 * kHour);
        EXPECT_EQ(Span(TimeZone_GetUtcOffset(z, At(2024, 12, 15, 12, 0), &e)), 11 * kHour);
        // 01:00 UTC + 11 h is 12:00; in July below, 02:00 + 10 h gives the same clock time.
        EXPECT_EQ(Date(TimeZone_ToLocalTime(z, At(2024, 1, 15, 1, 0, DateTimeKind::Utc), &e)).Ticks,
                  TicksOf(2024, 1, 15, 12, 0));
        EXPECT_EQ(Date(TimeZone_ToLocalTime(z, At(2024, 7, 15, 2, 0, DateTimeKind::Utc), &e)).Ticks,
                  TicksOf(2024, 7, 15, 12, 0));
    }
    EXPECT_FALSE(e.Failed());
}

TEST(TimeZoneExports, ClearingCachedDataReadsTheZoneAgain) {
    Slot e;
    ZoneScope scope("Europe/Paris");
    const ZelkarHandle paris = TimeZone_get_CurrentTimeZone(&e);
    {
        zelkar::testing::ScopedTimeZone tokyo("Asia/Tokyo");
        // The setting alone does not change the shared zone object. This call makes the next
        // request build a new one, though it is made on the invariant culture.
        CultureInfo_ClearCachedData(CultureInfo_get_InvariantCulture(&e), &e);
        const ZelkarHandle now = TimeZone_get_CurrentTimeZone(&e);
        EXPECT_NE(PtrToObject<CurrentTimeZone>(now), PtrToObject<CurrentTimeZone>(paris));
        EXPECT_EQ(Span(TimeZone_GetUtcOffset(now, At(2024, 1, 1, 0, 0), &e)), 9 * kHour);
        // The old zone keeps its own data.
        EXPECT_EQ(Span(TimeZone_GetUtcOffset(paris, At(2024, 1, 1, 0, 0), &e)), 1 * kHour);
        // Drops the Tokyo object before the inner setting ends, so that it is not handed out
        // afterwards.
        CurrentTimeZone::Drop();
    }
    EXPECT_FALSE(e.Failed());
}
