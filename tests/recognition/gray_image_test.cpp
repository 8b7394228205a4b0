// The gray image: construction, checked pixel reads, Bresenham lines,
// line sampling, run lengths and the Otsu thresholds of lines and
// rectangles, against brute-force versions on random pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "graphics/image.hpp"
#include "recognition/core/gray_image.hpp"
#include "recognition/core/corner_points.hpp"
#include "recognition/core/line_runs.hpp"
#include "recognition/core/scan_threshold.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

// Otsu's level of a histogram, written out plainly.
int32_t ReferenceOtsuLevel(const std::array<int64_t, 256>& h) {
    // n is the pixel count and total the sum of all gray values, so the upper class of each split
    // below follows by subtraction instead of a second pass.
    int64_t n = 0;
    double total = 0;
    for (int i = 0; i < 256; ++i) {
        n += h[static_cast<size_t>(i)];
        total += static_cast<double>(i) * static_cast<double>(h[static_cast<size_t>(i)]);
    }
    // Stays 1 when no split separates two gray values: an empty histogram skips every t, and a
    // picture of one value goes straight from the w == 0 skips to the break. The threshold tests
    // below therefore expect 1 + 1 = 2 for such input.
    int32_t level = 1;
    double best = -1;
    // A split at t puts grays 0 to t in the lower class. Stopping at 254 keeps at least one gray
    // level in the upper one.
    for (int t = 0; t <= 254; ++t) {
        int64_t w = 0;
        double sum = 0;
        for (int i = 0; i <= t; ++i) {
            w += h[static_cast<size_t>(i)];
            sum += static_cast<double>(i) * static_cast<double>(h[static_cast<size_t>(i)]);
        }
        if (w == 0) continue;
        // Once every pixel is at or below t the upper class is empty, here and for each later t.
        // Going on would divide by n - w = 0.
        if (w == n) break;
        // d is the difference of the two class means. With 50 pixels of 40 and 50 of 200, t = 40
        // gives d = 40 - 200 = -160 and a score of 50 * 50 * 160 * 160 = 64,000,000.
        const double d = sum / static_cast<double>(w) - (total - sum) / static_cast<double>(n - w);
        const double between = static_cast<double>(w) * static_cast<double>(n - w) * d * d;
        // The strict comparison keeps the lowest t among equal scores. In the example above every
        // t from 40 to 199 scores the same, so the level is 40; with >= it would drift to 199.
        if (between > best) {
            best = between;
            level = t;
        }
    }
    return level;
}

// Draws from a few evenly spaced grays, so that the histograms have gaps and ties. Two levels give
// 0 and 255, ten give 0, 28, ... 252; the std::max keeps a single level from dividing by zero and
// makes that picture all 0.
GrayImage RandomImage(std::mt19937& random, int32_t w, int32_t h, int levels) {
    GrayImage image(w, h);
    for (auto& p : image.Pixels) p = static_cast<uint8_t>((random() % levels) * (255 / std::max(levels - 1, 1)));
    return image;
}

TEST(GrayImage, Construction) {
    const GrayImage filled = GrayImage::GrayImageFilled(3, 2, 9);
    EXPECT_EQ(filled.Pixels, std::vector<uint8_t>(6, 9));
    EXPECT_EQ(filled.CachedThreshold, 0);

    const std::vector<uint8_t> bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The caller gives just the width and the height follows from the byte count: 12 / 4 = 3.
    const GrayImage image = GrayImage::GrayImageFromBytes(bytes, 4);
    EXPECT_EQ(image.Width, 4);
    EXPECT_EQ(image.Height, 3);
    EXPECT_EQ(image.Pixels, bytes);
    // Pixels lie row by row, so (1, 2) is index 1 + 2 * 4 = 9, which holds 10.
    EXPECT_EQ(image.GetPixel(1, 2), 10);
    // 12 bytes don't fill whole rows of 5. A width of 0 is refused as well, while no bytes at all
    // is valid and gives height 0.
    EXPECT_THROW(GrayImage::GrayImageFromBytes(bytes, 5), ArgumentOutOfRangeException);
    EXPECT_THROW(GrayImage::GrayImageFromBytes(bytes, 0), ArgumentException);
    EXPECT_EQ(GrayImage::GrayImageFromBytes({}, 3).Height, 0);

    // The copy takes the pixels but starts with threshold 0, so a cached value doesn't travel from
    // one picture to another.
    GrayImage cached = image;
    cached.CachedThreshold = 77;
    const GrayImage copy = GrayImage::GrayImageCopy(cached);
    EXPECT_EQ(copy.Pixels, bytes);
    EXPECT_EQ(copy.CachedThreshold, 0);

    GrayImageRegion region(2, 2);
    EXPECT_EQ(region.Angle, 0);
    EXPECT_EQ(region.Corners[3], (Point{0, 0}));
    region.Pixels = {1, 2, 3, 4};
    region.CachedThreshold = 5;
    // 0.25 is exact in binary, so the clone's angle can be compared with == below.
    region.Angle = 0.25;
    region.Corners = {Point{1, 2}, Point{3, 4}, Point{5, 6}, Point{7, 8}};
    // Angle and corners belong to the region and are carried over; the cached threshold is reset
    // to 0, as in a plain copy.
    const GrayImageRegion clone = GrayImageRegion::CloneFrom(region);
    EXPECT_EQ(clone.Pixels, region.Pixels);
    EXPECT_EQ(clone.CachedThreshold, 0);
    EXPECT_EQ(clone.Angle, 0.25);
    EXPECT_EQ(clone.Corners, region.Corners);
}

