/*
 * Checks the date exports at their limits and against worked values. A date is a count of
 * 100-nanosecond ticks from 1 January of year 1 plus a kind, and it crosses the interface as a
 * handle that the caller has to free. The helpers build such handles, from parts or straight from
 * ticks, and read results back. A failing call gives 0 and sets an error; since 0 can also be a
 * proper answer, the tests check both. Tests that convert between local time and UTC first fix the
 * zone.
 */
#include "util/date_time.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "interop/handle_table.hpp"
#include "support/scoped_locale.hpp"
#include "util/value_types.hpp"
#include "zelkar_barcode.h"

using namespace zelkar;
using namespace zelkar::interop;
using zelkar::testing::ScopedTimeZone;

namespace {

// A tick is 100 nanoseconds, so a day has 24 * 3600 * 10,000,000 of them.
constexpr int64_t kDay = 864000000000;
constexpr int64_t kHour = 36000000000;
// The last tick of 31 December 9999. Years 1 to 9999 have 3,652,059 days, and this is that many
// days in ticks, less one.
constexpr int64_t kMax = 3155378975999999999;

// Records whether an export failed and frees the error text.
struct Slot {
    char* text = nullptr;
    char** operator&() { return &text; }
    // Asking clears the state: the text is freed and the pointer reset, so a second call without a
    // new error returns false. Tests that check the wording use a plain char* instead.
    bool Failed() {
        const bool failed = text != nullptr;
        Zelkar_FreeHGlobal(text);
        text = nullptr;
        return failed;
    }
};

// Takes over the handle and frees it, so a handle that is needed again must not be passed here. A
// failed call's 0 reads as ticks 0, which is why the tests also check the error.
DateTime Value(ZelkarHandle h) {
    DateTime d = PtrToValue<DateTime>(h);
    Zelkar_FreeHandle(h);
    return d;
}

// Stores ticks and kind directly, without the checks of the constructor export, so a test can
// choose a kind that Date cannot give.
ZelkarHandle Make(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified) {
    return ValueToPtr(DateTime{ticks, kind});
}

// Goes through the constructor export, so the parts are checked and the kind is unspecified. The
// caller owns the handle.
ZelkarHandle Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    char* error = nullptr;
    const ZelkarHandle handle = DateTime_CreateDateTime(y, mo, d, h, mi, s, ms, &error);
    EXPECT_EQ(error, nullptr);
    return handle;
}

int64_t TicksOf(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return Value(Date(y, mo, d, h, mi, s, ms)).Ticks;
}

}  // namespace

TEST(DateTimeExports, ConstructorChecksMillisecondFirstThenDateThenTime) {
    // The order of checks shows in the row with both 29 February 2023 and millisecond 1000: two
    // parts are wrong, and the message names the millisecond. Hour 24 and second 60 are refused,
    // not carried over.
    struct Case {
        int y, mo, d, h, mi, s, ms;
        bool fails;
        const char* word;  // in the message
    } cases[] = {
        {2023, 2, 29, 0, 0, 0, 0, true, "Year, Month, and Day"},
        {2024, 2, 29, 0, 0, 0, 0, false, nullptr},
        {2023, 2, 29, 0, 0, 0, 1000, true, "millisecond"},
        {0, 1, 1, 0, 0, 0, 0, true, "Year, Month, and Day"},
        {10000, 1, 1, 0, 0, 0, 0, true, "Year, Month, and Day"},
        {2024, 13, 1, 0, 0, 0, 0, true, "Year, Month, and Day"},
        {2024, 1, 1, 24, 0, 0, 0, true, "Hour, Minute, and Second"},
        {2024, 1, 1, 0, 0, 60, 0, true, "Hour, Minute, and Second"},
        {2024, 1, 1, 0, 0, 0, -1, true, "millisecond"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.s << "." << c.ms);
        char* error = nullptr;
        const ZelkarHandle h = DateTime_CreateDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms, &error);
        if (c.fails) {
            ASSERT_NE(error, nullptr);
            // The word tells which check failed, as handle 0 looks the same for all of them.
            EXPECT_NE(std::string(error).find(c.word), std::string::npos) << error;
            EXPECT_EQ(h, 0);
            Zelkar_FreeHGlobal(error);
        } else {
            EXPECT_EQ(error, nullptr);
            Zelkar_FreeHandle(h);
        }
    }
}

