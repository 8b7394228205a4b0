// Oriented boxes fitted to bar extremes, border positions and upright crops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/linear/bar_geometry.hpp"
#include "recognition/linear/location/edge_segment_tracker.hpp"
#include "recognition/linear/location/quiet_zone_meter.hpp"
#include "recognition/linear/oriented_box.hpp"
#include "recognition/linear/oriented_crop.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {
namespace {

constexpr double kPi = 3.141592653589793;
const double kVerticalAngle = std::atan(1e9);

double Radians(double degrees) { return degrees * kPi / 180.0; }

double Dist(Point a, double x, double y) { return std::hypot(a.X - x, a.Y - y); }

// Pixels whose position lies inside a rectangle of the given centre, length
// along the direction `angle` and width across it.
std::vector<Point> RotatedRectangle(double cx, double cy, double length, double width, double angle) {
    const double ux = std::cos(angle), uy = std::sin(angle);
    std::vector<Point> points;
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double along = dx * ux + dy * uy, across = -dx * uy + dy * ux;
            if (std::fabs(along) <= length / 2 && std::fabs(across) <= width / 2) points.push_back({x, y});
        }
    return points;
}

TEST(OrientedBoxTest, AxisParallelBarGivesSteepBox) {
    BarCandidate bar;
    bar.Extremes = {{10, 5}, {10, 44}, {8, 20}, {12, 30}};
    bar.Angle = 0.25;  // not touched by the fit
    BarGeometry::FitBox(bar, 100, 100, kVerticalAngle);
    EXPECT_TRUE(OrientedBox::IsSteepAngle(kVerticalAngle));
    EXPECT_EQ(bar.TopLeft, (Point{8, 5}));
    EXPECT_EQ(bar.TopRight, (Point{12, 5}));
    EXPECT_EQ(bar.BottomLeft, (Point{8, 44}));
    EXPECT_EQ(bar.BottomRight, (Point{12, 44}));
    EXPECT_NEAR(bar.Length, 39.0, 1e-9);
    EXPECT_NEAR(bar.Width, 4.0, 1e-9);
    EXPECT_EQ(bar.Angle, 0.25);
}

TEST(OrientedBoxTest, ShallowAngleZeroHasVerticalSides) {
    BarCandidate bar;
    bar.Extremes = {{20, 3}, {25, 9}, {4, 6}, {40, 7}};
    BarGeometry::FitBox(bar, 100, 100, 0.0);
    EXPECT_EQ(bar.LeftLine.Slope, 1e9);
    EXPECT_EQ(bar.RightLine.Slope, 1e9);
    EXPECT_DOUBLE_EQ(bar.LeftLine.Intercept, 6.0 - 1e9 * 4.0);
    EXPECT_DOUBLE_EQ(bar.RightLine.Intercept, 7.0 - 1e9 * 40.0);
    EXPECT_EQ(bar.TopLine.Slope, 0.0);
    EXPECT_EQ(bar.TopLeft, (Point{4, 3}));
    EXPECT_EQ(bar.BottomRight, (Point{40, 9}));
    EXPECT_NEAR(bar.Length, 36.0, 1e-9);
    EXPECT_NEAR(bar.Width, 6.0, 1e-9);
}

TEST(OrientedBoxTest, QuarterTurnAnglesAreShallow) {
    EXPECT_FALSE(OrientedBox::IsSteepAngle(kPi / 4));
    EXPECT_FALSE(OrientedBox::IsSteepAngle(-kPi / 4));
    EXPECT_FALSE(OrientedBox::IsSteepAngle(std::atan(1.0)));
    EXPECT_TRUE(OrientedBox::IsSteepAngle(std::nextafter(kPi / 4, 1.0)));
    EXPECT_TRUE(OrientedBox::IsSteepAngle(-std::nextafter(kPi / 4, 1.0)));
    // At exactly pi/4 the top and bottom lines run along the angle.
    BarCandidate bar;
    bar.Extremes = {{10, 0}, {10, 20}, {0, 10}, {20, 10}};
    BarGeometry::FitBox(bar, 50, 50, kPi / 4);
    EXPECT_NEAR(bar.TopLine.Slope, 1.0, 1e-12);
    EXPECT_NEAR(bar.LeftLine.Slope, -1.0, 1e-9);
}

