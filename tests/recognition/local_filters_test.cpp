// Min/max filter, integral image, resampling, kernel convolution, stretches
// and the histogram tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "recognition/core/histogram_analysis.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/image_resampler.hpp"
#include "recognition/core/integral_image.hpp"
#include "recognition/core/kernel_convolution.hpp"
#include "recognition/core/min_max_filter.hpp"
#include "recognition/core/min_max_rows.hpp"
#include "recognition/core/binarizer.hpp"
#include "recognition/core/document_binarizer.hpp"
#include "recognition/core/rolling_window_sums.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {
namespace {

// Pixels come from the caller's generator in storage order, so every call moves it on and a
// picture depends on the draws made before it; adding a call early in a test changes the later
// pictures. Both ends of the range are included and must lie within 0..255, since the narrowing
// cast would wrap. The distribution is over int because the standard does not allow an 8-bit type
// there.
GrayImage RandomPicture(std::mt19937& rng, int32_t w, int32_t h, int lo = 0, int hi = 255) {
    GrayImage image(w, h);
    std::uniform_int_distribution<int> d(lo, hi);
    for (uint8_t& p : image.Pixels) p = static_cast<uint8_t>(d(rng));
    return image;
}

TEST(MinMaxFilterTest, MatchesBruteForceOnRandomPictures) {
    std::mt19937 rng(11);
    struct Size2 { int32_t w, h; };
    // Widths below, at and past one strip of columns and with a partial strip.
    for (const Size2 size : {Size2{1, 1}, Size2{1, 9}, Size2{9, 1}, Size2{17, 11}, Size2{40, 23}, Size2{32, 6},
                             Size2{70, 9}}) {
        // The sides are odd, so a window reaches side / 2 cells each way: side 5 gives r = 2 and
        // columns x - 2 to x + 2. Side 101 is wider than twice each picture's sides, so there each
        // window is clipped to the whole picture.
        for (const int32_t side : {1, 3, 5, 7, 9, 13, 31, 101}) {
            const GrayImage image = RandomPicture(rng, size.w, size.h);
            const MinMaxFilter filter(image, side);
            const int32_t r = side / 2;
            for (int32_t y = 0; y < size.h; ++y) {
                for (int32_t x = 0; x < size.w; ++x) {
                    // The start values are the neutral ones for min and max. The window holds at
                    // least the pixel itself, so both are replaced by real grey levels or equal
                    // them.
                    uint8_t lo = 255, hi = 0;
                    for (int32_t v = std::max(0, y - r); v <= std::min(size.h - 1, y + r); ++v) {
                        for (int32_t u = std::max(0, x - r); u <= std::min(size.w - 1, x + r); ++u) {
                            lo = std::min(lo, image.Pixels[static_cast<size_t>(u + v * size.w)]);
                            hi = std::max(hi, image.Pixels[static_cast<size_t>(u + v * size.w)]);
                        }
                    }
                    // The filter packs both extremes into one number, the maximum in the high
                    // byte. A window from 7 to 200 gives 200 * 256 + 7 = 51207, so one comparison
                    // checks both.
                    ASSERT_EQ(filter.At(x, y), hi * 256 + lo)
                        << size.w << "x" << size.h << " side " << side << " at " << x << "," << y;
                }
            }
        }
    }
}

// Window extremes row by row over several blocks of rows (tall pictures,
// windows of the binarizers), and the local-contrast and min-max-mean
// binarisations built on them against their plain rules over brute-force
// extremes.
TEST(MinMaxFilterTest, RowByRowExtremesAndTheirBinarizersMatchThePlainRules) {
    std::mt19937 rng(31);
    struct Size2 { int32_t w, h; };
    for (const Size2 size : {Size2{3, 50}, Size2{37, 41}, Size2{64, 9}, Size2{1, 30}, Size2{30, 1}}) {
        for (const int32_t r : {1, 2, 5, 8}) {
            // With r = 8 the levels stay in 60..200, so no pixel is 0 and the rule that makes zero
            // pixels dark cannot decide there. The other radii draw from the full range and can
            // meet it.
            const GrayImage image = RandomPicture(rng, size.w, size.h, r == 8 ? 60 : 0, r == 8 ? 200 : 255);
            const size_t n = image.Pixels.size();
            // The extremes are kept unpacked for the whole picture because three checks use them:
            // the row-by-row filter, the local-contrast rule and the min-max-mean rule.
            std::vector<uint8_t> los(n), his(n);
            for (int32_t y = 0; y < size.h; ++y)
                for (int32_t x = 0; x < size.w; ++x) {
                    uint8_t lo = 255, hi = 0;
                    for (int32_t v = std::max(0, y - r); v <= std::min(size.h - 1, y + r); ++v)
                        for (int32_t u = std::max(0, x - r); u <= std::min(size.w - 1, x + r); ++u) {
                            lo = std::min(lo, image.Pixels[static_cast<size_t>(u + v * size.w)]);
                            hi = std::max(hi, image.Pixels[static_cast<size_t>(u + v * size.w)]);
                        }
                    los[static_cast<size_t>(x + y * size.w)] = lo;
                    his[static_cast<size_t>(x + y * size.w)] = hi;
                }
            // The row filter takes the full side of the window, while the binarizers below take
            // the radius; 2 * r + 1 keeps both on the same window, for example r = 5 and side 11.
            MinMaxRows rows(image, 2 * r + 1);
            for (int32_t y = 0; y < size.h; ++y) {
                // Each call yields the next row from the top, so the calls must run in step with
                // y. Both rows are compared before the next call, so the test does not rely on
                // them staying valid after it.
                const auto [lo, hi] = rows.Next();
                for (int32_t x = 0; x < size.w; ++x) {
                    ASSERT_EQ(lo[x], los[static_cast<size_t>(x + y * size.w)]) << size.w << "x" << size.h << " r " << r;
                    ASSERT_EQ(hi[x], his[static_cast<size_t>(x + y * size.w)]) << size.w << "x" << size.h << " r " << r;
                }
            }
            // After as many calls as the picture has rows, a further one must throw and not hand
            // out a row again.
            EXPECT_THROW(rows.Next(), InvalidOperationException);
            // Local contrast: Otsu levels of the windows' mid-ranges and ranges.
            GrayHistogram levels{}, spreads{};
            // Both indexes stay within 0..255: the middle of two grey levels cannot pass 255, and
            // the maximum is never below the minimum, so the spread is not negative.
            for (size_t i = 0; i < n; ++i) {
                ++levels[static_cast<size_t>((los[i] + his[i]) / 2)];
                ++spreads[static_cast<size_t>(his[i] - los[i])];
            }
            // Both thresholds are taken over the whole picture, one from the middles of the
            // windows and one from their spreads. They have to exist before any pixel can be
            // classed.
            const int32_t tLevel = Binarizer::OtsuThreshold(levels), tSpread = Binarizer::OtsuThreshold(spreads);
            const GrayImage contrast = Binarizer::BinarizeLocalContrast(image, r);
            for (size_t i = 0; i < n; ++i) {
                const int32_t level = (los[i] + his[i]) / 2, spread = his[i] - los[i], p = image.Pixels[i];
                // A window from 20 to 200 has level 110 and spread 180; if that beats tSpread, a
                // pixel of 110 is dark and one of 111 light. In a faint window, say 40 to 60 with
                // tLevel 100, level 50 and pixel 60 are both below 100, so the pixel is dark
                // though it is the window's brightest. A pixel of 0 is dark in either case.
                const bool dark = p == 0 || (spread > tSpread ? level >= p : level < tLevel && p < tLevel);
                ASSERT_EQ(contrast.Pixels[i], dark ? 0 : 255) << i;
            }
            // Min-max mean, also with a factor that makes thresholds negative.
            const IntegralImage table = IntegralImage::FromGray(image);
            // The factors drive the threshold to both ends. With -0.4 a bracket of 100 gives
            // -39.5, which is stored as 0; with 1.7 a bracket of 200 gives 340.5, which is capped
            // at 255.
            for (const float k : {0.9f, 1.7f, -0.4f}) {
                GrayImage thresholds;
                const GrayImage minMaxMean = DocumentBinarizer::BinarizeMinMaxMean(image, r, thresholds, k);
                for (size_t i = 0; i < n; ++i) {
                    const int32_t x = static_cast<int32_t>(i % static_cast<size_t>(size.w));
                    const int32_t y = static_cast<int32_t>(i / static_cast<size_t>(size.w));
                    const float lo = los[i], hi = his[i], pf = image.Pixels[i], m = table.WindowMean(x, y, r);
                    // With lo 50, hi 150, pixel 100, mean 110 and k = 0.9 this is (100 * 155 / 255
                    // + 110) * 0.9 + 0.5, about 154.2, so the pixel comes out as 0. The expression
                    // is kept in single floats and in this order because the results are compared
                    // exactly.
                    const float t = std::min(255.0f, ((hi - lo) * (255.0f - pf) / 255.0f + m) * k + 0.5f);
                    ASSERT_EQ(thresholds.Pixels[i], static_cast<uint8_t>(std::clamp(SaturatingCast<int32_t>(t), 0, 255))) << i;
                    // The pixel is compared with the float threshold and not with the stored byte.
                    // For t = 100.5 the byte is 100; pixel 100 becomes 0 and pixel 101 becomes
                    // 255. A negative t makes every pixel light, a zero pixel included, although
                    // the stored threshold is 0.
                    ASSERT_EQ(minMaxMean.Pixels[i], t < pf ? 255 : 0) << i;
                }
            }
        }
    }
}

// Local contrast on pictures at and past the size up to which the window
// extremes are kept between its two passes (2^20 pixels; larger pictures
// make them again): both follow the plain rule. Half the picture is noise of
// full range, half a faint band, so that pixels are classed by both rules.
TEST(BinarizerTest, LocalContrastOfLargePicturesFollowsThePlainRule) {
    std::mt19937 rng(41);
    constexpr int32_t r = 2;
    // 1024 x 1024 is exactly 2^20 = 1048576 pixels, and one more row gives 1049600, so the two
    // heights lie on either side of the limit.
    for (const int32_t h : {1024, 1025}) {
        const int32_t w = 1024;
        GrayImage image = RandomPicture(rng, w, h);
        // The right half gets the levels 100 to 110, so windows lying wholly inside it have a
        // spread of at most 10, while windows in the noise usually span much more.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = w / 2; x < w; ++x) image.Pixels[static_cast<size_t>(x + y * w)] = static_cast<uint8_t>(100 + (x + 3 * y) % 11);
        // Separable brute-force extremes: along the rows, then down the columns.
        const size_t n = image.Pixels.size();
        // The least value of a window is the least of its rows' least values, so two passes give
        // the same extremes as the square window. With r = 2 that is 5 + 5 lookups per pixel where
        // the square needs 25, which matters at a million pixels.
        std::vector<uint8_t> rowLo(n), rowHi(n), los(n), his(n);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t lo = 255, hi = 0;
                for (int32_t u = std::max(0, x - r); u <= std::min(w - 1, x + r); ++u) {
                    lo = std::min(lo, image.Pixels[static_cast<size_t>(u + y * w)]);
                    hi = std::max(hi, image.Pixels[static_cast<size_t>(u + y * w)]);
                }
                rowLo[static_cast<size_t>(x + y * w)] = lo;
                rowHi[static_cast<size_t>(x + y * w)] = hi;
            }
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t lo = 255, hi = 0;
                // This pass reads the row extremes and not the picture, so the row pass has to be
                // finished for all rows first: the window reaches r rows below the current one.
                for (int32_t v = std::max(0, y - r); v <= std::min(h - 1, y + r); ++v) {
                    lo = std::min(lo, rowLo[static_cast<size_t>(x + v * w)]);
                    hi = std::max(hi, rowHi[static_cast<size_t>(x + v * w)]);
                }
                los[static_cast<size_t>(x + y * w)] = lo;
                his[static_cast<size_t>(x + y * w)] = hi;
            }
        GrayHistogram levels{}, spreads{};
        for (size_t i = 0; i < n; ++i) {
            ++levels[static_cast<size_t>((los[i] + his[i]) / 2)];
            ++spreads[static_cast<size_t>(his[i] - los[i])];
        }
        const int32_t tLevel = Binarizer::OtsuThreshold(levels), tSpread = Binarizer::OtsuThreshold(spreads);
        const GrayImage contrast = Binarizer::BinarizeLocalContrast(image, r);
        size_t darkPixels = 0;
        for (size_t i = 0; i < n; ++i) {
            const int32_t level = (los[i] + his[i]) / 2, spread = his[i] - los[i], p = image.Pixels[i];
            const bool dark = p == 0 || (spread > tSpread ? level >= p : level < tLevel && p < tLevel);
            ASSERT_EQ(contrast.Pixels[i], dark ? 0 : 255) << h << " at " << i;
            darkPixels += dark;
        }
        // These bounds ask for more than an eighth of the pixels in each class. Without them the
        // comparison above could pass on a picture that is nearly all dark or all light and so
        // tests little of the rule.
        EXPECT_GT(darkPixels, n / 8) << h;
        EXPECT_LT(darkPixels, n - n / 8) << h;
    }
}