TEST(GrayImage, PixelReadsCheckOnlyTheArray) {
    const GrayImage image = GrayImage::GrayImageFromBytes(std::vector<uint8_t>{1, 2, 3, 4, 5, 6}, 3);
    EXPECT_EQ(image.GetPixel(3, 0), 4);  // past the row: the next row's first pixel
    // Index 0 + 2 * 3 = 6 is one past the six pixels. The check is on the computed index, which is
    // why x = 3 in row 0 above passes with index 3.
    EXPECT_THROW(image.GetPixel(0, 2), IndexOutOfRangeException);
    EXPECT_THROW(image.GetPixel(-1, 0), IndexOutOfRangeException);
    // Contains tests x and y separately, so it rejects (3, 0) although GetPixel reads a value
    // there. Code that needs a true position in the picture has to ask Contains.
    EXPECT_TRUE(image.Contains({2, 1}));
    EXPECT_FALSE(image.Contains({3, 0}));
    EXPECT_FALSE(image.Contains({0, -1}));
    // Each coordinate is clamped by itself into 0..2 and 0..1: (-5, 9) becomes (0, 1) and (7, -2)
    // becomes (2, 0).
    Point a{-5, 9}, b{7, -2};
    image.ClampPoints(a, b);
    EXPECT_EQ(a, (Point{0, 1}));
    EXPECT_EQ(b, (Point{2, 0}));
}

TEST(GrayImage, LinePoints) {
    const GrayImage tiny(1, 1);
    // Both ends clamp to the one pixel there is, and a line of equal ends is one point, not none.
    EXPECT_EQ(tiny.LinePoints({0, 0}, {5, 5}), (std::vector<Point>{{0, 0}}));
    const GrayImage image(20, 20);
    EXPECT_EQ(image.LinePoints({3, 3}, {3, 3}), (std::vector<Point>{{3, 3}}));
    // Halves stay on the side of the start: at x = 1 the ideal y is 0.5 and the point keeps y = 0,
    // at x = 3 it is 1.5 and y stays 1.
    EXPECT_EQ(image.LinePoints({0, 0}, {4, 2}), (std::vector<Point>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));
    // Points come in order from the first argument to the second, also when the coordinate falls.
    EXPECT_EQ(image.LinePoints({2, 3}, {2, 0}), (std::vector<Point>{{2, 3}, {2, 2}, {2, 1}, {2, 0}}));
    // Ends outside are clamped first.
    EXPECT_EQ(image.LinePoints({-3, 5}, {1, 5}), (std::vector<Point>{{0, 5}, {1, 5}}));
    // The buffer form replaces what the buffer held.
    std::vector<Point> buffer(7, Point{9, 9});
    image.LinePoints({-3, 5}, {1, 5}, buffer);
    EXPECT_EQ(buffer, (std::vector<Point>{{0, 5}, {1, 5}}));

    // Every line: ends included, 8-connected steps, one point per major-axis
    // step, each within half a pixel of the ideal line.
    std::mt19937 random(11);
    // All coordinates are below 20, so clamping changes neither end and the results can be
    // compared with p1 and p2 directly.
    for (int trial = 0; trial < 2000; ++trial) {
        const Point p1{static_cast<int32_t>(random() % 20), static_cast<int32_t>(random() % 20)};
        const Point p2{static_cast<int32_t>(random() % 20), static_cast<int32_t>(random() % 20)};
        const std::vector<Point> points = image.LinePoints(p1, p2);
        const int32_t dx = p2.X - p1.X, dy = p2.Y - p1.Y;
        ASSERT_EQ(points.front(), p1);
        ASSERT_EQ(points.back(), p2);
        // The longer axis advances by one at every step, so (0, 0) to (4, 2) has max(4, 2) + 1 = 5
        // points.
        ASSERT_EQ(points.size(), static_cast<size_t>(std::max(std::abs(dx), std::abs(dy)) + 1));
        for (size_t i = 1; i < points.size(); ++i) {
            ASSERT_LE(std::abs(points[i].X - points[i - 1].X), 1);
            ASSERT_LE(std::abs(points[i].Y - points[i - 1].Y), 1);
        }
        for (const Point& p : points) {
            // Distance along the minor axis from the ideal line.
            if (std::abs(dx) >= std::abs(dy) && dx != 0) {
                const double ideal = p1.Y + static_cast<double>(dy) * (p.X - p1.X) / dx;
                // An exact half is allowed, as in the (0, 0) to (4, 2) line; the 1e-9 absorbs
                // rounding in the division.
                ASSERT_LE(std::fabs(p.Y - ideal), 0.5 + 1e-9);
            } else if (dy != 0) {
                // Reached for steep lines. When dx and dy are both 0 neither branch runs, as a
                // single point has no direction to measure against.
                const double ideal = p1.X + static_cast<double>(dx) * (p.Y - p1.Y) / dy;
                ASSERT_LE(std::fabs(p.X - ideal), 0.5 + 1e-9);
            }
        }
    }
}

