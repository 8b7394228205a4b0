// Global, local and multi-scale binarizers on synthetic pictures.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/document_binarizer.hpp"
#include "recognition/core/integral_image.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

// Dark bars three columns wide every six columns between x = 10 and x = w - 10,
// over a background; `shade` gives (bar, background) at each column.
struct Bars {
    GrayImage image;
    // The expected class of each pixel, indexed like the picture by x + y * w, so that Mismatches
    // can compare the two element by element.
    std::vector<bool> dark;
};

// The generator is seeded by the caller, so a picture is the same on every run of one standard
// library. Noise of 0 draws no random numbers and leaves the two levels exact.
Bars MakeBars(int32_t w, int32_t h, const std::function<std::pair<int, int>(int32_t)>& shade, int noise = 0,
              uint32_t seed = 1) {
    Bars b{GrayImage(w, h), std::vector<bool>(static_cast<size_t>(w) * h)};
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(-noise, noise);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // At w = 70 the bars start at 10, 16 and so on up to 58. That last one is cut by the
            // margin to the two columns 58 and 59.
            const bool bar = x >= 10 && x < w - 10 && (x - 10) % 6 < 3;
            const auto [fg, bg] = shade(x);
            const size_t i = static_cast<size_t>(x + y * w);
            // Clamping comes before the narrowing cast; otherwise a level pushed below 0 or above
            // 255 by noise would wrap round to the opposite end.
            b.image.Pixels[i] = static_cast<uint8_t>(std::clamp((bar ? fg : bg) + (noise ? d(rng) : 0), 0, 255));
            b.dark[i] = bar;
        }
    }
    return b;
}

// Pixels whose class differs from the bars, in columns [x0, x1) (all by default).
int Mismatches(const GrayImage& out, const Bars& b, int32_t x0 = 0, int32_t x1 = 1 << 30) {
    int n = 0;
    for (int32_t y = 0; y < out.Height; ++y) {
        // The default end of 1 << 30 is cut to the picture width here, so callers may leave the
        // range open.
        for (int32_t x = std::max(0, x0); x < std::min(out.Width, x1); ++x) {
            const size_t i = static_cast<size_t>(x + y * out.Width);
            // A pixel counts as dark at exactly 0 and as light at any other value.
            // OnlyBlackAndWhite is the separate check for stray levels.
            n += (out.Pixels[i] == 0) != b.dark[i] ? 1 : 0;
        }
    }
    return n;
}

bool OnlyBlackAndWhite(const GrayImage& image) {
    for (const uint8_t p : image.Pixels) {
        if (p != 0 && p != 255) return false;
    }
    return true;
}

GrayImage TwoLevels(uint8_t a, uint8_t b) {
    GrayImage image(8, 8);
    // The width is even, so odd and even indices fall into fixed columns: one-pixel stripes with
    // 32 pixels of each level.
    for (size_t i = 0; i < image.Pixels.size(); ++i) image.Pixels[i] = i % 2 ? b : a;
    return image;
}

// The local-statistics rule written out over whole summed-area tables.
GrayImage PlainLocalStatistics(const GrayImage& image, int32_t radius, GrayImage& thresholds, float n) {
    const int32_t w = image.Width, h = image.Height;
    // The mask is 0 where the surroundings have contrast and 255 elsewhere. Only the pixels marked
    // 0 enter the statistics below.
    const GrayImage mask = DocumentBinarizer::ContrastMask(image, 1);
    const IntegralImage maskSums = IntegralImage::FromGray(mask);
    FloatGrid f(w, h), g(w, h);
    std::vector<int32_t> ne(static_cast<size_t>(w) * h);
    std::vector<float> e(ne.size());
    const auto high = [&](size_t i) { return mask.Pixels[i] == 0; };
    // Levels are scaled to 0..1, and pixels without contrast are entered as 0 so that they add
    // nothing to a window sum.
    for (size_t i = 0; i < ne.size(); ++i) f.Cells[i] = high(i) ? static_cast<float>(image.Pixels[i]) / 255.0f : 0.0f;
    const IntegralImage fSums = IntegralImage::FromFloat(f);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(x + y * w);
            const WindowTotal m = maskSums.WindowSum(x, y, radius);
            // Each pixel without contrast adds 255 to the mask sum, so count minus sum / 255 is
            // the number of those with contrast. A window of 9 with sum 1530 has 9 - 6 = 3. The
            // 0.5 rounds before truncation, and the lower limit of 1 keeps the division below
            // defined.
            ne[i] = std::max(1, static_cast<int32_t>(m.Count - m.Sum / 255 + 0.5));
            // The sum is divided by the pixels with contrast, not by the window size, which makes
            // this the mean level of those pixels alone.
            e[i] = static_cast<float>(fSums.WindowSum(x, y, radius).Sum) / static_cast<float>(ne[i]);
            // Each pixel is measured against the mean of the window around itself. The squares can
            // be summed only after this whole pass, hence the second table.
            const float d = static_cast<float>(image.Pixels[i]) / 255.0f - e[i];
            g.Cells[i] = high(i) ? d * d : 0.0f;
        }
    const IntegralImage gSums = IntegralImage::FromFloat(g);
    // The least number of contrast pixels a window needs to be judged: radius 30 with n = 0.1 asks
    // for 90, while radius 3 would give 0.9 and is raised to 3.
    const float nMin = std::max(3.0f, static_cast<float>(radius) * static_cast<float>(radius) * n);
    GrayImage out(w, h, 255);
    thresholds = GrayImage(w, h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(x + y * w);
            // The level is the local mean plus half the root of the averaged squares, so it rises
            // with the spread around the pixel.
            const float t = e[i] + std::sqrt(gSums.WindowMean(x, y, radius)) * 0.5f;
            // A pixel turns dark when its window has enough contrast pixels and its level is not
            // above t. In all other cases it stays 255 and its threshold stays 0.
            if (static_cast<float>(ne[i]) >= nMin && static_cast<float>(image.Pixels[i]) / 255.0f <= t) {
                out.Pixels[i] = 0;
                // The threshold goes back to the 0..255 scale with rounding, and clamping keeps
                // the cast from wrapping.
                thresholds.Pixels[i] = static_cast<uint8_t>(std::clamp(static_cast<int32_t>(t * 255.0f + 0.5f), 0, 255));
            }
        }
    return out;
}