struct RectangleCase {
    double degrees, cx, cy, length, width;
};

class RotatedRectangleTest : public ::testing::TestWithParam<RectangleCase> {};

TEST_P(RotatedRectangleTest, FitRecoversSidesAndCorners) {
    const RectangleCase c = GetParam();
    const double a = Radians(c.degrees);
    BarCandidate bar;
    bar.Items = RotatedRectangle(c.cx, c.cy, c.length, c.width, a);
    bar.Extremes.FromOutline(bar.Items);
    bar.Angle = a;
    BarGeometry::FitBox(bar, 200, 200, a);
    EXPECT_EQ(bar.IsSteep(), std::fabs(c.degrees) > 45);
    EXPECT_NEAR(bar.Length, c.length, 2.0);
    EXPECT_NEAR(bar.Width, c.width, 2.0);
    const double mx = (bar.TopLeft.X + bar.TopRight.X + bar.BottomLeft.X + bar.BottomRight.X) / 4.0;
    const double my = (bar.TopLeft.Y + bar.TopRight.Y + bar.BottomLeft.Y + bar.BottomRight.Y) / 4.0;
    EXPECT_NEAR(mx, c.cx, 1.0);
    EXPECT_NEAR(my, c.cy, 1.0);
    // Every fitted corner lies near the true corner of the same name.
    const double ux = std::cos(a), uy = std::sin(a);
    const double vx = -uy, vy = ux;
    std::vector<std::pair<double, double>> corners;
    for (int su : {-1, 1})
        for (int sv : {-1, 1})
            corners.push_back({c.cx + su * c.length / 2 * ux + sv * c.width / 2 * vx,
                               c.cy + su * c.length / 2 * uy + sv * c.width / 2 * vy});
    auto nearest = [&](Point p) {
        double best = 1e9;
        for (auto [x, y] : corners) best = std::min(best, Dist(p, x, y));
        return best;
    };
    for (Point p : {bar.TopLeft, bar.TopRight, bar.BottomLeft, bar.BottomRight}) EXPECT_LT(nearest(p), 2.0);
    // Corner names follow the picture: top above bottom, left of right.
    if (bar.IsSteep()) {
        EXPECT_LT(bar.TopLeft.Y, bar.BottomLeft.Y);
        EXPECT_LT(bar.TopLeft.X, bar.TopRight.X);
    } else {
        EXPECT_LT(bar.TopLeft.X, bar.TopRight.X);
        EXPECT_LT(bar.TopLeft.Y, bar.BottomLeft.Y);
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, RotatedRectangleTest,
                         ::testing::Values(RectangleCase{90, 100, 100, 60, 8}, RectangleCase{80, 100, 90, 80, 6},
                                           RectangleCase{60, 90, 110, 70, 10}, RectangleCase{-70, 100, 100, 50, 5},
                                           RectangleCase{-55, 95, 100, 90, 12}, RectangleCase{30, 100, 100, 70, 7},
                                           RectangleCase{-20, 100, 100, 100, 9}, RectangleCase{0, 100, 100, 120, 4},
                                           RectangleCase{10, 80, 120, 60, 20}));

TEST(OrientedBoxTest, BorderPosition) {
    BarCandidate bar;
    bar.Extremes = {{30, 10}, {40, 90}, {28, 50}, {42, 50}};
    const double steep = std::atan(8.0);
    BarGeometry::FitBox(bar, 100, 100, steep);
    BarGeometry::SetBorderPosition(bar, 100, 100, steep);
    // Left line through (28, 50) with slope 8 meets y = 0 at x = 21.75.
    EXPECT_EQ(bar.Position, 22.0);

    BarCandidate flat;
    flat.TopLine = {0.5, std::atan(0.5), 7.0};
    BarGeometry::SetBorderPosition(flat, 100, 100, std::atan(0.5));
    EXPECT_EQ(flat.Position, 7.0);

    // A left line parallel to the top border keeps the old position.
    BarCandidate parallel;
    parallel.Position = 42;
    parallel.LeftLine = {0.0, 0.0, 12.0};
    BarGeometry::SetBorderPosition(parallel, 100, 100, kVerticalAngle);
    EXPECT_EQ(parallel.Position, 42.0);
}

TEST(OrientedBoxTest, CentresUseIntegerDivision) {
    auto a = std::make_shared<BarCandidate>();
    auto b = std::make_shared<BarCandidate>();
    a->Bounds = {3, 4, 5, 7};
    b->Bounds = {-3, 10, 4, 1};
    EXPECT_EQ(a->Centre, (Point{0, 0}));
    std::vector<BarCandidatePtr> bars{a, b};
    BarGeometry::ComputeCentres(bars);
    EXPECT_EQ(a->Centre, (Point{5, 7}));
    EXPECT_EQ(b->Centre, (Point{-1, 10}));
}

TEST(OrientedBoxTest, DerivedRecordsStartValues) {
    BarCandidate bar;
    EXPECT_EQ(bar.StripeCount, 1);
    EXPECT_EQ(bar.Sparse, 0);
    EXPECT_FALSE(bar.Grouped);
    BarGroup group;
    EXPECT_EQ(group.StripeTotal, 1);
    BarRegion region;
    EXPECT_EQ(region.StripeTotal, 1);
    EXPECT_EQ(region.Crop.Width, 1);
    EXPECT_EQ(region.Crop.Height, 1);
}

GrayImage PictureOf(int32_t width, int32_t height) {
    GrayImage image(width, height, 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image.Pixels[static_cast<size_t>(x + y * width)] = static_cast<uint8_t>((x * 7 + y * 3) % 251);
    return image;
}

TEST(OrientedCropTest, SteepBoxCropSizeAndContent) {
    BarCandidate bar;
    bar.Extremes = {{10, 5}, {10, 44}, {8, 20}, {12, 30}};
    bar.Angle = kVerticalAngle;
    BarGeometry::FitBox(bar, 60, 60, kVerticalAngle);
    const GrayImage picture = PictureOf(60, 60);
    const GrayImageRegion crop = OrientedCrop::Cut(bar, picture, 1, 255);
    EXPECT_EQ(crop.Width, 6);
    EXPECT_EQ(crop.Height, 39);
    EXPECT_EQ(OrientedCrop::Cut(bar, picture, 0, 255).Width, 5);
    // A vertical box reads the picture straight from its top-left corner.
    for (int32_t i = 0; i < crop.Height; ++i)
        for (int32_t j = 0; j < crop.Width; ++j)
            ASSERT_EQ(crop.Pixels[static_cast<size_t>(j + i * crop.Width)], picture.GetPixel(8 + j, 5 + i))
                << j << "," << i;
    EXPECT_EQ(crop.Angle, kVerticalAngle);
    EXPECT_EQ(crop.Corners[0], (Point{8, 5}));
    EXPECT_EQ(crop.Corners[1], (Point{12, 5}));
    EXPECT_EQ(crop.Corners[2], (Point{8, 44}));
    EXPECT_EQ(crop.Corners[3], (Point{12, 44}));
}

TEST(OrientedCropTest, OutsidePictureIsFilledAndSizeDependsOnCornersOnly) {
    OrientedBox box;
    box.Angle = kVerticalAngle;
    box.TopLeft = {-5, -3};
    box.TopRight = {5, -3};
    box.BottomLeft = {-5, 17};
    box.BottomRight = {5, 17};
    const GrayImage picture(4, 4, 0);
    const GrayImageRegion crop = OrientedCrop::Cut(box, picture, 0, 255);
    EXPECT_EQ(crop.Width, 11);
    EXPECT_EQ(crop.Height, 20);
    for (int32_t i = 0; i < crop.Height; ++i)
        for (int32_t j = 0; j < crop.Width; ++j) {
            const int32_t x = -5 + j, y = -3 + i;
            const bool inside = x >= 0 && x < 4 && y >= 0 && y < 4;
            ASSERT_EQ(crop.Pixels[static_cast<size_t>(j + i * crop.Width)], inside ? 0 : 255) << j << "," << i;
        }
    const GrayImageRegion tiny = OrientedCrop::Cut(box, GrayImage(1, 1, 0), 0, 9);
    EXPECT_EQ(tiny.Width, 11);
    EXPECT_EQ(tiny.Height, 20);
    EXPECT_EQ(tiny.Pixels[0], 9);
    const GrayImageRegion none = OrientedCrop::Cut(box, GrayImage(), 0, 255);
    EXPECT_EQ(none.Pixels, std::vector<uint8_t>(11 * 20, 255));
}

// Bars of the given widths (dark first, then alternating) laid side by side
// across the direction `angle`, each `length` long, centred on (cx, cy); with
// a `lean` the bars lean by it while their ends stay perpendicular to `angle`
// (a sheared label).
struct BarPicture {
    GrayImage image{240, 240, 255};
    std::vector<Point> dark;
};

BarPicture DrawBars(double cx, double cy, double length, const std::vector<int>& widths, double angle,
                    double lean = 0) {
    BarPicture pic;
    double total = 0;
    for (int w : widths) total += w;
    const double ux = std::cos(angle), uy = std::sin(angle), t = std::tan(lean);
    for (int32_t y = 0; y < pic.image.Height; ++y)
        for (int32_t x = 0; x < pic.image.Width; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double along = dx * ux + dy * uy;
            const double across = -dx * uy + dy * ux + total / 2 - along * t;  // 0 .. total
            if (std::fabs(along) > length / 2 || across < 0 || across >= total) continue;
            double edge = 0;
            for (size_t k = 0; k < widths.size(); ++k) {
                edge += widths[k];
                if (across < edge) {
                    if (k % 2 == 0) {
                        pic.image.Pixels[static_cast<size_t>(x + y * pic.image.Width)] = 0;
                        pic.dark.push_back({x, y});
                    }
                    break;
                }
            }
        }
    return pic;
}

// Widths of the column runs of a crop, columns classed by their dark share.
std::vector<int> ColumnRuns(const GrayImageRegion& crop) {
    std::vector<int> runs;
    int previous = -1;
    for (int32_t j = 0; j < crop.Width; ++j) {
        int32_t darkCount = 0;
        for (int32_t i = 0; i < crop.Height; ++i)
            if (crop.Pixels[static_cast<size_t>(j + i * crop.Width)] < 128) ++darkCount;
        const int dark = darkCount * 2 > crop.Height ? 1 : 0;
        if (runs.empty() && !dark) continue;  // light columns before the first bar
        if (dark == previous)
            ++runs.back();
        else
            runs.push_back(1);
        previous = dark;
    }
    if (!runs.empty() && previous == 0) runs.pop_back();  // light columns after the last bar
    return runs;
}

class RotatedCropTest : public ::testing::TestWithParam<double> {};

TEST_P(RotatedCropTest, BarsComeOutAsVerticalStripes) {
    const double degrees = GetParam();
    const double a = degrees == 90 ? kVerticalAngle : Radians(degrees);
    const std::vector<int> widths{6, 3, 3, 6, 9, 3, 3};
    const double cx = 120, cy = 118;
    BarPicture pic = DrawBars(cx, cy, 80, widths, a);

    BarCandidate box;
    box.Extremes.FromOutline(pic.dark);
    box.Angle = a;
    BarGeometry::FitBox(box, 240, 240, a);
    const GrayImageRegion crop = OrientedCrop::Cut(box, pic.image, 0, 255);
    EXPECT_NEAR(crop.Height, 80, 2);
    EXPECT_NEAR(crop.Width, 33 + 1, 2);

    // The first column lies on the left side of a steep box, on the top side
    // of a shallow box with a negative angle, on the bottom side otherwise.
    const double ux = std::cos(a), uy = std::sin(a);
    const double startX = cx + uy * 16.5, startY = cy - ux * 16.5;  // the side where the pattern starts
    const double endX = cx - uy * 16.5, endY = cy + ux * 16.5;
    bool patternFirst;
    if (std::fabs(a) > kPi / 4)
        patternFirst = startX < endX;
    else if (a < 0)
        patternFirst = startY < endY;
    else
        patternFirst = startY > endY;
    std::vector<int> expected(widths.begin(), widths.end());
    if (!patternFirst) std::reverse(expected.begin(), expected.end());

    const std::vector<int> runs = ColumnRuns(crop);
    ASSERT_EQ(runs.size(), expected.size()) << degrees;
    for (size_t k = 0; k < runs.size(); ++k) EXPECT_NEAR(runs[k], expected[k], 1) << degrees << " run " << k;
    // Inside a bar every pixel of the column is dark.
    int32_t column = 0;
    while (column < crop.Width && crop.Pixels[static_cast<size_t>(column + (crop.Height / 2) * crop.Width)] != 0)
        ++column;
    ++column;  // away from the bar's edge
    int32_t darkInColumn = 0;
    for (int32_t i = 2; i < crop.Height - 2; ++i)
        if (crop.Pixels[static_cast<size_t>(column + i * crop.Width)] == 0) ++darkInColumn;
    EXPECT_EQ(darkInColumn, crop.Height - 4) << degrees;
}

INSTANTIATE_TEST_SUITE_P(Angles, RotatedCropTest, ::testing::Values(90.0, 75.0, 60.0, -80.0, -50.0, 30.0, 10.0, 0.0,
                                                                     -5.0, -25.0, -45.0, 45.0));

}  // namespace
}  // namespace zelkar::recognition