TEST(GrayImage, SamplingAlongLines) {
    const GrayImage image = GrayImage::GrayImageFromBytes(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}, 3);
    // A vertical or horizontal pair gives the whole column or row.
    EXPECT_EQ(image.SampleAlongLine({1, 1}, {1, 2}), (std::vector<uint8_t>{2, 5, 8}));
    // Equal ends count as a vertical pair, so one point samples its whole column, not one pixel or
    // its row.
    EXPECT_EQ(image.SampleAlongLine({2, 2}, {2, 2}), (std::vector<uint8_t>{3, 6, 9}));
    EXPECT_EQ(image.SampleAlongLine({0, 1}, {1, 1}), (std::vector<uint8_t>{4, 5, 6}));
    // Any other direction reads just the pixels between the ends, here indices 0, 4 and 8.
    EXPECT_EQ(image.SampleAlongLine({0, 0}, {2, 2}), (std::vector<uint8_t>{1, 5, 9}));
}

TEST(GrayImage, RunLengthsAlongLines) {
    const GrayImage row = GrayImage::GrayImageFromBytes(std::vector<uint8_t>{0, 0, 255, 255, 128, 0}, 6);
    // A pixel is dark when it is below the threshold, so the 128 joins the light run: 2 dark, 3
    // light, 1 dark.
    EXPECT_EQ(row.RunLengthsAlongLine({0, 0}, {5, 0}, 128), (std::vector<int32_t>{2, 3, 1}));
    EXPECT_EQ(row.RunLengthsAlongLine({5, 0}, {0, 0}, 128), (std::vector<int32_t>{1, 3, 2}));
    // The list doesn't say which colour comes first, and no empty dark run is put in front of a
    // light start. The run also stays between the two ends, although a horizontal pair makes
    // SampleAlongLine read the whole row.
    EXPECT_EQ(row.RunLengthsAlongLine({2, 0}, {3, 0}, 128), (std::vector<int32_t>{2}));
    // The end at -4 is clamped to 0 before counting, so the outside adds nothing to the first run.
    EXPECT_EQ(row.RunLengthsAlongLine({-4, 0}, {1, 0}, 128), (std::vector<int32_t>{2}));

    std::mt19937 random(5);
    const GrayImage image = RandomImage(random, 17, 13, 2);
    std::vector<int32_t> reused{7, 7, 7};  // the buffer form starts afresh
    for (int trial = 0; trial < 500; ++trial) {
        const Point p1{static_cast<int32_t>(random() % 17), static_cast<int32_t>(random() % 13)};
        const Point p2{static_cast<int32_t>(random() % 17), static_cast<int32_t>(random() % 13)};
        std::vector<int32_t> expected;
        // The start value has no effect: the empty list opens the first run whatever the first
        // pixel is.
        bool previous = false;
        for (const Point& p : image.LinePoints(p1, p2)) {
            const bool dark = image.GetPixel(p.X, p.Y) < 100;
            if (expected.empty() || dark != previous) expected.push_back(0);
            ++expected.back();
            previous = dark;
        }
        ASSERT_EQ(image.RunLengthsAlongLine(p1, p2, 100), expected);
        // The same vector goes through every trial, so counts left over from the previous line
        // would show up here.
        RunLengthsAlongLine(image, p1, p2, 100, reused);
        ASSERT_EQ(reused, expected);
    }
}