// Bars of random widths and levels over a lit gradient with noise, and
// flat patches where no window holds enough high-contrast pixels.
GrayImage LabelPicture(int32_t w, int32_t h, uint32_t seed) {
    std::mt19937 rng(seed);
    GrayImage image(w, h);
    std::vector<int> column(static_cast<size_t>(w));
    for (int32_t x = 0; x < w;) {
        // Runs are 1 to 7 columns wide. About one in three is a dark bar of level 60, and the
        // others are light at 190 to 229.
        const int32_t run = 1 + static_cast<int32_t>(rng() % 7);
        const int level = rng() % 3 == 0 ? 60 : 190 + static_cast<int>(rng() % 40);
        // x moves on inside this loop, which is why the outer loop has no step of its own; the
        // second condition cuts the last run at the right side.
        for (int32_t k = 0; k < run && x < w; ++k) column[static_cast<size_t>(x++)] = level;
    }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Tiles of 97 by 83 pixels are flat where their column and row numbers add up to a
            // multiple of 3, which includes the tile at the top left.
            const bool flat = (x / 97 + y / 83) % 3 == 0;
            // The ramp adds -20 to 20 and jumps back every 41 diagonals, and the noise adds 0 to
            // 8. A light run can reach 229 + 20 + 8 = 257, so the clamp below is needed.
            const int v = (flat ? 200 : column[static_cast<size_t>(x)]) + (x + y) % 41 - 20 + static_cast<int>(rng() % 9);
            image.Pixels[static_cast<size_t>(x + y * w)] = static_cast<uint8_t>(std::clamp(v, 0, 255));
        }
    return image;
}

TEST(DocumentBinarizerTest, LocalStatisticsEqualTheRuleOverWholeTables) {
    // The last picture is past the size up to which levels are summed in integers.
    struct Case {
        int32_t w, h, radius;
        float n;
    };
    // The sizes take in a single column, a narrow tall picture where windows are clipped on both
    // sides, and a factor n small enough to judge windows with few contrast pixels.
    for (const Case c : {Case{97, 61, 6, 0.1f}, Case{240, 170, 30, 0.1f}, Case{31, 400, 30, 0.02f}, Case{1, 50, 3, 0.1f},
                         Case{1460, 1440, 30, 0.1f}}) {
        const GrayImage image = LabelPicture(c.w, c.h, static_cast<uint32_t>(c.w * 7 + c.h));
        GrayImage expected, actual;
        const GrayImage plain = PlainLocalStatistics(image, c.radius, expected, c.n);
        // The contrast radius of 1 must agree with the one fixed in PlainLocalStatistics, or the
        // two would work from different masks.
        EXPECT_EQ(DocumentBinarizer::BinarizeLocalStatistics(image, 1, c.radius, actual, c.n).Pixels, plain.Pixels) << c.w;
        EXPECT_EQ(actual.Pixels, expected.Pixels) << c.w;
        // The thresholds alone (no binary picture made) are the same.
        GrayImage alone(3, 3, 7);
        DocumentBinarizer::LocalStatistics(image, 1, c.radius, alone, c.n, nullptr);
        EXPECT_EQ(alone.Width, c.w);
        EXPECT_EQ(alone.Pixels, expected.Pixels) << c.w;
    }
}

