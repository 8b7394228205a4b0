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

}  // namespace

std::vector<std::pair<int32_t, int32_t>> RectangleValidator::RectanglePixels(const SegmentRectangle& rectangle) {
    std::vector<std::pair<int32_t, int32_t>> pixels;
    VisitRectanglePixels(rectangle, [&](int32_t x, int32_t y) { pixels.emplace_back(x, y); });
    return pixels;
}

float RectangleValidator::RectangleNfa(const SegmentRectangle& rectangle, const FloatGrid& angles) const {
    int32_t n = 0, k = 0;
    CountAligned(rectangle, angles, &rectangle.Tolerance, 1, n, &k, cache_);
    return Nfa(n, k, rectangle.Probability);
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
    CountAligned(best_, angles, tolerances, 5, n, aligned, cache_);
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
    // Every rectangle tried has the angle of the first and lies about within
    // it: its pixels' distances are worked out once.
    thread_local AngleDistanceCache cache;
    int32_t n = 0, k = 0;
    float best;
    if (cache.Fill(best_, angles, n, k)) {
        best = Nfa(n, k, best_.Probability);
        cache_ = &cache;
    } else {
        best = RectangleNfa(best_, angles);
    }
    best = IsMeaningful(best) ? best : ImproveSteps(angles, best);
    cache_ = nullptr;
    cache.Trim(size_t{1} << 16);
    return best;
}

float RectangleValidator::ImproveSteps(const FloatGrid& angles, float best) {
    const float first = best;
    best = TryFinerPrecision(angles, best);
    if (IsMeaningful(best)) return best;
    // A value above the best comes with a new rectangle: while both stay,
    // the last finer precisions are the first ones again.
    const bool finerKept = best == first;
    const float finer = best;
    best = TryNarrower(angles, best);
    if (IsMeaningful(best)) return best;
    best = TryShift(angles, best, 1);
    if (IsMeaningful(best)) return best;
    best = TryShift(angles, best, -1);
    if (IsMeaningful(best)) return best;
    if (finerKept && best == finer) return best;
    return TryFinerPrecision(angles, best);
}

}  // namespace zelkar::recognition
