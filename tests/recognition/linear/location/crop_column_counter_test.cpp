// The column counter against the cut it stands for: dark pixels of each
// column of OrientedCrop::Cut, for boxes at many angles, inside the picture
// and across its borders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "recognition/linear/location/crop_column_counter.hpp"
#include "recognition/linear/location/quiet_zone_meter.hpp"
#include "recognition/linear/oriented_crop.hpp"

namespace zelkar::recognition {
namespace {

// Builds the expected counts by brute force: it makes the real cut, then adds up, column by
// column, the pixels that are exactly 0. The counter under test must reach the same numbers.
std::vector<int32_t> CutCounts(const OrientedBox& box, const GrayImage& picture) {
    const GrayImageRegion cut = OrientedCrop::Cut(box, picture, 0, 255);
    // A negative width is clamped first, since casting it to size_t would ask for a huge vector.
    std::vector<int32_t> counts(static_cast<size_t>(std::max(cut.Width, 0)), 0);
    for (int32_t y = 0; y < cut.Height; ++y)
        for (int32_t x = 0; x < cut.Width; ++x)
            counts[static_cast<size_t>(x)] += cut.Pixels[static_cast<size_t>(y * cut.Width + x)] == 0 ? 1 : 0;
    return counts;
}

TEST(CropColumnCounterTest, CountsEqualTheCutsColumns) {
    constexpr double kPi = 3.141592653589793;
    std::mt19937 random(3);
    GrayImage picture(120, 90, 255);
    // The fixed seed repeats the same noise on every run; about one pixel in three is dark, so a
    // column shifted by a pixel is likely to change its count.
    for (auto& p : picture.Pixels) p = random() % 3 == 0 ? 0 : 255;
    // Centres inside, near a corner and beyond the right border.
    for (const Point centre : {Point{60, 45}, Point{4, 3}, Point{125, 40}}) {
        for (const double degrees : {90.0, 89.0, 60.0, -60.0, -88.0, 45.0, 30.0, -20.0, 7.0, 0.0, -3.0}) {
            const double a = degrees * kPi / 180.0, ux = std::cos(a), uy = std::sin(a);
            const double half = 20, side = 6;
            // Steps along the direction of the angle and at right angles to it, rounded to whole
            // pixels. At 90 degrees around (60, 45), at(-20, -6) gives (66, 25).
            auto at = [&](double along, double across) {
                return Point{static_cast<int32_t>(std::lround(centre.X + along * ux - across * uy)),
                             static_cast<int32_t>(std::lround(centre.Y + along * uy + across * ux))};
            };
            Point tl = at(-half, -side), tr = at(-half, side), bl = at(half, -side), br = at(half, side);
            // Below 45 degrees the two offsets trade places, so the long side still runs from top
            // to bottom: at 0 degrees the corners span X 54 to 66 and Y 25 to 65.
            if (std::fabs(degrees) < 45) {
                tl = at(-side, -half), tr = at(side, -half), bl = at(-side, half), br = at(side, half);
                if (tl.X > tr.X) std::swap(tl, tr), std::swap(bl, br);
                if (tl.Y > bl.Y) std::swap(tl, bl), std::swap(tr, br);
            }
            const OrientedBox box = QuietZoneMeter::BoxFromCorners(tl, tr, bl, br, a);
            const OrientedCropColumns columns(box, picture, 0, 255);
            const std::vector<int32_t> expected = CutCounts(box, picture);
            // Stops here on a mismatch, because the loop below indexes the expected counts by
            // these columns.
            ASSERT_EQ(static_cast<int32_t>(expected.size()), columns.Columns()) << degrees;
            CropColumnCounter counter;
            counter.Start(box, picture, columns.Rows());
            for (int32_t x = 0; x < columns.Columns(); ++x) {
                // No count can be -1, so an output left unwritten fails the comparison.
                int32_t dark = -1, first = -1;
                ASSERT_TRUE(counter.CountDark(x, dark)) << degrees;
                EXPECT_EQ(dark, expected[static_cast<size_t>(x)]) << degrees << " column " << x;
                // The third argument caps the count: a column with four dark pixels gives 1, an
                // empty one 0.
                ASSERT_TRUE(counter.CountDark(x, first, 1));
                EXPECT_EQ(first, std::min(expected[static_cast<size_t>(x)], 1)) << degrees << " column " << x;
            }
        }
    }
}

// Pictures whose pixels are not all stored, and a cut without rows, are
// left to the caller.
TEST(CropColumnCounterTest, DeclinesWhatItCannotRead) {
    const OrientedBox box = QuietZoneMeter::BoxFromCorners({2, 2}, {8, 2}, {2, 20}, {8, 20}, 1.5707963267948966);
    GrayImage partial(30, 30, 0);
    // Width and height still claim 900 pixels, but only 100 remain.
    partial.Pixels.resize(100);
    CropColumnCounter counter;
    int32_t dark = -1;
    counter.Start(box, partial, 18);
    EXPECT_FALSE(counter.CountDark(0, dark));
    const GrayImage picture(30, 30, 0);
    counter.Start(box, picture, 0);
    EXPECT_FALSE(counter.CountDark(0, dark));
    // The same counter works again after declining twice; the picture is all dark, so column 0
    // counts all 18 rows.
    counter.Start(box, picture, 18);
    ASSERT_TRUE(counter.CountDark(0, dark));
    EXPECT_EQ(dark, 18);
}

}  // namespace
}  // namespace zelkar::recognition
