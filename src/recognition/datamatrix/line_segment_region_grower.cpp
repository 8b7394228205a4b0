#include "recognition/datamatrix/line_segment_detector.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recognition/datamatrix/used_map_block.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

size_t Index(const FloatGrid& g, int32_t x, int32_t y) {
    return static_cast<size_t>(y) * static_cast<size_t>(g.Width) + static_cast<size_t>(x);
}

float DistanceF(float x1, float y1, float x2, float y2) {
    const float dx = x1 - x2, dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

namespace {

// Neighbours in growing order (x outer, y inner), the pixel itself left out.
constexpr int32_t kDx[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr int32_t kDy[8] = {-1, 0, 1, -1, 1, -1, 0, 1};

// Bit n of entry i is set when neighbour n is free in the 3 x 3 block whose
// free cells are the bits of i (bit 3 (dy + 1) + dx + 1).
struct NeighbourBits {
    uint8_t Of[512];
    constexpr NeighbourBits() : Of() {
        for (int i = 0; i < 512; ++i) {
            int bits = 0;
            for (int n = 0; n < 8; ++n)
                if ((i >> (3 * (kDy[n] + 1) + kDx[n] + 1)) & 1) bits |= 1 << n;
            Of[i] = static_cast<uint8_t>(bits);
        }
    }
};
constexpr NeighbourBits kNeighbourBits;

// Tangents of the usual tolerance less and more 1e-5 radians.
const double kUsualTanInside = std::tan(LineSegmentDetector::kTolerance - 1e-5);
const double kUsualTanOutside = std::tan(LineSegmentDetector::kTolerance + 1e-5);

// The free neighbours of the used-map cell `centre` as bits in growing order.
inline uint32_t FreeNeighbours(const uint8_t* centre, ptrdiff_t stride) {
    return kNeighbourBits.Of[FreeBlock(centre, stride)];
}

}  // namespace

namespace {

template <bool kQuick>
float GrowFrom(PackedPixel seed, const LevelLineField& field, std::vector<PackedPixel>& region, UsedMap& used,
               double tolerance) {
    region.clear();
    region.push_back(seed);
    const int32_t w = field.Angles.Width;
    const float* angles = field.Angles.Cells.data();
    const float* cs = field.CosineSine.data();
    uint8_t* marks = used.Data();
    const auto stride = static_cast<ptrdiff_t>(used.Stride());
    const size_t s0 = Index(field.Angles, seed.X, seed.Y);
    float theta = angles[s0];
    float sumX = cs[2 * s0];
    float sumY = cs[2 * s0 + 1];
    marks[used.Index(seed.X, seed.Y)] = 1;
    // The region angle is atan2 of the sums after every addition; it is
    // worked out only when a test cannot do without it. A neighbour clearly
    // inside or outside the tolerance (by 1e-5 radians) is decided from the
    // sums and its cosine and sine, in float: the products and sums there
    // are off by a few units of 2^-24 of the sums' length, which moves the
    // angle by under 1e-6 radians, and the float cosines and atan2f by less,
    // so the decision is the same.
    bool stale = false;
    const bool usual = tolerance == LineSegmentDetector::kTolerance;
    const auto tanInside = static_cast<float>(!kQuick ? 0 : usual ? kUsualTanInside : std::tan(tolerance - 1e-5));
    const auto tanOutside = static_cast<float>(!kQuick ? 0 : usual ? kUsualTanOutside : std::tan(tolerance + 1e-5));
    const ptrdiff_t* markStep = used.NeighbourSteps();
    ptrdiff_t cellStep[8];
    for (int n = 0; n < 8; ++n) cellStep[n] = static_cast<ptrdiff_t>(kDy[n]) * w + kDx[n];
    for (size_t i = 0; i < region.size(); ++i) {
        const int32_t px = region[i].X, py = region[i].Y;
        uint8_t* const centre = marks + used.Index(px, py);
        const ptrdiff_t cellBase = static_cast<ptrdiff_t>(Index(field.Angles, px, py));
        // Taking one neighbour frees or takes no other, so the mask of the free
        // ones (positions outside the grid and pixels without an angle are
        // never free) stays true while they are tested.
        uint32_t free = FreeNeighbours(centre, stride);
        while (free != 0) {
            const int n = __builtin_ctz(free);
            free &= free - 1;
            const size_t k = static_cast<size_t>(cellBase + cellStep[n]);
            bool aligned;
            const float cosine = cs[2 * k], sine = cs[2 * k + 1];
            const float c = sumX * cosine + sumY * sine;
            const float sn = std::fabs(sumX * sine - sumY * cosine);
            // Below -1e-6 of the sums' size a projection is clearly negative.
            if (kQuick && c > 0 && sn < c * tanInside) {
                aligned = true;
            } else if (kQuick && ((c > 0 && sn > c * tanOutside) || c < -1e-6f * (std::fabs(sumX) + std::fabs(sumY)))) {
                aligned = false;
            } else {
                if (stale) {
                    theta = static_cast<float>(std::atan2(sumY, sumX));
                    stale = false;
                }
                aligned = !(std::fabs(LsdAngles::SignedDifference(angles[k], theta)) > tolerance);
            }
            if (!aligned) continue;
            region.push_back({static_cast<int16_t>(px + kDx[n]), static_cast<int16_t>(py + kDy[n])});
            centre[markStep[n]] = 1;
            sumX += cosine;
            sumY += sine;
            stale = true;
        }
    }
    if (stale) theta = static_cast<float>(std::atan2(sumY, sumX));
    return theta;
}

}  // namespace

float RegionGrower::Grow(PackedPixel seed, const LevelLineField& field, std::vector<PackedPixel>& region,
                         UsedMap& used, double tolerance) {
    // The quick tests need a tolerance well inside (0, pi / 2).
    const bool quick = tolerance == LineSegmentDetector::kTolerance ||
                       (tolerance + 1e-4 < LsdAngles::kPi / 2 && tolerance > 1e-4);
    return quick ? GrowFrom<true>(seed, field, region, used, tolerance)
                 : GrowFrom<false>(seed, field, region, used, tolerance);
}

float RegionGrower::PrincipalAngle(const std::vector<PackedPixel>& region, const FloatGrid& magnitudes, double cx,
                                   double cy, double regionAngle, double tolerance) {
    double ixx = 0, iyy = 0, ixy = 0;
    for (const PackedPixel& p : region) {
        const double w = magnitudes.At(p.X, p.Y);
        ixx += w * (p.Y - cy) * (p.Y - cy);
        iyy += w * (p.X - cx) * (p.X - cx);
        ixy -= w * (p.X - cx) * (p.Y - cy);
    }
    if (ixx == 0 && iyy == 0 && ixy == 0) throw InvalidOperationException("The region's inertia matrix is null.");
    const double lambda = (ixx + iyy - std::sqrt(std::max(0.0, (ixx - iyy) * (ixx - iyy) + 4 * ixy * ixy))) / 2;
    double theta = std::fabs(ixx) > std::fabs(iyy) ? std::atan2(lambda - ixx, ixy) : std::atan2(ixy, lambda - iyy);
    if (LsdAngles::AbsDifference(theta, regionAngle) > tolerance) theta += LsdAngles::kPi;
    return static_cast<float>(theta);
}

SegmentRectangle RegionGrower::RegionToRectangle(const std::vector<PackedPixel>& region, const FloatGrid& magnitudes,
                                                 double regionAngle, double tolerance, double probability) {
    double x = 0, y = 0, sum = 0;
    for (const PackedPixel& p : region) {
        const double w = magnitudes.At(p.X, p.Y);
        x += w * p.X;
        y += w * p.Y;
        sum += w;
    }
    if (!(sum > 0)) throw InvalidOperationException("The region's weights sum to zero.");
    const double cx = x / sum, cy = y / sum;
    const float theta = PrincipalAngle(region, magnitudes, cx, cy, regionAngle, tolerance);
    const double dx = std::cos(static_cast<double>(theta)), dy = std::sin(static_cast<double>(theta));
    double lmin = 0, lmax = 0, wmin = 0, wmax = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Two pixels at a time, by the same operations. The extremes start at
    // +0 and change only for a value beyond them, never NaN: they are the
    // same whatever the order.
    const __m128d vcx = _mm_set1_pd(cx), vcy = _mm_set1_pd(cy), vdx = _mm_set1_pd(dx), vdy = _mm_set1_pd(dy);
    const __m128d sign = _mm_set1_pd(-0.0);
    __m128d lo = _mm_setzero_pd(), hi = _mm_setzero_pd(), wlo = _mm_setzero_pd(), whi = _mm_setzero_pd();
    for (; i + 2 <= region.size(); i += 2) {
        // x0 y0 x1 y1 as 32-bit integers.
        const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(region.data() + i));
        const __m128i xy = _mm_srai_epi32(_mm_unpacklo_epi16(two, two), 16);
        const __m128d px = _mm_cvtepi32_pd(_mm_shuffle_epi32(xy, _MM_SHUFFLE(3, 1, 2, 0)));
        const __m128d py = _mm_cvtepi32_pd(_mm_shuffle_epi32(xy, _MM_SHUFFLE(2, 0, 3, 1)));
        const __m128d ax = _mm_sub_pd(px, vcx), ay = _mm_sub_pd(py, vcy);
        const __m128d l = _mm_add_pd(_mm_mul_pd(ax, vdx), _mm_mul_pd(ay, vdy));
        const __m128d w = _mm_add_pd(_mm_mul_pd(_mm_xor_pd(ax, sign), vdy), _mm_mul_pd(ay, vdx));
        lo = _mm_min_pd(l, lo);
        hi = _mm_max_pd(l, hi);
        wlo = _mm_min_pd(w, wlo);
        whi = _mm_max_pd(w, whi);
    }
    alignas(16) double lanes[4][2];
    _mm_store_pd(lanes[0], lo);
    _mm_store_pd(lanes[1], hi);
    _mm_store_pd(lanes[2], wlo);
    _mm_store_pd(lanes[3], whi);
    lmin = std::min(lanes[0][0], lanes[0][1]);
    lmax = std::max(lanes[1][0], lanes[1][1]);
    wmin = std::min(lanes[2][0], lanes[2][1]);
    wmax = std::max(lanes[3][0], lanes[3][1]);
#endif
    for (; i < region.size(); ++i) {
        const PackedPixel& p = region[i];
        const double l = (p.X - cx) * dx + (p.Y - cy) * dy;
        const double w = -(p.X - cx) * dy + (p.Y - cy) * dx;
        lmin = std::min(lmin, l);
        lmax = std::max(lmax, l);
        wmin = std::min(wmin, w);
        wmax = std::max(wmax, w);
    }
    SegmentRectangle r;
    r.X1 = cx + lmin * dx;
    r.Y1 = cy + lmin * dy;
    r.X2 = cx + lmax * dx;
    r.Y2 = cy + lmax * dy;
    r.Width = std::max(1.0, wmax - wmin);
    r.CenterX = cx;
    r.CenterY = cy;
    r.Angle = theta;
    r.DirX = dx;
    r.DirY = dy;
    r.Tolerance = tolerance;
    r.Probability = probability;
    return r;
}

bool RegionGrower::Refine(std::vector<PackedPixel>& region, const LevelLineField& field, SegmentRectangle& rectangle,
                          UsedMap& used, double tolerance, double probability, double densityThreshold) {
    const FloatGrid& magnitudes = field.Magnitudes;
    const FloatGrid& angles = field.Angles;
    if (LsdAngles::Density(static_cast<int32_t>(region.size()), rectangle) >= densityThreshold) return true;
    const PackedPixel seed = region[0];
    const double a0 = angles.At(seed.X, seed.Y);
    double sum = 0, sum2 = 0;
    int32_t n = 0;
    for (const PackedPixel& p : region) {
        used.At(p.X, p.Y) = 0;
        if (DistanceF(seed.X, seed.Y, p.X, p.Y) < rectangle.Width) {
            const double d = LsdAngles::SignedDifference(angles.At(p.X, p.Y), a0);
            sum += d;
            sum2 += d * d;
            ++n;
        }
    }
    const double mean = sum / n;
    const double newTolerance = 2 * std::sqrt(std::max(0.0, (sum2 - 2 * mean * sum) / n + mean * mean));
    const float angle = Grow(seed, field, region, used, newTolerance);
    if (region.size() < 2) return false;
    rectangle = RegionToRectangle(region, magnitudes, angle, tolerance, probability);
    if (LsdAngles::Density(static_cast<int32_t>(region.size()), rectangle) < densityThreshold)
        return ReduceRadius(region, magnitudes, rectangle, used, angle, tolerance, probability, densityThreshold);
    return true;
}

bool RegionGrower::ReduceRadius(std::vector<PackedPixel>& region, const FloatGrid& magnitudes,
                                SegmentRectangle& rectangle, UsedMap& used, double regionAngle,
                                double tolerance, double probability, double densityThreshold) {
    double density = LsdAngles::Density(static_cast<int32_t>(region.size()), rectangle);
    if (density >= densityThreshold) return true;
    const PackedPixel seed = region[0];
    auto dist = [&](double x, double y) { return std::hypot(x - seed.X, y - seed.Y); };
    double radius = std::max(dist(rectangle.X1, rectangle.Y1), dist(rectangle.X2, rectangle.Y2));
    while (density < densityThreshold) {
        radius *= 0.75;
        // The pixels within the radius kept in order, in place.
        size_t kept = 0;
        for (const PackedPixel& p : region) {
            if (dist(p.X, p.Y) > radius) {
                used.At(p.X, p.Y) = 0;
            } else {
                region[kept++] = p;
            }
        }
        region.resize(kept);
        if (region.size() < 2) return false;
        rectangle = RegionToRectangle(region, magnitudes, regionAngle, tolerance, probability);
        density = LsdAngles::Density(static_cast<int32_t>(region.size()), rectangle);
    }
    return true;
}

}  // namespace zelkar::recognition