namespace zelkar::recognition {
namespace {

class ShearedCropTest : public ::testing::TestWithParam<std::pair<double, double>> {};

// The box fitted at the angle of the bar ends; the cut along the bars gives
// upright stripes of the pattern's widths (a pixel wider at most: the rows
// cross the bars at the lean), a column inside a bar dark from end to end,
// and light beside the bars. The upright cut's columns mix bars and spaces,
// and its rows a quarter of the cut apart differ much more.
TEST_P(ShearedCropTest, CutAlongLeaningBarsGivesUprightStripes) {
    const auto [degrees, leanDegrees] = GetParam();
    const double a = degrees == 90 ? kVerticalAngle : Radians(degrees);
    const std::vector<int> widths{6, 3, 3, 6, 9, 3, 3};
    const BarPicture sheared = DrawBars(120, 118, 80, widths, a, Radians(leanDegrees));
    // The box at the angle of the ends, touching the symbol on all sides.
    const double ux = std::cos(a), uy = std::sin(a);
    auto along = [&](Point p) { return p.X * ux + p.Y * uy; };
    auto across = [&](Point p) { return -p.X * uy + p.Y * ux; };
    auto by = [&](auto key) {
        return std::minmax_element(sheared.dark.begin(), sheared.dark.end(),
                                   [&](Point p, Point q) { return key(p) < key(q); });
    };
    const auto [first, last] = by(along);
    const auto [low, high] = by(across);
    OrientedBox box;
    box.Angle = a;
    const bool steep = OrientedBox::IsSteepAngle(a);
    LineEquation& ends0 = steep ? box.TopLine : box.LeftLine;
    LineEquation& ends1 = steep ? box.BottomLine : box.RightLine;
    LineEquation& side0 = steep ? box.LeftLine : box.TopLine;
    LineEquation& side1 = steep ? box.RightLine : box.BottomLine;
    ends0 = Geometry2D::PerpendicularThroughPoint(*first, a);
    ends1 = Geometry2D::PerpendicularThroughPoint(*last, a);
    side0 = Geometry2D::LineAtAngleThroughPoint(*low, a);
    side1 = Geometry2D::LineAtAngleThroughPoint(*high, a);
    BarGeometry::SetCornersAndExtent(box, a);
    if (box.TopLeft.Y > box.BottomLeft.Y) std::swap(box.TopLine, box.BottomLine);
    if (box.TopLeft.X > box.TopRight.X) std::swap(box.LeftLine, box.RightLine);
    BarGeometry::SetCornersAndExtent(box, a);
    const GrayImageRegion upright = OrientedCrop::Cut(box, sheared.image, 0, 255);
    const GrayImageRegion crop = OrientedCrop::CutAlongBars(box, sheared.image, 0, 255, a + Radians(leanDegrees));
    EXPECT_EQ(crop.Height, upright.Height);
    EXPECT_DOUBLE_EQ(crop.Angle, a);

    std::vector<int> runs = ColumnRuns(crop);
    if (!runs.empty() && runs.front() != widths.front()) std::reverse(runs.begin(), runs.end());
    ASSERT_EQ(runs.size(), widths.size()) << degrees << " " << leanDegrees;
    for (size_t k = 0; k < runs.size(); ++k) EXPECT_NEAR(runs[k], widths[k], 1) << degrees << " run " << k;
    // Some column (inside the widest bar) is dark in every row but the two
    // at each end.
    int32_t darkest = 0;
    for (int32_t j = 0; j < crop.Width; ++j) {
        int32_t dark = 0;
        for (int32_t i = 2; i < crop.Height - 2; ++i) dark += crop.Pixels[static_cast<size_t>(j + i * crop.Width)] == 0;
        darkest = std::max(darkest, dark);
    }
    EXPECT_EQ(darkest, crop.Height - 4) << degrees << " " << leanDegrees;
    // The cut is a parallelogram about the symbol's centre whose sides
    // along the bars run at the bars' angle.
    double mx = 0, my = 0;
    for (const Point& c : crop.Corners) mx += c.X / 4.0, my += c.Y / 4.0;
    EXPECT_LE(std::hypot(mx - 120, my - 118), 2.0) << degrees << " " << leanDegrees;
    const auto& k = crop.Corners;  // top-left, top-right, bottom-left, bottom-right
    const Point edge0 = steep ? Point{k[2].X - k[0].X, k[2].Y - k[0].Y} : Point{k[1].X - k[0].X, k[1].Y - k[0].Y};
    const Point edge1 = steep ? Point{k[3].X - k[1].X, k[3].Y - k[1].Y} : Point{k[3].X - k[2].X, k[3].Y - k[2].Y};
    for (const Point& side : {edge0, edge1})
        EXPECT_LE(Geometry2D::AngleDifference(std::atan2(side.Y, side.X), a + Radians(leanDegrees)), Radians(1.5))
            << degrees << " " << leanDegrees;
    EXPECT_NE(ColumnRuns(upright), ColumnRuns(crop)) << degrees << " " << leanDegrees;
    EXPECT_LT(EdgeSegmentTracker::RowDifference(crop),
              EdgeSegmentTracker::kLeanGain * EdgeSegmentTracker::RowDifference(upright))
        << degrees << " " << leanDegrees;
}

INSTANTIATE_TEST_SUITE_P(Leans, ShearedCropTest,
                         ::testing::Values(std::pair{90.0, 8.0}, std::pair{90.0, -8.0}, std::pair{75.0, 6.0},
                                           std::pair{-80.0, 10.0}, std::pair{30.0, -7.0}, std::pair{0.0, 5.0},
                                           std::pair{-30.0, 9.0}));

// Without a lean the cut along the bars is the upright cut.
TEST(OrientedCropTest, CutAlongUnleaningBarsIsTheUprightCut) {
    for (const double degrees : {90.0, 60.0, -70.0, 20.0, -35.0}) {
        const double a = degrees == 90 ? kVerticalAngle : Radians(degrees);
        BarPicture pic = DrawBars(120, 118, 80, {6, 3, 3, 6, 9}, a);
        BarCandidate box;
        box.Extremes.FromOutline(pic.dark);
        box.Angle = a;
        BarGeometry::FitBox(box, 240, 240, a);
        const GrayImageRegion upright = OrientedCrop::Cut(box, pic.image, 1, 255);
        const GrayImageRegion along = OrientedCrop::CutAlongBars(box, pic.image, 1, 255, a);
        EXPECT_EQ(along.Width, upright.Width) << degrees;
        EXPECT_EQ(along.Pixels, upright.Pixels) << degrees;
        EXPECT_EQ(along.Corners, upright.Corners) << degrees;
    }
}

}  // namespace
}  // namespace zelkar::recognition