// The local-mean rule written out over a whole summed-area table.
GrayImage PlainLocalMean(const GrayImage& image, int32_t r) {
    const int32_t w = image.Width, h = image.Height;
    const IntegralImage sums = IntegralImage::FromGray(image);
    std::vector<uint8_t> mean(image.Pixels.size()), spread(image.Pixels.size());
    std::array<int32_t, 256> hm{}, hs{};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(x + y * w);
            // The mean is rounded to a whole level before the spread is taken from it, so both
            // histograms count whole levels and the comparisons below are made on integers.
            const int32_t m = std::clamp(static_cast<int32_t>(sums.WindowMean(x, y, r) + 0.5f), 0, 255);
            mean[i] = static_cast<uint8_t>(m);
            spread[i] = static_cast<uint8_t>(std::abs(image.Pixels[i] - m));
            ++hm[mean[i]];
            ++hs[spread[i]];
        }
    // Two separate cuts are found: one over the local means, dividing dark areas from light ones,
    // and one over the distances to the mean, dividing busy places from even ones.
    const int32_t tLevel = Binarizer::OtsuThreshold(hm), tSpread = Binarizer::OtsuThreshold(hs);
    GrayImage out(w, h, 255);
    for (size_t i = 0; i < mean.size(); ++i) {
        const int32_t p = image.Pixels[i];
        // Level 0 is dark outright. In a busy place the pixel is dark when it is not above its
        // mean: with a spread cut of 30, level 50 under a mean of 110 has spread 60 and turns
        // dark. In an even place both the mean and the pixel must be below the level cut.
        const bool dark = p == 0 || (spread[i] > tSpread ? mean[i] >= p : mean[i] < tLevel && p < tLevel);
        if (dark) out.Pixels[i] = 0;
    }
    return out;
}

TEST(BinarizerTest, LocalMeanEqualsTheRuleOverAWholeTable) {
    // Pictures narrower than a window, with a few inner columns and with
    // many; the low-contrast one has means that round near halves.
    struct Case {
        int32_t w, h, r;
    };
    std::mt19937 rng(31);
    for (const Case c : {Case{1, 1, 0}, Case{7, 5, 0}, Case{7, 5, 3}, Case{12, 9, 2}, Case{67, 13, 5}, Case{150, 40, 20},
                         Case{200, 30, 3}}) {
        const GrayImage label = LabelPicture(c.w, c.h, static_cast<uint32_t>(c.w + 3 * c.h));
        GrayImage faint(c.w, c.h);
        // Four neighbouring levels, 120 to 123, give window means close to one another, where a
        // different rounding would change the class.
        for (uint8_t& p : faint.Pixels) p = static_cast<uint8_t>(120 + rng() % 4);
        // The cast gives both pointers the same type, which the braced list needs to be deduced.
        for (const GrayImage* image : {&label, static_cast<const GrayImage*>(&faint)})
            EXPECT_EQ(Binarizer::BinarizeLocalMean(*image, c.r).Pixels, PlainLocalMean(*image, c.r).Pixels)
                << c.w << "x" << c.h << " r " << c.r;
    }
}

TEST(BinarizerTest, AdaptiveEqualsTheRuleOverAWholeTable) {
    // Random pictures hold 0 and 255, which keep their class; factors that
    // raise, lower and flip the thresholds.
    struct Case {
        int32_t w, h, r;
    };
    std::mt19937 rng(32);
    for (const Case c : {Case{1, 1, 0}, Case{6, 4, 3}, Case{13, 9, 2}, Case{67, 13, 5}, Case{90, 20, 15}}) {
        const GrayImage label = LabelPicture(c.w, c.h, static_cast<uint32_t>(5 * c.w + c.h));
        GrayImage random(c.w, c.h);
        // One pixel in eight is forced to 0 or 255, far more often than evenly drawn levels would
        // give, so the fixed classes are met in small pictures too.
        for (uint8_t& p : random.Pixels) p = static_cast<uint8_t>(rng() % 8 == 0 ? (rng() % 2) * 255 : rng() % 256);
        // The tables depend on the picture alone and serve all three factors.
        const IntegralImage labelSums = IntegralImage::FromGray(label), randomSums = IntegralImage::FromGray(random);
        for (const float k : {0.05f, 0.5f, -0.3f})
            for (const auto& [image, sums] : {std::pair{&label, &labelSums}, std::pair{static_cast<const GrayImage*>(&random), &randomSums}}) {
                GrayImage expected(c.w, c.h, 0);
                for (int32_t y = 0; y < c.h; ++y)
                    for (int32_t x = 0; x < c.w; ++x) {
                        const size_t i = static_cast<size_t>(x + y * c.w);
                        const uint8_t pixel = image->Pixels[i];
                        const float p = pixel, m = sums->WindowMean(x, y, c.r);
                        // With p = 40, m = 120 and k = 0.5 the quotient is -80 / 335 = -0.24, the
                        // factor |(-0.24 - 1) * 0.5 + 1| = 0.38 and t about 46, so the pixel is
                        // dark. With p = m = 100 the factor is 0.5 and t = 50.5, so it is light.
                        // The order of the float operations must match for the pictures to be
                        // equal.
                        const float t = std::min(255.0f, m * std::fabs(((p - m) / (255.0f - (p - m)) - 1.0f) * k + 1.0f) + 0.5f);
                        // The two end levels are settled before the threshold is looked at: 255 is
                        // light and 0 is dark for any k.
                        if (pixel == 255 || (pixel != 0 && p > t)) expected.Pixels[i] = 255;
                    }
                EXPECT_EQ(Binarizer::BinarizeAdaptive(*image, c.r, k).Pixels, expected.Pixels)
                    << c.w << "x" << c.h << " r " << c.r << " k " << k;
            }
    }
}

