// Gray-picture operations and the overlap test of four-corner outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "recognition/core/image_ops.hpp"
#include "recognition/core/polygon_overlap.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

// Takes the pixels by value and moves them on, so the literal lists in the tests are not copied a
// second time.
GrayImage Picture(int32_t w, int32_t h, std::vector<uint8_t> pixels) { return GrayImage(w, h, std::move(pixels)); }

GrayImage RandomPicture(std::mt19937& rng, int32_t w, int32_t h) {
    GrayImage image(w, h);
    // The distribution is over int because the standard doesn't allow uint8_t as its type; the
    // range 0 to 255 makes the cast lossless.
    std::uniform_int_distribution<int> d(0, 255);
    for (uint8_t& p : image.Pixels) p = static_cast<uint8_t>(d(rng));
    return image;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(ImageOpsTest, GridConversionsRoundAndClamp) {
    FloatGrid grid(4, 1);
    // One cell for each rule: below 0 clamps, 1.49 rounds down, 1.5 rounds up, above 255 clamps.
    grid.Cells = {-3.0f, 1.49f, 1.5f, 300.0f};
    EXPECT_EQ(ImageOps::FloatToGray(grid).Pixels, (std::vector<uint8_t>{0, 1, 2, 255}));
    // NaN fails every ordered comparison, so a plain clamp can let it through, and converting it
    // to an integer is undefined. It has to come out as 0.
    grid.Cells[0] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(ImageOps::FloatToGray(grid).Pixels[0], 0);

    ShortGrid shorts(3, 1);
    shorts.Cells = {-5, 100, 400};
    EXPECT_EQ(ImageOps::ShortToGray(shorts).Pixels, (std::vector<uint8_t>{0, 100, 255}));
    // 250 must widen to 250; going through a signed byte would make it -6.
    const ShortGrid back = ImageOps::ToShortGrid(Picture(2, 1, {7, 250}));
    EXPECT_EQ(back.Cells, (std::vector<int16_t>{7, 250}));
}

TEST(ImageOpsTest, PadCopiesIntoTheMiddle) {
    // The border goes on all four sides, so 2 x 1 becomes 4 x 3 and the source's first pixel lands
    // at (1, 1), index 5.
    const GrayImage padded = ImageOps::Pad(Picture(2, 1, {1, 2}), 1, 9);
    ASSERT_EQ(padded.Width, 4);
    ASSERT_EQ(padded.Height, 3);
    EXPECT_EQ(padded.Pixels, (std::vector<uint8_t>{9, 9, 9, 9, 9, 1, 2, 9, 9, 9, 9, 9}));
    EXPECT_THROW(ImageOps::Pad(Picture(2, 1, {1, 2}), -1, 0), ArgumentOutOfRangeException);
}

TEST(ImageOpsTest, CeilDivTable) {
    struct Case { int32_t a, b, q; };
    // Rounds up toward positive infinity, not away from zero: -7 / 2 is -3.5 and gives -3.
    for (const Case c : {Case{10, 5, 2}, Case{11, 5, 3}, Case{0, 3, 0}, Case{1, 3, 1}, Case{-7, 2, -3}}) {
        EXPECT_EQ(ImageOps::CeilDiv(c.a, c.b), c.q) << c.a << "/" << c.b;
    }
    // An integer division by zero would be undefined, so the divisor is checked first.
    EXPECT_THROW(ImageOps::CeilDiv(4, 0), ArgumentException);
}

TEST(ImageOpsTest, DownscaleMeanAveragesPartialBlocks) {
    GrayImage image(5, 5);
    for (int i = 0; i < 25; ++i) image.Pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 10);
    // Sizes round up, 5 / 2 to 3, so the last row and column of blocks are cut off by the border.
    // Their mean must use the pixels really there: dividing the last column's 40 + 90 by 4 would
    // give 32 and darken the edge.
    const GrayImage small = ImageOps::DownscaleMean(image, 2);
    ASSERT_EQ(small.Width, 3);
    ASSERT_EQ(small.Height, 3);
    EXPECT_EQ(small.Pixels[0], (0 + 10 + 50 + 60) / 4);
    EXPECT_EQ(small.Pixels[2], (40 + 90) / 2);      // last column: one pixel wide
    EXPECT_EQ(small.Pixels[8], 240);                 // bottom-right: the input's own pixel
    EXPECT_THROW(ImageOps::DownscaleMean(image, 0), ArgumentException);

    // Takes the top-left pixel of each block without averaging: rows and columns 0, 2 and 4, so
    // the second output row starts at index 10 with value 100.
    const GrayImage sub = ImageOps::Subsample(image, 2);
    ASSERT_EQ(sub.Width, 3);
    EXPECT_EQ(sub.Pixels, (std::vector<uint8_t>{0, 20, 40, 100, 120, 140, 200, 220, 240}));
    EXPECT_THROW(ImageOps::Subsample(image, 0), ArgumentException);
}

