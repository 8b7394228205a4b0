// The DateTime_ exports: date-time values through handles; making them,
// their parts, arithmetic and comparison.

#include "interop/value_types/culture.hpp"
#include "interop/value_types/value_export.hpp"
#include "util/date_time.hpp"
#include "util/value_types.hpp"
#include "zelkar_barcode.h"

using namespace zelkar;
using namespace zelkar::interop;

namespace {

// The one place where spans meet dates: four exports below, the two additions and the two span
// subtractions, differ just in the flag they pass. A span of 5 ticks reaches datetime::AddTicks as
// 5 when adding and as -5 when subtracting.
DateTime AddSpan(const DateTime& date, const TimeSpan& span, bool subtract) {
    if (subtract) {
        // INT64_MIN has no positive counterpart in 64 bits, so negating it would overflow, which
        // is undefined for signed integers. The test therefore has to come before the negation;
        // INT64_MIN + 1 is fine, as it negates to INT64_MAX.
        if (span.Ticks == INT64_MIN)
            ThrowArgumentOutOfRange("value", "The added or subtracted value results in an un-representable DateTime.");
        return datetime::AddTicks(date, -span.Ticks);
    }
    // Nothing is negated here, so even a span of INT64_MIN ticks is passed on as it is.
    return datetime::AddTicks(date, span.Ticks);
}

// 1 for a missing object; another type than a date-time is an argument failure.
int32_t CompareToObject(const DateTime& date, ZelkarHandle value) {
    // AnyArg asks for no particular type, which lets the next lines tell a missing object from one
    // of the wrong type.
    const auto object = AnyArg(value);
    // The positive result means that the date is the greater one, so a missing object sorts before
    // a date. This must come before the type test, which would otherwise turn a missing object
    // into a failure.
    if (!object) return 1;
    const auto other = AsValue<DateTime>(object);
    if (!other) ThrowArgument("value", "Object must be of type DateTime.");
    return datetime::Compare(date, *other);
}

// Unlike CompareToObject, this gives false both for a missing object and for one of another type.
// The kind is left out: two values with the same ticks but different kinds are equal.
bool EqualsObject(const DateTime& date, ZelkarHandle value) {
    // The object is handed on without a null test, so this relies on AsValue giving an empty
    // result for a missing one.
    const auto other = AsValue<DateTime>(AnyArg(value));
    return other && other->Ticks == date.Ticks;
}

}  // namespace

extern "C" {

// The exports share one pattern: the work is done in a lambda that Export runs, and a DateTime it
// returns reaches the caller as a handle. __func__ is passed from outside the lambda, where it
// still holds the export's own name; inside, it would name the lambda's call operator.
ZELKAR_API ZelkarHandle DateTime_CreateDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                                int32_t second, int32_t millisecond, char** error) {
    return Export(__func__, error,
                  [&] { return datetime::Create(year, month, day, hour, minute, second, millisecond); });
}

ZELKAR_API ZelkarHandle DateTime_MinValue(char** error) {
    // The minimum is the default-built DateTime, so the default member values of that type must
    // keep standing for the smallest date.
    return Export(__func__, error, [&] { return DateTime{}; });
}

ZELKAR_API ZelkarHandle DateTime_MaxValue(char** error) {
    // Ticks come first and the kind second. The kind is set to Unspecified, so the maximum is
    // marked neither as local nor as universal time.
    return Export(__func__, error, [&] { return DateTime{datetime::kMaxTicks, DateTimeKind::Unspecified}; });
}

// Nothing is cached here: a second call asks the clock function again and can give a later value.
// A caller that needs one consistent moment should keep the handle and read its parts from that.
ZELKAR_API ZelkarHandle DateTime_get_Now(char** error) {
    return Export(__func__, error, [&] { return datetime::Now(); });
}

ZELKAR_API ZelkarHandle DateTime_get_UtcNow(char** error) {
    return Export(__func__, error, [&] { return datetime::UtcNow(); });
}

ZELKAR_API ZelkarHandle DateTime_get_Today(char** error) {
    return Export(__func__, error, [&] { return datetime::Today(); });
}

