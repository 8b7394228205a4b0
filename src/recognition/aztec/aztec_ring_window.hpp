#pragma once
// The ring test of the bull's-eye search: a window of 7 or 11 runs (rings
// about a middle run) measured in one pass and tested against the
// tolerances of a bull's eye.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace zelkar::recognition {

// The runs of a ring window in one pass: their sum and extremes, and the
// extremes of the rings (every run but the middle one).
struct RingWindow {
    int64_t Sum = 0;
    int32_t Lo = INT32_MAX, Hi = INT32_MIN, RingLo = INT32_MAX, RingHi = INT32_MIN, Middle = 0;

    // Inlined with a constant count, the loop unrolls.
    static RingWindow Of(const int32_t* runs, int32_t count) {
        RingWindow r;
        const int32_t mid = (count - 1) / 2;
        for (int32_t i = 0; i < count; ++i) {
            r.Sum += runs[i];
            if (i == mid) continue;
            r.RingLo = std::min(r.RingLo, runs[i]);
            r.RingHi = std::max(r.RingHi, runs[i]);
        }
        r.Middle = runs[mid];
        r.Lo = std::min(r.RingLo, r.Middle);
        r.Hi = std::max(r.RingHi, r.Middle);
        return r;
    }

    // No run of zero or less, and the longest at most ten times the shortest
    // (hi / lo <= 10 in whole numbers).
    bool Proportionate() const { return Lo > 0 && int64_t{Hi} < int64_t{Lo} * 11; }

    // Whether the rings that a 7- and an 11-run window from the same run
    // share (runs 0, 1, 2, 4 and 6) rule both windows out: a passing
    // window's rings lie within three quarters of their mean (at most the
    // widest ring) and half a pixel of each other, so its widest ring is at
    // most four times its narrowest and 2 more, and so are any of its rings.
    static bool CommonRingsApart(const int32_t* runs) {
        const int32_t lo = std::min({runs[0], runs[1], runs[2], runs[4], runs[6]});
        const int32_t hi = std::max({runs[0], runs[1], runs[2], runs[4], runs[6]});
        return int64_t{hi} > 4 * int64_t{lo} + 2;
    }

    // The tests of a candidate window.
    bool Passes(int32_t count) const { return Proportionate() && WithinTolerance(count); }

    // Every run within the tolerance of the rings' mean, and the rings within
    // the tolerance of each other. A run's distance from the mean is largest
    // at the extremes: testing those two tests every run.
    bool WithinTolerance(int32_t count) const {
        const float mean = static_cast<float>(Sum - Middle) / static_cast<float>(count - 1);
        const double quarters = static_cast<double>(mean) * 0.5 + static_cast<double>(mean) * 0.25;
        // The rounded tolerance is at most half above: rings wider apart fail.
        if (RingHi - RingLo > quarters + 0.5) return false;
        const double tolerance = std::nearbyint(quarters);
        if (std::abs(static_cast<double>(Lo) - mean) > tolerance || std::abs(static_cast<double>(Hi) - mean) > tolerance)
            return false;
        return RingHi - RingLo <= tolerance;
    }
};

}  // namespace zelkar::recognition
