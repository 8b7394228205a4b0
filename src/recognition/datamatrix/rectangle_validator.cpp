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

float RectangleValidator::Improve(const FloatGrid& angles) { return ImproveFrom(angles, false); }

bool RectangleValidator::ImproveToMeaningful(const FloatGrid& angles) {
    return IsMeaningful(ImproveFrom(angles, true));
}

float RectangleValidator::ImproveFrom(const FloatGrid& angles, bool bounded) {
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
    if (!IsMeaningful(best) && !(bounded && StepsCannotBeMeaningful(angles))) best = ImproveSteps(angles, best);
    cache_ = nullptr;
    cache.Trim(size_t{1} << 16);
    return best;
}

bool RectangleValidator::StepsCannotBeMeaningful(const FloatGrid& angles) const {
    // Every rectangle the steps try has the first one's angle and ends and a
    // band of its band (narrower, or shifted by a quarter while half a pixel
    // narrower), so its pixels lie in the first rectangle grown by a margin
    // far above the float rounding of corners below 2^16 (about 0.004).
    // Its precision is the first one's halved at most ten times (five in
    // each finer step). With k of its n pixels aligned at precision p, the
    // tail P(X >= k) is at least p^k (the first k trials all aligned), so
    // its value is at most -logNT - K log10 p, K the pixels of the grown
    // rectangle aligned at p. The computed value exceeds the true one only
    // through the log-gamma approximations and a tail cut once its rest is
    // below a tenth of the value's size: by far less than the margin of
    // 0.1 kept here; and its underflow branch needs k log p below -745,
    // which no K within this bound reaches while logNT is below 100.
    constexpr double kGrow = 0.05, kLimit = 65536.0, kMargin = 0.1;
    if (!(logNT_ < 100)) return false;
    // The growth holds the rectangle only for a unit direction along its
    // centre line (a rectangle of the detector has one).
    const SegmentRectangle& r = best_;
    const double along = (r.X2 - r.X1) * r.DirX + (r.Y2 - r.Y1) * r.DirY;
    const double across = (r.Y2 - r.Y1) * r.DirX - (r.X2 - r.X1) * r.DirY;
    const double unit = r.DirX * r.DirX + r.DirY * r.DirY;
    if (!(along >= 0 && std::fabs(across) <= 0.01 && std::fabs(unit - 1) <= 0.01)) return false;
    SegmentRectangle grown = best_;
    grown.X1 -= kGrow * grown.DirX;
    grown.Y1 -= kGrow * grown.DirY;
    grown.X2 += kGrow * grown.DirX;
    grown.Y2 += kGrow * grown.DirY;
    grown.Width += 2 * kGrow;
    for (const PointF& p : grown.Corners())
        if (!(std::fabs(p.X) < kLimit && std::fabs(p.Y) < kLimit)) return false;
    double tolerances[kLevels], probabilities[kLevels];
    double p = best_.Probability;
    for (int32_t j = 0; j < kLevels; ++j) {
        probabilities[j] = p;
        tolerances[j] = j == 0 ? best_.Tolerance : p * LsdAngles::kPi;
        p /= 2;
    }
    // A probability as the tails take it, and tolerances that decrease.
    if (!(best_.Probability > 0 && best_.Probability < 1 && tolerances[0] >= tolerances[1])) return false;
    int32_t aligned[kLevels];
    if (!CountLevels(grown, angles, tolerances, aligned)) return false;
    for (int32_t j = 0; j < kLevels; ++j)
        if (!(-logNT_ - aligned[j] * std::log10(probabilities[j]) < -kMargin)) return false;
    return true;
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