ZELKAR_API int32_t DateTime_get_Year(ZelkarHandle date, char** error) {
    // The handle is read inside the lambda, not before it, so that a failure of ValueArg arises
    // within Export, which holds the error argument. The other getters depend on this too.
    return Export(__func__, error, [&] { return datetime::Year(ValueArg<DateTime>(date)); });
}

ZELKAR_API int32_t DateTime_get_Month(ZelkarHandle date, char** error) {
    return Export(__func__, error, [&] { return datetime::Month(ValueArg<DateTime>(date)); });
}

ZELKAR_API int32_t DateTime_get_Day(ZelkarHandle date, char** error) {
    return Export(__func__, error, [&] { return datetime::Day(ValueArg<DateTime>(date)); });
}

ZELKAR_API int32_t DateTime_get_Hour(ZelkarHandle date, char** error) {
    return Export(__func__, error, [&] { return datetime::Hour(ValueArg<DateTime>(date)); });
}

ZELKAR_API int32_t DateTime_get_Minute(ZelkarHandle date, char** error) {
    return Export(__func__, error, [&] { return datetime::Minute(ValueArg<DateTime>(date)); });
}

ZELKAR_API int32_t DateTime_get_Second(ZelkarHandle date, char** error) {
    return Export(__func__, error, [&] { return datetime::Second(ValueArg<DateTime>(date)); });
}

ZELKAR_API int32_t DateTime_get_Millisecond(ZelkarHandle date, char** error) {
    return Export(__func__, error, [&] { return datetime::Millisecond(ValueArg<DateTime>(date)); });
}

ZELKAR_API int32_t DateTime_get_DayOfWeek(ZelkarHandle date, char** error) {
    return Export(__func__, error, [&] { return datetime::DayOfWeek(ValueArg<DateTime>(date)); });
}

ZELKAR_API int32_t DateTime_get_DayOfYear(ZelkarHandle date, char** error) {
    return Export(__func__, error, [&] { return datetime::DayOfYear(ValueArg<DateTime>(date)); });
}

ZELKAR_API int64_t DateTime_get_Ticks(ZelkarHandle date, char** error) {
    // Ticks are read straight from the field. The kind is a separate field, so this number alone
    // does not tell local from universal time.
    return Export(__func__, error, [&] { return ValueArg<DateTime>(date).Ticks; });
}

ZELKAR_API int32_t DateTime_get_Kind(ZelkarHandle date, char** error) {
    // The kind goes through PublicKind instead of being read from the field as Ticks is, so any
    // mapping from the stored kind to the number callers see belongs there.
    return Export(__func__, error, [&] { return datetime::PublicKind(ValueArg<DateTime>(date)); });
}

// This and the time of day come back as handles, while the part getters above give plain numbers.
ZELKAR_API ZelkarHandle DateTime_get_Date(ZelkarHandle date, char** error) {
    return Export(__func__, error, [&] { return datetime::DatePart(ValueArg<DateTime>(date)); });
}

ZELKAR_API ZelkarHandle DateTime_get_TimeOfDay(ZelkarHandle date, char** error) {
    return Export(__func__, error, [&] { return datetime::TimeOfDay(ValueArg<DateTime>(date)); });
}

ZELKAR_API int32_t DateTime_GetHashCode(ZelkarHandle date, char** error) {
    return Export(__func__, error, [&] { return datetime::HashCode(ValueArg<DateTime>(date)); });
}

ZELKAR_API int32_t DateTime_GetTypeCode(ZelkarHandle date, char** error) {
    // The answer is 16 whatever the date, yet the handle is still read first, so a bad one fails
    // here as in the other getters. The cast to void marks the value as dropped on purpose, and
    // the comma expression then yields the number.
    return Export(__func__, error, [&] { return (static_cast<void>(ValueArg<DateTime>(date)), int32_t{16}); });
}

ZELKAR_API ZelkarBool DateTime_IsDaylightSavingTime(ZelkarHandle date, char** error) {
    return Export(__func__, error, [&] { return datetime::IsDaylightSavingTime(ValueArg<DateTime>(date)); });
}

// This and the leap-year test take plain numbers instead of a handle, so no date has to be made
// first.
ZELKAR_API int32_t DateTime_DaysInMonth(int32_t year, int32_t month, char** error) {
    return Export(__func__, error, [&] { return datetime::DaysInMonth(year, month); });
}