TEST(ImageOpsTest, BoxMeanMatchesBruteForce) {
    std::mt19937 rng(7);
    // Radius 0 returns each pixel itself. Radius 40 reaches past the 13 x 9 picture from
    // everywhere, so each output is the mean of the whole picture and clipping is tested on all
    // sides at once.
    for (const int32_t r : {0, 1, 3, 40}) {
        const GrayImage image = RandomPicture(rng, 13, 9);
        const GrayImage mean = ImageOps::BoxMean(image, r);
        for (int32_t y = 0; y < 9; ++y) {
            for (int32_t x = 0; x < 13; ++x) {
                int sum = 0, count = 0;
                // The window is clipped to the picture and count holds what is left of it, so no
                // made-up border value enters the mean.
                for (int32_t v = std::max(0, y - r); v <= std::min(8, y + r); ++v) {
                    for (int32_t u = std::max(0, x - r); u <= std::min(12, x + r); ++u) {
                        sum += image.Pixels[static_cast<size_t>(u + v * 13)];
                        ++count;
                    }
                }
                // Adding 0.5 before the truncation rounds to nearest, halves up. The sum is at
                // most 117 * 255 = 29835, which a float holds exactly.
                const int expected = static_cast<int>(static_cast<float>(sum) / static_cast<float>(count) + 0.5f);
                ASSERT_EQ(mean.Pixels[static_cast<size_t>(x + y * 13)], expected) << r << " " << x << "," << y;
            }
        }
    }
}