TEST(DocumentBinarizerTest, DownscaleAndComponentRemovalEqualThePlainRules) {
    std::mt19937 rng(12);
    for (const int32_t f : {1, 2, 3, 7}) {
        const GrayImage image = LabelPicture(53, 38, static_cast<uint32_t>(f));
        const GrayImage small = DocumentBinarizer::DownscaleBlockMean(image, f);
        // Columns and rows that do not fill a block are dropped. At f = 7 the result is 7 by 5
        // pixels, and the last 4 columns and 3 rows go unused.
        ASSERT_EQ(small.Width, 53 / f);
        ASSERT_EQ(small.Height, 38 / f);
        for (int32_t y = 0; y < small.Height; ++y)
            for (int32_t x = 0; x < small.Width; ++x) {
                int sum = 0;
                for (int32_t v = 0; v < f; ++v)
                    for (int32_t u = 0; u < f; ++u) sum += image.Pixels[static_cast<size_t>(x * f + u + (y * f + v) * 53)];
                // Block means are cut to whole levels, not rounded, as the integer division here
                // does.
                EXPECT_EQ(small.Pixels[static_cast<size_t>(x + y * small.Width)], sum / (f * f)) << f;
            }
    }
    // Random dark specks and blobs; components judged by flood fills of a copy.
    for (const int density : {20, 45, 60}) {
        GrayImage image(70, 44, 255);
        for (uint8_t& p : image.Pixels) p = static_cast<int>(rng() % 100) < density ? 0 : 255;
        // FloodFill lightens what it visits, so it runs on a copy: each component is then met once
        // in the scan, at its first dark pixel. The verdict is written to the other copy, where
        // the fills leave no trace.
        GrayImage expected = image, work = image;
        std::vector<Point> points;
        for (int32_t y = 0; y < 44; ++y)
            for (int32_t x = 0; x < 70; ++x) {
                if (work.Pixels[static_cast<size_t>(x + y * 70)] != 0) continue;
                // Nothing of the component before may remain in the list, or its pixels would be
                // lightened with this one's.
                points.clear();
                const int32_t size = DocumentBinarizer::FloodFill(work, {x, y}, points);
                // Both limits are inclusive: components of 3 to 40 pixels stay as they are and the
                // others turn light.
                if (size < 3 || size > 40)
                    for (const Point& p : points) expected.Pixels[static_cast<size_t>(p.X + p.Y * 70)] = 255;
            }
        DocumentBinarizer::RemoveComponentsBySize(image, 3, 40);
        EXPECT_EQ(image.Pixels, expected.Pixels) << density;
    }
    // A picture-wide web of runs winding up and down (a component of many
    // thousand runs) beside stripes and specks, kept or lightened whole.
    GrayImage web(420, 300, 255);
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 420; ++x) {
            // Full rows every fourth line are tied together by uprights at every sixth column. The
            // uprights change places from one band to the next, so the web is one component
            // reached along winding ways.
            const bool maze = x < 300 && (y % 4 == 0 || (x % 6 == 0 && (y / 4 + x / 6) % 2 == 0));
            const bool stripe = x >= 310 && x % 9 < 3 && y > 5;
            // About one in fifty of the remaining pixels is a speck. Some touch the web or a
            // stripe and become part of it.
            if (maze || stripe || rng() % 50 == 0) web.Pixels[static_cast<size_t>(x + y * 420)] = 0;
        }
    // The first pair lightens the web, whose 75 full rows of 300 pixels alone are far above 1000.
    // The second is meant for large parts against specks, and the last keeps every component.
    for (const auto& [least, most] : {std::pair{2, 1000}, std::pair{200, 100000}, std::pair{1, 1 << 30}}) {
        GrayImage image = web, expected = web, work = web;
        std::vector<Point> points;
        for (int32_t y = 0; y < 300; ++y)
            for (int32_t x = 0; x < 420; ++x) {
                if (work.Pixels[static_cast<size_t>(x + y * 420)] != 0) continue;
                points.clear();
                const int32_t size = DocumentBinarizer::FloodFill(work, {x, y}, points);
                if (size < least || size > most)
                    for (const Point& p : points) expected.Pixels[static_cast<size_t>(p.X + p.Y * 420)] = 255;
            }
        DocumentBinarizer::RemoveComponentsBySize(image, least, most);
        EXPECT_EQ(image.Pixels, expected.Pixels) << least << ".." << most;
    }
}

