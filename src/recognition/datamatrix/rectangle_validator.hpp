#pragma once
// Validation of a segment rectangle by its number of false alarms: the
// pixels under the rectangle, how many of them have a level-line angle
// aligned with it, the binomial tail against chance, and five small changes
// of the rectangle that may make it more meaningful.

#include <cstdint>
#include <utility>
#include <vector>

#include "recognition/datamatrix/segment_rectangle.hpp"
#include "util/grids.hpp"

namespace zelkar::recognition {

class RectangleValidator {
public:
    // logNT: base-10 logarithm of the number of tests.
    RectangleValidator(const SegmentRectangle& rectangle, double logNT) : best_(rectangle), logNT_(logNT) {}

    // The best log NFA found (single precision); Rectangle() is then its rectangle.
    float Improve(const FloatGrid& angles);
    const SegmentRectangle& Rectangle() const { return best_; }

    float RectangleNfa(const SegmentRectangle& rectangle, const FloatGrid& angles) const;
    // -log10(NT x binomial tail(n, k, p)).
    float Nfa(int32_t n, int32_t k, double p) const;
    // Pixels under the rectangle, column by column, x and y increasing.
    static std::vector<std::pair<int32_t, int32_t>> RectanglePixels(const SegmentRectangle& rectangle);
    static double InterpolateLow(double x, double x1, double y1, double x2, double y2);
    static double InterpolateHigh(double x, double x1, double y1, double x2, double y2);

private:
    // Nfa without the thread's kept values.
    float TailNfa(int32_t n, int32_t k, double p) const;
    // Pixels under the rectangle (n) and, per tolerance, those whose angle
    // lies within it of the rectangle's.
    static void CountAligned(const SegmentRectangle& rectangle, const FloatGrid& angles, const double* tolerances,
                             int32_t count, int32_t& n, int32_t* aligned);
    float TryFinerPrecision(const FloatGrid& angles, float best);
    float TryNarrower(const FloatGrid& angles, float best);
    float TryShift(const FloatGrid& angles, float best, double sign);

    SegmentRectangle best_;
    double logNT_;
};

}  // namespace zelkar::recognition
