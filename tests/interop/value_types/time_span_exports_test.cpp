/*
 * Checks the C functions that make, read, calculate with, compare, format and parse time spans, as
 * a caller behind the handle boundary sees them. Spans travel as handles and numbers come back
 * directly; a failure gives 0 or a null text and puts a message in the error slot passed as the
 * last argument. Since 0 is often a valid answer too, the tests look at the slot next to the
 * result. A success does not clear the slot, so one null check at the end covers a run of calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "interop/handle_table.hpp"
#include "util/current_culture.hpp"
#include "util/value_types.hpp"
#include "zelkar_barcode.h"
#include "support/export_results.hpp"
#include "support/scoped_locale.hpp"

using namespace zelkar;
using namespace zelkar::interop;

namespace {

using zelkar::testing::Take;
using zelkar::testing::TakeError;

// One tick is 100 ns, so a minute is 60 * 10,000,000 ticks.
constexpr int64_t kMinute = 600000000;
constexpr int64_t kDay = 864000000000;

// Reads through a slot of its own, so the caller's slot stays as it was. Handle 0 reads as 0 ticks
// without an error, which is why the tests also check the slot of the call that made the span.
int64_t Ticks(ZelkarHandle span) {
    char* error = nullptr;
    const int64_t ticks = TimeSpan_get_Ticks(span, &error);
    EXPECT_EQ(error, nullptr);
    return ticks;
}

ZelkarHandle Span(int64_t ticks) {
    char* error = nullptr;
    return TimeSpan_FromTicks(ticks, &error);
}

}  // namespace

TEST(TimeSpanExports, MakingSpansAndTheirFailures) {
    char* error = nullptr;
    // Parts carry upwards: 25 hours are read back as 1 day and 1 hour.
    const ZelkarHandle dayAndHour = TimeSpan_CreateTimeSpan(0, 25, 0, 0, 0, &error);
    EXPECT_EQ(TimeSpan_get_Days(dayAndHour, &error), 1);
    EXPECT_EQ(TimeSpan_get_Hours(dayAndHour, &error), 1);
    // Parts may be negative: -1 second is -10,000,000 ticks.
    EXPECT_EQ(Ticks(TimeSpan_CreateTimeSpan(0, 0, 0, -1, 0, &error)), -10000000);
    EXPECT_EQ(Ticks(TimeSpan_CreateTimeSpanT(INT64_MIN, &error)), INT64_MIN);
    // Fractions of a millisecond count: 1.5 * 10,000 ticks is 15,000. The next value is only 0.1
    // tick and ends as 0 without an error.
    EXPECT_EQ(Ticks(TimeSpan_FromMilliseconds(1.5, &error)), 15000);
    EXPECT_EQ(Ticks(TimeSpan_FromMilliseconds(0.00001, &error)), 0);
    EXPECT_EQ(Ticks(TimeSpan_FromSeconds(-2.5, &error)), -25000000);
    EXPECT_EQ(Ticks(TimeSpan_FromMinutes(1.0, &error)), kMinute);
    EXPECT_EQ(Ticks(TimeSpan_FromHours(24.0, &error)), kDay);
    EXPECT_EQ(Ticks(TimeSpan_FromDays(-0.5, &error)), -kDay / 2);
    EXPECT_EQ(error, nullptr);

    // 2,147,483,647 days are about 1.9e21 ticks, far beyond the 64-bit limit of about 9.2e18.
    EXPECT_EQ(TimeSpan_CreateTimeSpan(2147483647, 0, 0, 0, 0, &error), 0);
    // The text is the message, then ":   at " and the name of the export that failed.
    EXPECT_EQ(TakeError(error), "TimeSpan overflowed because the duration is too long.:   at TimeSpan_CreateTimeSpan");
    // NaN compares false with any limit, so a test such as value > max would let it through; it
    // has a message of its own.
    EXPECT_EQ(TimeSpan_FromDays(std::nan(""), &error), 0);
    EXPECT_EQ(TakeError(error), "TimeSpan does not accept floating point Not-a-Number values.:   at TimeSpan_FromDays");
    EXPECT_EQ(TimeSpan_FromHours(std::numeric_limits<double>::infinity(), &error), 0);
    EXPECT_NE(TakeError(error).find("too long"), std::string::npos);
    EXPECT_EQ(TimeSpan_FromMilliseconds(-1e300, &error), 0);
    EXPECT_NE(TakeError(error).find(":   at TimeSpan_FromMilliseconds"), std::string::npos);
    Zelkar_FreeAllAllocated();
}

TEST(TimeSpanExports, ConstantsAreNewHandlesOrNumbers) {
    char* error = nullptr;
    // Each call must give its own handle, and neither may be 0, since 0 stands for no span.
    const ZelkarHandle z1 = TimeSpan_Zero(&error), z2 = TimeSpan_Zero(&error);
    EXPECT_NE(z1, 0);
    EXPECT_NE(z1, z2);
    EXPECT_EQ(Ticks(z1), 0);
    EXPECT_EQ(Ticks(TimeSpan_MaxValue(&error)), INT64_MAX);
    EXPECT_EQ(Ticks(TimeSpan_MinValue(&error)), INT64_MIN);
    EXPECT_EQ(TimeSpan_TicksPerMillisecond(&error), 10000);
    EXPECT_EQ(TimeSpan_TicksPerSecond(&error), 10000000);
    EXPECT_EQ(TimeSpan_TicksPerMinute(&error), 600000000);
    EXPECT_EQ(TimeSpan_TicksPerHour(&error), 36000000000);
    EXPECT_EQ(TimeSpan_TicksPerDay(&error), 864000000000);
    EXPECT_EQ(error, nullptr);
    Zelkar_FreeAllAllocated();
}

TEST(TimeSpanExports, PartsAndTotals) {
    char* error = nullptr;
    // -90 minutes split into -1 hour and -30 minutes: the division cuts toward zero, so the parts
    // share the sign of the span and the day part is 0, not -1.
    const ZelkarHandle t = Span(-90 * kMinute);
    EXPECT_EQ(TimeSpan_get_Hours(t, &error), -1);
    EXPECT_EQ(TimeSpan_get_Minutes(t, &error), -30);
    EXPECT_EQ(TimeSpan_get_Days(t, &error), 0);
    EXPECT_EQ(TimeSpan_get_Seconds(Span(61 * 10000000LL), &error), 1);
    // -12,345 ms is -12 s and -345 ms; only the remainder below a second is returned.
    EXPECT_EQ(TimeSpan_get_Milliseconds(Span(-12345 * 10000LL), &error), -345);
    EXPECT_DOUBLE_EQ(TimeSpan_get_TotalHours(t, &error), -1.5);
    EXPECT_DOUBLE_EQ(TimeSpan_get_TotalMinutes(t, &error), -90.0);
    EXPECT_DOUBLE_EQ(TimeSpan_get_TotalSeconds(t, &error), -5400.0);
    EXPECT_DOUBLE_EQ(TimeSpan_get_TotalDays(Span(kDay * 3 / 2), &error), 1.5);
    // INT64_MAX ticks are 922337203685477.5807 ms, yet the total stops at the whole millisecond,
    // and likewise at the negative end. Doubles of this size are 0.125 apart, so the exact
    // comparison would notice a fraction.
    EXPECT_EQ(TimeSpan_get_TotalMilliseconds(TimeSpan_MaxValue(&error), &error), 922337203685477.0);
    EXPECT_EQ(TimeSpan_get_TotalMilliseconds(TimeSpan_MinValue(&error), &error), -922337203685477.0);
    EXPECT_EQ(error, nullptr);
    Zelkar_FreeAllAllocated();
}

TEST(TimeSpanExports, HandlesOfNoSpanAndOfAnotherKind) {
    char* error = nullptr;
    // 0 and released handles read as the zero span.
    EXPECT_EQ(TimeSpan_get_Ticks(0, &error), 0);
    // The span holds 5 ticks, so reading 0 afterwards shows that the released handle no longer
    // reaches it.
    const ZelkarHandle released = Span(5);
    Zelkar_FreeHandle(released);
    EXPECT_EQ(TimeSpan_get_Ticks(released, &error), 0);
    EXPECT_EQ(Take(TimeSpan_ToString(0, &error)), "00:00:00");
    EXPECT_EQ(Ticks(TimeSpan_Negate(0, &error)), 0);
    EXPECT_EQ(error, nullptr);

    // A date-time (same 64-bit layout) is not a time span.
    const ZelkarHandle date = ValueToPtr(DateTime{5, DateTimeKind::Utc});
    // The date also holds 5 ticks, which a read that ignored the type would return. The 0 alone
    // looks like a zero span, so the message is what marks the failure.
    EXPECT_EQ(TimeSpan_get_Ticks(date, &error), 0);
    EXPECT_NE(TakeError(error).find("Unable to cast"), std::string::npos);
    EXPECT_EQ(TimeSpan_Add(Span(1), date, &error), 0);
    EXPECT_NE(TakeError(error).find(":   at TimeSpan_Add"), std::string::npos);
    // An export that returns text gives a null pointer on failure, not an empty string.
    EXPECT_EQ(TimeSpan_ToString(date, &error), nullptr);
    EXPECT_FALSE(TakeError(error).empty());
    Zelkar_FreeAllAllocated();
}

TEST(TimeSpanExports, ArithmeticLeavesTheOperandsAlone) {
    char* error = nullptr;
    const ZelkarHandle a = Span(7), b = Span(-3);
    const ZelkarHandle sum = TimeSpan_Add(a, b, &error);
    // The result is a new handle, and a still reads 7 below, so a caller can go on using its
    // operands.
    EXPECT_NE(sum, a);
    EXPECT_EQ(Ticks(sum), 4);
    EXPECT_EQ(Ticks(a), 7);
    EXPECT_EQ(Ticks(TimeSpan_op_Addition(a, b, &error)), 4);
    EXPECT_EQ(Ticks(TimeSpan_Subtract(a, b, &error)), 10);
    // The operands are swapped here: -3 - 7 = -10.
    EXPECT_EQ(Ticks(TimeSpan_op_Subtraction(b, a, &error)), -10);
    EXPECT_EQ(Ticks(TimeSpan_Negate(a, &error)), -7);
    EXPECT_EQ(Ticks(TimeSpan_op_UnaryNegation(b, &error)), 3);
    EXPECT_EQ(Ticks(TimeSpan_Duration(b, &error)), 3);
    // -(2^63 - 1) still fits, one above INT64_MIN; only the minimum itself has no positive
    // counterpart.
    EXPECT_EQ(Ticks(TimeSpan_Negate(TimeSpan_MaxValue(&error), &error)), INT64_MIN + 1);
    EXPECT_EQ(Ticks(TimeSpan_Duration(TimeSpan_MaxValue(&error), &error)), INT64_MAX);
    EXPECT_EQ(error, nullptr);

    const ZelkarHandle max = TimeSpan_MaxValue(&error), min = TimeSpan_MinValue(&error), one = Span(1);
    // Keeps the export's name with its result, so that a failed expectation in the loop says which
    // call it was.
    struct Failing {
        const char* name;
        ZelkarHandle result;
    };
    // Each case leaves the range by one tick: max + 1, min - 1, or 2^63 from turning min positive.
    // Braced initialisers run in order, so TimeSpan_Duration is the last to write the slot.
    const Failing failing[] = {
        {"TimeSpan_Add", TimeSpan_Add(max, one, &error)},
        {"TimeSpan_op_Addition", TimeSpan_op_Addition(min, Span(-1), &error)},
        {"TimeSpan_Subtract", TimeSpan_Subtract(min, one, &error)},
        {"TimeSpan_op_Subtraction", TimeSpan_op_Subtraction(Span(0), min, &error)},
        {"TimeSpan_Negate", TimeSpan_Negate(min, &error)},
        {"TimeSpan_op_UnaryNegation", TimeSpan_op_UnaryNegation(min, &error)},
        {"TimeSpan_Duration", TimeSpan_Duration(min, &error)},
    };
    // Each call overwrote the slot; check the results and the last text only.
    for (const auto& f : failing) EXPECT_EQ(f.result, 0) << f.name;
    EXPECT_NE(TakeError(error).find("TimeSpan.MinValue"), std::string::npos);
    Zelkar_FreeAllAllocated();
}

TEST(TimeSpanExports, ComparisonsAndEquality) {
    char* error = nullptr;
    const ZelkarHandle lo = Span(-5), hi = Span(5), hi2 = Span(5);
    EXPECT_EQ(TimeSpan_Compare(lo, hi, &error), -1);
    EXPECT_EQ(TimeSpan_Compare(hi, lo, &error), 1);
    EXPECT_EQ(TimeSpan_CompareToV(hi, hi2, &error), 0);
    // Handle 0 is read as the zero span in this form, and 5 is greater than 0.
    EXPECT_EQ(TimeSpan_CompareToV(hi, 0, &error), 1);
    EXPECT_EQ(TimeSpan_CompareTo(lo, hi, &error), -1);
    // Here handle 0 is a missing object, which sorts before any span: -5 is below a zero span, yet
    // the answer is 1. Even the minimum value gives 1.
    EXPECT_EQ(TimeSpan_CompareTo(lo, 0, &error), 1);
    EXPECT_EQ(TimeSpan_CompareTo(TimeSpan_MinValue(&error), 0, &error), 1);
    EXPECT_EQ(TimeSpan_EqualsTT(hi, hi2, &error), 1);
    EXPECT_EQ(TimeSpan_EqualsO(hi, lo, &error), 0);
    // Handle 0 equals a zero span in this typed form, while TimeSpan_Equals below takes 0 as no
    // object and answers unequal.
    EXPECT_EQ(TimeSpan_EqualsO(0, Span(0), &error), 1);
    EXPECT_EQ(TimeSpan_op_Equality(hi, hi2, &error), 1);
    EXPECT_EQ(TimeSpan_op_Inequality(hi, hi2, &error), 0);
    EXPECT_EQ(TimeSpan_op_LessThan(lo, hi, &error), 1);
    EXPECT_EQ(TimeSpan_op_LessThan(hi, hi2, &error), 0);
    EXPECT_EQ(TimeSpan_op_LessThanOrEqual(hi, hi2, &error), 1);
    EXPECT_EQ(TimeSpan_op_GreaterThan(hi, lo, &error), 1);
    EXPECT_EQ(TimeSpan_op_GreaterThan(hi, hi2, &error), 0);
    EXPECT_EQ(TimeSpan_op_GreaterThanOrEqual(lo, hi, &error), 0);
    // The hash folds the high and low 32-bit halves together: 1 and 2 give 3, and 0x80000000 with
    // 0 gives INT32_MIN.
    EXPECT_EQ(TimeSpan_GetHashCode(Span(0x0000000100000002LL), &error), 3);
    EXPECT_EQ(TimeSpan_GetHashCode(TimeSpan_MinValue(&error), &error), INT32_MIN);

    // Equals takes any object: a missing one or another kind is just unequal.
    EXPECT_EQ(TimeSpan_Equals(hi, hi2, &error), 1);
    EXPECT_EQ(TimeSpan_Equals(hi, lo, &error), 0);
    EXPECT_EQ(TimeSpan_Equals(Span(0), 0, &error), 0);
    // Holds the same 5 ticks as hi, so only the type can make the two unequal.
    const ZelkarHandle date = ValueToPtr(DateTime{5, DateTimeKind::Unspecified});
    EXPECT_EQ(TimeSpan_Equals(hi, date, &error), 0);
    EXPECT_EQ(error, nullptr);

    // CompareTo refuses another kind of object.
    EXPECT_EQ(TimeSpan_CompareTo(hi, date, &error), 0);
    // A result of 0 would also mean equal, so the failure shows only in the slot.
    EXPECT_NE(TakeError(error).find("Object must be of type TimeSpan."), std::string::npos);
    // ...but the strongly typed forms fail on it as a cast.
    EXPECT_EQ(TimeSpan_op_Equality(hi, date, &error), 0);
    EXPECT_NE(TakeError(error).find("Unable to cast"), std::string::npos);
    Zelkar_FreeAllAllocated();
}

TEST(TimeSpanExports, TextsInAndOut) {
    char* error = nullptr;
    EXPECT_EQ(Take(TimeSpan_ToString(Span(30 * kMinute), &error)), "00:30:00");
    // The day part and the fraction are written only when they are not zero; the fraction then has
    // seven digits, so 5,000,000 ticks print as .5000000.
    EXPECT_EQ(Take(TimeSpan_ToString(Span(kDay + 5000000), &error)), "1.00:00:00.5000000");
    // The size of the minimum, 2^63 ticks, does not fit a positive int64_t, so this text cannot be
    // made by negating the span first.
    EXPECT_EQ(Take(TimeSpan_ToString(TimeSpan_MinValue(&error), &error)), "-10675199.02:48:05.4775808");
    EXPECT_EQ(Take(TimeSpan_ToStringF(Span(kDay + 5000000), nullptr, &error)), "1.00:00:00.5000000");
    EXPECT_EQ(Take(TimeSpan_ToStringF(Span(kDay + 5000000), "", &error)), "1.00:00:00.5000000");
    // A colon is literal text in a custom format and has to be escaped; the bare hh:mm further
    // down is refused.
    EXPECT_EQ(Take(TimeSpan_ToStringF(Span(90 * kMinute), "hh\\:mm", &error)), "01:30");
    // Quoted text is copied through, here one character of two UTF-8 bytes. The expected literal
    // is split because a digit right after \xB1 would be read as part of the escape.
    EXPECT_EQ(Take(TimeSpan_ToStringF(Span(90 * kMinute), "'\xC2\xB1'h", &error)), "\xC2\xB1" "1");
    // Outer spaces are skipped and the minus sign covers all the parts; 4.5 seconds are the
    // 45,000,000 ticks.
    EXPECT_EQ(Ticks(TimeSpan_Parse(" -1.02:03:04.5 ", &error)), -(kDay + 2 * 36000000000LL + 3 * kMinute + 45000000));
    EXPECT_EQ(error, nullptr);

    EXPECT_EQ(TimeSpan_ToStringF(Span(1), "hh:mm", &error), nullptr);
    EXPECT_EQ(TakeError(error), "Input string was not in a correct format.:   at TimeSpan_ToStringF");
    EXPECT_EQ(TimeSpan_Parse(nullptr, &error), 0);
    EXPECT_EQ(TakeError(error), "String '' was not recognized as a valid TimeSpan.:   at TimeSpan_Parse");
    // 60 is a well-formed number but above 59 for minutes, so the message speaks of the range and
    // not of the format.
    EXPECT_EQ(TimeSpan_Parse("1:60", &error), 0);
    EXPECT_NE(TakeError(error).find("out of range"), std::string::npos);
    // Malformed UTF-8 is U+FFFD in the text: no parse.
    EXPECT_EQ(TimeSpan_Parse("1:\xFF" "00", &error), 0);
    // EF BF BD is U+FFFD in UTF-8: the message shows the replacement character where the bad byte
    // was.
    EXPECT_EQ(TakeError(error), "String '1:\xEF\xBF\xBD" "00' was not recognized as a valid TimeSpan.:   at TimeSpan_Parse");
    Zelkar_FreeAllAllocated();
}

TEST(TimeSpanExports, GeneralFormatsAndParsingFollowTheCurrentCulture) {
    char* error = nullptr;
    const ZelkarHandle t = Span(kDay + 2 * 36000000000LL + 3 * kMinute + 4 * 10000000LL + 5000000);
    {
        zelkar::testing::ScopedCultureName culture(u"de-DE");
        // "g" drops the leading zero of the hours and the trailing zeros of the fraction, while
        // "G" writes both in full. The decimal comma comes from the culture.
        EXPECT_EQ(Take(TimeSpan_ToStringF(t, "g", &error)), "1:2:03:04,5");
        EXPECT_EQ(Take(TimeSpan_ToStringF(t, "G", &error)), "1:02:03:04,5000000");
        EXPECT_EQ(Take(TimeSpan_ToString(t, &error)), "1.02:03:04.5000000");  // the same in every culture
        EXPECT_EQ(Ticks(TimeSpan_Parse("1:02:03:04,5", &error)), Ticks(t));
        EXPECT_EQ(error, nullptr);
    }
    {
        zelkar::testing::ScopedCultureName culture(u"");
        EXPECT_EQ(Take(TimeSpan_ToStringF(t, "G", &error)), "1:02:03:04.5000000");
        // The text that parsed under de-DE is refused here, where the decimal separator is a
        // point.
        EXPECT_EQ(TimeSpan_Parse("1:02:03:04,5", &error), 0);
        EXPECT_FALSE(TakeError(error).empty());
    }
    Zelkar_FreeAllAllocated();
}

TEST(TimeSpanExports, SuccessLeavesAnEarlierErrorInTheSlot) {
    char* error = nullptr;
    EXPECT_EQ(TimeSpan_Negate(TimeSpan_MinValue(&error), &error), 0);
    char* earlier = error;
    // Must stop the test: with a null pointer the later comparison would be null against null and
    // prove nothing.
    ASSERT_NE(earlier, nullptr);
    EXPECT_EQ(Ticks(TimeSpan_FromTicks(3, &error)), 3);
    // Compares the pointers, not the texts: the slot must still hold the very same message.
    EXPECT_EQ(error, earlier);
    // A null slot is accepted: the failure only gives the zero result.
    EXPECT_EQ(TimeSpan_Negate(TimeSpan_MinValue(nullptr), nullptr), 0);
    Zelkar_FreeAllAllocated();
}