TEST(BinarizerTest, OtsuLevels) {
    std::vector<int32_t> h(256, 0);
    h[10] = 5;
    h[100] = 5;
    // Any cut from 10 to 99 parts these two levels equally well, and the lowest of them is
    // returned. Level 10 itself belongs to the dark class.
    EXPECT_EQ(Binarizer::OtsuThreshold(h), 10);
    EXPECT_EQ(Binarizer::OtsuThresholdOfCounts(h), 10);
    h[200] = 20;  // the bright class dominates: the cut moves up between 100 and 200
    // A cut at 10 scores 5 * 25 * 170^2, about 3.6 million, and a cut at 100 scores 10 * 20 *
    // 145^2, about 4.2 million, so the second wins.
    EXPECT_EQ(Binarizer::OtsuThreshold(h), 100);
    EXPECT_EQ(Binarizer::OtsuThreshold(std::vector<int32_t>(256, 0)), 0);
    std::vector<int32_t> one(256, 0);
    one[77] = 9;
    // An empty histogram and one with a single level cannot be split into two classes; the result
    // is then 0.
    EXPECT_EQ(Binarizer::OtsuThreshold(one), 0);

    EXPECT_EQ(Binarizer::OtsuThresholdOfImage(TwoLevels(40, 200)), 40);
}

TEST(BinarizerTest, OtsuAndFixedThresholds) {
    // An even picture gives a cut of 0. Level 128 is above it and turns light, while level 0 is
    // not above it and turns dark.
    EXPECT_EQ(Binarizer::BinarizeOtsu(GrayImage(5, 4, 128)).Pixels, std::vector<uint8_t>(20, 255));
    EXPECT_EQ(Binarizer::BinarizeOtsu(GrayImage(5, 4, 0)).Pixels, std::vector<uint8_t>(20, 0));
    const GrayImage two = TwoLevels(40, 200);
    const GrayImage out = Binarizer::BinarizeOtsu(two);
    for (size_t i = 0; i < out.Pixels.size(); ++i) EXPECT_EQ(out.Pixels[i], two.Pixels[i] == 40 ? 0 : 255);

    GrayImage ramp(256, 1);
    for (int i = 0; i < 256; ++i) ramp.Pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    EXPECT_EQ(Binarizer::ApplyThreshold(ramp, 255).Pixels, std::vector<uint8_t>(256, 0));
    // A threshold belongs to the dark side, so 0 still darkens the pixels of level 0, and 255
    // above darkens everything.
    const GrayImage zeroOnly = Binarizer::ApplyThreshold(ramp, 0);
    EXPECT_EQ(zeroOnly.Pixels[0], 0);
    EXPECT_EQ(std::count(zeroOnly.Pixels.begin(), zeroOnly.Pixels.end(), 0), 1);
    EXPECT_EQ(Binarizer::ApplyThreshold(ramp, 100).Pixels[100], 0);
    EXPECT_EQ(Binarizer::ApplyThreshold(ramp, 100).Pixels[101], 255);
}

TEST(BinarizerTest, BarsOnEvenBackgroundWithNoise) {
    // With noise of 12 the bars cover 28 to 52 and the gaps 188 to 212. The ranges stay far apart,
    // so not one wrong pixel is accepted.
    const Bars b = MakeBars(70, 12, [](int32_t) { return std::pair{40, 200}; }, 12, 3);
    EXPECT_EQ(Mismatches(Binarizer::BinarizeOtsu(b.image), b), 0);
    EXPECT_EQ(Mismatches(Binarizer::BinarizeLocalContrast(b.image, 5), b), 0);
    EXPECT_EQ(Mismatches(Binarizer::BinarizeLocalMean(b.image, 5), b), 0);
    EXPECT_EQ(Mismatches(Binarizer::BinarizeOtsuAndSauvola(b.image), b), 0);
}

TEST(BinarizerTest, LocalBinarizersFollowAGradient) {
    // The background climbs from 60 to 250 and the bars climb with it, so the
    // right-hand bars are brighter than the left-hand background.
    const Bars b = MakeBars(100, 12, [](int32_t x) {
        const int bg = 60 + (190 * x) / 99;
        return std::pair{bg - 55, bg};
    });
    // Across the bars every pixel is classed right by the local binarizers;
    // the flat margins are classed by the global level of the local means
    // (the dark left margin comes out dark).
    EXPECT_GT(Mismatches(Binarizer::BinarizeOtsu(b.image), b, 10, 90), 0);
    EXPECT_EQ(Mismatches(Binarizer::BinarizeLocalContrast(b.image, 5), b, 10, 90), 0);
    EXPECT_EQ(Mismatches(Binarizer::BinarizeLocalMean(b.image, 5), b, 10, 90), 0);
    const GrayImage contrast = Binarizer::BinarizeLocalContrast(b.image, 5);
    // The margins have no bars near them. Column 0 has level 60 and falls on the dark side of the
    // global level, column 99 has 250 and falls on the light side.
    EXPECT_EQ(contrast.Pixels[0], 0);
    EXPECT_EQ(contrast.Pixels[99], 255);
}