TEST(MinMaxFilterTest, DirectAndBlockPathsAgree) {
    std::mt19937 rng(21);
    for (const int32_t w : {1, 2, 5, 19}) {
        const GrayImage image = RandomPicture(rng, w, 7);
        // The 3 x 3 entry point must equal the general one in its packed values. Widths 1 and 2
        // have no column with a neighbour on both sides, so each of their windows is clipped.
        EXPECT_EQ(MinMaxFilter::MinMax3x3(image), MinMaxFilter::Filter(image, 3)) << w;
        // An even side works as the next odd one.
        EXPECT_EQ(MinMaxFilter::Filter(image, 4), MinMaxFilter::Filter(image, 5)) << w;
    }
}

TEST(MinMaxFilterTest, SingleDarkPixelSpreadsOverItsWindow) {
    GrayImage image(20, 20, 200);
    image.Pixels[10 + 10 * 20] = 7;
    const MinMaxFilter filter(image, 5);
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            // Side 5 reaches two cells each way, so the pixel at (10, 10) is seen from columns and
            // rows 8 to 12, which is 25 positions.
            const bool near = x >= 8 && x <= 12 && y >= 8 && y <= 12;
            EXPECT_EQ(filter.MinAt(x, y), near ? 7 : 200) << x << "," << y;
            // One dark pixel leaves the maximum alone, since every window that holds it also holds
            // pixels of 200.
            EXPECT_EQ(filter.MaxAt(x, y), 200);
        }
    }
    // The corner's window is clipped to (r + 1) x (r + 1): the dark pixel at
    // (2, 2) reaches the corner with side 5 but not (3, 3) away with side 3.
    GrayImage corner(6, 6, 100);
    corner.Pixels[2 + 2 * 6] = 0;
    EXPECT_EQ(MinMaxFilter(corner, 5).MinAt(0, 0), 0);
    // With side 3 the corner's window covers columns and rows 0 and 1, so it stops one short of
    // the dark pixel.
    EXPECT_EQ(MinMaxFilter(corner, 3).MinAt(0, 0), 100);
    // A side of 0 is refused even for a picture with pixels, whereas a picture without pixels is
    // accepted and gives an empty result.
    EXPECT_THROW(MinMaxFilter(corner, 0), ArgumentOutOfRangeException);
    EXPECT_TRUE(MinMaxFilter(GrayImage(0, 0), 5).Values.empty());
}