TEST(ImageOpsTest, Rotate90TurnsAnticlockwise) {
    const GrayImage turned = ImageOps::Rotate90(Picture(3, 2, {1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(turned.Width, 2);
    ASSERT_EQ(turned.Height, 3);
    // The last column, 3 and 6, becomes the first row. A clockwise turn would begin with 4, 1.
    EXPECT_EQ(turned.Pixels, (std::vector<uint8_t>{3, 6, 2, 5, 1, 4}));
}

TEST(ImageOpsTest, Rotate90OfBlocksAndTheirEdges) {
    // Sizes around the 8-pixel blocks and the 64-pixel tiles: every output
    // pixel (x, y) is source pixel (W - 1 - y, x).
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {8, 8}, {9, 7}, {7, 9}, {16, 24}, {67, 13}, {130, 71}};
    for (const auto& [w, h] : sizes) {
        GrayImage image(w, h);
        // The product wraps at 256 and would repeat every 256 pixels; i / 7 shifts the pattern, so
        // that blocks put in the wrong place are likely to differ.
        for (size_t i = 0; i < image.Pixels.size(); ++i) image.Pixels[i] = static_cast<uint8_t>(i * 37 + i / 7);
        const GrayImage turned = ImageOps::Rotate90(image);
        ASSERT_EQ(turned.Width, h);
        ASSERT_EQ(turned.Height, w);
        // Mismatches are counted and reported once per size, which keeps a wrong turn of the 130 x
        // 71 picture from printing thousands of lines.
        int32_t wrong = 0;
        for (int32_t y = 0; y < turned.Height; ++y)
            for (int32_t x = 0; x < turned.Width; ++x)
                wrong += turned.GetPixel(x, y) != image.GetPixel(w - 1 - y, x);
        EXPECT_EQ(wrong, 0) << w << " x " << h;
        // The PDF417 stage makes its three-quarter turn by reversing the
        // quarter turn's pixels: the same picture as a quarter turn of the half turn.
        GrayImage half(w, h, std::vector<uint8_t>(image.Pixels.rbegin(), image.Pixels.rend()));
        // Reversing the whole array turns a picture by half, and the order of a half and a quarter
        // turn doesn't matter. Equality here is what allows the reversal to stand in for another
        // rotation.
        std::vector<uint8_t> reversed(turned.Pixels.rbegin(), turned.Pixels.rend());
        EXPECT_EQ(ImageOps::Rotate90(half).Pixels, reversed) << w << " x " << h;
    }
}

TEST(ImageOpsTest, RotateIntoFrame) {
    const GrayImage image = Picture(3, 2, {1, 2, 3, 4, 5, 6});
    // Angle 0 with an offset: a shifted copy, fill where the source ends.
    const GrayImage shifted = ImageOps::RotateInto(image, 3, 2, 200, false, 1.0f, 0.0f, 0.0);
    // The x offset of 1 makes output column j read source column j + 1, so column 2 asks for
    // column 3 and gets the fill value 200.
    EXPECT_EQ(shifted.Pixels, (std::vector<uint8_t>{2, 3, 200, 5, 6, 200}));
    // A quarter turn without the direction flag: x = (int)(c j - i + 0.5),
    // y = (int)(j + c i + 0.5), truncated toward zero, so x = (int)(-0.5) = 0
    // still reads column 0.
    const double quarter = 1.5707963267948966;
    const GrayImage a = ImageOps::RotateInto(image, 2, 3, 99, false, 0.0f, 0.0f, quarter);
    // Rows 0 and 1 both read column 0. Row 2 gives x = (int)(-1.5) = -1, which is outside, so it
    // is filled with 99.
    EXPECT_EQ(a.Pixels, (std::vector<uint8_t>{1, 4, 1, 4, 99, 99}));
    // With the flag: x = (int)(c j + i + 0.5), y = (int)(-j + c i + 0.5).
    const GrayImage b = ImageOps::RotateInto(image, 2, 2, 99, true, 0.0f, 0.0f, quarter);
    // Row i reads source column i. Both output columns read source row 0, because y is (int)(0.5)
    // for j = 0 and (int)(-0.5) for j = 1, and both truncate to 0.
    EXPECT_EQ(b.Pixels, (std::vector<uint8_t>{1, 1, 2, 2}));
}

TEST(ImageOpsTest, ClipAndCrop) {
    struct Case { Rectangle in; Rectangle out; };
    const Case cases[] = {
        {{-5, -5, 10, 10}, {0, 0, 5, 5}},
        {{2, 3, 4, 4}, {2, 3, 4, 4}},
        {{6, 6, 10, 10}, {6, 6, 2, 2}},
        {{20, 0, 5, 5}, {20, 0, -12, 5}},  // wholly outside: non-positive width
    };
    // The far edge is clipped and the size derived from it: {6, 6, 10, 10} ends at 8, leaving 2.
    // For the outside case 8 - 20 = -12, so a caller must test for a non-positive size before
    // using the result.
    for (const Case& c : cases) EXPECT_EQ(ImageOps::ClipRectangle(c.in, 8, 8), c.out);

    GrayImage image(4, 3);
    for (int i = 0; i < 12; ++i) image.Pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    // Same rule with the picture's own 4 x 3 size: x runs from 0 to 4 and y from 1 to 3.
    EXPECT_EQ(ImageOps::ClipToImage(image, {-1, 1, 10, 10}), (Rectangle{0, 1, 4, 2}));
    const GrayImage crop = ImageOps::Crop(image, {1, 1, 2, 2});
    // Row 1 starts at index 4, so columns 1 and 2 are 5 and 6, and the next row adds 4 to each.
    EXPECT_EQ(crop.Pixels, (std::vector<uint8_t>{5, 6, 9, 10}));
    EXPECT_EQ(ImageOps::Crop(image, {0, 0, 4, 3}).Pixels, image.Pixels);
    // Crop refuses a rectangle that leaves the picture instead of trimming it, so uncertain
    // rectangles go through ClipToImage first. The cases leave at the left, the right (3 + 2 > 4)
    // and the bottom (2 + 2 > 3).
    EXPECT_THROW(ImageOps::Crop(image, {-1, 0, 2, 2}), ArgumentException);
    EXPECT_THROW(ImageOps::Crop(image, {3, 0, 2, 2}), ArgumentException);
    EXPECT_THROW(ImageOps::Crop(image, {0, 2, 1, 2}), ArgumentException);
}

TEST(ImageOpsTest, DilateDarkCountsTheClippedNeighbourhood) {
    // 3 x 3 with a dark top row.
    const GrayImage image = Picture(3, 3, {0, 0, 0, 255, 255, 255, 255, 255, 255});
    // A pixel turns dark when more than n of its 3 x 3 neighbourhood are dark. The bottom row
    // stays light because counts come from the source: reading pixels already darkened in the
    // middle row would spread the dark downwards.
    EXPECT_EQ(ImageOps::DilateDark(image, 1).Pixels, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 255, 255, 255}));
    // Corner (0, 1) sees two dark pixels, the middle sees three.
    EXPECT_EQ(ImageOps::DilateDark(image, 2).Pixels, (std::vector<uint8_t>{0, 0, 0, 255, 0, 255, 255, 255, 255}));
    // The largest count is 3, which is not more than 3, so nothing is added, and pixels that were
    // dark stay dark.
    EXPECT_EQ(ImageOps::DilateDark(image, 3).Pixels, image.Pixels);
}