TEST(BinarizerTest, AdaptiveAndSauvola) {
    const Bars b = MakeBars(70, 12, [](int32_t) { return std::pair{40, 200}; });
    // Pixels near bars: dark bars stay dark, the light gaps stay light.
    const GrayImage adaptive = Binarizer::BinarizeAdaptive(b.image, 4, 0.2f);
    const GrayImage sauvola = Binarizer::BinarizeSauvola(b.image, 4, 0.2f);
    // Row 6 is read in the middle of the picture, so windows of radius 4 are not clipped at the
    // top or bottom.
    for (int32_t x = 10; x < 60; ++x) {
        EXPECT_EQ(adaptive.Pixels[static_cast<size_t>(x + 6 * 70)] == 0, b.dark[static_cast<size_t>(x + 6 * 70)]) << x;
        EXPECT_EQ(sauvola.Pixels[static_cast<size_t>(x + 6 * 70)] == 0, b.dark[static_cast<size_t>(x + 6 * 70)]) << x;
    }
    // Extremes: 255 light and 0 dark, whatever the window.
    GrayImage extremes(6, 6, 255);
    // In a picture six pixels wide every third index falls into columns 0 and 3, so both extremes
    // share each window.
    for (size_t i = 0; i < extremes.Pixels.size(); i += 3) extremes.Pixels[i] = 0;
    const GrayImage out = Binarizer::BinarizeAdaptive(extremes, 2, 0.5f);
    EXPECT_EQ(out.Pixels, extremes.Pixels);
}

TEST(BinarizerTest, ZeroStaysDarkAndBrightStaysLight) {
    // An isolated black pixel on a black-free dark field.
    GrayImage image(9, 9, 30);
    // Index 40 is the centre (4, 4) of the 9 by 9 picture.
    image.Pixels[40] = 0;
    EXPECT_EQ(Binarizer::BinarizeLocalContrast(image, 2).Pixels[40], 0);
    EXPECT_EQ(Binarizer::BinarizeLocalMean(image, 2).Pixels[40], 0);
    // Above 249 is light in the combined binarizer even where Otsu says dark.
    GrayImage bright(8, 8);
    // Otsu alone would cut at 250 and darken half of the pixels, so an all-light result must come
    // from the separate limit.
    for (size_t i = 0; i < bright.Pixels.size(); ++i) bright.Pixels[i] = i % 2 ? 252 : 250;
    EXPECT_EQ(Binarizer::BinarizeOtsuAndSauvola(bright).Pixels, std::vector<uint8_t>(64, 255));
}

TEST(BinarizerTest, EmptyTinyAndOversizedWindows) {
    // A radius of 50 is far larger than any picture used here, so each window is clipped on all
    // sides. The wrappers give every binarizer one signature and drop the threshold pictures some
    // of them also produce.
    const std::vector<std::pair<std::string, std::function<GrayImage(const GrayImage&)>>> all = {
        {"otsu", [](const GrayImage& g) { return Binarizer::BinarizeOtsu(g); }},
        {"contrast", [](const GrayImage& g) { return Binarizer::BinarizeLocalContrast(g, 50); }},
        {"mean", [](const GrayImage& g) { return Binarizer::BinarizeLocalMean(g, 50); }},
        {"adaptive", [](const GrayImage& g) { return Binarizer::BinarizeAdaptive(g, 50, 0.3f); }},
        {"sauvola", [](const GrayImage& g) { return Binarizer::BinarizeSauvola(g, 50, 0.3f); }},
        {"otsu+sauvola", [](const GrayImage& g) { return Binarizer::BinarizeOtsuAndSauvola(g); }},
        {"statistics", [](const GrayImage& g) {
             GrayImage t;
             return DocumentBinarizer::BinarizeLocalStatistics(g, 1, 50, t, 0.1f);
         }},
        {"minmaxmean", [](const GrayImage& g) {
             GrayImage t;
             return DocumentBinarizer::BinarizeMinMaxMean(g, 50, t, 0.5f);
         }},
        {"multiscale", [](const GrayImage& g) { return DocumentBinarizer::BinarizeMultiScale(g, 30, 1, 2, 3, 0.52f, 0.1f); }},
    };
    std::mt19937 rng(4);
    std::uniform_int_distribution<int> d(0, 255);
    GrayImage random(7, 5);
    for (uint8_t& p : random.Pixels) p = static_cast<uint8_t>(d(rng));
    for (const auto& [name, binarize] : all) {
        // A picture without pixels must come back empty instead of failing on the empty histogram
        // or window.
        EXPECT_TRUE(binarize(GrayImage(0, 0)).Pixels.empty()) << name;
        for (const GrayImage& input : {GrayImage(1, 1, 0), GrayImage(1, 1, 255), GrayImage(1, 6, 90), GrayImage(4, 4, 128), random}) {
            const GrayImage out = binarize(input);
            EXPECT_EQ(out.Width, input.Width) << name;
            EXPECT_EQ(out.Height, input.Height) << name;
            EXPECT_TRUE(OnlyBlackAndWhite(out)) << name;
        }
        // The statistics rule needs at least three contrast pixels in a window. A picture of one
        // pixel cannot have them, so even level 0 stays light there.
        if (name != "statistics") {
            EXPECT_EQ(binarize(GrayImage(1, 1, 0)).Pixels[0], 0) << name;
        }
    }
    // A radius of 0 is a window of one pixel and is accepted elsewhere in these tests; a negative
    // one has no window and is refused.
    EXPECT_THROW(Binarizer::BinarizeLocalMean(random, -1), ArgumentOutOfRangeException);
}