TEST(DateTimeExports, LargestDateAndTickArithmeticAtTheEdges) {
    Slot e;
    const ZelkarHandle last = Date(9999, 12, 31, 23, 59, 59, 999);
    // A millisecond has 10,000 ticks, so 23:59:59.999 lies 9,999 ticks before the end. Adding
    // 9,999 lands on the maximum, and adding 10,000 goes past it and fails.
    EXPECT_EQ(DateTime_get_Ticks(last, &e), kMax - 9999);
    EXPECT_EQ(Value(DateTime_AddTicks(last, 9999, &e)).Ticks, kMax);
    EXPECT_FALSE(e.Failed());
    EXPECT_EQ(DateTime_AddTicks(last, 10000, &e), 0);
    EXPECT_TRUE(e.Failed());
    const ZelkarHandle min = DateTime_MinValue(&e);
    EXPECT_EQ(DateTime_AddTicks(min, -1, &e), 0);
    EXPECT_TRUE(e.Failed());
    const ZelkarHandle max = DateTime_MaxValue(&e);
    EXPECT_EQ(DateTime_get_Ticks(max, &e), kMax);
    EXPECT_EQ(DateTime_get_Year(max, &e), 9999);
    EXPECT_EQ(DateTime_get_DayOfYear(max, &e), 365);
    EXPECT_EQ(DateTime_get_Millisecond(max, &e), 999);
    // A span of the smallest ticks cannot be subtracted.
    const ZelkarHandle span = ValueToPtr(TimeSpan{std::numeric_limits<int64_t>::min()});
    // The smallest 64-bit value has no positive counterpart, so subtracting it cannot be done by
    // adding its negative.
    EXPECT_EQ(DateTime_SubtractV(max, span, &e), 0);
    EXPECT_TRUE(e.Failed());
    const ZelkarHandle hour = ValueToPtr(TimeSpan{kHour});
    EXPECT_EQ(Value(DateTime_op_Addition(min, hour, &e)).Ticks, kHour);
    EXPECT_EQ(Value(DateTime_op_Subtraction(max, hour, &e)).Ticks, kMax - kHour);
    EXPECT_FALSE(e.Failed());
    for (ZelkarHandle h : {last, min, max, span, hour}) Zelkar_FreeHandle(h);
}

TEST(DateTimeExports, CalendarPartsAndQueries) {
    Slot e;
    const ZelkarHandle d = Date(2024, 2, 29, 13, 45, 30, 250);
    EXPECT_EQ(DateTime_get_Year(d, &e), 2024);
    EXPECT_EQ(DateTime_get_Month(d, &e), 2);
    EXPECT_EQ(DateTime_get_Day(d, &e), 29);
    EXPECT_EQ(DateTime_get_Hour(d, &e), 13);
    EXPECT_EQ(DateTime_get_Minute(d, &e), 45);
    EXPECT_EQ(DateTime_get_Second(d, &e), 30);
    EXPECT_EQ(DateTime_get_Millisecond(d, &e), 250);
    EXPECT_EQ(DateTime_get_DayOfWeek(d, &e), 4);  // a Thursday
    // 31 days of January plus 29 of February make 60.
    EXPECT_EQ(DateTime_get_DayOfYear(d, &e), 60);
    EXPECT_EQ(DateTime_get_Kind(d, &e), 0);
    EXPECT_EQ(DateTime_GetTypeCode(d, &e), 16);
    const DateTime midnight = Value(DateTime_get_Date(d, &e));
    EXPECT_EQ(midnight.Ticks, TicksOf(2024, 2, 29));
    EXPECT_EQ(PtrToValue<TimeSpan>(DateTime_get_TimeOfDay(d, &e)).Ticks,
              (13 * 3600 + 45 * 60 + 30) * 10000000LL + 250 * 10000LL);
    const int64_t t = DateTime_get_Ticks(d, &e);
    // The hash folds the upper 32 bits of the ticks onto the lower ones.
    EXPECT_EQ(DateTime_GetHashCode(d, &e),
              static_cast<int32_t>(static_cast<uint32_t>(t) ^ static_cast<uint32_t>(t >> 32)));
    EXPECT_FALSE(e.Failed());

    const ZelkarHandle min = DateTime_MinValue(&e);
    // 1 January of year 1 is a Monday, and days count from 0 for Sunday.
    EXPECT_EQ(DateTime_get_DayOfWeek(min, &e), 1);
    EXPECT_EQ(DateTime_get_DayOfWeek(0, &e), 1);  // handle 0 reads as ticks 0
    EXPECT_EQ(DateTime_get_Year(0, &e), 1);

    EXPECT_EQ(DateTime_DaysInMonth(2024, 2, &e), 29);
    // Century years are leap years only when 400 divides them, so 1900 has 28 days in February and
    // 2000 has 29.
    EXPECT_EQ(DateTime_DaysInMonth(1900, 2, &e), 28);
    EXPECT_EQ(DateTime_DaysInMonth(2000, 2, &e), 29);
    EXPECT_FALSE(e.Failed());
    char* error = nullptr;
    DateTime_DaysInMonth(0, 13, &error);  // the month is checked first
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::string(error).find("month"), std::string::npos);
    Zelkar_FreeHGlobal(error);
    EXPECT_EQ(DateTime_IsLeapYear(2024, &e), 1);
    EXPECT_EQ(DateTime_IsLeapYear(2100, &e), 0);
    EXPECT_FALSE(e.Failed());
    // The result 0 is also what a common year such as 2100 gives. Only the error tells that the
    // year was out of range.
    EXPECT_EQ(DateTime_IsLeapYear(10000, &e), 0);
    EXPECT_TRUE(e.Failed());

    // A handle of another value type fails.
    const ZelkarHandle span = ValueToPtr(TimeSpan{5});
    EXPECT_EQ(DateTime_get_Ticks(span, &e), 0);
    EXPECT_TRUE(e.Failed());
    EXPECT_EQ(DateTime_GetTypeCode(span, &e), 0);
    EXPECT_TRUE(e.Failed());
    for (ZelkarHandle h : {d, min, span}) Zelkar_FreeHandle(h);
}

