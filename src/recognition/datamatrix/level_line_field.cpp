#include "recognition/datamatrix/line_segment_detector.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recognition/datamatrix/lsd_thread_storage.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

GradientAngles::Entry GradientAngles::Compute(float com1, float com2) {
    const double gx = (static_cast<double>(com1) + com2) / 2;
    const double gy = (static_cast<double>(com1) - com2) / 2;
    const auto angle = static_cast<float>(std::atan2(gx, -gy));
    return {angle, std::cos(angle), std::sin(angle)};
}

LsdThreadStorage& ThreadLsdStorage() {
    thread_local LsdThreadStorage storage;
    return storage;
}

namespace {

constexpr int32_t kBins = 1024;

// Gradient magnitudes of pixels 0 .. n-1 of a row from it and the next row,
// as the plain formula gives them: float differences, their half sums and
// differences in double, the double root rounded to float.
void RowMagnitudes(const float* upper, const float* lower, float* out, int32_t n) {
    int32_t x = 0;
#if defined(__SSE2__)
    const __m128d half = _mm_set1_pd(0.5);
    for (; x + 4 <= n; x += 4) {
        const __m128 com1 = _mm_sub_ps(_mm_loadu_ps(lower + x + 1), _mm_loadu_ps(upper + x));
        const __m128 com2 = _mm_sub_ps(_mm_loadu_ps(upper + x + 1), _mm_loadu_ps(lower + x));
        const __m128d c1[2] = {_mm_cvtps_pd(com1), _mm_cvtps_pd(_mm_movehl_ps(com1, com1))};
        const __m128d c2[2] = {_mm_cvtps_pd(com2), _mm_cvtps_pd(_mm_movehl_ps(com2, com2))};
        __m128 m[2];
        for (int i = 0; i < 2; ++i) {
            // x / 2 and x * 0.5 are the same value.
            const __m128d gx = _mm_mul_pd(_mm_add_pd(c1[i], c2[i]), half);
            const __m128d gy = _mm_mul_pd(_mm_sub_pd(c1[i], c2[i]), half);
            m[i] = _mm_cvtpd_ps(_mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(gx, gx), _mm_mul_pd(gy, gy))));
        }
        _mm_storeu_ps(out + x, _mm_movelh_ps(m[0], m[1]));
    }
#endif
    for (; x < n; ++x) {
        const float com1 = lower[x + 1] - upper[x];
        const float com2 = upper[x + 1] - lower[x];
        const double gx = (static_cast<double>(com1) + com2) / 2;
        const double gy = (static_cast<double>(com1) - com2) / 2;
        out[x] = static_cast<float>(std::sqrt(gx * gx + gy * gy));
    }
}

// The thread's storage taken over, sized to n; old values stay where they fit.
template <class T>
void Lend(std::vector<T>& from, std::vector<T>& to, size_t n) {
    to.swap(from);
    from.clear();
    to.resize(n);
}

template <class T>
void GiveBack(std::vector<T>& from, std::vector<T>& to) {
    if (from.capacity() > to.capacity()) to.swap(from);
}
}  // namespace

LevelLineField::LevelLineField(const FloatGrid& image, double tolerance) : Angles(0, 0), Magnitudes(0, 0) {
    const float* cells = image.Cells.data();
    const auto w = static_cast<size_t>(image.Width);
    if (image.Cells.size() < detail::GridCells(image.Width, image.Height))
        throw ArgumentException("The grid must have a cell for each pixel.");
    Prepare(image.Width, image.Height);
    ComputeGradient(image.Width, image.Height, [&](int32_t y) { return cells + static_cast<size_t>(y) * w; },
                    2.0 / std::sin(tolerance));
    PseudoOrder();
}