// Random pictures of thin and wide shapes against the 3 x 3 count spelled out.
TEST(ImageOpsTest, DilateDarkEqualsNeighbourhoodCountOnRandomPictures) {
    std::mt19937 random(5);
    // One-pixel-wide and one-pixel-high shapes have no inner pixels at all, so every neighbourhood
    // in them is clipped.
    for (const auto [w, h] : {std::pair{1, 1}, {1, 7}, {9, 1}, {2, 2}, {13, 5}, {31, 17}}) {
        GrayImage image(w, h);
        for (auto& p : image.Pixels) p = random() % 3 == 0 ? 0 : 255;
        // 0 darkens anything touching a dark pixel. 8 needs all nine dark, including the centre,
        // so it can change nothing.
        for (const int32_t n : {0, 1, 3, 5, 8}) {
            // Starts as a copy of the source, so dark pixels survive whatever their count, and
            // light ones are darkened below.
            GrayImage plain(w, h, image.Pixels);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    // Counts from image, never from plain, so the order in which pixels are
                    // visited has no influence. The pixel itself is part of the count.
                    int32_t count = 0;
                    for (int32_t v = std::max(0, y - 1); v <= std::min(h - 1, y + 1); ++v)
                        for (int32_t u = std::max(0, x - 1); u <= std::min(w - 1, x + 1); ++u)
                            count += image.Pixels[static_cast<size_t>(u + v * w)] == 0;
                    if (count > n) plain.Pixels[static_cast<size_t>(x + y * w)] = 0;
                }
            EXPECT_EQ(ImageOps::DilateDark(image, n).Pixels, plain.Pixels) << w << "x" << h << " n " << n;
        }
    }
}