TEST(DateTimeExports, MonthsAndYearsCutTheDayAndKeepTimeAndKind) {
    Slot e;
    // The second line of fields is the step and the third the expected date. A day missing from
    // the target month is cut to its last day: 31 January plus one month is 29 February 2024.
    struct Case {
        int y, mo, d;
        int months, years;
        int ry, rmo, rd;
    } cases[] = {
        {2024, 1, 31, 1, 0, 2024, 2, 29},    {2023, 3, 31, -1, 0, 2023, 2, 28}, {2024, 2, 29, 0, 1, 2025, 2, 28},
        {2024, 1, 15, -13, 0, 2022, 12, 15}, {2024, 12, 15, 1, 0, 2025, 1, 15}, {2024, 2, 29, 0, 4, 2028, 2, 29},
        {2024, 5, 10, -12, 0, 2023, 5, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.y << "-" << c.mo << "-" << c.d << " +" << c.months << "m +" << c.years << "y");
        const DateTime base = datetime::Create(c.y, c.mo, c.d, 7, 8, 9, 10, DateTimeKind::Utc);
        const ZelkarHandle h = ValueToPtr(base);
        // A row tests either months or years. Any months value other than 0 selects AddMonths, and
        // a years value beside it would be ignored.
        const DateTime r = Value(c.months ? DateTime_AddMonths(h, c.months, &e) : DateTime_AddYears(h, c.years, &e));
        EXPECT_FALSE(e.Failed());
        EXPECT_EQ(r.Ticks, datetime::Create(c.ry, c.rmo, c.rd, 7, 8, 9, 10).Ticks);
        EXPECT_EQ(r.Kind, DateTimeKind::Utc);
        Zelkar_FreeHandle(h);
    }
    const ZelkarHandle h = Date(9999, 12, 1);
    EXPECT_EQ(DateTime_AddMonths(h, 1, &e), 0);
    EXPECT_TRUE(e.Failed());
    // 120,000 months are 10,000 years, so this step is too large for any starting date. The -10001
    // years below are the same case in the other direction.
    EXPECT_EQ(DateTime_AddMonths(h, 120001, &e), 0);
    EXPECT_TRUE(e.Failed());
    EXPECT_EQ(DateTime_AddYears(h, 1, &e), 0);
    EXPECT_TRUE(e.Failed());
    EXPECT_EQ(DateTime_AddYears(h, -10001, &e), 0);
    EXPECT_TRUE(e.Failed());
    EXPECT_EQ(Value(DateTime_AddYears(h, -9998, &e)).Ticks, TicksOf(1, 12, 1));
    // From December 9999 back to January of year 1 is 9,998 years and 11 months: 9,998 * 12 + 11 =
    // 119,987. One more month would leave the range.
    EXPECT_EQ(Value(DateTime_AddMonths(h, -119987, &e)).Ticks, TicksOf(1, 1, 1));
    EXPECT_FALSE(e.Failed());
    Zelkar_FreeHandle(h);
}