TEST(MinMaxFilterTest, Histograms) {
    GrayImage image(4, 3);
    // The rows read 0 1 2 0, then 1 2 0 1, then 2 0 1 2. Each level occurs four times, and
    // neighbouring rows differ, so a rectangle read from the wrong row can be noticed.
    for (int i = 0; i < 12; ++i) image.Pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 3);
    const GrayHistogram all = MinMaxFilter::Histogram(image);
    EXPECT_EQ(all[0], 4);
    EXPECT_EQ(all[1], 4);
    EXPECT_EQ(all[2], 4);
    // Row 1 columns 1..2 hold 2 and 0.
    const GrayHistogram inside = MinMaxFilter::HistogramOfRectangle(&image, 1, 1, 2, 1);
    EXPECT_EQ(inside[2], 1);
    EXPECT_EQ(inside[0], 1);
    EXPECT_EQ(inside[1], 0);
    // Not wholly inside: from (max(x, 0), max(y, 0)) to the right and bottom edges.
    const GrayHistogram replaced = MinMaxFilter::HistogramOfRectangle(&image, -1, 2, 2, 5);
    // The requested rectangle starts at column -1 and passes the bottom edge, so its own width and
    // height are dropped. What is counted runs from (0, 2) to the edges: the last row with its
    // four pixels.
    EXPECT_EQ(replaced[0] + replaced[1] + replaced[2], 4);
    EXPECT_THROW(MinMaxFilter::HistogramOfRectangle(nullptr, 0, 0, 1, 1), InvalidOperationException);
}