ZELKAR_API ZelkarBool DateTime_IsLeapYear(int32_t year, char** error) {
    return Export(__func__, error, [&] { return datetime::IsLeapYear(year); });
}

ZELKAR_API ZelkarHandle DateTime_Add(ZelkarHandle date, ZelkarHandle value, char** error) {
    return Export(__func__, error, [&] { return AddSpan(ValueArg<DateTime>(date), ValueArg<TimeSpan>(value), false); });
}

// Gives the same result as DateTime_Add; both go through AddSpan, so a change of behaviour made
// there keeps them alike.
ZELKAR_API ZelkarHandle DateTime_op_Addition(ZelkarHandle date, ZelkarHandle value, char** error) {
    return Export(__func__, error, [&] { return AddSpan(ValueArg<DateTime>(date), ValueArg<TimeSpan>(value), false); });
}

// Takes a span and gives a date. DateTime_Subtract further down takes a second date instead, so
// the type behind the value handle decides which of the two to call.
ZELKAR_API ZelkarHandle DateTime_SubtractV(ZelkarHandle date, ZelkarHandle value, char** error) {
    return Export(__func__, error, [&] { return AddSpan(ValueArg<DateTime>(date), ValueArg<TimeSpan>(value), true); });
}

ZELKAR_API ZelkarHandle DateTime_op_Subtraction(ZelkarHandle date, ZelkarHandle value, char** error) {
    return Export(__func__, error, [&] { return AddSpan(ValueArg<DateTime>(date), ValueArg<TimeSpan>(value), true); });
}

// The count is signed, so a negative value moves the date back. No negation takes place, so the
// INT64_MIN test in AddSpan is not needed here.
ZELKAR_API ZelkarHandle DateTime_AddTicks(ZelkarHandle date, int64_t value, char** error) {
    return Export(__func__, error, [&] { return datetime::AddTicks(ValueArg<DateTime>(date), value); });
}

// The amount is a double in this and the next four exports, so a fraction such as 1.5 days reaches
// the datetime function unrounded.
ZELKAR_API ZelkarHandle DateTime_AddDays(ZelkarHandle date, double value, char** error) {
    return Export(__func__, error, [&] { return datetime::AddDays(ValueArg<DateTime>(date), value); });
}

ZELKAR_API ZelkarHandle DateTime_AddHours(ZelkarHandle date, double value, char** error) {
    return Export(__func__, error, [&] { return datetime::AddHours(ValueArg<DateTime>(date), value); });
}

ZELKAR_API ZelkarHandle DateTime_AddMinutes(ZelkarHandle date, double value, char** error) {
    return Export(__func__, error, [&] { return datetime::AddMinutes(ValueArg<DateTime>(date), value); });
}

ZELKAR_API ZelkarHandle DateTime_AddSeconds(ZelkarHandle date, double value, char** error) {
    return Export(__func__, error, [&] { return datetime::AddSeconds(ValueArg<DateTime>(date), value); });
}

ZELKAR_API ZelkarHandle DateTime_AddMilliseconds(ZelkarHandle date, double value, char** error) {
    return Export(__func__, error, [&] { return datetime::AddMilliseconds(ValueArg<DateTime>(date), value); });
}

// Months and years are whole numbers, unlike the amounts above. Fitting a day such as 31 into a
// shorter month is left to datetime::AddMonths.
ZELKAR_API ZelkarHandle DateTime_AddMonths(ZelkarHandle date, int32_t months, char** error) {
    return Export(__func__, error, [&] { return datetime::AddMonths(ValueArg<DateTime>(date), months); });
}

ZELKAR_API ZelkarHandle DateTime_AddYears(ZelkarHandle date, int32_t value, char** error) {
    return Export(__func__, error, [&] { return datetime::AddYears(ValueArg<DateTime>(date), value); });
}

// Both handles must hold date-times here, as ValueArg is asked for DateTime twice.
ZELKAR_API ZelkarHandle DateTime_Subtract(ZelkarHandle date, ZelkarHandle value, char** error) {
    return Export(__func__, error,
                  [&] { return datetime::Subtract(ValueArg<DateTime>(date), ValueArg<DateTime>(value)); });
}