TEST(DateTimeExports, FractionalUnitsTruncateAndNaNAddsNothing) {
    Slot e;
    const ZelkarHandle d = Date(2024, 6, 1);
    const int64_t base = DateTime_get_Ticks(d, &e);
    EXPECT_EQ(Value(DateTime_AddDays(d, 1.5, &e)).Ticks, base + kDay + kDay / 2);
    EXPECT_EQ(Value(DateTime_AddDays(d, -0.5, &e)).Ticks, base - kDay / 2);
    EXPECT_EQ(Value(DateTime_AddDays(d, std::nan(""), &e)).Ticks, base);
    EXPECT_EQ(Value(DateTime_AddHours(d, 2.25, &e)).Ticks, base + 2 * kHour + kHour / 4);
    EXPECT_EQ(Value(DateTime_AddMinutes(d, -1, &e)).Ticks, base - 600000000);
    // 0.00000001 seconds is a tenth of a tick, and the fraction is dropped, not rounded up.
    EXPECT_EQ(Value(DateTime_AddSeconds(d, 0.00000001, &e)).Ticks, base);  // below one tick
    // The half millisecond is kept: 1.5 * 10,000 is 15,000 ticks.
    EXPECT_EQ(Value(DateTime_AddMilliseconds(d, 1.5, &e)).Ticks, base + 15000);
    EXPECT_FALSE(e.Failed());
    EXPECT_EQ(DateTime_AddDays(d, 3652059, &e), 0);  // beyond the unit limit
    EXPECT_TRUE(e.Failed());
    // Infinity fails, whereas NaN above counts as adding nothing.
    EXPECT_EQ(DateTime_AddSeconds(d, std::numeric_limits<double>::infinity(), &e), 0);
    EXPECT_TRUE(e.Failed());
    // 3,000,000 days are about 8,200 years. The number itself is accepted, but the sum with 2024
    // passes the year 9999.
    EXPECT_EQ(DateTime_AddDays(d, 3000000, &e), 0);  // within the limit, past the year 9999
    EXPECT_TRUE(e.Failed());
    Zelkar_FreeHandle(d);
}

TEST(DateTimeExports, ComparisonUsesTicksOnly) {
    Slot e;
    const ZelkarHandle local = Make(1000, DateTimeKind::Local);
    const ZelkarHandle utc = Make(1000, DateTimeKind::Utc);
    const ZelkarHandle later = Make(2000);
    const ZelkarHandle span = ValueToPtr(TimeSpan{1000});
    // The kinds differ but the ticks do not, and that makes the values equal. Neither side is
    // converted to UTC first.
    EXPECT_EQ(DateTime_Equals(local, utc, &e), 1);
    EXPECT_EQ(DateTime_EqualsV(local, utc, &e), 1);
    EXPECT_EQ(DateTime_EqualsTT(local, later, &e), 0);
    EXPECT_EQ(DateTime_Equals(local, span, &e), 0);  // another type: false
    EXPECT_EQ(DateTime_Equals(local, 0, &e), 0);
    EXPECT_EQ(DateTime_op_Equality(local, utc, &e), 1);
    EXPECT_EQ(DateTime_op_Inequality(local, later, &e), 1);
    EXPECT_EQ(DateTime_op_LessThan(local, later, &e), 1);
    EXPECT_EQ(DateTime_op_LessThanOrEqual(local, utc, &e), 1);
    EXPECT_EQ(DateTime_op_GreaterThan(local, later, &e), 0);
    EXPECT_EQ(DateTime_op_GreaterThanOrEqual(later, local, &e), 1);
    EXPECT_EQ(DateTime_Compare(local, later, &e), -1);
    EXPECT_EQ(DateTime_CompareToV(later, local, &e), 1);
    EXPECT_EQ(DateTime_CompareTo(local, utc, &e), 0);
    // A null object sorts before any date, so the answer is 1 without an error. Equals answers 0
    // for the same input.
    EXPECT_EQ(DateTime_CompareTo(local, 0, &e), 1);
    EXPECT_FALSE(e.Failed());
    // Unlike Equals, CompareTo fails for an object of another type. Its result 0 would otherwise
    // read as equal, so the error has to be checked.
    EXPECT_EQ(DateTime_CompareTo(local, span, &e), 0);
    EXPECT_TRUE(e.Failed());
    EXPECT_EQ(PtrToValue<TimeSpan>(DateTime_Subtract(local, later, &e)).Ticks, -1000);
    // Where a date value is expected, handle 0 stands for ticks 0, so the difference is the whole
    // range.
    EXPECT_EQ(PtrToValue<TimeSpan>(DateTime_op_SubtractionDD(DateTime_MaxValue(&e), 0, &e)).Ticks, kMax);
    EXPECT_FALSE(e.Failed());
    for (ZelkarHandle h : {local, utc, later, span}) Zelkar_FreeHandle(h);
}