TEST(DocumentBinarizerTest, ContrastMaskMarksEdges) {
    // Left half 40, right half 200: only the columns within r of the edge see contrast.
    GrayImage image(12, 4);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 12; ++x) image.Pixels[static_cast<size_t>(x + y * 12)] = x < 6 ? 40 : 200;
    }
    const GrayImage mask = DocumentBinarizer::ContrastMask(image, 1);
    // The mask is 0 at the edge and 255 in the flat halves, the sense PlainLocalStatistics depends
    // on. At radius 1 only columns 5 and 6 have both levels in reach.
    for (int32_t x = 0; x < 12; ++x) EXPECT_EQ(mask.Pixels[static_cast<size_t>(x)], x == 5 || x == 6 ? 0 : 255) << x;
}

TEST(DocumentBinarizerTest, DownscaleSpreadAndApply) {
    GrayImage image(5, 5);
    for (int i = 0; i < 25; ++i) image.Pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 10);
    const GrayImage small = DocumentBinarizer::DownscaleBlockMean(image, 2);
    ASSERT_EQ(small.Width, 2);
    ASSERT_EQ(small.Height, 2);
    // The first block holds 0, 10, 50 and 60, whose mean is 30. The fifth column and row do not
    // fill a block and are left out.
    EXPECT_EQ(small.Pixels, (std::vector<uint8_t>{30, 50, 130, 150}));
    EXPECT_THROW(DocumentBinarizer::DownscaleBlockMean(image, 0), ArgumentException);

    GrayImage full(5, 5, 0);
    // The level picture is dark at (0, 0) and (1, 1), so of the thresholds only 11 and 44 are
    // spread. 22 and 33 belong to light pixels and must not appear.
    const GrayImage level(2, 2, std::vector<uint8_t>{0, 255, 255, 0});
    const GrayImage levelT(2, 2, std::vector<uint8_t>{11, 22, 33, 44});
    DocumentBinarizer::SpreadThresholds(full, level, levelT, 2);
    // Two 2 by 2 blocks are filled. The fifth column and row have no level pixel behind them and
    // keep the 0 they started with.
    const std::vector<uint8_t> expected = {11, 11, 0, 0, 0, 11, 11, 0, 0, 0, 0, 0, 44, 44, 0,
                                           0,  0,  44, 44, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(full.Pixels, expected);

    const GrayImage applied = DocumentBinarizer::ApplyThresholdImage(image, full);
    EXPECT_EQ(applied.Pixels[0], 0);    // 0 is not above 11
    EXPECT_EQ(applied.Pixels[1], 0);    // 10 is not above 11
    EXPECT_EQ(applied.Pixels[5], 255);  // 50 is above 11
    EXPECT_EQ(applied.Pixels[12], 255); // 120 above 44
    // Thresholds are matched to pixels by position, so a picture of another size is refused.
    EXPECT_THROW(DocumentBinarizer::ApplyThresholdImage(image, GrayImage(2, 2)), ArgumentException);
}

TEST(DocumentBinarizerTest, SpreadThresholdsFillTheBlocksOfDarkLevelPixels) {
    // Levels whose blocks fill the full picture, leave a margin, or run past
    // its sides (clipped); scales of the multi-scale driver and others.
    struct Case {
        int32_t lw, lh, fw, fh, scale;
    };
    std::mt19937 rng(8);
    // 20 level columns at scale 4 cover 80 of 81 pixels and leave a margin; 33 at scale 4 would
    // cover 132 and are cut at 130; scale 1 copies pixel for pixel.
    for (const Case c : {Case{37, 5, 74, 10, 2}, Case{37, 5, 75, 11, 2}, Case{20, 3, 81, 13, 4}, Case{33, 4, 132, 16, 4},
                         Case{33, 4, 130, 16, 4}, Case{18, 6, 35, 12, 2}, Case{17, 3, 51, 9, 3}, Case{5, 2, 5, 2, 1}}) {
        GrayImage level(c.lw, c.lh), levelT(c.lw, c.lh), full(c.fw, c.fh);
        for (uint8_t& p : level.Pixels) p = rng() % 3 == 0 ? 255 : 0;
        for (uint8_t& p : levelT.Pixels) p = static_cast<uint8_t>(rng() % 256);
        // Random content from the start makes a write outside the dark blocks visible, which a
        // picture of zeros could hide.
        for (uint8_t& p : full.Pixels) p = static_cast<uint8_t>(rng() % 256);
        GrayImage expected = full;
        for (int32_t y = 0; y < c.fh; ++y)
            for (int32_t x = 0; x < c.fw; ++x) {
                const int32_t lx = x / c.scale, ly = y / c.scale;
                // Pixels past the last level pixel, and those under a light one, keep what they
                // held.
                if (lx >= c.lw || ly >= c.lh || level.Pixels[static_cast<size_t>(lx + ly * c.lw)] != 0) continue;
                expected.Pixels[static_cast<size_t>(x + y * c.fw)] = levelT.Pixels[static_cast<size_t>(lx + ly * c.lw)];
            }
        EXPECT_EQ(DocumentBinarizer::SpreadThresholds(full, level, levelT, c.scale).Pixels, expected.Pixels)
            << c.lw << "x" << c.lh << " into " << c.fw << "x" << c.fh << " scale " << c.scale;
    }
}