namespace zelkar::recognition {
namespace {

// The cut read pixel by pixel: nearest pixel of each frame point, `fill`
// outside the picture or beyond its pixel array.
GrayImage PlainCut(const OrientedBox& box, const GrayImage& picture, int32_t margin, uint8_t fill) {
    const OrientedCropFrame f(box);
    const int32_t columns = RoundToInt32(f.AcrossLength) + margin + 1, rows = RoundToInt32(f.AlongLength);
    GrayImage out(columns, rows);
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j) {
            float dx, dy;
            f.Offset(static_cast<float>(j), static_cast<float>(i), dx, dy);
            const int64_t x = f.Origin.X + RoundToInt32(static_cast<double>(dx));
            const int64_t y = f.Origin.Y + RoundToInt32(static_cast<double>(dy));
            uint8_t v = fill;
            if (x >= 0 && y >= 0 && x < picture.Width && y < picture.Height) {
                const size_t k = static_cast<size_t>(x + y * picture.Width);
                if (k < picture.Pixels.size()) v = picture.Pixels[k];
            }
            out.Pixels[static_cast<size_t>(j + i * columns)] = v;
        }
    return out;
}

// Boxes inside, across the border of and beyond a noisy picture, at many
// angles, and a picture whose pixel array is short: the cut (and its columns
// read one at a time) equals the plain per-pixel rule.
TEST(OrientedCropTest, CutEqualsPlainSampling) {
    std::mt19937 random(37);
    GrayImage picture(61, 47);
    for (auto& p : picture.Pixels) p = static_cast<uint8_t>(random() % 256);
    GrayImage shortPicture(61, 47, std::vector<uint8_t>(picture.Pixels.begin(), picture.Pixels.begin() + 1500));
    std::uniform_int_distribution<int32_t> coordinate(-40, 100);
    std::uniform_real_distribution<double> angle(-kPi / 2, kPi / 2);
    for (int32_t n = 0; n < 400; ++n) {
        const double a = n % 7 == 0 ? kVerticalAngle : angle(random);
        const Point tl{coordinate(random), coordinate(random)};
        const Point tr{tl.X + coordinate(random) / 3, tl.Y + coordinate(random) / 5};
        const Point bl{tl.X + coordinate(random) / 5, tl.Y + coordinate(random) / 3};
        const Point br{tr.X + bl.X - tl.X, tr.Y + bl.Y - tl.Y};
        const OrientedBox box = QuietZoneMeter::BoxFromCorners(tl, tr, bl, br, a);
        for (const GrayImage* source : {&picture, &shortPicture}) {
            const GrayImage plain = PlainCut(box, *source, n % 2, 7);
            const GrayImageRegion cut = OrientedCrop::Cut(box, *source, n % 2, 7);
            ASSERT_EQ(cut.Width, plain.Width) << n;
            ASSERT_EQ(cut.Height, plain.Height) << n;
            ASSERT_EQ(cut.Pixels, plain.Pixels) << n;
            const OrientedCropColumns columns(box, *source, n % 2, 7);
            ASSERT_EQ(columns.Columns(), plain.Width);
            for (int32_t j = 0; j < plain.Width; ++j) {
                int32_t below = 0;
                for (int32_t i = 0; i < plain.Height; ++i) below += plain.Pixels[static_cast<size_t>(j + i * plain.Width)] < 128;
                ASSERT_EQ(columns.CountBelow(j, 128), below) << n << " column " << j;
            }
        }
    }
}

}  // namespace
}  // namespace zelkar::recognition
