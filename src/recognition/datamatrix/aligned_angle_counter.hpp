#pragma once
// Counts of the level-line angles aligned with a rectangle's angle, for one
// or more tolerances: the angle is defined (above the no-angle mark) and its
// difference from the rectangle's, brought into (-pi, pi], lies within the
// tolerance. Angles are gathered and tested two at a time in double lanes,
// with the same operations as the one-angle test.

#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recognition/datamatrix/segment_rectangle.hpp"

namespace zelkar::recognition {

// |a - b| brought into (-pi, pi] as LsdAngles::AbsDifference does it: the
// same additions and subtractions of 2 pi, the first two of each chosen
// without a branch (the angles of a rectangle's pixels need no more).
inline double AbsDifferenceOfAngles(double a, double b) {
    constexpr double kPi = LsdAngles::kPi;
    double d = a - b;
    d = d <= -kPi ? d + 2 * kPi : d;
    d = d <= -kPi ? d + 2 * kPi : d;
    d = d > kPi ? d - 2 * kPi : d;
    d = d > kPi ? d - 2 * kPi : d;
    if (!(d > -kPi && d <= kPi)) {
        while (d <= -kPi) d += 2 * kPi;
        while (d > kPi) d -= 2 * kPi;
    }
    return std::fabs(d);
}

template <int32_t kCount>
class AlignedAngleCounter {
public:
    AlignedAngleCounter(double angle, const double* tolerances) : angle_(angle) {
        for (int32_t i = 0; i < kCount; ++i) tolerances_[i] = tolerances[i];
    }
    void Add(float a) {
        buffer_[size_++] = a;
        if (size_ == kBuffer) Flush();
    }
    // The counts of every angle added.
    void Finish(int32_t* aligned) {
        Flush();
        for (int32_t i = 0; i < kCount; ++i) aligned[i] = counts_[i];
    }

private:
    static constexpr int32_t kBuffer = 64;

    void AddOne(float a) {
        const bool defined = a > -1024.0f;
        const double d = AbsDifferenceOfAngles(defined ? a : 0.0f, angle_);
        for (int32_t i = 0; i < kCount; ++i) counts_[i] += defined && d <= tolerances_[i] ? 1 : 0;
    }

    void Flush() {
        int32_t i = 0;
#if defined(__SSE2__)
        // Adding or taking 0 where a step does not apply leaves the value (a
        // zero may change sign, which the absolute value drops); a lane that
        // the two steps each way leave outside (-pi, pi] is tested alone.
        constexpr double kPi = LsdAngles::kPi;
        const __m128d none = _mm_set1_pd(-1024.0), pi = _mm_set1_pd(kPi), minusPi = _mm_set1_pd(-kPi);
        const __m128d twoPi = _mm_set1_pd(2 * kPi), angle = _mm_set1_pd(angle_), sign = _mm_set1_pd(-0.0);
        __m128d tolerance[kCount];
        __m128i sums[kCount];
        for (int32_t k = 0; k < kCount; ++k) {
            tolerance[k] = _mm_set1_pd(tolerances_[k]);
            sums[k] = _mm_setzero_si128();
        }
        for (; i + 2 <= size_; i += 2) {
            const __m128d a = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(buffer_ + i))));
            const __m128d defined = _mm_cmpgt_pd(a, none);
            __m128d d = _mm_sub_pd(_mm_and_pd(defined, a), angle);
            d = _mm_add_pd(d, _mm_and_pd(_mm_cmple_pd(d, minusPi), twoPi));
            d = _mm_add_pd(d, _mm_and_pd(_mm_cmple_pd(d, minusPi), twoPi));
            d = _mm_sub_pd(d, _mm_and_pd(_mm_cmpgt_pd(d, pi), twoPi));
            d = _mm_sub_pd(d, _mm_and_pd(_mm_cmpgt_pd(d, pi), twoPi));
            if (_mm_movemask_pd(_mm_and_pd(_mm_cmpgt_pd(d, minusPi), _mm_cmple_pd(d, pi))) != 3) {
                AddOne(buffer_[i]);
                AddOne(buffer_[i + 1]);
                continue;
            }
            const __m128d magnitude = _mm_andnot_pd(sign, d);
            for (int32_t k = 0; k < kCount; ++k)
                sums[k] = _mm_sub_epi64(sums[k], _mm_castpd_si128(_mm_and_pd(defined, _mm_cmple_pd(magnitude, tolerance[k]))));
        }
        for (int32_t k = 0; k < kCount; ++k) {
            alignas(16) int64_t lanes[2];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums[k]);
            counts_[k] += static_cast<int32_t>(lanes[0] + lanes[1]);
        }
#endif
        for (; i < size_; ++i) AddOne(buffer_[i]);
        size_ = 0;
    }

    double angle_;
    double tolerances_[kCount];
    int32_t counts_[kCount] = {};
    float buffer_[kBuffer];
    int32_t size_ = 0;
};

}  // namespace zelkar::recognition
