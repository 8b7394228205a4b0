// The TimeSpan_ exports: building, reading, comparing, formatting and
// parsing time spans through handles.

#include "interop/value_types/value_export.hpp"
#include "util/time_span.hpp"
#include "util/value_types.hpp"
#include "zelkar_barcode.h"

using namespace zelkar;
using namespace zelkar::interop;
namespace ts = zelkar::time_span;

namespace {
// Returns the span by value, so later work does not depend on the handle. It is the strict way in:
// TimeSpan_CompareTo and TimeSpan_Equals use AnyArg for their second handle because they must tell
// a missing or foreign object apart from a span.
TimeSpan Span(ZelkarHandle handle) { return ValueArg<TimeSpan>(handle); }
}  // namespace

extern "C" {

// ---- Making spans

ZELKAR_API ZelkarHandle TimeSpan_CreateTimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds,
                                                int32_t milliseconds, char** error) {
    // All five parts are int32_t, so the compiler would not notice two of them swapped; keep the
    // order from days down to milliseconds.
    return Export(__func__, error, [&] { return ts::FromParts(days, hours, minutes, seconds, milliseconds); });
}

ZELKAR_API ZelkarHandle TimeSpan_CreateTimeSpanT(int64_t ticks, char** error) {
    // Gives the same result as TimeSpan_FromTicks; both names lead to one helper, so a change to
    // either should be made to both.
    return Export(__func__, error, [&] { return ts::FromTicks(ticks); });
}

ZELKAR_API ZelkarHandle TimeSpan_FromTicks(int64_t ticks, char** error) {
    return Export(__func__, error, [&] { return ts::FromTicks(ticks); });
}

ZELKAR_API ZelkarHandle TimeSpan_FromDays(double value, char** error) {
    // The double is handed over unchecked, here and in the four exports that follow, so any rule
    // on rounding, range or NaN has to be sought in the time_span helpers.
    return Export(__func__, error, [&] { return ts::FromDays(value); });
}

ZELKAR_API ZelkarHandle TimeSpan_FromHours(double value, char** error) {
    return Export(__func__, error, [&] { return ts::FromHours(value); });
}

ZELKAR_API ZelkarHandle TimeSpan_FromMinutes(double value, char** error) {
    return Export(__func__, error, [&] { return ts::FromMinutes(value); });
}

ZELKAR_API ZelkarHandle TimeSpan_FromSeconds(double value, char** error) {
    return Export(__func__, error, [&] { return ts::FromSeconds(value); });
}

ZELKAR_API ZelkarHandle TimeSpan_FromMilliseconds(double value, char** error) {
    return Export(__func__, error, [&] { return ts::FromMilliseconds(value); });
}

// ---- Constants

ZELKAR_API ZelkarHandle TimeSpan_Zero(char** error) {
    // The lambda returns by value, so the handle is made from a copy and the constant itself is
    // not exposed to callers.
    return Export(__func__, error, [&] { return ts::kZero; });
}

ZELKAR_API ZelkarHandle TimeSpan_MaxValue(char** error) {
    return Export(__func__, error, [&] { return ts::kMaxValue; });
}

ZELKAR_API ZelkarHandle TimeSpan_MinValue(char** error) {
    return Export(__func__, error, [&] { return ts::kMinValue; });
}

ZELKAR_API int64_t TimeSpan_TicksPerMillisecond(char** error) {
    // The lambda's result type decides what the caller gets: a 64-bit count comes back as a plain
    // number, while a TimeSpan comes back as a handle.
    return Export(__func__, error, [&] { return ts::kTicksPerMillisecond; });
}

ZELKAR_API int64_t TimeSpan_TicksPerSecond(char** error) {
    return Export(__func__, error, [&] { return ts::kTicksPerSecond; });
}

ZELKAR_API int64_t TimeSpan_TicksPerMinute(char** error) {
    return Export(__func__, error, [&] { return ts::kTicksPerMinute; });
}

ZELKAR_API int64_t TimeSpan_TicksPerHour(char** error) {
    return Export(__func__, error, [&] { return ts::kTicksPerHour; });
}

ZELKAR_API int64_t TimeSpan_TicksPerDay(char** error) {
    return Export(__func__, error, [&] { return ts::kTicksPerDay; });
}

// ---- Parts and totals

ZELKAR_API int64_t TimeSpan_get_Ticks(ZelkarHandle span, char** error) {
    // Reads the field directly. The ordering operators below compare this same number.
    return Export(__func__, error, [&] { return Span(span).Ticks; });
}

ZELKAR_API int32_t TimeSpan_get_Days(ZelkarHandle span, char** error) {
    // The parts come back as int32_t and the totals further down as double, so a caller who needs
    // a fraction of a unit has to ask for a total.
    return Export(__func__, error, [&] { return ts::Days(Span(span)); });
}