TEST(DateTimeExports, FileTimeOleDatesAndBinaryForms) {
    Slot e;
    // File times count ticks from 1 January 1601 in UTC. The largest one accepted below is kMax
    // less the ticks of that day.
    EXPECT_EQ(Value(DateTime_FromFileTimeUtc(0, &e)), (DateTime{TicksOf(1601, 1, 1), DateTimeKind::Utc}));
    EXPECT_FALSE(e.Failed());
    EXPECT_EQ(DateTime_FromFileTimeUtc(-1, &e), 0);
    EXPECT_TRUE(e.Failed());
    EXPECT_EQ(DateTime_FromFileTimeUtc(2650467743999999999 + 1, &e), 0);
    EXPECT_TRUE(e.Failed());
    EXPECT_EQ(Value(DateTime_FromFileTimeUtc(2650467743999999999, &e)).Ticks, kMax);
    const ZelkarHandle early = Date(1600, 12, 31);
    // Dates before 1601 would give a negative file time, so they are refused.
    EXPECT_EQ(DateTime_ToFileTimeUtc(early, &e), 0);
    EXPECT_TRUE(e.Failed());

    // OLE dates count days from 30 December 1899, with the time as a fraction. Before that day the
    // fraction still counts forward within the day: -1.75 is day -1, 29 December, at 0.75 of a
    // day, which is 18:00.
    struct Oa {
        int y, mo, d, h, mi;
        double oa;
    } oas[] = {{1899, 12, 30, 12, 0, 0.5},
               {1899, 12, 29, 18, 0, -1.75},
               {1900, 1, 1, 6, 0, 2.25},
               {2024, 1, 1, 0, 0, 45292.0}};
    for (const auto& c : oas) {
        SCOPED_TRACE(c.oa);
        const ZelkarHandle h = Date(c.y, c.mo, c.d, c.h, c.mi);
        EXPECT_DOUBLE_EQ(DateTime_ToOADate(h, &e), c.oa);
        EXPECT_EQ(Value(DateTime_FromOADate(c.oa, &e)).Ticks, DateTime_get_Ticks(h, &e));
        EXPECT_FALSE(e.Failed());
        Zelkar_FreeHandle(h);
    }
    // Ticks 0 is a special case that gives 0.0 without an error. The year 50 also gives 0.0, but
    // as a failure.
    EXPECT_EQ(DateTime_ToOADate(0, &e), 0.0);
    const ZelkarHandle sixAm = Make(6 * kHour);  // below one day: a time on 1899-12-30
    EXPECT_DOUBLE_EQ(DateTime_ToOADate(sixAm, &e), 0.25);
    const ZelkarHandle year50 = Date(50, 1, 1);
    EXPECT_EQ(DateTime_ToOADate(year50, &e), 0.0);
    EXPECT_TRUE(e.Failed());
    // 2958465 is 31 December 9999, so 2958466 is the first whole day past the range. NaN fails
    // here, although AddDays accepts it.
    for (double bad : {-657435.0, 2958466.0, std::nan("")}) {
        EXPECT_EQ(DateTime_FromOADate(bad, &e), 0);
        EXPECT_TRUE(e.Failed());
    }

    const ZelkarHandle plain = Make(123456789);
    EXPECT_EQ(DateTime_ToBinary(plain, &e), 123456789);
    EXPECT_EQ(Value(DateTime_FromBinary(0, 123456789, &e)), (DateTime{123456789, DateTimeKind::Unspecified}));
    const ZelkarHandle utc = Make(42, DateTimeKind::Utc);
    const int64_t binary = DateTime_ToBinary(utc, &e);
    // The kind shares the number with the ticks: bit 62 marks UTC, and an unspecified value is its
    // ticks alone, like 123456789 above.
    EXPECT_EQ(binary, 42 | (int64_t{1} << 62));
    EXPECT_EQ(Value(DateTime_FromBinary(0, binary, &e)), (DateTime{42, DateTimeKind::Utc}));
    EXPECT_FALSE(e.Failed());
    EXPECT_EQ(DateTime_FromBinary(0, kMax + 1, &e), 0);
    EXPECT_TRUE(e.Failed());
    for (ZelkarHandle h : {early, sixAm, year50, plain, utc}) Zelkar_FreeHandle(h);
}

