// A grown region's rectangle against its extents taken pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "recognition/datamatrix/line_segment_detector.hpp"

namespace zelkar::recognition {
namespace {

// The rectangle of the region from its weighted centre, principal angle and
// the extents along and across it, one pixel after another.
SegmentRectangle PlainRectangle(const std::vector<PackedPixel>& region, const FloatGrid& magnitudes, double angle) {
    double x = 0, y = 0, sum = 0;
    for (const PackedPixel& p : region) {
        const double w = magnitudes.At(p.X, p.Y);
        x += w * p.X;
        y += w * p.Y;
        sum += w;
    }
    const double cx = x / sum, cy = y / sum;
    const float theta = RegionGrower::PrincipalAngle(region, magnitudes, cx, cy, angle, LineSegmentDetector::kTolerance);
    const double dx = std::cos(static_cast<double>(theta)), dy = std::sin(static_cast<double>(theta));
    double lmin = 0, lmax = 0, wmin = 0, wmax = 0;
    for (const PackedPixel& p : region) {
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
    return r;
}

TEST(RegionGrower, RectangleExtentsMatchThePixelByPixelOnes) {
    // Regions of odd and even sizes (the extents are taken two pixels at a
    // time), thin and wide, at every slant, at the grid's left edge and far
    // out on a wide grid, with the pixel order shuffled.
    std::mt19937 random(17);
    std::uniform_real_distribution<double> unit(0, 1);
    FloatGrid magnitudes(32767, 64, 0.0f);
    for (float& m : magnitudes.Cells) m = static_cast<float>(1 + 40 * unit(random));
    for (int i = 0; i < 300; ++i) {
        const int size = 2 + i % 37;
        const double slant = 3.14159 * unit(random);
        const double x0 = i % 5 == 0 ? 0 : i % 5 == 1 ? 32700 : 30 + 30000 * unit(random);
        std::vector<PackedPixel> region;
        for (int k = 0; k < size; ++k) {
            const double along = 28 * unit(random), across = 3 * (i % 3) * unit(random);
            const auto x = static_cast<int>(std::clamp(x0 + along * std::cos(slant) - across * std::sin(slant), 0.0, 32766.0));
            const auto y = static_cast<int>(std::clamp(32 + along * std::sin(slant) + across * std::cos(slant), 0.0, 63.0));
            region.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
        }
        // Not one pixel over and over (its inertia is null).
        if (std::all_of(region.begin(), region.end(), [&](PackedPixel p) { return p.X == region[0].X && p.Y == region[0].Y; }))
            region.push_back({static_cast<int16_t>(region[0].X + 1), region[0].Y});
        std::shuffle(region.begin(), region.end(), random);
        const double angle = slant - 1.5707963;
        const SegmentRectangle got = RegionGrower::RegionToRectangle(region, magnitudes, angle,
                                                                     LineSegmentDetector::kTolerance, 0.125);
        const SegmentRectangle expected = PlainRectangle(region, magnitudes, angle);
        ASSERT_EQ(got.X1, expected.X1) << i;
        ASSERT_EQ(got.Y1, expected.Y1) << i;
        ASSERT_EQ(got.X2, expected.X2) << i;
        ASSERT_EQ(got.Y2, expected.Y2) << i;
        ASSERT_EQ(got.Width, expected.Width) << i;
    }
}

}  // namespace
}  // namespace zelkar::recognition