TEST(ImageOpsTest, LinePointsAreNotClamped) {
    // There is no picture to clamp to, so negative coordinates come back as they are. SampleLine
    // depends on this to keep one output pixel per step.
    EXPECT_EQ(ImageOps::LinePoints({-2, 0}, {2, 0}),
              (std::vector<Point>{{-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(ImageOps::LinePoints({3, 3}, {3, 3}), (std::vector<Point>{{3, 3}}));
    // A steep line advances in y, here downwards, and halves stay with the start: the ideal x at y
    // = -1 is 0.5 and the point keeps x = 0.
    EXPECT_EQ(ImageOps::LinePoints({0, 0}, {2, -4}),
              (std::vector<Point>{{0, 0}, {0, -1}, {1, -2}, {1, -3}, {2, -4}}));
    const std::vector<Point> diagonal = ImageOps::LinePoints({0, 0}, {-3, 3});
    EXPECT_EQ(diagonal, (std::vector<Point>{{0, 0}, {-1, 1}, {-2, 2}, {-3, 3}}));
}

TEST(ImageOpsTest, SampleLineFillsOutside) {
    const GrayImage image = Picture(3, 2, {10, 20, 30, 40, 50, 60});
    // The result is a picture one row high with a pixel per line point. Points outside get the
    // fill value instead of being dropped, so positions along the line stay true: -2 and -1 give
    // 7, then the row follows.
    const GrayImage line = ImageOps::SampleLine(image, {-2, 0}, {2, 0}, 7);
    EXPECT_EQ(line.Width, 5);
    EXPECT_EQ(line.Height, 1);
    EXPECT_EQ(line.Pixels, (std::vector<uint8_t>{7, 7, 10, 20, 30}));
    // The line leaves through the bottom: (2, 1) is 60, and rows 2 and 3 don't exist.
    EXPECT_EQ(ImageOps::SampleLine(image, {2, 1}, {2, 3}, 1).Pixels, (std::vector<uint8_t>{60, 1, 1}));
}

TEST(ImageOpsTest, DifferenceProfiles) {
    const GrayImage image = Picture(3, 3, {0, 10, 20, 5, 10, 40, 5, 0, 0});
    // Entry y sums the absolute differences between rows y and y + 1. The last row has no
    // successor and repeats the entry before it, so the profile is as long as the picture is high.
    EXPECT_EQ(ImageOps::RowDifferenceProfile(image), (std::vector<int32_t>{5 + 0 + 20, 0 + 10 + 40, 0 + 10 + 40}));
    // The same across columns: columns 0 and 1 differ by 10, 5 and 5, columns 1 and 2 by 10, 30
    // and 0, and the last entry is repeated.
    EXPECT_EQ(ImageOps::ColumnDifferenceProfile(image), (std::vector<int32_t>{10 + 5 + 5, 10 + 30 + 0, 10 + 30 + 0}));
    // A single row or column has no neighbour to differ from and no earlier entry to repeat, so it
    // is refused.
    EXPECT_THROW(ImageOps::RowDifferenceProfile(Picture(3, 1, {1, 2, 3})), ArgumentOutOfRangeException);
    EXPECT_THROW(ImageOps::ColumnDifferenceProfile(Picture(1, 3, {1, 2, 3})), ArgumentOutOfRangeException);
}

TEST(ImageOpsTest, CrossMedianOfFive) {
    // Centre 9 with neighbours 1 (left), 2 (right), 3 (above), 4 (below).
    const GrayImage image = Picture(3, 3, {0, 3, 0, 1, 9, 2, 0, 4, 0});
    // The five values 1, 2, 3, 4, 9 have median 3. The zero corners must stay out: a median over
    // all nine would be 1.
    EXPECT_EQ(ImageOps::CrossMedian(image, 1, 1), 3);
    // A 1 x 1 picture has no neighbours, and the pixel itself is returned.
    EXPECT_EQ(ImageOps::CrossMedian(Picture(1, 1, {42}), 0, 0), 42);
    // Every order of five values gives the true median.
    std::vector<uint8_t> v = {10, 20, 30, 40, 50};
    // next_permutation ends after the last order in sequence, so all 120 orders are visited only
    // when the start is sorted.
    std::sort(v.begin(), v.end());
    do {
        const GrayImage p = Picture(3, 3, {0, v[3], 0, v[1], v[0], v[2], 0, v[4], 0});
        ASSERT_EQ(ImageOps::CrossMedian(p, 1, 1), 30);
    } while (std::next_permutation(v.begin(), v.end()));
    // A border pixel whose neighbour index leaves the array fails instead of reading past it.
    EXPECT_THROW(ImageOps::CrossMedian(image, 0, 0), IndexOutOfRangeException);
}

TEST(ImageOpsTest, Distances) {
    // -1 has all 32 bits set, so the sign bit counts like the others.
    EXPECT_EQ(ImageOps::HammingDistance(0, -1), 32);
    EXPECT_EQ(ImageOps::HammingDistance(0x0F0F, 0x0F0E), 1);
    EXPECT_EQ(ImageOps::HammingDistance(12345, 12345), 0);

    EXPECT_EQ(ImageOps::EditDistance({}, Bytes("abc")), 3);
    EXPECT_EQ(ImageOps::EditDistance(Bytes("abc"), {}), 3);
    // Two substitutions, k to s and e to i, and an added g.
    EXPECT_EQ(ImageOps::EditDistance(Bytes("kitten"), Bytes("sitting")), 3);
    // Drop the f and add an n. A comparison position by position would find four differences.
    EXPECT_EQ(ImageOps::EditDistance(Bytes("flaw"), Bytes("lawn")), 2);
    EXPECT_EQ(ImageOps::EditDistance(Bytes("same"), Bytes("same")), 0);
    // Long strings stay exact.
    EXPECT_EQ(ImageOps::EditDistance(std::vector<uint8_t>(300, 1), std::vector<uint8_t>(600, 2)), 600);

    // Just the first three positions are compared, so the differing fourth one isn't counted. A
    // length of 0 reads nothing, which is why an empty list passes in the next line.
    EXPECT_EQ(ImageOps::MismatchCountPrefix(Bytes("abcd"), Bytes("abxy"), 3), 1);
    EXPECT_EQ(ImageOps::MismatchCountPrefix(Bytes("a"), Bytes(""), 0), 0);
    EXPECT_THROW(ImageOps::MismatchCountPrefix(Bytes("ab"), Bytes("abc"), 3), ArgumentOutOfRangeException);
    // The first list sets the length. The second may be longer, its z being ignored, but a shorter
    // one throws.
    EXPECT_EQ(ImageOps::MismatchCount(Bytes("abc"), Bytes("axcz")), 1);
    EXPECT_THROW(ImageOps::MismatchCount(Bytes("abc"), Bytes("ab")), ArgumentOutOfRangeException);
    // Here the second list sets the length: of its four bytes a, b and d match and x does not,
    // giving 3 - 2 = 1. The first list must be at least as long.
    EXPECT_EQ(ImageOps::MatchScore(Bytes("abcde"), Bytes("abxd"), 2), 3 - 2);
    EXPECT_THROW(ImageOps::MatchScore(Bytes("ab"), Bytes("abc"), 1), ArgumentOutOfRangeException);
}

TEST(ImageOpsTest, MismatchedPixelArrayIsRefused) {
    // The constructor accepts 3 bytes for a 4 x 4 picture, so the operations have to compare the
    // array with the size before they index into it.
    const GrayImage broken(4, 4, std::vector<uint8_t>(3, 0));
    EXPECT_THROW(ImageOps::Rotate90(broken), ArgumentException);
    EXPECT_THROW(ImageOps::BoxMean(broken, 1), ArgumentException);
}

TEST(ImageOpsTest, EmptyPictures) {
    const GrayImage empty(0, 0);
    EXPECT_EQ(ImageOps::DownscaleMean(empty, 3).Pixels.size(), 0u);
    EXPECT_EQ(ImageOps::BoxMean(empty, 2).Pixels.size(), 0u);
    EXPECT_EQ(ImageOps::Rotate90(empty).Pixels.size(), 0u);
    // Nothing is copied, but the border alone makes a 2 x 2 picture, so four fill pixels are
    // expected.
    EXPECT_EQ(ImageOps::Pad(empty, 1, 5).Pixels, std::vector<uint8_t>(4, 5));
    // No rows gives an empty profile, whereas exactly one row throws.
    EXPECT_TRUE(ImageOps::RowDifferenceProfile(empty).empty());
}

// ---- Overlap of outlines ----------------------------------------------------------

TEST(PolygonOverlapTest, OutlineTable) {
    struct Case { std::vector<Point> a, b; bool overlap; const char* what; };
    // An outline inside another has no crossing edges and needs a point-in-outline check, once in
    // each direction. The "same corners" row lists the points in an order that crosses itself, so
    // it must be recognised as a set of points.
    const std::vector<Case> cases = {
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, "identical"},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{0, 10}, {10, 10}, {0, 0}, {10, 0}}, true, "same corners"},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{2, 2}, {5, 2}, {5, 5}, {2, 5}}, true, "inside"},
        {{{2, 2}, {5, 2}, {5, 5}, {2, 5}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, "contains"},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}, true, "crossing edges"},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{20, 0}, {30, 0}, {30, 10}, {20, 10}}, false, "apart"},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{0, 20}, {10, 20}, {10, 30}, {0, 30}}, false, "above"},
    };
    for (const Case& c : cases) {
        // The cases are const and SamePoints reorders the list it is given, as the next test
        // shows, so each call works on its own copies.
        std::vector<Point> a = c.a, b = c.b;
        EXPECT_EQ(PolygonOverlap::Overlaps(a, b), c.overlap) << c.what;
    }
}

