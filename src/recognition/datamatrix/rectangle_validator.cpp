#include "recognition/datamatrix/rectangle_validator.hpp"

#include <cmath>
#include <limits>
#include <vector>

namespace zelkar::recognition {

namespace {

constexpr double kSmallestPositive = 4.9406564584124654e-324;

bool IsMeaningful(float logNfa) { return static_cast<double>(logNfa) > kSmallestPositive; }

}  // namespace

double RectangleValidator::InterpolateLow(double x, double x1, double y1, double x2, double y2) {
    if (x1 == x2 && y1 < y2) return y1;
    if (x1 == x2 && y1 > y2) return y2;
    if (x1 == x2) return std::numeric_limits<double>::quiet_NaN();
    return y1 + (x - x1) * (y2 - y1) / (x2 - x1);
}

double RectangleValidator::InterpolateHigh(double x, double x1, double y1, double x2, double y2) {
    if (x1 == x2 && y1 < y2) return y2;
    if (x1 == x2 && y1 > y2) return y1;
    if (x1 == x2) return std::numeric_limits<double>::quiet_NaN();
    return y1 + (x - x1) * (y2 - y1) / (x2 - x1);
}

namespace {

// Calls visit(x, y) for every pixel of the rectangle, column by column.
template <class Visit>
void VisitRectanglePixels(const SegmentRectangle& rectangle, const Visit& visit) {
    const auto v = rectangle.Corners();
    const float endX = v[2].X;
    if (!std::isfinite(v[0].X) || !std::isfinite(v[0].Y) || !std::isfinite(endX)) return;
    int64_t x = static_cast<int64_t>(std::ceil(v[0].X)) - 1;
    int64_t y = static_cast<int64_t>(std::ceil(v[0].Y)) - 1;
    double ye = std::numeric_limits<double>::lowest();
    if (static_cast<float>(x) > endX) return;
    while (true) {
        ++y;
        while (static_cast<double>(y) > ye) {
            if (static_cast<float>(x) > endX) return;
            ++x;
            const double fx = static_cast<double>(x);
            const double ys = fx < v[3].X ? RectangleValidator::InterpolateLow(fx, v[0].X, v[0].Y, v[3].X, v[3].Y)
                                          : RectangleValidator::InterpolateLow(fx, v[3].X, v[3].Y, v[2].X, v[2].Y);
            ye = fx < v[1].X ? RectangleValidator::InterpolateHigh(fx, v[0].X, v[0].Y, v[1].X, v[1].Y)
                             : RectangleValidator::InterpolateHigh(fx, v[1].X, v[1].Y, v[2].X, v[2].Y);
            if (std::isnan(ys) || std::isnan(ye)) {
                // A side that cannot be interpolated: no pixel in this column.
                ye = std::numeric_limits<double>::lowest();
                y = 0;
                continue;
            }
            y = static_cast<int64_t>(std::ceil(ys));
        }
        if (static_cast<float>(x) > endX) return;
        visit(static_cast<int32_t>(x), static_cast<int32_t>(y));
    }
}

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

}  // namespace

std::vector<std::pair<int32_t, int32_t>> RectangleValidator::RectanglePixels(const SegmentRectangle& rectangle) {
    std::vector<std::pair<int32_t, int32_t>> pixels;
    VisitRectanglePixels(rectangle, [&](int32_t x, int32_t y) { pixels.emplace_back(x, y); });
    return pixels;
}

float RectangleValidator::RectangleNfa(const SegmentRectangle& rectangle, const FloatGrid& angles) const {
    int32_t n = 0, k = 0;
    CountAligned(rectangle, angles, &rectangle.Tolerance, 1, n, &k);
    return Nfa(n, k, rectangle.Probability);
}

namespace {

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

}  // namespace

void RectangleValidator::CountAligned(const SegmentRectangle& rectangle, const FloatGrid& angles,
                                      const double* tolerances, int32_t count, int32_t& n, int32_t* aligned) {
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

float RectangleValidator::TryFinerPrecision(const FloatGrid& angles, float best) {
    // Only the precision changes: the rectangle's pixels are counted once
    // for the five tolerances.
    SegmentRectangle steps[5];
    double tolerances[5];
    SegmentRectangle r = best_;
    for (int i = 0; i < 5; ++i) {
        r.Probability /= 2;
        r.Tolerance = r.Probability * LsdAngles::kPi;
        steps[i] = r;
        tolerances[i] = r.Tolerance;
    }
    int32_t n = 0, aligned[5];
    CountAligned(best_, angles, tolerances, 5, n, aligned);
    for (int i = 0; i < 5; ++i) {
        const float v = Nfa(n, aligned[i], steps[i].Probability);
        if (v > best) {
            best = v;
            best_ = steps[i];
        }
    }
    return best;
}

float RectangleValidator::TryNarrower(const FloatGrid& angles, float best) {
    SegmentRectangle r = best_;
    for (int i = 0; i < 5; ++i) {
        if (r.Width - 0.5 < 0.5) continue;
        r.Width -= 0.5;
        const float v = RectangleNfa(r, angles);
        if (v > best) {
            best = v;
            best_ = r;
        }
    }
    return best;
}

float RectangleValidator::TryShift(const FloatGrid& angles, float best, double sign) {
    SegmentRectangle r = best_;
    for (int i = 0; i < 5; ++i) {
        if (r.Width - 0.5 < 0.5) continue;
        r.X1 += -sign * r.DirY * 0.25;
        r.Y1 += sign * r.DirX * 0.25;
        r.X2 += -sign * r.DirY * 0.25;
        r.Y2 += sign * r.DirX * 0.25;
        r.Width -= 0.5;
        const float v = RectangleNfa(r, angles);
        if (v > best) {
            best = v;
            best_ = r;
        }
    }
    return best;
}

float RectangleValidator::Improve(const FloatGrid& angles) {
    float best = RectangleNfa(best_, angles);
    if (IsMeaningful(best)) return best;
    best = TryFinerPrecision(angles, best);
    if (IsMeaningful(best)) return best;
    best = TryNarrower(angles, best);
    if (IsMeaningful(best)) return best;
    best = TryShift(angles, best, 1);
    if (IsMeaningful(best)) return best;
    best = TryShift(angles, best, -1);
    if (IsMeaningful(best)) return best;
    return TryFinerPrecision(angles, best);
}

}  // namespace zelkar::recognition