TEST(MinMaxFilterTest, PercentileStretch) {
    const GrayImage flat(5, 5, 90);
    // In a flat picture the low and high levels coincide and leave no range to stretch, so the
    // pixels must come back unchanged.
    EXPECT_EQ(MinMaxFilter::PercentileStretch(flat, 0.03f).Pixels, flat.Pixels);
    GrayImage ramp(100, 1);
    // The ramp holds each level from 50 to 149 once, so cutting three pixels at each end can be
    // counted off by hand.
    for (int i = 0; i < 100; ++i) ramp.Pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(50 + i);
    // n = 3: low 52, high 147.
    const GrayImage stretched = MinMaxFilter::PercentileStretch(ramp, 0.03f);
    EXPECT_EQ(stretched.Pixels[0], 0);
    EXPECT_EQ(stretched.Pixels[2], 0);
    // Pixel 50 has level 100, and 48 * 255 / 95 gives 128 in integer division. Levels at or below
    // 52 end at 0 and those at or above 147 at 255, as the neighbouring checks show.
    EXPECT_EQ(stretched.Pixels[50], (100 - 52) * 255 / 95);
    EXPECT_EQ(stretched.Pixels[97], 255);
    EXPECT_EQ(stretched.Pixels[99], 255);
}

TEST(MinMaxFilterTest, NormalizeAndFloatStretch) {
    ShortGrid s(3, 1);
    s.Cells = {10, 20, 30};
    // The middle cell is (20 - 10) * 255 / 20 = 127.5, cut to 127 in the short grid. The float
    // grid below keeps the half.
    EXPECT_EQ(MinMaxFilter::NormalizeShort(s).Cells, (std::vector<int16_t>{0, 127, 255}));
    ShortGrid same(2, 1, 4);
    // Equal cells have no range to spread, so they are expected back as they were and not as 0.
    EXPECT_EQ(MinMaxFilter::NormalizeShort(same).Cells, same.Cells);
    FloatGrid f(3, 1);
    f.Cells = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(MinMaxFilter::NormalizeFloat(f).Cells, (std::vector<float>{0.0f, 127.5f, 255.0f}));

    FloatGrid flat(2, 2, 3.6f);
    // A flat grid is not stretched; its 3.6 is rounded to the nearest grey level, 4. The first 4
    // in the expected vector is the number of cells, the second the level.
    EXPECT_EQ(MinMaxFilter::StretchFloatToGray(flat, 256, 0.01f).Pixels, std::vector<uint8_t>(4, 4));
    FloatGrid ramp(4, 1);
    // Four levels spread over 0..255 lie 255 / 3 = 85 apart, which gives the expected steps.
    ramp.Cells = {0.0f, 1.0f, 2.0f, 3.0f};
    // Levels 4: q = 0, 1, 2, 3 (the top clamped to L - 1); n = 1: low 0, high 3.
    EXPECT_EQ(MinMaxFilter::StretchFloatToGray(ramp, 4, 0.01f).Pixels, (std::vector<uint8_t>{0, 85, 170, 255}));
    EXPECT_THROW(MinMaxFilter::StretchFloatToGray(ramp, 0, 0.01f), ArgumentOutOfRangeException);
}

TEST(IntegralImageTest, WindowSumsMatchBruteForce) {
    std::mt19937 rng(5);
    const GrayImage image = RandomPicture(rng, 23, 17);
    const IntegralImage integral = IntegralImage::FromGray(image);
    const IntegralImage fromFloat = IntegralImage::FromFloat(ToFloatGrid(image));
    // The centres stay inside the 23 x 17 picture, as a centre outside it is refused. Radii up to
    // 30 exceed both sides, so the trials mix small windows, clipped ones and ones that cover
    // everything.
    std::uniform_int_distribution<int> dx(0, 22), dy(0, 16), dr(0, 30);
    for (int trial = 0; trial < 400; ++trial) {
        const int32_t x = dx(rng), y = dy(rng), r = dr(rng);
        int64_t sum = 0, count = 0;
        for (int32_t v = std::max(0, y - r); v <= std::min(16, y + r); ++v) {
            for (int32_t u = std::max(0, x - r); u <= std::min(22, x + r); ++u) {
                sum += image.Pixels[static_cast<size_t>(u + v * 23)];
                ++count;
            }
        }
        const WindowTotal t = integral.WindowSum(x, y, r);
        // Exact comparison is sound here: the cells are whole numbers and the largest sum possible
        // is 23 * 17 * 255 = 99705, which a double holds without rounding. The table built from
        // floats must agree for the same reason.
        ASSERT_EQ(t.Sum, static_cast<double>(sum));
        ASSERT_EQ(t.Count, static_cast<double>(count));
        ASSERT_EQ(fromFloat.WindowSum(x, y, r).Sum, t.Sum);
        // The mean is a quotient that may be rounded along another path, so it is compared within
        // a few float steps and not to the bit.
        ASSERT_FLOAT_EQ(integral.WindowMean(x, y, r), static_cast<float>(sum) / static_cast<float>(count));
    }
}

// Single-float sums drifted by over a hundred grey levels across a
// 12-megapixel picture; the window means of a flat picture stay exact.
TEST(IntegralImageTest, FlatLargePictureKeepsExactMeans) {
    // The total is 200 * 12000000 = 2.4e9. That is past 2^24, up to which a float holds every
    // whole number, and past the largest signed 32-bit value, so a narrower accumulator would show
    // in the means.
    const GrayImage flat(4000, 3000, 200);
    const IntegralImage integral = IntegralImage::FromGray(flat);
    for (const auto& [x, y] : {std::pair{0, 0}, {3999, 2999}, {2000, 1500}, {3990, 10}, {10, 2990}}) {
        EXPECT_EQ(integral.WindowMean(x, y, 7), 200.0f) << x << "," << y;
        // Radius 2500 around the centre covers the whole picture, and from the corners it is
        // clipped on two sides. Dividing by the clipped count is what keeps the mean at 200.
        EXPECT_EQ(integral.WindowMean(x, y, 2500), 200.0f) << x << "," << y;
    }
    EXPECT_EQ(integral.WindowSum(3999, 2999, 5000).Sum, 200.0 * 12000000.0);
}