TEST(DateTimeExports, LocalConversionsFollowTheLocalZone) {
    ScopedTimeZone zone("America/New_York");
    Slot e;
    // Summer: UTC-4; winter: UTC-5.
    const ZelkarHandle summerUtc = ValueToPtr(datetime::Create(2024, 7, 1, 12, 0, 0, 0, DateTimeKind::Utc));
    const DateTime local = Value(DateTime_ToLocalTime(summerUtc, &e));
    // 12:00 UTC less four hours of summer offset is 08:00.
    EXPECT_EQ(local, (DateTime{TicksOf(2024, 7, 1, 8), DateTimeKind::Local}));
    const ZelkarHandle localHandle = ValueToPtr(local);
    EXPECT_EQ(DateTime_get_Kind(localHandle, &e), 2);
    EXPECT_EQ(DateTime_IsDaylightSavingTime(localHandle, &e), 1);
    EXPECT_EQ(DateTime_IsDaylightSavingTime(summerUtc, &e), 0);      // UTC kind
    EXPECT_EQ(Value(DateTime_ToLocalTime(localHandle, &e)), local);  // already local
    EXPECT_EQ(Value(DateTime_ToUniversalTime(localHandle, &e)), (DateTime{TicksOf(2024, 7, 1, 12), DateTimeKind::Utc}));
    const ZelkarHandle winter = Date(2024, 1, 15, 9);  // unspecified: taken as local
    EXPECT_EQ(Value(DateTime_ToUniversalTime(winter, &e)).Ticks, TicksOf(2024, 1, 15, 14));
    EXPECT_EQ(DateTime_IsDaylightSavingTime(winter, &e), 0);
    EXPECT_EQ(Value(DateTime_ToUniversalTime(summerUtc, &e)), Value(DateTime_ToUniversalTime(summerUtc, &e)));

    // Ends of the range clamp.
    const ZelkarHandle min = DateTime_MinValue(&e);
    // New York is behind UTC, so the smallest date would fall below 0 and the largest, taken as
    // local, would rise above kMax. Both stop at the limit and report no error.
    EXPECT_EQ(Value(DateTime_ToLocalTime(min, &e)), (DateTime{0, DateTimeKind::Local}));
    const ZelkarHandle max = DateTime_MaxValue(&e);
    EXPECT_EQ(Value(DateTime_ToUniversalTime(max, &e)), (DateTime{kMax, DateTimeKind::Utc}));

    // The repeated hour of 3 November 2024: 05:30 UTC is 01:30 daylight time,
    // 06:30 UTC is 01:30 standard time.
    const ZelkarHandle first = ValueToPtr(datetime::Create(2024, 11, 3, 5, 30, 0, 0, DateTimeKind::Utc));
    const ZelkarHandle second = ValueToPtr(datetime::Create(2024, 11, 3, 6, 30, 0, 0, DateTimeKind::Utc));
    const DateTime l1 = Value(DateTime_ToLocalTime(first, &e));
    const DateTime l2 = Value(DateTime_ToLocalTime(second, &e));
    EXPECT_EQ(l1.Ticks, TicksOf(2024, 11, 3, 1, 30));
    EXPECT_EQ(l2.Ticks, l1.Ticks);
    // Both passes through 01:30 have the same ticks, so only the kind can tell them apart. The
    // special kind marks the daylight pass, and losing it would shift the time by an hour on the
    // way back to UTC.
    EXPECT_EQ(l1.Kind, datetime::kLocalAmbiguousDst);
    EXPECT_EQ(l2.Kind, DateTimeKind::Local);
    const ZelkarHandle h1 = ValueToPtr(l1), h2 = ValueToPtr(l2);
    // Callers do not see the special kind: the export reports 2, plain local, for it too.
    EXPECT_EQ(DateTime_get_Kind(h1, &e), 2);
    EXPECT_EQ(DateTime_IsDaylightSavingTime(h1, &e), 1);
    EXPECT_EQ(DateTime_IsDaylightSavingTime(h2, &e), 0);
    // The same 01:30 gives 05:30 with the daylight offset of four hours and 06:30 with the
    // standard offset of five.
    EXPECT_EQ(Value(DateTime_ToUniversalTime(h1, &e)).Ticks, TicksOf(2024, 11, 3, 5, 30));
    EXPECT_EQ(Value(DateTime_ToUniversalTime(h2, &e)).Ticks, TicksOf(2024, 11, 3, 6, 30));
    // Binary form of a local value round-trips through UTC, repeated hour included.
    EXPECT_EQ(Value(DateTime_FromBinary(0, DateTime_ToBinary(h1, &e), &e)), l1);
    EXPECT_EQ(Value(DateTime_FromBinary(0, DateTime_ToBinary(h2, &e), &e)), l2);
    EXPECT_LT(DateTime_ToBinary(h1, &e), 0);  // bit 63 set

    // The missing hour of 10 March 2024 does not fail and counts as standard time.
    const ZelkarHandle missing = Date(2024, 3, 10, 2, 30);
    EXPECT_EQ(DateTime_IsDaylightSavingTime(missing, &e), 0);
    // 02:30 does not exist on that day. With the standard offset of five hours it becomes 07:30
    // UTC.
    EXPECT_EQ(Value(DateTime_ToUniversalTime(missing, &e)).Ticks, TicksOf(2024, 3, 10, 7, 30));
    EXPECT_FALSE(e.Failed());

    // File times: local and unspecified values are converted to UTC.
    EXPECT_EQ(DateTime_ToFileTime(winter, &e), TicksOf(2024, 1, 15, 14) - 504911232000000000);
    // ToFileTimeUtc takes the unspecified 09:00 as it stands, while ToFileTime just above reads it
    // as local time and first moves it to 14:00.
    EXPECT_EQ(DateTime_ToFileTimeUtc(winter, &e), TicksOf(2024, 1, 15, 9) - 504911232000000000);
    EXPECT_EQ(Value(DateTime_FromFileTime(TicksOf(2024, 1, 15, 14) - 504911232000000000, &e)),
              (DateTime{TicksOf(2024, 1, 15, 9), DateTimeKind::Local}));
    EXPECT_FALSE(e.Failed());
    for (ZelkarHandle h : {summerUtc, localHandle, winter, min, max, first, second, h1, h2, missing})
        Zelkar_FreeHandle(h);
}

TEST(DateTimeExports, ClockReadings) {
    ScopedTimeZone zone("Asia/Tokyo");  // UTC+9, no daylight time
    Slot e;
    const DateTime utc = Value(DateTime_get_UtcNow(&e));
    const DateTime now = Value(DateTime_get_Now(&e));
    const DateTime today = Value(DateTime_get_Today(&e));
    EXPECT_FALSE(e.Failed());
    EXPECT_EQ(utc.Kind, DateTimeKind::Utc);
    EXPECT_EQ(now.Kind, DateTimeKind::Local);
    EXPECT_EQ(today.Kind, DateTimeKind::Local);
    // The clock is read twice, so the difference is nine hours plus the time between the calls. A
    // minute is allowed for that.
    EXPECT_NEAR(static_cast<double>(now.Ticks - utc.Ticks), 9.0 * kHour, 60.0 * 10000000);
    EXPECT_EQ(today.Ticks % kDay, 0);
    // Today is read after now. If midnight falls between the two, today is the new day and
    // slightly later than now, which the added minute permits.
    EXPECT_LE(today.Ticks, now.Ticks + 60LL * 10000000);
    EXPECT_GT(utc.Ticks, TicksOf(2020, 1, 1));
}