TEST(GrayImage, LineThresholds) {
    GrayImage column(5, 100, 200);
    // Column 3 is light in rows 0 to 49 and dark from row 50. Rows 0 to 10 alone hold one gray
    // value and would give 2; the full column splits at 40 and gives 41.
    for (int32_t y = 50; y < 100; ++y) column.Pixels[static_cast<size_t>(3 + y * 5)] = 40;
    // The column's whole height counts, not only rows 0 to 10.
    EXPECT_EQ(column.OtsuThresholdAlongLine({3, 0}, {3, 10}), 41);
    EXPECT_EQ(column.OtsuThresholdBetween(3, 0, 3, 10), 41);
    EXPECT_EQ(column.OtsuThresholdAlongLine({1, 0}, {1, 10}), 2);  // one gray value

    std::mt19937 random(3);
    for (int trial = 0; trial < 300; ++trial) {
        const GrayImage image = RandomImage(random, 9, 7, 2 + static_cast<int>(random() % 8));
        // Coordinates run from -1 to 10 and -1 to 8 on a 9 x 7 picture, so many ends lie outside
        // on either side.
        const Point p1{static_cast<int32_t>(random() % 12) - 1, static_cast<int32_t>(random() % 10) - 1};
        const Point p2{static_cast<int32_t>(random() % 12) - 1, static_cast<int32_t>(random() % 10) - 1};
        Point c1 = p1, c2 = p2;
        // Clamping has to come before sampling, since it can turn a slanted pair into a vertical
        // or horizontal one, which then reads a whole column or row.
        image.ClampPoints(c1, c2);
        std::array<int64_t, 256> h{};
        for (uint8_t v : image.SampleAlongLine(c1, c2)) ++h[v];
        ASSERT_EQ(image.OtsuThresholdAlongLine(p1, p2), ReferenceOtsuLevel(h) + 1);
    }
}

// The threshold of a list of values splits between its darkest and
// lightest value only: the same level as the whole histogram's.
TEST(GrayImage, ValueListThresholds) {
    // The edge cases: no values, one value, one gray repeated, and both ends of the range. For
    // {254, 255, 255} the sole split is at 254, giving 255.
    const std::vector<std::vector<uint8_t>> lists = {
        {}, {7}, {0, 0, 0}, {255, 255}, {0, 255}, {254, 255, 255}, {0, 1, 0, 1, 200}, {10, 250, 10, 250, 130},
    };
    std::mt19937 random(5);
    std::vector<std::vector<uint8_t>> all = lists;
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<uint8_t> values(1 + random() % 60);
        // span is at most 256 - low, so low + random() % span stays within 255 and the cast
        // doesn't wrap.
        const uint32_t low = random() % 256, span = 1 + random() % (256 - low);
        for (auto& v : values) v = static_cast<uint8_t>(low + random() % span);
        all.push_back(values);
    }
    for (const auto& values : all) {
        std::array<int64_t, 256> h{};
        for (uint8_t v : values) ++h[v];
        ASSERT_EQ(OtsuThresholdOfValues(values), ReferenceOtsuLevel(h) + 1) << values.size() << " values";
    }
}