// Sums of float cells are not exact: the rows made one at a time must give
// the whole table's window sums to the bit (the binarizers depend on it),
// for windows narrower and wider than the picture.
TEST(IntegralImageTest, RollingRowsGiveTheTablesSumsToTheBit) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> level(0.0f, 1.0f);
    for (const auto& [w, h, r] : {std::tuple{37, 29, 0}, {37, 29, 1}, {61, 40, 5}, {20, 7, 12}, {1, 9, 2}}) {
        FloatGrid grid(w, h);
        // Fractional cells make the sums round, so the result depends on the order of the
        // additions. Whole numbers would hide a different order.
        for (float& v : grid.Cells) v = level(rng) * level(rng);
        const IntegralImage table = IntegralImage::FromFloat(grid);
        RollingWindowSums<double> rows(w, h, r);
        for (int32_t y = 0; y < h; ++y) {
            // Rows are bounded half-open, y1 included and y2 not. With r = 1 the window of row 0
            // runs from 0 to 2, that is rows 0 and 1; at the bottom y2 stops at h.
            const auto y1 = static_cast<size_t>(std::max(0, y - r)), y2 = static_cast<size_t>(std::min(h, y + r + 1));
            // Rows() is one ahead of the picture rows added, so the next source row is Rows() - 1.
            // For y2 = 2 the loop ends at Rows() = 3, with picture rows 0 and 1 added. Rows go in
            // just before the first window that needs them, and y1 never moves back, so older rows
            // are not asked for again.
            while (rows.Rows() <= static_cast<int32_t>(y2)) {
                const float* source = grid.Cells.data() + static_cast<size_t>(rows.Rows() - 1) * static_cast<size_t>(w);
                rows.AddRow([source](size_t x) { return static_cast<double>(source[x]); });
            }
            for (int32_t x = 0; x < w; ++x) {
                const auto x1 = static_cast<size_t>(std::max(0, x - r)), x2 = static_cast<size_t>(std::min(w, x + r + 1));
                // The doubles are compared exactly; a tolerance here would defeat the purpose of
                // the test.
                ASSERT_EQ(rows.Sum(x1, y1, x2, y2), table.WindowSum(x, y, r).Sum) << w << "x" << h << " r" << r;
            }
        }
    }
}

TEST(IntegralImageTest, ClippedCountsAndBadQueries) {
    const IntegralImage integral = IntegralImage::FromGray(GrayImage(5, 5, 8));
    // Around the corner a radius of 1 leaves 2 x 2 cells, around the centre 3 x 3, and a radius of
    // 100 is clipped to all 25.
    EXPECT_EQ(integral.WindowSum(0, 0, 1).Count, 4.0f);
    EXPECT_EQ(integral.WindowSum(2, 2, 1).Count, 9.0f);
    EXPECT_EQ(integral.WindowSum(2, 2, 100).Count, 25.0f);
    // The mean divides by the four cells really summed, 32 / 4 = 8. Dividing by the unclipped nine
    // would darken the rim.
    EXPECT_EQ(integral.WindowMean(0, 0, 1), 8.0f);
    EXPECT_THROW(integral.WindowSum(2, 2, -1), ArgumentOutOfRangeException);
    // A window may hang over the edge, but its centre may not: a centre outside the picture throws
    // and is not moved inside. In an empty picture no centre is valid, so even (0, 0) throws.
    EXPECT_THROW(integral.WindowSum(9, 2, 1), ArgumentOutOfRangeException);
    EXPECT_THROW(integral.WindowSum(2, -3, 1), ArgumentOutOfRangeException);
    const IntegralImage empty = IntegralImage::FromGray(GrayImage(0, 0));
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_THROW(empty.WindowSum(0, 0, 1), ArgumentOutOfRangeException);
}

TEST(ImageResamplerTest, BilinearSamplePositions) {
    // Each column holds 10 x its index, so the output shows where it sampled.
    GrayImage image(10, 10);
    for (int32_t y = 0; y < 10; ++y) {
        // All rows are alike, so interpolating between rows changes nothing and the output depends
        // on the column position alone.
        for (int32_t x = 0; x < 10; ++x) image.Pixels[static_cast<size_t>(x + y * 10)] = static_cast<uint8_t>(10 * x);
    }
    // The step is (10 - 1) / 5 = 1.8 and not 10 / 5, so the last sample falls at 7.2 and the right
    // edge is not reached.
    const GrayImage small = ImageResampler::ResizeBilinear(image, 5, 5);
    // x = 0, 1.8, 3.6, 5.4, 7.2 -> 0, 18, 36, 54, 72 (truncated; float may land just below).
    const std::vector<int> expected = {0, 18, 36, 54, 72};
    for (int32_t j = 0; j < 5; ++j) EXPECT_NEAR(small.Pixels[static_cast<size_t>(j)], expected[static_cast<size_t>(j)], 1) << j;
    // One-pixel sides stay inside the picture.
    EXPECT_EQ(ImageResampler::ResizeBilinear(GrayImage(1, 1, 77), 4, 3).Pixels, std::vector<uint8_t>(12, 77));
    // A target without width gives a picture without pixels, while a source without pixels is an
    // error, as there is nothing to sample.
    EXPECT_EQ(ImageResampler::ResizeBilinear(image, 0, 5).Pixels.size(), 0u);
    EXPECT_THROW(ImageResampler::ResizeBilinear(GrayImage(0, 0), 2, 2), ArgumentException);
}