ZELKAR_API ZelkarHandle DateTime_op_SubtractionDD(ZelkarHandle d1, ZelkarHandle d2, char** error) {
    return Export(__func__, error, [&] { return datetime::Subtract(ValueArg<DateTime>(d1), ValueArg<DateTime>(d2)); });
}

ZELKAR_API int32_t DateTime_Compare(ZelkarHandle t1, ZelkarHandle t2, char** error) {
    return Export(__func__, error, [&] { return datetime::Compare(ValueArg<DateTime>(t1), ValueArg<DateTime>(t2)); });
}

// The typed form: value is read as a DateTime, so it does not take the path that answers 1 for a
// missing object.
ZELKAR_API int32_t DateTime_CompareToV(ZelkarHandle date, ZelkarHandle value, char** error) {
    return Export(__func__, error,
                  [&] { return datetime::Compare(ValueArg<DateTime>(date), ValueArg<DateTime>(value)); });
}

ZELKAR_API int32_t DateTime_CompareTo(ZelkarHandle date, ZelkarHandle value, char** error) {
    // The second handle is passed on unread, because CompareToObject must see for itself whether
    // it is missing or of another type.
    return Export(__func__, error, [&] { return CompareToObject(ValueArg<DateTime>(date), value); });
}

ZELKAR_API ZelkarBool DateTime_Equals(ZelkarHandle date, ZelkarHandle value, char** error) {
    // As in CompareTo, just the first handle has to be a date-time; anything else in the second
    // gives false.
    return Export(__func__, error, [&] { return EqualsObject(ValueArg<DateTime>(date), value); });
}

ZELKAR_API ZelkarBool DateTime_EqualsV(ZelkarHandle date, ZelkarHandle value, char** error) {
    // Reads value as a DateTime up front, where DateTime_Equals would answer false for another
    // type. When both are dates the two agree, since both compare ticks alone.
    return Export(__func__, error, [&] { return ValueArg<DateTime>(date).Ticks == ValueArg<DateTime>(value).Ticks; });
}

ZELKAR_API ZelkarBool DateTime_EqualsTT(ZelkarHandle t1, ZelkarHandle t2, char** error) {
    return Export(__func__, error, [&] { return ValueArg<DateTime>(t1).Ticks == ValueArg<DateTime>(t2).Ticks; });
}

ZELKAR_API ZelkarBool DateTime_op_Equality(ZelkarHandle d1, ZelkarHandle d2, char** error) {
    return Export(__func__, error, [&] { return ValueArg<DateTime>(d1).Ticks == ValueArg<DateTime>(d2).Ticks; });
}

ZELKAR_API ZelkarBool DateTime_op_Inequality(ZelkarHandle d1, ZelkarHandle d2, char** error) {
    return Export(__func__, error, [&] { return ValueArg<DateTime>(d1).Ticks != ValueArg<DateTime>(d2).Ticks; });
}

// The ordering operators compare raw ticks and convert nothing: noon marked local and noon marked
// universal on the same day count as equal. Ticks are integers, so for any two dates exactly one
// of less, equal and greater holds.
ZELKAR_API ZelkarBool DateTime_op_LessThan(ZelkarHandle d1, ZelkarHandle d2, char** error) {
    return Export(__func__, error, [&] { return ValueArg<DateTime>(d1).Ticks < ValueArg<DateTime>(d2).Ticks; });
}

ZELKAR_API ZelkarBool DateTime_op_LessThanOrEqual(ZelkarHandle d1, ZelkarHandle d2, char** error) {
    return Export(__func__, error, [&] { return ValueArg<DateTime>(d1).Ticks <= ValueArg<DateTime>(d2).Ticks; });
}

ZELKAR_API ZelkarBool DateTime_op_GreaterThan(ZelkarHandle d1, ZelkarHandle d2, char** error) {
    return Export(__func__, error, [&] { return ValueArg<DateTime>(d1).Ticks > ValueArg<DateTime>(d2).Ticks; });
}

ZELKAR_API ZelkarBool DateTime_op_GreaterThanOrEqual(ZelkarHandle d1, ZelkarHandle d2, char** error) {
    return Export(__func__, error, [&] { return ValueArg<DateTime>(d1).Ticks >= ValueArg<DateTime>(d2).Ticks; });
}

}  // extern "C"