void LevelLineField::Prepare(int32_t width, int32_t height) {
    LsdThreadStorage& storage = ThreadLsdStorage();
    const size_t cells = detail::GridCells(width, height);
    Angles.Width = Magnitudes.Width = width;
    Angles.Height = Magnitudes.Height = height;
    // The set nearer in size (by ratio); one without arrays (unused, or lent
    // to a field alive) counts as four times off.
    const auto off = [cells](size_t have) {
        if (have == 0) return 4.0;
        const double a = static_cast<double>(have), b = static_cast<double>(std::max<size_t>(cells, 1));
        return a > b ? a / b : b / a;
    };
    set_ = off(storage.Fields[1].Angles.size()) < off(storage.Fields[0].Angles.size()) ? 1 : 0;
    FieldArrays& kept = storage.Fields[set_];
    // Every cell is written by the gradient: the lent storage needs no fill.
    Lend(kept.Angles, Angles.Cells, cells);
    Lend(kept.Magnitudes, Magnitudes.Cells, cells);
    Lend(kept.CosineSine, CosineSine, 2 * cells);
    // The order keeps its old length: it is resized when counted, and only
    // what it gains is filled.
    Order.swap(storage.Order);
}

LevelLineField::~LevelLineField() {
    LsdThreadStorage& storage = ThreadLsdStorage();
    FieldArrays& kept = storage.Fields[set_];
    GiveBack(Angles.Cells, kept.Angles);
    GiveBack(Magnitudes.Cells, kept.Magnitudes);
    GiveBack(CosineSine, kept.CosineSine);
    GiveBack(Order, storage.Order);
}

template <class Rows>
void LevelLineField::ComputeGradient(int32_t w, int32_t h, Rows rows, double threshold) {
    const auto width = static_cast<size_t>(w);
    GradientAngles& angleTable = ThreadLsdStorage().Angles8;
    float largest = 0;
    // The largest float not above the threshold.
    auto belowThreshold = static_cast<float>(threshold);
    if (static_cast<double>(belowThreshold) > threshold) belowThreshold = std::nextafter(belowThreshold, -1.0f);
    const float* lower = h > 0 && w > 0 ? rows(0) : nullptr;
    for (int32_t y = 0; w > 0 && y + 1 < h; ++y) {
        const float* upper = lower;
        lower = rows(y + 1);
        const size_t first = static_cast<size_t>(y) * width;
        float* magnitudes = Magnitudes.Cells.data() + first;
        float* angles = Angles.Cells.data() + first;
        float* cs = CosineSine.data() + 2 * first;
        // Magnitudes first (in vector registers), then the angles of the
        // pixels above the threshold.
        RowMagnitudes(upper, lower, magnitudes, w - 1);
        const auto angleOf = [&](int32_t x) {
            const GradientAngles::Entry* e = nullptr;
            if (magnitudes[x] > threshold) {
                const float com1 = lower[x + 1] - upper[x];
                const float com2 = upper[x + 1] - lower[x];
                e = &angleTable.Of(com1, com2);
            }
            GradientAngles::Store(e, angles + x, cs + 2 * x);
        };
        int32_t x = 0;
#if defined(__SSE2__)
        // Four pixels at a time: those all at or below the threshold (by a
        // float bound at or below it) get no angle at once.
        __m128 most = _mm_setzero_ps();
        const __m128 bound = _mm_set1_ps(belowThreshold);
        const __m128 none = _mm_set1_ps(kNotDefined), zero = _mm_setzero_ps();
        for (; x + 4 < w; x += 4) {
            const __m128 m = _mm_loadu_ps(magnitudes + x);
            most = _mm_max_ps(m, most);
            if (_mm_movemask_ps(_mm_cmpgt_ps(m, bound)) == 0) {
                _mm_storeu_ps(angles + x, none);
                _mm_storeu_ps(cs + 2 * x, zero);
                _mm_storeu_ps(cs + 2 * x + 4, zero);
            } else {
                for (int32_t i = 0; i < 4; ++i) angleOf(x + i);
            }
        }
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, most);
        for (const float v : lanes) largest = std::max(largest, v);
#endif
        for (; x + 1 < w; ++x) {
            largest = std::max(largest, magnitudes[x]);
            angleOf(x);
        }
        // The last column has no gradient.
        magnitudes[w - 1] = 0;
        angles[w - 1] = kNotDefined;
        cs[2 * (width - 1)] = cs[2 * (width - 1) + 1] = 0;
    }
    // Nor has the last row.
    if (h > 0 && w > 0) {
        const size_t first = static_cast<size_t>(h - 1) * width;
        std::fill_n(Magnitudes.Cells.data() + first, width, 0.0f);
        std::fill_n(Angles.Cells.data() + first, width, kNotDefined);
        std::fill_n(CosineSine.data() + 2 * first, 2 * width, 0.0f);
    }
    largest_ = largest;
}