// Enlarged, reduced and one-pixel pictures against the weighted sum of the
// four neighbours written out pixel by pixel.
TEST(ImageResamplerTest, BilinearEqualsFourNeighbourWeights) {
    std::mt19937 random(21);
    for (const auto [w, h, tw, th] : {std::tuple{1, 1, 3, 2}, {1, 9, 4, 18}, {7, 1, 14, 1}, {23, 11, 46, 11},
                                      {40, 30, 17, 9}, {16, 16, 16, 16}, {61, 5, 122, 5}, {6, 33, 6, 66}}) {
        GrayImage image(w, h);
        // The generator's raw output is fixed by the standard, so these pictures are the same with
        // every standard library, which is not promised for the distributions used elsewhere.
        for (auto& p : image.Pixels) p = static_cast<uint8_t>(random() % 256);
        GrayImage plain(tw, th);
        // The step counts gaps between source pixels over target pixels. Even at equal size it is
        // not 1: for 16 to 16 it is 15 / 16, so the result is resampled and not a copy. A
        // one-pixel side gives step 0.
        const float sy = static_cast<float>(h - 1) / static_cast<float>(th);
        const float sx = static_cast<float>(w - 1) / static_cast<float>(tw);
        auto at = [&](int32_t x, int32_t y) {
            // Coordinates are never negative here, so just the upper side is clamped. On a
            // one-pixel side x0 + 1 is already outside, and the clamp repeats the single column or
            // row.
            return static_cast<float>(image.Pixels[static_cast<size_t>(std::min(x, w - 1) + std::min(y, h - 1) * w)]);
        };
        for (int32_t i = 0; i < th; ++i)
            for (int32_t j = 0; j < tw; ++j) {
                const float fx = sx * static_cast<float>(j), fy = sy * static_cast<float>(i);
                const int32_t x0 = static_cast<int32_t>(fx), y0 = static_cast<int32_t>(fy);
                const float dx = fx - static_cast<float>(x0), dy = fy - static_cast<float>(y0);
                // At fx = 1.8 between levels 10 and 20, with dy = 0, the weights 0.2 and 0.8 give
                // 2 + 16 = 18. The value is then cut and not rounded, and the pictures must match
                // exactly, so a different grouping of the float terms could shift a pixel by one.
                const float v = at(x0, y0) * (1 - dx) * (1 - dy) + at(x0 + 1, y0) * dx * (1 - dy) +
                                at(x0, y0 + 1) * dy * (1 - dx) + at(x0 + 1, y0 + 1) * dx * dy;
                plain.Pixels[static_cast<size_t>(j + i * tw)] = static_cast<uint8_t>(std::clamp(SaturatingCast<int32_t>(v), 0, 255));
            }
        EXPECT_EQ(ImageResampler::ResizeBilinear(image, tw, th).Pixels, plain.Pixels) << w << "x" << h;
    }
}

TEST(ImageResamplerTest, Nearest) {
    GrayImage image(4, 2);
    for (int i = 0; i < 8; ++i) image.Pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    // Halving takes source columns 0 and 2 of row 0, with no averaging; doubling repeats each
    // column twice.
    EXPECT_EQ(ImageResampler::ResizeNearest(image, 2, 1).Pixels, (std::vector<uint8_t>{0, 2}));
    EXPECT_EQ(ImageResampler::ResizeNearest(image, 8, 2).Pixels,
              (std::vector<uint8_t>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7}));
    EXPECT_EQ(ImageResampler::ResizeNearest(GrayImage(1, 1, 5), 3, 3).Pixels, std::vector<uint8_t>(9, 5));
}

TEST(KernelConvolutionTest, FlatPictureWithMatchingBorderGivesZero) {
    ShortGrid flat(6, 4, 255);
    // The border value equals the fill, so a window hanging over the edge sees the same 255
    // everywhere as an inner one, and the rim needs no separate expectation.
    const ShortGrid out = KernelConvolution::Convolve(flat, KernelConvolution::Second(), 1, 255);
    EXPECT_EQ(out.Cells, std::vector<int16_t>(24, 0));
    // No passes: a copy.
    EXPECT_EQ(KernelConvolution::Convolve(flat, KernelConvolution::Second(), 0, 0).Cells, flat.Cells);
}

TEST(KernelConvolutionTest, MatchesDirectSumAndChainsPassesInPlace) {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> d(0, 255);
    ShortGrid g(7, 5);
    for (int16_t& v : g.Cells) v = static_cast<int16_t>(d(rng));
    const ConvolutionKernel& k = KernelConvolution::First();
    // Cells outside the grid read as 9, the same border value that is passed to the calls under
    // test; the two must be changed together.
    const auto at = [&](const ShortGrid& s, int32_t x, int32_t y) -> int32_t {
        return x < 0 || y < 0 || x >= s.Width || y >= s.Height ? 9 : s.At(x, y);
    };
    const auto convolve = [&](const ShortGrid& src, int32_t x, int32_t y) {
        int32_t b = 0;
        for (int32_t o = 0; o < 3; ++o) {
            // Weights are laid out row by row and applied without mirroring: weight 0 meets the
            // cell up and to the left of the centre.
            for (int32_t t = 0; t < 3; ++t) b += at(src, x + t - 1, y + o - 1) * k.Weights[static_cast<size_t>(o * 3 + t)];
        }
        // Adding a half and cutting toward zero is not symmetric: 2.6 becomes 3, but -2.6 becomes
        // -2.1 and then -2. An implementation rounding negatives to the nearest number would fail
        // here.
        return static_cast<int16_t>(static_cast<int32_t>(static_cast<float>(b) * k.Scale + 0.5f));
    };
    ShortGrid once(7, 5);
    for (int32_t y = 0; y < 5; ++y) {
        // The first pass reads the untouched input and writes elsewhere, so the order of the cells
        // does not matter yet.
        for (int32_t x = 0; x < 7; ++x) once.At(x, y) = convolve(g, x, y);
    }
    EXPECT_EQ(KernelConvolution::Convolve(g, k, 1, 9).Cells, once.Cells);
    // The second pass reads cells it has already rewritten.
    ShortGrid twice = once;
    for (int32_t y = 0; y < 5; ++y) {
        // Source and target are the same grid, so the cells above and to the left are already new
        // while those to the right and below are still from the first pass. Going row by row from
        // the top left is therefore part of the expected result.
        for (int32_t x = 0; x < 7; ++x) twice.At(x, y) = convolve(twice, x, y);
    }
    EXPECT_EQ(KernelConvolution::Convolve(g, k, 2, 9).Cells, twice.Cells);
    // Kernels wider than high and higher than wide, one pass.
    for (const ConvolutionKernel& wide : {ConvolutionKernel{5, 1, {1, -2, 3, -2, 1}, 0.5f},
                                          ConvolutionKernel{1, 5, {2, 1, -6, 1, 2}, 1.0f}}) {
        ShortGrid expected(7, 5);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 7; ++x) {
                // The centre sits at half the width and half the height in integer division: a 5 x
                // 1 kernel reaches two columns each way and no rows, a 1 x 5 kernel the reverse.
                int32_t b = 0;
                for (int32_t o = 0; o < wide.Height; ++o)
                    for (int32_t t = 0; t < wide.Width; ++t)
                        b += at(g, x + t - wide.Width / 2, y + o - wide.Height / 2) *
                             wide.Weights[static_cast<size_t>(o * wide.Width + t)];
                expected.At(x, y) = static_cast<int16_t>(static_cast<int32_t>(static_cast<float>(b) * wide.Scale + 0.5f));
            }
        EXPECT_EQ(KernelConvolution::Convolve(g, wide, 1, 9).Cells, expected.Cells) << wide.Width;
    }
}

