// The quiet-zone meter against its rule spelled out: whole strips cut
// upright, their column profiles counted from the region's side outward.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "recognition/linear/location/quiet_zone_meter.hpp"
#include "recognition/linear/oriented_crop.hpp"

namespace zelkar::recognition {
namespace {

QuietZone PlainMeasure(Point tl, Point tr, Point bl, Point br, const GrayImage& picture, int32_t start, int32_t cap,
                       double angle, float clear) {
    const OrientedBox box = QuietZoneMeter::BoxFromCorners(tl, tr, bl, br, angle);
    const double l = std::min(2 * box.Length, static_cast<double>(cap));
    auto profile = [&](const OrientedBox& strip) {
        return QuietZoneMeter::ColumnDarkFraction(OrientedCrop::Cut(strip, picture, 0, 255));
    };
    std::vector<float> before = profile(QuietZoneMeter::StripBefore(box, 1, l));
    std::reverse(before.begin(), before.end());
    const std::vector<float> after = profile(QuietZoneMeter::StripAfter(box, 1, l));
    auto count = [&](const std::vector<float>& p) {
        int32_t n = start;
        while (n < static_cast<int32_t>(p.size()) && p[static_cast<size_t>(n)] <= clear) ++n;
        return n;
    };
    return {count(before), count(after)};
}

// Regions at steep, shallow and negative angles in a light picture with dark
// specks at several densities, for a clear column and a tolerant one.
TEST(QuietZoneMeterTest, CountsEqualWholeStripProfiles) {
    std::mt19937 random(11);
    constexpr double kPi = 3.141592653589793;
    for (const int32_t density : {0, 2000, 400, 60}) {
        GrayImage picture(160, 120, 255);
        if (density > 0)
            for (auto& p : picture.Pixels) p = random() % density == 0 ? 0 : 255;
        for (const double degrees : {90.0, 80.0, -75.0, 30.0, -20.0, 0.0, 5.0}) {
            const double a = degrees * kPi / 180.0;
            const double ux = std::cos(a), uy = std::sin(a);
            // Bars along the angle, 30 long, the region 24 wide across them.
            const double cx = 80, cy = 60, half = 15, side = 12;
            auto at = [&](double along, double across) {
                return Point{static_cast<int32_t>(std::lround(cx + along * ux - across * uy)),
                             static_cast<int32_t>(std::lround(cy + along * uy + across * ux))};
            };
            Point tl = at(-half, -side), tr = at(-half, side), bl = at(half, -side), br = at(half, side);
            if (std::fabs(degrees) < 45) {
                tl = at(-side, -half), tr = at(side, -half), bl = at(-side, half), br = at(side, half);
                if (tl.X > tr.X) std::swap(tl, tr), std::swap(bl, br);
                if (tl.Y > bl.Y) std::swap(tl, bl), std::swap(tr, br);
            }
            for (const float clear : {0.0f, 0.1f}) {
                const QuietZone expected = PlainMeasure(tl, tr, bl, br, picture, 3, 200, a, clear);
                const QuietZone measured = QuietZoneMeter::MeasureStrips(tl, tr, bl, br, picture, 3, 200, a, clear);
                EXPECT_EQ(measured.Before, expected.Before) << density << " " << degrees << " " << clear;
                EXPECT_EQ(measured.After, expected.After) << density << " " << degrees << " " << clear;
            }
        }
    }
}

// A dark line beside each side of an upright region at distances around
// where the meter stops sampling column by column: the margin ends at the
// line, as the whole profiles say.
TEST(QuietZoneMeterTest, MarginEndsAtLineBesideRegion) {
    constexpr double kUpright = 1.5707963267948966;
    const Point tl{80, 45}, tr{104, 45}, bl{80, 75}, br{104, 75};
    for (const int32_t distance : {5, 8, 14, 15, 16, 17, 30, 55}) {
        GrayImage picture(200, 120, 255);
        for (int32_t y = 0; y < picture.Height; ++y) {
            picture.Pixels[static_cast<size_t>(y) * 200 + static_cast<size_t>(tl.X - distance)] = 0;
            picture.Pixels[static_cast<size_t>(y) * 200 + static_cast<size_t>(tr.X + distance)] = 0;
        }
        const QuietZone expected = PlainMeasure(tl, tr, bl, br, picture, 3, 200, kUpright, 0.0f);
        const QuietZone measured = QuietZoneMeter::MeasureStrips(tl, tr, bl, br, picture, 3, 200, kUpright, 0.0f);
        EXPECT_EQ(measured.Before, expected.Before) << distance;
        EXPECT_EQ(measured.After, expected.After) << distance;
        // The line lies inside the strip (60 columns): the margin stops short of it.
        EXPECT_LT(measured.Before, 60) << distance;
        EXPECT_LT(measured.After, 60) << distance;
    }
}

}  // namespace
}  // namespace zelkar::recognition
