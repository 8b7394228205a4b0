// The pixels of a validated rectangle and those of them whose level-line
// angle is aligned with it, column by column.
#include <algorithm>
#include <cmath>
#include <limits>

#include "recognition/datamatrix/rectangle_validator.hpp"

namespace zelkar::recognition {

namespace {

// Calls column(x, y0, ye) for every column x of the rectangle that holds
// pixels, in order: the pixels VisitRectanglePixels visits in it are
// y0, y0 + 1, ... while y <= ye.
template <class Column>
void VisitRectangleColumns(const SegmentRectangle& rectangle, const Column& column) {
    const auto v = rectangle.Corners();
    const float endX = v[2].X;
    if (!std::isfinite(v[0].X) || !std::isfinite(v[0].Y) || !std::isfinite(endX)) return;
    for (auto x = static_cast<int64_t>(std::ceil(v[0].X)); !(static_cast<float>(x) > endX); ++x) {
        const double fx = static_cast<double>(x);
        const double ys = fx < v[3].X ? RectangleValidator::InterpolateLow(fx, v[0].X, v[0].Y, v[3].X, v[3].Y)
                                      : RectangleValidator::InterpolateLow(fx, v[3].X, v[3].Y, v[2].X, v[2].Y);
        const double ye = fx < v[1].X ? RectangleValidator::InterpolateHigh(fx, v[0].X, v[0].Y, v[1].X, v[1].Y)
                                      : RectangleValidator::InterpolateHigh(fx, v[1].X, v[1].Y, v[2].X, v[2].Y);
        if (std::isnan(ys) || std::isnan(ye)) continue;
        const auto y0 = static_cast<int64_t>(std::ceil(ys));
        if (static_cast<double>(y0) > ye) continue;
        column(x, y0, ye);
    }
}

// |a - b| brought into (-pi, pi] as LsdAngles::AbsDifference does it: the
// same additions and subtractions of 2 pi, the first two of each chosen
// without a branch (the angles of a rectangle's pixels need no more).
double AbsDifferenceOfAngles(double a, double b) {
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

// Pixels y0 .. y1 of column x of the angle grid that lie in rows and
// columns 1 .. side - 1: their number, and per tolerance those whose angle
// lies within it of `angle`.
template <int32_t kCount>
void CountColumn(const FloatGrid& angles, int64_t x, int64_t y0, int64_t y1, double angle, const double* tolerances,
                 int32_t& n, int32_t* aligned) {
    if (x < 1 || x >= angles.Width) return;
    y0 = std::max<int64_t>(y0, 1);
    y1 = std::min<int64_t>(y1, int64_t{angles.Height} - 1);
    if (y1 < y0) return;
    n += static_cast<int32_t>(y1 - y0 + 1);
    const float* cell = angles.Cells.data() + static_cast<size_t>(x);
    const auto stride = static_cast<size_t>(angles.Width);
    int32_t counts[kCount] = {};
    for (int64_t y = y0; y <= y1; ++y) {
        const float a = cell[static_cast<size_t>(y) * stride];
        const bool defined = a > -1024.0f;
        const double d = AbsDifferenceOfAngles(defined ? a : 0.0f, angle);
        for (int32_t i = 0; i < kCount; ++i) counts[i] += defined && d <= tolerances[i] ? 1 : 0;
    }
    for (int32_t i = 0; i < kCount; ++i) aligned[i] += counts[i];
}

// An integer bound of a value well inside 64-bit integers.
int64_t CeilToInt(double v) {
    auto t = static_cast<int64_t>(v);
    if (static_cast<double>(t) < v) ++t;
    return t;
}

int64_t FloorToInt(double v) {
    auto t = static_cast<int64_t>(v);
    if (static_cast<double>(t) > v) --t;
    return t;
}

// One side of a rectangle from corner a to corner b, as InterpolateLow
// (low) or InterpolateHigh evaluates it at x, its differences taken once.
struct RectangleSide {
    double X1, Y1, Dy, Dx, Upright;
    bool Slanted;
    RectangleSide(PointF a, PointF b, bool high)
        : X1(a.X), Y1(a.Y), Dy(static_cast<double>(b.Y) - a.Y), Dx(static_cast<double>(b.X) - a.X) {
        const double y1 = a.Y, y2 = b.Y;
        Slanted = !(X1 == static_cast<double>(b.X));
        Upright = y1 < y2   ? (high ? y2 : y1)
                  : y1 > y2 ? (high ? y1 : y2)
                            : std::numeric_limits<double>::quiet_NaN();
    }
    double At(double x) const { return Slanted ? Y1 + (x - X1) * Dy / Dx : Upright; }
};

// The columns of VisitRectangleColumns, cut to rows and columns
// 1 .. side - 1, for a rectangle whose corners lie within 2^29 of the origin
// (false, none visited, for another): then every column of the grid has its
// ends within 32-bit coordinates, columns outside the grid are left out at
// once and the sides' differences are taken once. Calls column(x, y0, y1)
// for each column with pixels.
template <class Column>
bool VisitNearColumns(const SegmentRectangle& rectangle, const FloatGrid& angles, const Column& column) {
    const auto v = rectangle.Corners();
    constexpr float kBound = 536870912.0f;
    for (const PointF& p : v)
        if (!(std::fabs(p.X) < kBound && std::fabs(p.Y) < kBound)) return false;
    const RectangleSide lowFirst(v[0], v[3], false), lowSecond(v[3], v[2], false);
    const RectangleSide highFirst(v[0], v[1], true), highSecond(v[1], v[2], true);
    const double lowTurn = v[3].X, highTurn = v[1].X;
    // Sides of one x only give no ends where both corners have one y.
    const bool upright = !lowFirst.Slanted || !lowSecond.Slanted || !highFirst.Slanted || !highSecond.Slanted;
    const int64_t lastRow = int64_t{angles.Height} - 1;
    // Columns of the grid are below 2^15: as floats they are exact, so the
    // last column not past the last corner is the floor of its x.
    const int64_t lastColumn = std::min(int64_t{angles.Width} - 1, FloorToInt(v[2].X));
    for (int64_t x = std::max<int64_t>(CeilToInt(v[0].X), 1); x <= lastColumn; ++x) {
        const auto fx = static_cast<double>(x);
        const double ys = fx < lowTurn ? lowFirst.At(fx) : lowSecond.At(fx);
        const double ye = fx < highTurn ? highFirst.At(fx) : highSecond.At(fx);
        if (upright && (std::isnan(ys) || std::isnan(ye))) continue;
        const int64_t y0 = std::max<int64_t>(CeilToInt(ys), 1);
        const int64_t y1 = std::min<int64_t>(FloorToInt(ye), lastRow);
        if (y1 < y0) continue;
        column(x, y0, y1);
    }
    return true;
}

// The distance of a pixel's angle to the rectangle's as the counts compare
// it with a tolerance; NaN (within no tolerance) for a pixel without one.
double AngleDistance(float a, double angle) {
    return a > -1024.0f ? AbsDifferenceOfAngles(a, angle) : std::numeric_limits<double>::quiet_NaN();
}

// Pixels of column x, y0 .. y1, within each tolerance, counted into counts.
template <int32_t kCount>
void CountCells(const FloatGrid& angles, int64_t x, int64_t y0, int64_t y1, double angle, const double* tolerances,
                int32_t* counts) {
    const float* cell = angles.Cells.data() + static_cast<size_t>(x);
    const auto stride = static_cast<size_t>(angles.Width);
    for (int64_t y = y0; y <= y1; ++y) {
        const double d = AngleDistance(cell[static_cast<size_t>(y) * stride], angle);
        for (int32_t i = 0; i < kCount; ++i) counts[i] += d <= tolerances[i] ? 1 : 0;
    }
}

// The counts of VisitRectangleColumns and CountColumn for a rectangle near
// the origin (false, nothing counted, for another). Columns the cache holds
// are compared from its distances.
template <int32_t kCount>
bool CountNearColumns(const SegmentRectangle& rectangle, const FloatGrid& angles, const double* tolerances, int32_t& n,
                      int32_t* aligned, const AngleDistanceCache* cache) {
    const double angle = rectangle.Angle;
    if (cache && !cache->Holds(rectangle, angles)) cache = nullptr;
    int32_t counts[kCount] = {};
    int32_t pixels = 0;
    const bool near = VisitNearColumns(rectangle, angles, [&](int64_t x, int64_t y0, int64_t y1) {
        pixels += static_cast<int32_t>(y1 - y0 + 1);
        const double* d = cache ? cache->Column(x, y0, y1) : nullptr;
        if (!d) {
            CountCells<kCount>(angles, x, y0, y1, angle, tolerances, counts);
            return;
        }
        for (int64_t y = 0; y <= y1 - y0; ++y)
            for (int32_t i = 0; i < kCount; ++i) counts[i] += d[y] <= tolerances[i] ? 1 : 0;
    });
    if (!near) return false;
    n = pixels;
    for (int32_t i = 0; i < kCount; ++i) aligned[i] = counts[i];
    return true;
}

}  // namespace

bool AngleDistanceCache::Fill(const SegmentRectangle& rectangle, const FloatGrid& angles, int32_t& n, int32_t& aligned) {
    grid_ = nullptr;
    first_ = 0;
    columns_.clear();
    distances_.clear();
    const double angle = rectangle.Angle, tolerance = rectangle.Tolerance;
    int32_t pixels = 0, within = 0;
    const bool near = VisitNearColumns(rectangle, angles, [&](int64_t x, int64_t y0, int64_t y1) {
        if (columns_.empty()) first_ = x;
        // Columns between two with pixels hold none.
        const auto start = static_cast<int32_t>(distances_.size());
        while (first_ + static_cast<int64_t>(columns_.size()) < x) columns_.push_back({1, 0, start});
        columns_.push_back({static_cast<int32_t>(y0), static_cast<int32_t>(y1), start});
        pixels += static_cast<int32_t>(y1 - y0 + 1);
        const float* cell = angles.Cells.data() + static_cast<size_t>(x);
        const auto stride = static_cast<size_t>(angles.Width);
        for (int64_t y = y0; y <= y1; ++y) {
            const double d = AngleDistance(cell[static_cast<size_t>(y) * stride], angle);
            within += d <= tolerance ? 1 : 0;
            distances_.push_back(d);
        }
    });
    if (!near) return false;
    grid_ = &angles;
    angle_ = angle;
    n = pixels;
    aligned = within;
    return true;
}

const double* AngleDistanceCache::Column(int64_t x, int64_t y0, int64_t y1) const {
    const int64_t c = x - first_;
    if (c < 0 || c >= static_cast<int64_t>(columns_.size())) return nullptr;
    const ColumnRange& range = columns_[static_cast<size_t>(c)];
    if (y0 < range.Low || y1 > range.High) return nullptr;
    return distances_.data() + range.Start + (y0 - range.Low);
}

bool RectangleValidator::CountLevels(const SegmentRectangle& rectangle, const FloatGrid& angles,
                                     const double* tolerances, int32_t* aligned) {
    // The tolerances decrease: a pixel within one is within all before it,
    // so each pixel is counted once, at the last it is within, and the
    // counts summed from the finest up.
    int32_t last[kLevels + 1] = {};
    const double angle = rectangle.Angle;
    const float* cells = angles.Cells.data();
    const auto stride = static_cast<size_t>(angles.Width);
    const bool near = VisitNearColumns(rectangle, angles, [&](int64_t x, int64_t y0, int64_t y1) {
        const float* cell = cells + static_cast<size_t>(x);
        for (int64_t y = y0; y <= y1; ++y) {
            const double d = AngleDistance(cell[static_cast<size_t>(y) * stride], angle);
            int32_t j = 0;
            while (j < kLevels && d <= tolerances[j]) ++j;
            ++last[j];
        }
    });
    if (!near) return false;
    int32_t within = 0;
    for (int32_t j = kLevels; j > 0; --j) {
        within += last[j];
        aligned[j - 1] = within;
    }
    return true;
}

void RectangleValidator::CountAligned(const SegmentRectangle& rectangle, const FloatGrid& angles,
                                      const double* tolerances, int32_t count, int32_t& n, int32_t* aligned,
                                      const AngleDistanceCache* cache) {
    if (count == 1 && CountNearColumns<1>(rectangle, angles, tolerances, n, aligned, cache)) return;
    if (count == 5 && CountNearColumns<5>(rectangle, angles, tolerances, n, aligned, cache)) return;
    n = 0;
    for (int32_t i = 0; i < count; ++i) aligned[i] = 0;
    const auto plainPixel = [&](int32_t x, int32_t y) {
        if (x < 1 || y < 1 || x >= angles.Width || y >= angles.Height) return;
        ++n;
        const float a = angles.At(x, y);
        if (!(a > -1024.0f)) return;
        const double d = LsdAngles::AbsDifference(a, rectangle.Angle);
        for (int32_t i = 0; i < count; ++i)
            if (d <= tolerances[i]) ++aligned[i];
    };
    // Whole columns at a time (the counts do not depend on the order); a
    // column beyond 32-bit coordinates goes pixel by pixel, as the plain walk
    // would take it.
    VisitRectangleColumns(rectangle, [&](int64_t x, int64_t y0, double ye) {
        constexpr double kLimit = 1073741824.0;
        if (std::fabs(static_cast<double>(x)) >= kLimit || std::fabs(static_cast<double>(y0)) >= kLimit || !(std::fabs(ye) < kLimit)) {
            for (int64_t y = y0; static_cast<double>(y) <= ye; ++y) plainPixel(static_cast<int32_t>(x), static_cast<int32_t>(y));
            return;
        }
        const auto y1 = static_cast<int64_t>(std::floor(ye));
        if (count == 1) {
            CountColumn<1>(angles, x, y0, y1, rectangle.Angle, tolerances, n, aligned);
        } else if (count == 5) {
            CountColumn<5>(angles, x, y0, y1, rectangle.Angle, tolerances, n, aligned);
        } else {
            for (int64_t y = y0; y <= y1; ++y) plainPixel(static_cast<int32_t>(x), static_cast<int32_t>(y));
        }
    });
}


}  // namespace zelkar::recognition
