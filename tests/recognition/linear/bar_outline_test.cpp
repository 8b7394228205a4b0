// Component bounds, renderings, outlines, profiles and extreme points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/linear/bar_geometry.hpp"
#include "recognition/linear/oriented_box.hpp"
#include "recognition/linear/oriented_crop.hpp"

namespace zelkar::recognition {
namespace {

// '#' marks a component pixel; the drawing starts at (left, top).
BarCandidate Component(const std::vector<std::string>& rows, int32_t left = 0, int32_t top = 0) {
    // Items are filled in row-major order, but Bounds is not set; a test has to call ComputeBounds
    // before it renders the component.
    BarCandidate bar;
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == '#') bar.Items.push_back({left + static_cast<int32_t>(x), top + static_cast<int32_t>(y)});
    // Kept apart from Items because ExtractOutline later replaces the list with the outline, while
    // this count still tells the size of the whole component.
    bar.PixelCount = static_cast<int32_t>(bar.Items.size());
    return bar;
}

// '#' for 0, '.' for anything else.
std::vector<std::string> Draw(const GrayImage& image) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < image.Height; ++y) {
        std::string row;
        // Any nonzero grey value is drawn as light, so a drawing does not tell 255 from other
        // values.
        for (int32_t x = 0; x < image.Width; ++x) row += image.GetPixel(x, y) == 0 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

int32_t DarkCount(const GrayImage& image) {
    int32_t n = 0;
    for (uint8_t v : image.Pixels) n += v == 0 ? 1 : 0;
    return n;
}

TEST(BarOutlineTest, SinglePixel) {
    BarCandidate bar = Component({"#"}, 7, 3);
    // The bounds are returned and also stored in the component, where Render and ExtractOutline
    // find them; other tests ignore the return value.
    const ComponentBounds b = BarGeometry::ComputeBounds(bar, 20, 20);
    EXPECT_EQ(b.Left, 7);
    EXPECT_EQ(b.Top, 3);
    EXPECT_EQ(b.Width, 1);
    EXPECT_EQ(b.Height, 1);
    const GrayImage rendering = BarGeometry::Render(bar, 1);
    EXPECT_EQ(Draw(rendering), (std::vector<std::string>{"...", ".#.", "..."}));
    // The outline replaces bar.Items and is mapped back to picture coordinates: pixel (1, 1) of
    // the rendering with margin 1 becomes 7 + 1 - 1 = 7 and 3 + 1 - 1 = 3.
    const GrayImage outline = BarGeometry::ExtractOutline(bar, rendering, 1);
    EXPECT_EQ(bar.Items, (std::vector<Point>{{7, 3}}));
    EXPECT_EQ(Draw(outline), Draw(rendering));
}

TEST(BarOutlineTest, FilledSquareKeepsItsBoundary) {
    std::vector<std::string> rows(10, std::string(10, '#'));
    BarCandidate bar = Component(rows, 20, 30);
    BarGeometry::ComputeBounds(bar, 100, 100);
    const GrayImage rendering = BarGeometry::Render(bar, 1);
    // Ten pixels plus a margin of one on both sides.
    EXPECT_EQ(rendering.Width, 12);
    EXPECT_EQ(rendering.Height, 12);
    const GrayImage outline = BarGeometry::ExtractOutline(bar, rendering, 1);
    // Of 100 pixels the inner 8 by 8 have no light neighbour, which leaves 36. Thinning removes
    // none of them from the picture, since a pixel of this ring sees at most four dark ones,
    // itself included.
    ASSERT_EQ(bar.Items.size(), 36u);
    EXPECT_EQ(DarkCount(outline), 36);
    // Row-major order of the rendering, in picture coordinates.
    EXPECT_EQ(bar.Items.front(), (Point{20, 30}));
    // The top row fills places 0 to 9; the second row adds just its two end pixels, at 10 and 11.
    EXPECT_EQ(bar.Items[10], (Point{20, 31}));
    EXPECT_EQ(bar.Items[11], (Point{29, 31}));
    EXPECT_EQ(bar.Items.back(), (Point{29, 39}));
    for (const Point& p : bar.Items)
        EXPECT_TRUE(p.X == 20 || p.X == 29 || p.Y == 30 || p.Y == 39) << p.X << "," << p.Y;
}

TEST(BarOutlineTest, NarrowBarThinsOnlyTheOutlinePicture) {
    BarCandidate bar = Component({"##", "##", "##", "##", "##"}, 4, 6);
    BarGeometry::ComputeBounds(bar, 50, 50);
    // Thinning clears a pixel with more than five dark ones in its 3 by 3 block, itself included,
    // and works in place. The left pixel of the second bar row sees six and goes; its right
    // neighbour then sees five and stays. The third row sees five at both places, and the fourth
    // repeats the second.
    const GrayImage outline = BarGeometry::ExtractOutline(bar, BarGeometry::Render(bar, 1), 1);
    // All ten pixels touch a light one, and the list is taken before thinning, so it stays
    // complete.
    EXPECT_EQ(bar.Items.size(), 10u);
    EXPECT_EQ(Draw(outline), (std::vector<std::string>{"....", ".##.", "..#.", ".##.", "..#.", ".##.", "...."}));
}

TEST(BarOutlineTest, InnerPixelsLeaveTheOutline) {
    BarCandidate bar = Component({
        "..#..",
        ".###.",
        "#####",
        ".###.",
        "..#..",
    });
    BarGeometry::ComputeBounds(bar, 5, 5);
    const GrayImage outline = BarGeometry::ExtractOutline(bar, BarGeometry::Render(bar, 1), 1);
    // Only the centre pixel has no light neighbour.
    EXPECT_EQ(bar.Items.size(), 12u);
    // Diagonal neighbours count as well: (2, 1) stays in the outline because (1, 0) is light,
    // though left, right and below it are dark.
    for (const Point& p : {Point{2, 1}, Point{1, 2}, Point{2, 2}, Point{3, 2}, Point{2, 3}}) {
        const bool inner = (p == Point{2, 2});
        EXPECT_EQ(std::find(bar.Items.begin(), bar.Items.end(), p) == bar.Items.end(), inner) << p.X << "," << p.Y;
    }
    // Thinning clears the pixels just above and below the hole, each seeing
    // six dark pixels around it, while the point list keeps all twelve.
    EXPECT_EQ(Draw(outline), (std::vector<std::string>{".......", "...#...", "..#.#..", ".##.##.", "..#.#..",
                                                         "...#...", "......."}));
}

TEST(BarOutlineTest, RenderingIgnoresPictureSize) {
    // Bounds reaching the last column and row still get a full margin.
    BarCandidate bar = Component({"##", "#."}, 18, 8);
    // Left 18 plus width 2 reaches the picture's edge at 20, so a rendering clipped to the picture
    // would lose its right and bottom margin.
    const ComponentBounds b = BarGeometry::ComputeBounds(bar, 20, 10);
    EXPECT_EQ(b.Left + b.Width, 20);
    const GrayImage rendering = BarGeometry::Render(bar, 1);
    EXPECT_EQ(Draw(rendering), (std::vector<std::string>{"....", ".##.", ".#..", "...."}));
    // With margin 2 the size is 2 + 2 * 2 = 6 and the component's corner moves to (2, 2).
    const GrayImage wide = BarGeometry::Render(bar, 2);
    EXPECT_EQ(wide.Width, 6);
    EXPECT_EQ(wide.GetPixel(2, 2), 0);
}

TEST(BarOutlineTest, BoundsStartFromThePictureCorner) {
    BarCandidate empty;
    // The search for the minimum starts at the last column and row, the one for the maximum at 0.
    // Without pixels nothing moves them, so the width is 0 - 29 + 1 = -28 and the height 0 - 19 +
    // 1 = -18. Callers must not use such bounds as an image size.
    const ComponentBounds b = BarGeometry::ComputeBounds(empty, 30, 20);
    EXPECT_EQ(b.Left, 29);
    EXPECT_EQ(b.Top, 19);
    EXPECT_EQ(b.Width, -28);
    EXPECT_EQ(b.Height, -18);
}

TEST(BarOutlineTest, SmoothingFillsGapsButNotThinLines) {
    // A light pixel is filled once its 3 by 3 block holds more than three dark ones. The hole of
    // the ring sees eight; the missing corner and the pixel beside the middle of the line see
    // exactly three and stay light.
    struct Case {
        std::vector<std::string> component, expected;
    };
    const std::vector<Case> cases = {
        // A ring closes its hole.
        {{"###", "#.#", "###"}, {".....", ".###.", ".###.", ".###.", "....."}},
        // A notch in a long edge is covered by five dark neighbours.
        {{"##.##", "#####", "#####"}, {".......", ".#####.", ".#####.", ".#####.", "......."}},
        // A one-pixel line and a missing corner stay as they are.
        {{"#", "#", "#"}, {"...", ".#.", ".#.", ".#.", "..."}},
        {{"##.", "###", "###"}, {".....", ".##..", ".###.", ".###.", "....."}},
    };
    for (const Case& c : cases) {
        BarCandidate bar = Component(c.component, 40, 40);
        BarGeometry::ComputeBounds(bar, 100, 100);
        EXPECT_EQ(Draw(BarGeometry::RenderSmoothed(bar, 1)), c.expected) << c.component[0];
        EXPECT_EQ(bar.Items.size(), static_cast<size_t>(bar.PixelCount));  // items untouched
    }
}

TEST(BarOutlineTest, OutlinePixelAndDarkCount) {
    GrayImage image(4, 4, 0);
    // The one light pixel is at (2, 2), stored row by row as x + y * width.
    image.Pixels[static_cast<size_t>(2 + 2 * 4)] = 255;
    EXPECT_TRUE(BarGeometry::IsOutlinePixel(image, 0, 1));  // border, even when all around is dark
    EXPECT_TRUE(BarGeometry::IsOutlinePixel(image, 3, 3));
    EXPECT_TRUE(BarGeometry::IsOutlinePixel(image, 1, 1));  // touches (2, 2)
    GrayImage full(4, 4, 0);
    // The pixel is off the border and has no light neighbour, so neither condition holds.
    EXPECT_FALSE(BarGeometry::IsOutlinePixel(full, 1, 2));
    // The pixel itself is counted and places outside the image are not: a corner has a 2 by 2
    // block, an edge 2 by 3, the inside 3 by 3.
    EXPECT_EQ(BarGeometry::CountDarkAround(full, 0, 0), 4);
    EXPECT_EQ(BarGeometry::CountDarkAround(full, 3, 1), 6);
    EXPECT_EQ(BarGeometry::CountDarkAround(full, 1, 1), 9);
    // The block around (1, 1) includes the light pixel, hence 9 - 1.
    EXPECT_EQ(BarGeometry::CountDarkAround(image, 1, 1), 8);
}

TEST(BarOutlineTest, Profiles) {
    BarCandidate bar;
    bar.Items = {{5, 3}, {2, 3}, {4, 1}, {7, 1}, {3, 2}, {7, 3}, {2, 5}};
    // One point per row, the smallest x, ordered by y whatever the order of the items. Row 3 holds
    // x of 5, 2 and 7 and gives 2 here and 7 in the right profile; row 4 has no pixel and is left
    // out.
    EXPECT_EQ(BarGeometry::LeftProfile(bar), (std::vector<Point>{{4, 1}, {3, 2}, {2, 3}, {2, 5}}));
    EXPECT_EQ(BarGeometry::RightProfile(bar), (std::vector<Point>{{7, 1}, {3, 2}, {7, 3}, {2, 5}}));
    // The same by columns: column 7 holds y of 1 and 3, so the top profile takes 1 and the bottom
    // profile 3.
    EXPECT_EQ(BarGeometry::TopProfile(bar), (std::vector<Point>{{2, 3}, {3, 2}, {4, 1}, {5, 3}, {7, 1}}));
    EXPECT_EQ(BarGeometry::BottomProfile(bar), (std::vector<Point>{{2, 5}, {3, 2}, {4, 1}, {5, 3}, {7, 3}}));
    EXPECT_TRUE(BarGeometry::LeftProfile(BarCandidate{}).empty());
}

TEST(BarOutlineTest, ExtremePointsKeepTheFirstOnTies) {
    ExtremePoints e;
    // Each side has a tie, such as (5, 2) and (3, 2) at the top or (1, 6) and (1, 3) at the left,
    // so a comparison that also accepts equal values would pick the later point.
    const std::vector<Point> outline{{5, 2}, {3, 2}, {3, 9}, {8, 4}, {1, 6}, {8, 7}, {1, 3}, {6, 9}};
    e.FromOutline(outline);
    EXPECT_EQ(e.Top, (Point{5, 2}));
    EXPECT_EQ(e.Bottom, (Point{3, 9}));
    EXPECT_EQ(e.Left, (Point{1, 6}));
    EXPECT_EQ(e.Right, (Point{8, 4}));
    // An empty outline sets nothing.
    e.FromOutline({});
    EXPECT_EQ(e.Top, (Point{5, 2}));
}

TEST(BarOutlineTest, SmoothingAndOutlinesFollowTheirPixelRules) {
    // Random blobs, margins 0 to 2: smoothing counts dark pixels off the
    // border around each pixel before changing any; outline pixels touch a
    // light one or the border; thinning sees its own earlier changes.
    std::mt19937 rng(5);
    for (int trial = 0; trial < 40; ++trial) {
        BarCandidate bar;
        const int32_t w = 1 + static_cast<int32_t>(rng() % 14), h = 1 + static_cast<int32_t>(rng() % 14);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (rng() % 100 < 65) bar.Items.push_back({30 + x, 40 + y});
        // A blob without pixels has negative bounds and cannot be rendered.
        if (bar.Items.empty()) continue;
        bar.PixelCount = static_cast<int32_t>(bar.Items.size());
        BarGeometry::ComputeBounds(bar, 100, 100);
        // At margin 0 the component touches the edge of the image, where the border rules of
        // smoothing and outline take effect.
        const int32_t margin = trial % 3;
        const GrayImage plain = BarGeometry::Render(bar, margin);
        // Counts below are read from plain and fills go to smoothed, so a filled pixel cannot
        // cause its neighbour to be filled.
        GrayImage smoothed = plain;
        const auto dark = [](const GrayImage& g, int32_t x, int32_t y) {
            return x >= 0 && y >= 0 && x < g.Width && y < g.Height && g.Pixels[static_cast<size_t>(x + y * g.Width)] == 0;
        };
        for (int32_t y = 0; y < plain.Height; ++y)
            for (int32_t x = 0; x < plain.Width; ++x) {
                int32_t count = 0;
                for (int32_t v = y - 1; v <= y + 1; ++v)
                    for (int32_t u = x - 1; u <= x + 1; ++u)
                        count += dark(plain, u, v) && u > 0 && v > 0 && u < plain.Width - 1 && v < plain.Height - 1 ? 1 : 0;
                if (count > 3) smoothed.Pixels[static_cast<size_t>(x + y * plain.Width)] = 0;
            }
        EXPECT_EQ(BarGeometry::RenderSmoothed(bar, margin).Pixels, smoothed.Pixels) << trial;

        std::vector<Point> points;
        // Starts all light and receives just the outline pixels, so thinning does not see the dark
        // interior.
        GrayImage thinned(smoothed.Width, smoothed.Height, 255);
        for (int32_t y = 0; y < smoothed.Height; ++y)
            for (int32_t x = 0; x < smoothed.Width; ++x)
                if (dark(smoothed, x, y) && BarGeometry::IsOutlinePixel(smoothed, x, y)) {
                    // Pixels filled by smoothing can become outline points too, although they were
                    // not in the component.
                    points.push_back({bar.Bounds.Left + x - margin, bar.Bounds.Top + y - margin});
                    thinned.Pixels[static_cast<size_t>(x + y * smoothed.Width)] = 0;
                }
        // A separate pass, since the outline must be complete before counting starts; it writes
        // into the image it reads, so the scan order is part of the result.
        for (int32_t y = 0; y < thinned.Height; ++y)
            for (int32_t x = 0; x < thinned.Width; ++x)
                if (dark(thinned, x, y) && BarGeometry::CountDarkAround(thinned, x, y) > 5)
                    thinned.Pixels[static_cast<size_t>(x + y * thinned.Width)] = 255;
        // This call overwrites bar.Items, so it has to come after RenderSmoothed and before the
        // comparison of the points.
        EXPECT_EQ(BarGeometry::ExtractOutline(bar, smoothed, margin).Pixels, thinned.Pixels) << trial;
        EXPECT_EQ(bar.Items, points) << trial;
    }
}

TEST(BarOutlineTest, TiltedBarFromOutlineToCrop) {
    // A dark bar 5 wide and 41 long, tilted by atan(0.1) from the vertical.
    GrayImage picture(60, 60, 255);
    BarCandidate bar;
    for (int32_t y = 8; y <= 48; ++y) {
        // The left edge moves one pixel every ten rows, from 20 in row 8 to 24 in row 48.
        const int32_t x0 = 20 + static_cast<int32_t>(std::floor((y - 8) * 0.1));
        for (int32_t x = x0; x < x0 + 5; ++x) {
            bar.Items.push_back({x, y});
            picture.Pixels[static_cast<size_t>(x + y * 60)] = 0;
        }
    }
    bar.PixelCount = static_cast<int32_t>(bar.Items.size());
    BarGeometry::ComputeBounds(bar, 60, 60);
    BarGeometry::ComputeCentre(bar);
    // The columns run from 20 to 28 and the rows from 8 to 48, a box of 9 by 41; integer halves
    // put the centre at (24, 28).
    EXPECT_EQ(bar.Centre, (Point{20 + 9 / 2, 8 + 41 / 2}));
    const GrayImage rendering = BarGeometry::RenderSmoothed(bar, 1);
    BarGeometry::ExtractOutline(bar, rendering, 1);
    // Items now holds the outline alone, while PixelCount still holds all 5 * 41 = 205 pixels.
    EXPECT_LT(bar.Items.size(), static_cast<size_t>(bar.PixelCount));
    bar.Extremes.FromOutline(bar.Items);
    // The angle is measured from the horizontal: ten rows down for one column across, about 84
    // degrees, the complement of the tilt from the vertical.
    bar.Angle = std::atan(10.0);
    BarGeometry::FitBox(bar, 60, 60, bar.Angle);
    // The stepped edges make the fitted size inexact, hence the tolerance.
    EXPECT_NEAR(bar.Length, 41, 1.5);
    EXPECT_NEAR(bar.Width, 5, 1.5);
    // The crop is cut from the picture, where the bar is still solid; Items has lost its interior
    // by now.
    const GrayImageRegion crop = OrientedCrop::Cut(bar, picture, 0, 255);
    // Inside the upright crop the bar fills the middle columns.
    for (int32_t i = 1; i < crop.Height - 1; ++i)
        EXPECT_EQ(crop.Pixels[static_cast<size_t>(crop.Width / 2 + i * crop.Width)], 0) << i;
}

}  // namespace
}  // namespace zelkar::recognition