void LevelLineField::PseudoOrder() {
    const int32_t w = Magnitudes.Width, h = Magnitudes.Height;
    const float max = largest_;
    // Bins counted, then the pixels dealt out strongest bin first, each bin in
    // visiting order (x outer, y inner). Pixels without an angle never seed a
    // region, so they are left out of the order (their slots are never read).
    const auto columns = static_cast<size_t>(std::max(0, w - 1));
    const auto rows = static_cast<size_t>(std::max(0, h - 1));
    std::vector<uint16_t>& bins = ThreadLsdStorage().Bins;
    bins.resize(columns * rows);
    std::array<int32_t, kBins + 1> counts{};
    // The pixels with an angle as bits, column by column.
    const size_t words = (rows + 63) / 64;
    std::vector<uint64_t>& defined = ThreadLsdStorage().Defined;
    defined.assign(columns * words, 0);
    const double scale = static_cast<double>(max);
    for (size_t y = 0; y < rows; ++y) {
        const float* magnitudes = Magnitudes.Cells.data() + y * static_cast<size_t>(w);
        const float* angles = Angles.Cells.data() + y * static_cast<size_t>(w);
        uint16_t* slots = bins.data() + y * columns;
        const auto slotOf = [&](size_t x) {
            if (!(angles[x] > kNotDefined)) return;
            int32_t bin = 0;
            if (max > 0) bin = std::min(static_cast<int32_t>(static_cast<double>(magnitudes[x]) * kBins / scale), kBins - 1);
            slots[x] = static_cast<uint16_t>(kBins - 1 - bin);
            ++counts[static_cast<size_t>(slots[x]) + 1];
            defined[x * words + (y >> 6)] |= uint64_t{1} << (y & 63);
        };
        size_t x = 0;
#if defined(__SSE2__)
        // Four pixels without an angle at a time.
        const __m128 none = _mm_set1_ps(kNotDefined);
        for (; x + 4 <= columns; x += 4) {
            if (_mm_movemask_ps(_mm_cmpgt_ps(_mm_loadu_ps(angles + x), none)) != 0)
                for (size_t i = 0; i < 4; ++i) slotOf(x + i);
        }
#endif
        for (; x < columns; ++x) slotOf(x);
    }
    for (int32_t i = 1; i <= kBins; ++i) counts[static_cast<size_t>(i)] += counts[static_cast<size_t>(i - 1)];
    Order.resize(static_cast<size_t>(counts[kBins]));
    // Down each column, only the pixels with an angle (their bits).
    for (size_t x = 0; x < columns; ++x) {
        const uint64_t* column = defined.data() + x * words;
        for (size_t k = 0; k < words; ++k) {
            for (uint64_t bits = column[k]; bits != 0; bits &= bits - 1) {
                const size_t y = 64 * k + static_cast<size_t>(__builtin_ctzll(bits));
                const uint16_t slot = bins[y * columns + x];
                Order[static_cast<size_t>(counts[slot]++)] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
            }
        }
    }
}

}  // namespace zelkar::recognition
