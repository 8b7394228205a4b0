/*
 * Estimates which way the structure around a set of pixels runs. Gray differences are summed by
 * direction over the points, the strongest direction gives a coarse angle in steps of pi/4, and
 * its stronger neighbour refines it. Indices two apart are perpendicular directions, and the
 * weaker of such a pair is cancelled both per point and in the totals. Sums are added to, so the
 * caller clears them before a new set.
 */
#include "recognition/core/edge_orientation.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "util/errors.hpp"

namespace zelkar::recognition {

std::array<int32_t, 4> EdgeOrientation::AccumulateDirectionalContrast(const std::vector<Point>& points,
                                                                      const GrayImage& image, std::span<float> sums) {
    if (sums.size() < 4) throw IndexOutOfRangeException();
    std::array<int32_t, 4> s{};
    const int32_t w = image.Width, h = image.Height;
    for (const Point& p : points) {
        const int32_t x = p.X, y = p.Y;
        // Border points are skipped because all eight neighbours are read.
        if (x <= 0 || y <= 0 || x >= w - 1 || y >= h - 1) continue;
        const int32_t c = image.GetPixel(x, y);
        auto d = [&](int32_t px, int32_t py) { return std::abs(static_cast<int32_t>(image.GetPixel(px, py)) - c); };
        s[0] = d(x, y - 1) + d(x, y + 1);
        s[1] = d(x - 1, y - 1) + d(x + 1, y + 1);
        s[2] = d(x - 1, y) + d(x + 1, y);
        s[3] = d(x + 1, y - 1) + d(x - 1, y + 1);
        const int32_t m = std::min(s[0], s[2]);
        s[0] -= m;
        s[2] -= m;
        const int32_t n = std::min(s[1], s[3]);
        s[1] -= n;
        s[3] -= n;
        for (size_t k = 0; k < 4; ++k) sums[k] += static_cast<float>(s[k]);
    }
    // All zero when every point was skipped.
    return s;
}

float EdgeOrientation::DominantAngle(std::span<const float> sums) {
    if (sums.size() < 4) throw IndexOutOfRangeException();
    std::array<float, 4> v{sums[0], sums[1], sums[2], sums[3]};
    const float m = std::min(v[0], v[2]);
    v[0] -= m;
    v[2] -= m;
    const float n = std::min(v[1], v[3]);
    v[1] -= n;
    v[3] -= n;
    // Sums {10, 0, 4, 3} cancel to {6, 0, 0, 3}: g is 0, h is 3, and the result is -3/6 * pi/8,
    // about -0.196.
    size_t g = 0;
    for (size_t i = 1; i < 4; ++i)
        if (v[i] > v[g]) g = i;
    size_t h = 0;
    float best = 0;
    for (size_t i = 0; i < 4; ++i) {
        if (i == g || i == (g ^ 2u)) continue;
        if (v[i] > best) {
            best = v[i];
            h = i;
        }
    }
    constexpr float kQuarter = 0.7853982f, kHalf = 1.5707964f, kEighth = 0.3926991f;
    float base = 0, sign = 1;
    // Index 3 at -pi/4 adjoins index 2 at pi/2 modulo pi, so results run from -3pi/8 to 5pi/8.
    switch (g) {
        case 0: base = 0; sign = h == 3 ? -1.0f : 1.0f; break;
        case 1: base = kQuarter; sign = h == 0 ? -1.0f : 1.0f; break;
        case 2: base = kHalf; sign = h == 1 ? -1.0f : 1.0f; break;
        default: base = -kQuarter; sign = h == 2 ? -1.0f : 1.0f; break;
    }
    // The neighbour's strength is the maximum found (0 when both are 0);
    // all four zero would make the ratio 0/0: no correction then.
    const float ratio = v[g] != 0 ? best / v[g] : 0.0f;
    return ratio * kEighth * sign + base;
}

float EdgeOrientation::FoldAngle(float angle) {
    // An angle of -pi/4 becomes 3pi/4, the same undirected line.
    const double a = std::atan(std::tan(static_cast<double>(angle)));
    return static_cast<float>(a >= 0 ? a : std::numbers::pi / 2 - std::abs(a) + std::numbers::pi / 2);
}

}  // namespace zelkar::recognition
