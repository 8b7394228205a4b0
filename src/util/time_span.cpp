// Time spans: construction with overflow checks, totals and checked arithmetic.
#include "util/time_span.hpp"

#include <cmath>

#include "util/errors.hpp"
#include "util/time_span_internal.hpp"

namespace zelkar::time_span {

using detail::kMaxMilliseconds;

namespace {

constexpr const char* kTooLong = "TimeSpan overflowed because the duration is too long.";
// Bounds the seconds total so that its conversion to ticks cannot overflow.
constexpr int64_t kMaxSeconds = INT64_MAX / kTicksPerSecond;            // 922337203685

[[noreturn]] void ThrowTooLong() { throw ArgumentOutOfRangeException(kTooLong); }

}  // namespace

TimeSpan FromParts(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds) {
    // At most about 1.9e17 milliseconds: exact in 64 bits.
    const int64_t total = static_cast<int64_t>(days) * 86400000 + static_cast<int64_t>(hours) * 3600000 +
                          static_cast<int64_t>(minutes) * 60000 + static_cast<int64_t>(seconds) * 1000 + milliseconds;
    // Checked before multiplying, so the product fits. The 5807 ticks between the last whole
    // millisecond and the largest span cannot be reached this way.
    if (total > kMaxMilliseconds || total < -kMaxMilliseconds) ThrowTooLong();
    return TimeSpan{total * kTicksPerMillisecond};
}

TimeSpan FromParts(int32_t hours, int32_t minutes, int32_t seconds) {
    const int64_t total =
        static_cast<int64_t>(hours) * 3600 + static_cast<int64_t>(minutes) * 60 + static_cast<int64_t>(seconds);
    if (total > kMaxSeconds || total < -kMaxSeconds) ThrowTooLong();
    return TimeSpan{total * kTicksPerSecond};
}

TimeSpan FromUnits(double amount, int64_t ticksPerUnit) {
    // Comparisons with NaN are false, so it would slip through the range checks below and reach
    // the cast.
    if (std::isnan(amount)) throw ArgumentException("TimeSpan does not accept floating point Not-a-Number values.");
    // 0.00015 milliseconds gives about 1.5 ticks, which the final cast cuts to 1.
    const double ticks = amount * static_cast<double>(ticksPerUnit);
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (ticks > kTwoTo63 || ticks < -kTwoTo63) ThrowTooLong();
    // -2^63 is exactly the smallest span and can be cast, but +2^63 does not fit int64_t and must
    // be caught before the cast.
    if (ticks == kTwoTo63) return kMaxValue;
    return TimeSpan{static_cast<int64_t>(ticks)};
}

double TotalMilliseconds(TimeSpan t) {
    const double value = static_cast<double>(t.Ticks) / static_cast<double>(kTicksPerMillisecond);
    // Exact in a double, being below 2^53. The largest span would otherwise give about
    // 922337203685477.6.
    constexpr double kMax = static_cast<double>(kMaxMilliseconds);
    if (value > kMax) return kMax;
    if (value < -kMax) return -kMax;
    return value;
}

// ---- Arithmetic ---------------------------------------------------------------

TimeSpan Add(TimeSpan a, TimeSpan b) {
    // Added as unsigned because signed overflow is undefined. The largest span plus one tick wraps
    // to the smallest value, which differs in sign from both operands.
    const int64_t sum = static_cast<int64_t>(static_cast<uint64_t>(a.Ticks) + static_cast<uint64_t>(b.Ticks));
    // Overflow: both operands have one sign and the sum the other.
    if (((a.Ticks ^ sum) & (b.Ticks ^ sum)) < 0) ThrowTooLong();
    return TimeSpan{sum};
}

TimeSpan Subtract(TimeSpan a, TimeSpan b) {
    // Wraps in unsigned arithmetic as in Add. Zero minus the smallest span wraps to the smallest
    // span again, and both sign tests catch it.
    const int64_t difference = static_cast<int64_t>(static_cast<uint64_t>(a.Ticks) - static_cast<uint64_t>(b.Ticks));
    // Overflow: the operands differ in sign and the difference differs from the first.
    if (((a.Ticks ^ b.Ticks) & (a.Ticks ^ difference)) < 0) ThrowTooLong();
    return TimeSpan{difference};
}

TimeSpan Negate(TimeSpan t) {
    // Its negation would be 2^63, one more than int64_t can hold.
    if (t.Ticks == INT64_MIN)
        throw ArgumentOutOfRangeException("Negating the minimum value of a twos complement number is invalid.");
    return TimeSpan{-t.Ticks};
}

TimeSpan Duration(TimeSpan t) {
    // Tested before the negation below, which would overflow for this one value.
    if (t.Ticks == INT64_MIN)
        throw ArgumentOutOfRangeException(
            "The duration cannot be returned for TimeSpan.MinValue because the absolute value of "
            "TimeSpan.MinValue exceeds the value of TimeSpan.MaxValue.");
    return TimeSpan{t.Ticks < 0 ? -t.Ticks : t.Ticks};
}

}  // namespace zelkar::time_span