TEST(DocumentBinarizerTest, FloodFillIsEightConnected) {
    // A diagonal chain and a separate pixel.
    GrayImage image(5, 5, 255);
    // In a picture five pixels wide these indices are (0, 0) to (3, 3), touching at their corners
    // only, so four-way filling would stop at the first.
    for (const int i : {0, 6, 12, 18}) image.Pixels[static_cast<size_t>(i)] = 0;
    image.Pixels[4] = 0;
    std::vector<Point> points;
    EXPECT_EQ(DocumentBinarizer::FloodFill(image, {0, 0}, points), 4);
    EXPECT_EQ(points, (std::vector<Point>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    // Visited pixels turn light while the separate pixel at (4, 0) stays dark. The tests that
    // count components by repeated fills rely on both.
    EXPECT_EQ(image.Pixels[12], 255);
    EXPECT_EQ(image.Pixels[4], 0);
    // Column 5 is one past the last column, so the start point is refused.
    EXPECT_THROW(DocumentBinarizer::FloodFill(image, {5, 0}, points), ArgumentOutOfRangeException);
}

TEST(DocumentBinarizerTest, RemoveComponentsBySize) {
    GrayImage image(12, 6, 255);
    const auto dark = [&](int32_t x, int32_t y) { image.Pixels[static_cast<size_t>(x + y * 12)] = 0; };
    dark(0, 0);                          // isolated pixel
    dark(4, 0), dark(5, 0);              // pair
    dark(8, 0), dark(8, 1), dark(9, 1);  // L of three
    for (int32_t x = 0; x < 6; ++x) dark(x, 4), dark(x, 5);  // block of twelve
    // The limits are 3 and 10: the single pixel and the pair are too small, the block of twelve
    // too large, and the L of exactly three is kept because the minimum is inclusive.
    DocumentBinarizer::RemoveComponentsBySize(image, 3, 10);
    const auto at = [&](int32_t x, int32_t y) { return image.Pixels[static_cast<size_t>(x + y * 12)]; };
    EXPECT_EQ(at(0, 0), 255);
    EXPECT_EQ(at(4, 0), 255);
    EXPECT_EQ(at(5, 0), 255);
    EXPECT_EQ(at(8, 0), 0);
    EXPECT_EQ(at(8, 1), 0);
    EXPECT_EQ(at(9, 1), 0);
    EXPECT_EQ(at(3, 4), 255);  // above the maximum
}

TEST(DocumentBinarizerTest, MinMaxMeanThresholds) {
    const GrayImage flat(4, 4, 100);
    GrayImage t;
    // No contrast: T = (0 + 100) * k + 0.5.
    const GrayImage out = DocumentBinarizer::BinarizeMinMaxMean(flat, 1, t, 0.9f);
    EXPECT_EQ(t.Pixels, std::vector<uint8_t>(16, 90));
    EXPECT_EQ(out.Pixels, std::vector<uint8_t>(16, 255));
    // With k = 3 the value 300.5 is limited to 255, and 100 is not above that: all dark. The
    // threshold picture of the first call is reused and must be overwritten.
    const GrayImage high = DocumentBinarizer::BinarizeMinMaxMean(flat, 1, t, 3.0f);
    EXPECT_EQ(t.Pixels, std::vector<uint8_t>(16, 255));
    EXPECT_EQ(high.Pixels, std::vector<uint8_t>(16, 0));
}

TEST(DocumentBinarizerTest, LocalStatisticsAndMultiScaleFindBars) {
    // The background climbs from 150 to 239 and the bars stay 110 below it, so with noise of 6 no
    // level reaches 0 or 255 and no pixel is clamped.
    const Bars b = MakeBars(90, 40, [](int32_t x) {
        const int bg = 150 + x;
        return std::pair{bg - 110, bg};
    }, 6, 8);
    GrayImage t;
    const GrayImage stats = DocumentBinarizer::BinarizeLocalStatistics(b.image, 1, 6, t, 0.1f);
    EXPECT_EQ(Mismatches(stats, b, 10, 80), 0);
    // Thresholds are 0 under light pixels and at least the pixel's own level under dark ones.
    // Comparing the picture with them therefore gives the same classes again, as no pixel here has
    // level 0.
    for (size_t i = 0; i < t.Pixels.size(); ++i) {
        if (stats.Pixels[i] == 255) {
            EXPECT_EQ(t.Pixels[i], 0);
        } else {
            EXPECT_GE(t.Pixels[i], b.image.Pixels[i]);
        }
    }
    const GrayImage multi = DocumentBinarizer::BinarizeMultiScale(b.image, 6, 1, 2, 3, 0.52f, 0.1f);
    // Working at several scales must not cost accuracy on bars three pixels wide. The margins are
    // left out, as flat areas are not what is tested here.
    EXPECT_EQ(Mismatches(multi, b, 10, 80), 0);
}

}  // namespace
}  // namespace zelkar::recognition