TEST(GrayImage, RectangleThresholds) {
    GrayImage flat(6, 4, 200);
    // A rectangle's threshold moves halfway from level + 1 to the first gray present at or above
    // it. One gray of 200 leaves the level at 1, so the result is (2 + 200) / 2 = 101.
    EXPECT_EQ(flat.GetOtsuThreshold(), 101);
    EXPECT_EQ(flat.CachedThreshold, 101);
    flat.Pixels.assign(flat.Pixels.size(), 0);
    EXPECT_EQ(flat.GetOtsuThreshold(), 101);  // the cache is never invalidated
    // No pixel above the Otsu level (all 0 or all 1): the level + 1 itself.
    EXPECT_EQ(GrayImage(4, 4, 0).GetOtsuThreshold(), 2);
    EXPECT_EQ(GrayImage(4, 4, 1).OtsuThresholdInRectangle(0, 0, 4, 4), 2);
    // The search begins at level + 1 itself: gray 2 is found at once and (2 + 2) / 2 = 2.
    EXPECT_EQ(GrayImage(4, 4, 2).OtsuThresholdInRectangle(0, 0, 4, 4), 2);

    GrayImage twoLevel(8, 2, 40);
    // x + 8 is the same column in the second row, so the right half of both rows turns 200.
    for (int32_t x = 4; x < 8; ++x) twoLevel.Pixels[static_cast<size_t>(x)] = twoLevel.Pixels[static_cast<size_t>(x + 8)] = 200;
    // The level is 40, the next gray at or above 41 is 200, and (41 + 200) / 2 truncates to 120.
    EXPECT_EQ(twoLevel.OtsuThresholdInRectangle(0, 0, 8, 2), 120);
    EXPECT_EQ(twoLevel.OtsuThresholdInRectangle(2, 0, 4, 2), 120);
    // A zero-width rectangle is the line down its column (the whole column).
    EXPECT_EQ(twoLevel.OtsuThresholdInRectangle(5, 0, 0, 1), 2);
    // Not clipped: a rectangle past the array fails.
    EXPECT_THROW(twoLevel.OtsuThresholdInRectangle(4, 1, 5, 1), IndexOutOfRangeException);
    EXPECT_THROW(twoLevel.OtsuThresholdInRectangle(-1, 0, 2, 1), IndexOutOfRangeException);

    Quadrilateral q{{2, 0}, {6, 0}, {6, 2}, {2, 2}};
    EXPECT_EQ(twoLevel.OtsuThresholdOfRegion(q), 120);

    std::mt19937 random(9);
    for (int trial = 0; trial < 300; ++trial) {
        GrayImage image = RandomImage(random, 11, 9, 2 + static_cast<int>(random() % 10));
        const int32_t x = static_cast<int32_t>(random() % 11), y = static_cast<int32_t>(random() % 9);
        // Width and height are at least 1 and end inside the picture, which keeps clear of the
        // zero-width rule and of the range exception.
        const int32_t w = 1 + static_cast<int32_t>(random() % static_cast<uint32_t>(11 - x));
        const int32_t h = 1 + static_cast<int32_t>(random() % static_cast<uint32_t>(9 - y));
        std::array<int64_t, 256> hist{};
        for (int32_t yy = y; yy < y + h; ++yy)
            for (int32_t xx = x; xx < x + w; ++xx) ++hist[image.Pixels[static_cast<size_t>(xx + yy * 11)]];
        const int32_t e = ReferenceOtsuLevel(hist) + 1;
        // Finds the first occupied gray from e upwards. Starting at e and not e + 1 matters when
        // that gray itself occurs, since the result is then e.
        int32_t j = e;
        while (j <= 255 && hist[static_cast<size_t>(j)] == 0) ++j;
        if (j > 255) {
            ASSERT_EQ(image.OtsuThresholdInRectangle(x, y, w, h), e);
        } else {
            ASSERT_EQ(image.OtsuThresholdInRectangle(x, y, w, h), (e + j) / 2) << x << "," << y << " " << w << "x" << h;
        }
    }
}

TEST(GrayImage, FromPicture) {
    EXPECT_THROW(GrayImage::FromImage(nullptr), ArgumentNullException);
    auto picture = std::make_shared<graphics::BitmapImage>(3, 1, raster::kNative32, 96.0f, 96.0f);
    // The first pixel has unequal channels 10, 20 and 31, which tells ways of mixing them apart:
    // the usual luma weights 0.299, 0.587 and 0.114 would give 18, or 22 with red and blue
    // swapped, not 20.
    ASSERT_TRUE(picture->GetBitmap()->WritePixels(std::vector<uint32_t>{0xFF0A141Fu, 0xFFFFFFFFu, 0xFF000000u}));
    const GrayImage gray = GrayImage::FromImage(picture.get());
    EXPECT_EQ(gray.Width, 3);
    EXPECT_EQ(gray.Height, 1);
    EXPECT_EQ(gray.Pixels, (std::vector<uint8_t>{20, 255, 0}));
}

}  // namespace
}  // namespace zelkar::recognition