TEST(PolygonOverlapTest, SortsInPlaceAndNeedsFourPoints) {
    std::vector<Point> a = {{0, 5}, {1, 1}, {2, 3}, {3, 0}};
    // The same four points in reverse. The comparison must not depend on order, and the sort that
    // makes this possible shows in the caller's list as ascending Y.
    std::vector<Point> b = {{3, 0}, {2, 3}, {1, 1}, {0, 5}};
    EXPECT_TRUE(PolygonOverlap::SamePoints(a, b));
    for (size_t i = 1; i < a.size(); ++i) EXPECT_LE(a[i - 1].Y, a[i].Y);
    std::vector<Point> three = {{0, 0}, {1, 0}, {0, 1}};
    std::vector<Point> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Fewer than four points is an error for Overlaps, while SamePoints answers false for lists of
    // different length.
    EXPECT_THROW(PolygonOverlap::Overlaps(three, square), ArgumentOutOfRangeException);
    std::vector<Point> shorter = {{0, 0}};
    EXPECT_FALSE(PolygonOverlap::SamePoints(shorter, square));
}

TEST(PolygonOverlapTest, SegmentTable) {
    struct Case { Point a1, a2, b1, b2; bool hit; const char* what; };
    // On one line, segments hit when they overlap in part; full containment and a mere shared end
    // do not count. An end lying on a slanted segment does, as (5, 5) on the diagonal from (0, 0)
    // to (10, 10).
    const Case cases[] = {
        {{0, 0}, {10, 0}, {2, 0}, {5, 0}, false, "horizontal containment"},
        {{0, 0}, {10, 0}, {5, 0}, {20, 0}, true, "horizontal stagger"},
        {{10, 0}, {0, 0}, {20, 0}, {5, 0}, true, "horizontal stagger, reversed ends"},
        {{0, 0}, {10, 0}, {10, 0}, {20, 0}, false, "horizontal touching ends"},
        {{0, 0}, {0, 10}, {0, 5}, {0, 20}, true, "vertical stagger"},
        {{0, 0}, {0, 10}, {0, 2}, {0, 8}, false, "vertical containment"},
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true, "crossing diagonals"},
        {{0, 0}, {10, 0}, {5, 1}, {5, 9}, false, "apart"},
        {{0, 0}, {10, 0}, {5, -5}, {5, 5}, true, "cross"},
        {{0, 0}, {0, 0}, {-1, -1}, {1, 1}, false, "degenerate"},
        {{0, 0}, {10, 10}, {5, 5}, {20, 0}, true, "touching end inside the box"},
    };
    for (const Case& c : cases) EXPECT_EQ(PolygonOverlap::SegmentsIntersect(c.a1, c.a2, c.b1, c.b2), c.hit) << c.what;
    // Called directly, the crossing test counts a diagonal against itself as crossing, although it
    // has no single crossing point.
    EXPECT_TRUE(PolygonOverlap::CrossingTest({1, 1}, {4, 4}, {1, 1}, {4, 4}));
}

TEST(PolygonOverlapTest, ContainsPointEvenOdd) {
    const std::vector<Point> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case { Point p; bool inside; };
    // A row through (5, 5) meets one side of the square in either direction, an odd number, so the
    // point is inside. From (-1, 5) it meets two sides or none, both even.
    for (const Case c : {Case{{5, 5}, true}, Case{{2, 2}, true}, Case{{15, 5}, false}, Case{{5, 15}, false},
                         Case{{-1, 5}, false}}) {
        EXPECT_EQ(PolygonOverlap::ContainsPoint(square, c.p), c.inside) << c.p.X << "," << c.p.Y;
    }
    // Two points enclose nothing, so the answer is false even for a point exactly between them.
    EXPECT_FALSE(PolygonOverlap::ContainsPoint({{0, 0}, {10, 10}}, {5, 5}));
    // The last argument is the point and the first two span the box. The border belongs to it: (4,
    // 0) is a corner and counts, x = 5 is one past.
    EXPECT_TRUE(PolygonOverlap::WithinBox({0, 0}, {4, 4}, {4, 0}));
    EXPECT_FALSE(PolygonOverlap::WithinBox({0, 0}, {4, 4}, {5, 0}));
}

}  // namespace
}  // namespace zelkar::recognition