ZELKAR_API int32_t TimeSpan_get_Hours(ZelkarHandle span, char** error) {
    return Export(__func__, error, [&] { return ts::Hours(Span(span)); });
}

ZELKAR_API int32_t TimeSpan_get_Minutes(ZelkarHandle span, char** error) {
    return Export(__func__, error, [&] { return ts::Minutes(Span(span)); });
}

ZELKAR_API int32_t TimeSpan_get_Seconds(ZelkarHandle span, char** error) {
    return Export(__func__, error, [&] { return ts::Seconds(Span(span)); });
}

ZELKAR_API int32_t TimeSpan_get_Milliseconds(ZelkarHandle span, char** error) {
    return Export(__func__, error, [&] { return ts::Milliseconds(Span(span)); });
}

ZELKAR_API double TimeSpan_get_TotalDays(ZelkarHandle span, char** error) {
    // The totals are floating point and can round; use the tick count where an exact value
    // matters.
    return Export(__func__, error, [&] { return ts::TotalDays(Span(span)); });
}

ZELKAR_API double TimeSpan_get_TotalHours(ZelkarHandle span, char** error) {
    return Export(__func__, error, [&] { return ts::TotalHours(Span(span)); });
}

ZELKAR_API double TimeSpan_get_TotalMinutes(ZelkarHandle span, char** error) {
    return Export(__func__, error, [&] { return ts::TotalMinutes(Span(span)); });
}

ZELKAR_API double TimeSpan_get_TotalSeconds(ZelkarHandle span, char** error) {
    return Export(__func__, error, [&] { return ts::TotalSeconds(Span(span)); });
}

ZELKAR_API double TimeSpan_get_TotalMilliseconds(ZelkarHandle span, char** error) {
    return Export(__func__, error, [&] { return ts::TotalMilliseconds(Span(span)); });
}

// ---- Arithmetic

ZELKAR_API ZelkarHandle TimeSpan_Add(ZelkarHandle span, ZelkarHandle other, char** error) {
    // C++ leaves the order of the two lookups open, so when both handles are bad either one may be
    // the one reported. The same holds for the other exports that read two spans in one
    // expression.
    return Export(__func__, error, [&] { return ts::Add(Span(span), Span(other)); });
}

ZELKAR_API ZelkarHandle TimeSpan_op_Addition(ZelkarHandle t1, ZelkarHandle t2, char** error) {
    // Shares its helper with TimeSpan_Add, so the method form and the operator form cannot drift
    // apart.
    return Export(__func__, error, [&] { return ts::Add(Span(t1), Span(t2)); });
}

ZELKAR_API ZelkarHandle TimeSpan_Subtract(ZelkarHandle span, ZelkarHandle other, char** error) {
    // The order of the operands matters here, unlike in an addition: the span acted on goes first.
    return Export(__func__, error, [&] { return ts::Subtract(Span(span), Span(other)); });
}

ZELKAR_API ZelkarHandle TimeSpan_op_Subtraction(ZelkarHandle t1, ZelkarHandle t2, char** error) {
    return Export(__func__, error, [&] { return ts::Subtract(Span(t1), Span(t2)); });
}

ZELKAR_API ZelkarHandle TimeSpan_Negate(ZelkarHandle span, char** error) {
    return Export(__func__, error, [&] { return ts::Negate(Span(span)); });
}

ZELKAR_API ZelkarHandle TimeSpan_op_UnaryNegation(ZelkarHandle t, char** error) {
    // Same helper as TimeSpan_Negate, so both forms treat the limits of the range alike.
    return Export(__func__, error, [&] { return ts::Negate(Span(t)); });
}

ZELKAR_API ZelkarHandle TimeSpan_Duration(ZelkarHandle span, char** error) {
    return Export(__func__, error, [&] { return ts::Duration(Span(span)); });
}

// ---- Comparison

ZELKAR_API int32_t TimeSpan_Compare(ZelkarHandle t1, ZelkarHandle t2, char** error) {
    return Export(__func__, error, [&] { return ts::Compare(Span(t1), Span(t2)); });
}

ZELKAR_API int32_t TimeSpan_CompareToV(ZelkarHandle span, ZelkarHandle value, char** error) {
    // Reads the second handle strictly as a span; TimeSpan_CompareTo is the form that accepts a
    // missing object.
    return Export(__func__, error, [&] { return ts::Compare(Span(span), Span(value)); });
}