TEST(IntegralImageTest, WindowMeansAreTheWindowMeanOfEveryCell) {
    std::mt19937 rng(29);
    std::uniform_real_distribution<float> d(0.0f, 3000.0f);
    struct Size2 { int32_t w, h; };
    for (const Size2 size : {Size2{1, 1}, Size2{1, 6}, Size2{9, 4}, Size2{23, 17}}) {
        FloatGrid grid(size.w, size.h);
        for (float& v : grid.Cells) v = d(rng);
        const IntegralImage integral = IntegralImage::FromFloat(grid);
        // Radius 0 is a window of a single cell and radius 40 covers each of these grids
        // completely; the radii between them mix clipped and whole windows.
        for (const int32_t r : {0, 1, 2, 7, 40}) {
            const FloatGrid means = integral.WindowMeans(r);
            ASSERT_EQ(means.Cells.size(), grid.Cells.size());
            for (int32_t y = 0; y < size.h; ++y)
                for (int32_t x = 0; x < size.w; ++x)
                    ASSERT_EQ(means.At(x, y), integral.WindowMean(x, y, r)) << size.w << "x" << size.h << " r " << r;
        }
        EXPECT_THROW(integral.WindowMeans(-1), ArgumentOutOfRangeException);
    }
}

TEST(KernelConvolutionTest, OnePassOfGrayPixelsMatchesDirectSumAtEverySize) {
    std::mt19937 rng(17);
    // Grids with no inner column or row, one, and many; kernels of the
    // locator, a 5 x 3 one, one whose sums wrap and saturate, one of 16-bit
    // weights whose results wrap in 16 bits, and one whose scaled sums
    // saturate in 32 bits.
    const std::vector<ConvolutionKernel> kernels{KernelConvolution::First(), KernelConvolution::Second(),
                                                 KernelConvolution::Third(),
                                                 ConvolutionKernel{5, 3, {1, 0, -2, 0, 1, 2, 1, -9, 1, 2, 0, 1, 3, 1, 0}, 0.25f},
                                                 ConvolutionKernel{3, 3, {1 << 24, -(1 << 26), 1 << 27, 5, 1 << 28, 7, -3, 1 << 23, 9}, 300.0f},
                                                 ConvolutionKernel{3, 3, {4000, -3000, 32767, -32768, 1, 2, 3, 4000, -4000}, 1.0f},
                                                 ConvolutionKernel{3, 3, {-5, 7, 9, 11, -30, 2, 1, 3, 6}, 3.0e6f}};
    struct Size2 { int32_t w, h; };
    for (const Size2 size : {Size2{1, 1}, Size2{2, 7}, Size2{3, 3}, Size2{7, 2}, Size2{37, 19}, Size2{66, 4}}) {
        const GrayImage image = RandomPicture(rng, size.w, size.h);
        for (size_t k = 0; k < kernels.size(); ++k) {
            const ConvolutionKernel& kernel = kernels[k];
            // The border grows with the kernel's index from 0 to 360. The last two values, 300 and
            // 360, do not fit a grey level, so the gray path must carry the border at 16 bits and
            // not as a pixel.
            const int16_t border = static_cast<int16_t>(k * 60);
            ShortGrid expected(size.w, size.h);
            for (int32_t y = 0; y < size.h; ++y)
                for (int32_t x = 0; x < size.w; ++x) {
                    int32_t b = 0;
                    for (int32_t o = 0; o < kernel.Height; ++o)
                        for (int32_t t = 0; t < kernel.Width; ++t) {
                            const int32_t u = x + t - kernel.Width / 2, v = y + o - kernel.Height / 2;
                            const int32_t cell = u < 0 || v < 0 || u >= size.w || v >= size.h
                                                     ? border
                                                     : image.Pixels[static_cast<size_t>(u + v * size.w)];
                            // The large weights overflow 32 bits, which is undefined for plain
                            // signed arithmetic, hence the wrapping helpers. A cell of 200 times 1
                            // << 28 is 12.5 times 2^32 and wraps to -2147483648.
                            b = WrappingAdd(b, WrappingMul(cell, kernel.Weights[static_cast<size_t>(o * kernel.Width + t)]));
                        }
                    // The two narrowings differ on purpose of the expected rule: the float is
                    // first held to the 32-bit range, then the low 16 bits are kept. A sum beyond
                    // the upper limit becomes 2147483647 and ends as -1, not as 32767.
                    expected.At(x, y) =
                        static_cast<int16_t>(SaturatingCast<int32_t>(static_cast<float>(b) * kernel.Scale + 0.5f));
                }
            EXPECT_EQ(KernelConvolution::ConvolveGray(image, kernel, border).Cells, expected.Cells)
                << size.w << "x" << size.h << " kernel " << k;
            // The route through a short grid must give the same cells as the direct gray route
            // above, so both are held to one expectation.
            EXPECT_EQ(KernelConvolution::Convolve(ImageOps::ToShortGrid(image), kernel, 1, border).Cells, expected.Cells)
                << size.w << "x" << size.h << " kernel " << k;
        }
    }
    // The picture claims 3 x 3 pixels but carries four, so it has to be refused before any window
    // is read.
    EXPECT_THROW(KernelConvolution::ConvolveGray(GrayImage(3, 3, std::vector<uint8_t>(4)), kernels[0], 0),
                 ArgumentException);
}

