#pragma once
// Validation of a segment rectangle by its number of false alarms: the
// pixels under the rectangle, how many of them have a level-line angle
// aligned with it, the binomial tail against chance, and five small changes
// of the rectangle that may make it more meaningful.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "recognition/datamatrix/segment_rectangle.hpp"
#include "util/grids.hpp"

namespace zelkar::recognition {

// The angle distances of the pixels under one rectangle, column by column,
// kept while the rectangles that differ from it by a step are counted (they
// share its angle and most of its pixels).
class AngleDistanceCache {
public:
    // Keeps the distances of the rectangle's pixels and counts them as
    // CountAligned does for its own tolerance (n pixels, `aligned` within
    // it); false, nothing kept or counted, for a rectangle far from the origin.
    bool Fill(const SegmentRectangle& rectangle, const FloatGrid& angles, int32_t& n, int32_t& aligned);
    bool Holds(const SegmentRectangle& rectangle, const FloatGrid& angles) const {
        return grid_ == &angles && angle_ == rectangle.Angle;
    }
    // The distances of pixels y0 .. y1 of column x; null unless all are kept.
    const double* Column(int64_t x, int64_t y0, int64_t y1) const;
    // Lets go of the arrays when they hold more than `keep` distances (a
    // rare wide rectangle leaves the thread no large arrays).
    void Trim(size_t keep) {
        if (distances_.capacity() > keep) {
            grid_ = nullptr;
            std::vector<double>().swap(distances_);
            std::vector<ColumnRange>().swap(columns_);
        }
    }

private:
    struct ColumnRange {
        int32_t Low, High, Start;  // rows kept and the first one's distance
    };
    const FloatGrid* grid_ = nullptr;
    double angle_ = 0;
    int64_t first_ = 0;  // the first column kept
    std::vector<ColumnRange> columns_;
    std::vector<double> distances_;  // NaN for a pixel without an angle
};

class RectangleValidator {
public:
    // logNT: base-10 logarithm of the number of tests.
    RectangleValidator(const SegmentRectangle& rectangle, double logNT) : best_(rectangle), logNT_(logNT) {}

    // The best log NFA found (single precision); Rectangle() is then its rectangle.
    float Improve(const FloatGrid& angles);
    // Whether Improve finds a meaningful value (Rectangle() is then Improve's).
    // The steps are left out when a bound shows none of them can reach one;
    // Rectangle() is then of no use.
    bool ImproveToMeaningful(const FloatGrid& angles);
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
                             int32_t count, int32_t& n, int32_t* aligned, const AngleDistanceCache* cache);
    float TryFinerPrecision(const FloatGrid& angles, float best);
    float TryNarrower(const FloatGrid& angles, float best);
    float TryShift(const FloatGrid& angles, float best, double sign);

    // The steps after a first value that is not meaningful.
    float ImproveSteps(const FloatGrid& angles, float best);
    float ImproveFrom(const FloatGrid& angles, bool bounded);
    // True when no rectangle the steps try can have a meaningful value.
    bool StepsCannotBeMeaningful(const FloatGrid& angles) const;
    // Pixels of a rectangle near the origin within each of kLevels
    // decreasing tolerances; false, nothing counted, for another.
    static constexpr int32_t kLevels = 11;
    static bool CountLevels(const SegmentRectangle& rectangle, const FloatGrid& angles, const double* tolerances,
                            int32_t* aligned);

    SegmentRectangle best_;
    double logNT_;
    // The distances of the rectangle Improve started from, while it runs.
    const AngleDistanceCache* cache_ = nullptr;
};

}  // namespace zelkar::recognition