ZELKAR_API int32_t TimeSpan_CompareTo(ZelkarHandle span, ZelkarHandle value, char** error) {
    return Export(__func__, error, [&] {
        // Resolved in its own statement, so a bad first handle is reported before anything about
        // the second.
        const TimeSpan self = Span(span);
        const auto object = AnyArg(value);
        // A missing object ranks below every span, even a negative one, so the answer is 1 and not
        // an error.
        if (!object) return 1;
        const auto other = AsValue<TimeSpan>(object);
        // An object that is present but holds another type has no place in the order, so it is
        // refused; TimeSpan_Equals answers false in the same case.
        if (!other) ThrowArgument("value", "Object must be of type TimeSpan.");
        return ts::Compare(self, *other);
    });
}

ZELKAR_API ZelkarBool TimeSpan_Equals(ZelkarHandle span, ZelkarHandle value, char** error) {
    return Export(__func__, error, [&] {
        const TimeSpan self = Span(span);
        // The lookup keeps the object's type open, so a value that is not a span can lead to an
        // answer instead of a failure.
        const auto other = AsValue<TimeSpan>(AnyArg(value));
        // The has_value test must come first: it short-circuits, and an empty optional must not be
        // dereferenced.
        return other.has_value() && *other == self;
    });
}

ZELKAR_API ZelkarBool TimeSpan_EqualsO(ZelkarHandle span, ZelkarHandle obj, char** error) {
    // Both handles are read strictly as spans, so this form has no branch that answers false for
    // an object of another type, as TimeSpan_Equals has.
    return Export(__func__, error, [&] { return Span(span) == Span(obj); });
}

ZELKAR_API ZelkarBool TimeSpan_EqualsTT(ZelkarHandle t1, ZelkarHandle t2, char** error) {
    return Export(__func__, error, [&] { return Span(t1) == Span(t2); });
}

ZELKAR_API ZelkarBool TimeSpan_op_Equality(ZelkarHandle t1, ZelkarHandle t2, char** error) {
    return Export(__func__, error, [&] { return Span(t1) == Span(t2); });
}

ZELKAR_API ZelkarBool TimeSpan_op_Inequality(ZelkarHandle t1, ZelkarHandle t2, char** error) {
    // Must stay the exact opposite of TimeSpan_op_Equality for the same two spans.
    return Export(__func__, error, [&] { return Span(t1) != Span(t2); });
}

ZELKAR_API ZelkarBool TimeSpan_op_LessThan(ZelkarHandle t1, ZelkarHandle t2, char** error) {
    // Ticks are compared as signed 64-bit numbers, so negative spans rank below positive ones: -5
    // against 3 gives true.
    return Export(__func__, error, [&] { return Span(t1).Ticks < Span(t2).Ticks; });
}

ZELKAR_API ZelkarBool TimeSpan_op_LessThanOrEqual(ZelkarHandle t1, ZelkarHandle t2, char** error) {
    // Equal spans satisfy this form but not the strict one: 7 against 7 is true here and false in
    // TimeSpan_op_LessThan.
    return Export(__func__, error, [&] { return Span(t1).Ticks <= Span(t2).Ticks; });
}

ZELKAR_API ZelkarBool TimeSpan_op_GreaterThan(ZelkarHandle t1, ZelkarHandle t2, char** error) {
    return Export(__func__, error, [&] { return Span(t1).Ticks > Span(t2).Ticks; });
}

ZELKAR_API ZelkarBool TimeSpan_op_GreaterThanOrEqual(ZelkarHandle t1, ZelkarHandle t2, char** error) {
    return Export(__func__, error, [&] { return Span(t1).Ticks >= Span(t2).Ticks; });
}

ZELKAR_API int32_t TimeSpan_GetHashCode(ZelkarHandle span, char** error) {
    // Has to agree with the equality exports: spans that compare equal must give the same hash, or
    // hashed lookups by callers would miss them. The result is signed and may be negative.
    return Export(__func__, error, [&] { return ts::HashCode(Span(span)); });
}

// ---- Text

ZELKAR_API char* TimeSpan_ToString(ZelkarHandle span, char** error) {
    return Export(__func__, error, [&] { return ts::ToString(Span(span)); });
}

ZELKAR_API char* TimeSpan_ToStringF(ZelkarHandle span, const char* format, char** error) {
    return Export(__func__, error, [&] {
        // The span is read before the format text is converted, which fixes the order of errors;
        // within a single call expression that order would be open.
        const TimeSpan self = Span(span);
        return ts::ToString(self, TextArg(format));
    });
}

ZELKAR_API ZelkarHandle TimeSpan_Parse(const char* s, char** error) {
    // Text conversion and parsing both run inside the lambda, so an exception from either one
    // passes through Export and not straight into the C caller.
    return Export(__func__, error, [&] { return ts::Parse(TextArg(s)); });
}

}  // extern "C"