TEST(HistogramAnalysisTest, FlattenBackgroundIsTheStretchedDifferenceFromTheNormalisedBackground) {
    std::mt19937 rng(23);
    struct Size2 { int32_t w, h; };
    for (const Size2 size : {Size2{1, 1}, Size2{2, 9}, Size2{41, 17}}) {
        for (const int hi : {255, 90}) {
            const GrayImage image = RandomPicture(rng, size.w, size.h, 10, hi);
            ShortGrid g = ImageOps::ToShortGrid(image);
            const ShortGrid n =
                MinMaxFilter::NormalizeShort(KernelConvolution::Convolve(g, KernelConvolution::Second(), 1, 255));
            // The background was computed from the unchanged grid above; this loop overwrites that
            // grid, so it must come second. Differences may be negative, which the 16-bit cells
            // can hold, and they are normalised again before becoming grey levels.
            for (size_t i = 0; i < g.Cells.size(); ++i) g.Cells[i] = static_cast<int16_t>(g.Cells[i] - n.Cells[i]);
            const GrayImage expected =
                MinMaxFilter::PercentileStretch(ImageOps::ShortToGray(MinMaxFilter::NormalizeShort(g)), 0.03f);
            EXPECT_EQ(HistogramAnalysis::FlattenBackground(image).Pixels, expected.Pixels) << size.w << "x" << size.h;
        }
    }
}

TEST(HistogramAnalysisTest, MergeBinsAndDominantShare) {
    std::vector<int32_t> h(8, 0);
    h[0] = 1;
    h[1] = 2;
    // The bins add up to 8 pixels, the total against which the shares below are measured.
    h[6] = 5;
    EXPECT_EQ(HistogramAnalysis::MergeBins(h, 1), (std::vector<int32_t>{3, 0, 0, 5}));
    EXPECT_EQ(HistogramAnalysis::MergeBins(h, 2), (std::vector<int32_t>{3, 5}));
    EXPECT_EQ(HistogramAnalysis::MergeBins(h, 0), h);
    // Six bins do not divide into groups of 2^2 = 4, so the call throws and does not leave a
    // partial group at the end.
    EXPECT_THROW(HistogramAnalysis::MergeBins(std::vector<int32_t>(6, 1), 2), ArgumentOutOfRangeException);
    // Pairs of at least 0.1 x 8 pixels: 3 and 5.
    EXPECT_FLOAT_EQ(HistogramAnalysis::DominantBinShare(h, 1, 0.05f), 1.0f);
    // Pairs of at least 0.5 x 8: only 5.
    EXPECT_FLOAT_EQ(HistogramAnalysis::DominantBinShare(h, 1, 0.25f), 5.0f / 8.0f);
}

TEST(HistogramAnalysisTest, DominantLevels) {
    GrayImage bw(16, 16);
    // Two levels share the picture equally, 128 pixels each out of 256, so they clearly dominate.
    // The method's answer is a negation, hence false.
    for (size_t i = 0; i < bw.Pixels.size(); ++i) bw.Pixels[i] = i % 2 ? 255 : 0;
    EXPECT_FALSE(HistogramAnalysis::HasNoDominantLevels(bw));
    GrayImage spread(16, 16);
    // Each of the 256 levels occurs exactly once, so no level stands out and the answer is true.
    for (size_t i = 0; i < spread.Pixels.size(); ++i) spread.Pixels[i] = static_cast<uint8_t>(i);
    EXPECT_TRUE(HistogramAnalysis::HasNoDominantLevels(spread));
}

TEST(HistogramAnalysisTest, FlattenBackgroundKeepsSizeAndStretches) {
    std::mt19937 rng(9);
    // A bright gradient with dark bars.
    GrayImage image(40, 20);
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            // Of the four-column stripes with odd number, those starting at 12, 20 and 28 are
            // bars; the bounds on x rule out the ones at 4 and 36.
            const bool bar = (x / 4) % 2 == 1 && x > 8 && x < 32;
            // Bars run from 42 to 61 and the background from 120 to 237, so every value fits a
            // byte and the bars stay darker than the background everywhere.
            image.Pixels[static_cast<size_t>(x + y * 40)] = static_cast<uint8_t>(bar ? 30 + x : 120 + 3 * x);
        }
    }
    const GrayImage flat = HistogramAnalysis::FlattenBackground(image);
    ASSERT_EQ(flat.Width, 40);
    ASSERT_EQ(flat.Height, 20);
    // Reaching both 0 and 255 shows that the result was stretched to the full range, which the
    // input does not span.
    EXPECT_EQ(*std::min_element(flat.Pixels.begin(), flat.Pixels.end()), 0);
    EXPECT_EQ(*std::max_element(flat.Pixels.begin(), flat.Pixels.end()), 255);
    EXPECT_EQ(HistogramAnalysis::FlattenBackground(GrayImage(0, 0)).Pixels.size(), 0u);
    const GrayImage one = HistogramAnalysis::FlattenBackground(GrayImage(1, 1, 40));
    // A single pixel has no range to stretch, so the test asks for its presence and leaves its
    // level open.
    EXPECT_EQ(one.Pixels.size(), 1u);
    (void)rng;
}

}  // namespace
}  // namespace zelkar::recognition
