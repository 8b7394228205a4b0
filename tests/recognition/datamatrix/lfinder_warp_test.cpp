// Exact fast paths of the Data Matrix stage against their plain rules: the
// L-finder's interpolated warp into kept pixel arrays and its reduced,
// smoothed copy of the image, the region finder's dark bits, the deskewer's
// whole-column levels, the binarised picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/image_resampler.hpp"
#include "recognition/core/interpolated_warp.hpp"
#include "recognition/core/quadrilateral_warp.hpp"
#include "recognition/datamatrix/dark_row_bits.hpp"
#include "recognition/datamatrix/datamatrix_lfinder_search.hpp"
#include "recognition/datamatrix/otsu_sauvola_image.hpp"
#include "recognition/datamatrix/reduced_mean_image.hpp"
#include "recognition/datamatrix/whole_line_levels.hpp"
#include "recognition/core/scan_threshold.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {
namespace {

// The bilinear warp pixel by pixel, every read bounds-safe: the source
// position in single precision, truncated; the nearest pixel on the last row
// and column; `fill` outside the source or off the line at infinity.
GrayImage PlainWarp(const GrayImage& source, int32_t width, int32_t height, const HomographyMatrix& mapping,
                    uint8_t fill) {
    GrayImage out(width, height, fill);
    const std::array<float, 9>& h = mapping.Coefficients();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const float w = h[6] * fx + h[7] * fy + h[8];
            const float sy = (h[3] * fx + h[4] * fy + h[5]) / w;
            const float sx = (h[0] * fx + h[1] * fy + h[2]) / w;
            const int32_t col = SaturatingCast<int32_t>(sx), row = SaturatingCast<int32_t>(sy);
            if (!(row >= 0 && row < source.Height && col >= 0 && col < source.Width && sx == sx && sy == sy)) continue;
            uint8_t& target = out.Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width)];
            if (row >= source.Height - 1 || col >= source.Width - 1) {
                target = GrayPixelAccess::GetPixel(source, col, row);
                continue;
            }
            const float dx = sx - static_cast<float>(col), dy = sy - static_cast<float>(row);
            const float p00 = GrayPixelAccess::GetPixel(source, col, row);
            const float p10 = GrayPixelAccess::GetPixel(source, col + 1, row);
            const float p01 = GrayPixelAccess::GetPixel(source, col, row + 1);
            const float p11 = GrayPixelAccess::GetPixel(source, col + 1, row + 1);
            float v = p00 * (1 - dx) * (1 - dy) + p10 * dx * (1 - dy) + p01 * dy * (1 - dx) + p11 * dx * dy + 0.5f;
            v = std::clamp(v, 0.0f, 255.0f);
            target = static_cast<uint8_t>(SaturatingCast<int32_t>(v));
        }
    return out;
}

TEST(InterpolatedWarp, GivesThePlainWarpsPixels) {
    // Random mappings that reach past every side of the source (and through
    // the line at infinity), sources of one row or column, short pixel
    // arrays; one kept output of changing sizes, stale pixels included.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(0, 1);
    GrayImage kept;
    for (int round = 0; round < 60; ++round) {
        const int sw = round % 7 == 0 ? 1 : 2 + static_cast<int>(unit(random) * 60);
        const int sh = round % 11 == 0 ? 1 : 2 + static_cast<int>(unit(random) * 60);
        GrayImage source(sw, sh);
        for (auto& p : source.Pixels) p = static_cast<uint8_t>(unit(random) * 256);
        if (round % 13 == 5) source.Pixels.resize(source.Pixels.size() / 2);
        const double scale = 0.2 + 2 * unit(random), turn = 6.3 * unit(random);
        std::array<double, 8> h = {scale * std::cos(turn), -scale * std::sin(turn), sw * (unit(random) - 0.25),
                                   scale * std::sin(turn), scale * std::cos(turn), sh * (unit(random) - 0.25),
                                   round % 3 == 0 ? 0.0 : 0.02 * (unit(random) - 0.5), round % 3 == 0 ? 0.0 : 0.02 * (unit(random) - 0.5)};
        HomographyMatrix mapping;
        mapping.SetCoefficients(h);
        const int w = 1 + static_cast<int>(unit(random) * 70), ht = 1 + static_cast<int>(unit(random) * 50);
        const uint8_t fill = round % 2 == 0 ? 255 : 7;
        const GrayImage plain = PlainWarp(source, w, ht, mapping, fill);
        InterpolatedWarp::Into(source, w, ht, mapping, fill, kept);
        ASSERT_EQ(kept.Width, w);
        ASSERT_EQ(kept.Height, ht);
        ASSERT_EQ(kept.Pixels, plain.Pixels) << round;
        ASSERT_EQ(QuadrilateralWarp::WarpInterpolated(source, w, ht, mapping, fill).Pixels, plain.Pixels) << round;
    }
}

TEST(InterpolatedWarp, RecycledArraysServeTheNextCuts) {
    GrayImage source(40, 30, 90);
    HomographyMatrix identity;
    GrayImage image;
    InterpolatedWarp::Into(source, 20, 10, identity, 255, image);
    DataMatrixLFinderSearch::Recycle(image);
    EXPECT_TRUE(image.Pixels.empty());
    EXPECT_EQ(image.Width, 0);
    // A cut larger than the kept array grows it; every pixel is written.
    InterpolatedWarp::Into(source, 45, 35, identity, 255, image);
    EXPECT_EQ(image.Pixels.size(), 45u * 35u);
    EXPECT_EQ(image.Pixels[0], 90);
    EXPECT_EQ(image.Pixels[44], 255);
    EXPECT_THROW(InterpolatedWarp::Into(source, -1, 3, identity, 255, image), std::exception);
    DataMatrixLFinderSearch::ReleaseSpare(0);
}

TEST(ReducedMeanImage, GivesTheMeanOfTheResizedImage) {
    // Sizes from one pixel up, reductions and enlargements, one kept output.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> level(0, 255), side(1, 90);
    GrayImage kept(3, 3, 99);
    for (int round = 0; round < 200; ++round) {
        const int sw = round < 9 ? 1 + round % 3 : side(random), sh = round < 9 ? 1 + round / 3 : side(random);
        GrayImage source(sw, sh);
        const bool smooth = round % 2 == 0;
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
                source.Pixels[static_cast<size_t>(y * sw + x)] =
                    static_cast<uint8_t>(smooth ? (x * 7 + y * 3 + level(random) % 9) % 256 : level(random));
        const int w = round < 9 ? 1 + round % 4 : side(random), h = round < 9 ? 1 + round % 5 : side(random);
        const GrayImage plain = ImageOps::BoxMean(ImageResampler::ResizeBilinear(source, w, h), 1);
        reduced_mean_image::Into(source, w, h, kept);
        ASSERT_EQ(kept.Width, w);
        ASSERT_EQ(kept.Height, h);
        ASSERT_EQ(kept.Pixels, plain.Pixels) << "round " << round << " " << sw << "x" << sh << " to " << w << "x" << h;
    }
}

TEST(WholeLineLevels, HighestLevelsReadAlone) {
    // Columns and rows with their lightest pixel first, inside, last or
    // nowhere at 255 (where the read may end), and lines of one level: the
    // highest level read alone is the one of the full levels.
    const int32_t w = 150, h = 70;
    GrayImage image(w, h);
    std::mt19937 random(4);
    for (auto& p : image.Pixels) p = static_cast<uint8_t>(random() % 200);
    const int32_t at[] = {0, 1, 63, 64, 65, 69, 127, 149};
    for (size_t i = 0; i < std::size(at); ++i) {
        image.Pixels[static_cast<size_t>(std::min(at[i], h - 1) * w + static_cast<int32_t>(i))] = 255;
        image.Pixels[static_cast<size_t>((10 + static_cast<int32_t>(i)) * w + at[i])] = 255;
    }
    for (int32_t y = 0; y < h; ++y) image.Pixels[static_cast<size_t>(y * w + 140)] = 7;
    for (int32_t x = 0; x < w; ++x) image.Pixels[static_cast<size_t>(60 * w + x)] = 0;
    WholeLineLevels alone(image), full(image);
    for (int32_t x = 0; x < w; ++x) ASSERT_EQ(alone.ColumnHighest(x), full.Column(x).Highest) << "column " << x;
    for (int32_t y = 0; y < h; ++y) ASSERT_EQ(alone.RowHighest(y), full.Row(y).Highest) << "row " << y;
    EXPECT_EQ(alone.ColumnHighest(3), 255);
    EXPECT_EQ(alone.ColumnHighest(140), 7);
    EXPECT_EQ(alone.RowHighest(60), 0);
}

TEST(WholeLineLevels, ColumnBlocksGiveEachColumnsOwnLevels) {
    // Widths around the block of 16, pictures below and above a megapixel
    // (where blocks are counted), columns asked for in a shuffled order.
    std::mt19937 random(9);
    std::uniform_int_distribution<int> level(0, 255);
    for (const int w : {1, 5, 16, 17, 40, 63}) {
        for (const int h : {1, 2, 37, (1 << 20) / w, (1 << 20) / w + 3}) {
            GrayImage image(w, h);
            const int band = level(random) % 200;
            for (auto& p : image.Pixels) p = static_cast<uint8_t>(w % 2 == 0 ? level(random) : band + level(random) % 40);
            WholeLineLevels levels(image);
            std::vector<int> order(static_cast<size_t>(w));
            for (int x = 0; x < w; ++x) order[static_cast<size_t>(x)] = x;
            std::shuffle(order.begin(), order.end(), random);
            for (const int x : order) {
                std::array<int64_t, 256> histogram{};
                int lowest = 255, highest = 0;
                for (int y = 0; y < h; ++y) {
                    const uint8_t v = image.Pixels[static_cast<size_t>(y * w + x)];
                    ++histogram[v];
                    lowest = std::min<int>(lowest, v);
                    highest = std::max<int>(highest, v);
                }
                const auto& got = levels.Column(x);
                ASSERT_EQ(got.Threshold, OtsuThresholdOfHistogram(histogram, h, lowest, highest)) << w << "x" << h << " column " << x;
                ASSERT_EQ(got.Lowest, lowest);
                ASSERT_EQ(got.Highest, highest);
            }
        }
    }
}

TEST(OtsuSauvolaImage, GivesTheBinarizersPixels) {
    // Sizes from one pixel to past the window's reach, noisy and smooth
    // pictures with near-white and dark stretches, flat ones; a few large
    // ones (large table sums).
    std::mt19937 random(11);
    std::uniform_int_distribution<int> level(0, 255), side(1, 70);
    // Into reuses one picture across rounds: larger, smaller, dirty arrays.
    GrayImage reused(90, 90, 77);
    for (int round = 0; round < 164; ++round) {
        int w = round < 20 ? 1 + round : side(random), h = round < 20 ? 1 + (round * 7) % 23 : side(random);
        if (round >= 160) w = 613 + round, h = 401;
        GrayImage image(w, h);
        const int style = round % 4;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int v = level(random);
                if (style == 1) v = ((x / 5 + y / 3) % 2 == 0 ? 40 : 230) + v % 25;
                if (style == 2) v = 200 + v % 56;
                if (style == 3) v = round % 8 == 3 ? 128 : (x * 3 + y * 5 + v % 7) % 256;
                image.Pixels[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(v);
            }
        const GrayImage plain = Binarizer::BinarizeOtsuAndSauvola(image);
        const GrayImage fast = otsu_sauvola_image::Binarize(image);
        ASSERT_EQ(fast.Width, plain.Width);
        ASSERT_EQ(fast.Height, plain.Height);
        ASSERT_EQ(fast.CachedThreshold, plain.CachedThreshold);
        ASSERT_EQ(fast.Pixels, plain.Pixels) << "round " << round << " " << w << "x" << h;
        reused.CachedThreshold = 9;
        otsu_sauvola_image::Into(image, reused);
        ASSERT_EQ(reused.Width, w);
        ASSERT_EQ(reused.Height, h);
        ASSERT_EQ(reused.CachedThreshold, plain.CachedThreshold);
        ASSERT_EQ(reused.Pixels, plain.Pixels) << "reused, round " << round;
    }
    EXPECT_TRUE(otsu_sauvola_image::Binarize(GrayImage()).Pixels.empty());
}

TEST(DarkRowBits, WindowsReadThePixelsAsGetPixelDoes) {
    // Widths round a word, thresholds of the fast and the plain path, a
    // short pixel array (missing pixels light); windows at every start from
    // before the row to past its end, of the dark pixels, of the seeds (dark
    // after two light) and of the light pairs (light with the next one).
    std::mt19937 random(5);
    for (const int width : {1, 63, 64, 65, 130}) {
        for (const int threshold : {128, 77}) {
            GrayImage image(width, 3);
            for (auto& p : image.Pixels) p = static_cast<uint8_t>(random() % 256);
            if (width == 130) image.Pixels.resize(2 * 130 + 40);
            const DarkRowBits bits(image, threshold);
            for (int y = 0; y < 3; ++y) {
                for (int x = -70; x < width + 70; ++x)
                    ASSERT_EQ(bits.Dark(x, y), GrayPixelAccess::GetPixel(image, x, y) < threshold) << width << " " << x;
                for (int start = -128; start <= width + 64; ++start) {
                    const uint64_t window = bits.Window(start, y);
                    const uint64_t seeds = bits.SeedWindow(start, y), lightPairs = bits.LightPairWindow(start, y);
                    for (int i = 0; i < 64; ++i) {
                        const int x = start + i;
                        ASSERT_EQ(((window >> i) & 1) != 0, bits.Dark(x, y)) << width << " " << start << " " << i;
                        const bool seed = bits.Dark(x, y) && !bits.Dark(x - 1, y) && !bits.Dark(x - 2, y);
                        ASSERT_EQ(((seeds >> i) & 1) != 0, seed) << width << " " << start << " " << i;
                        const bool lightPair = !bits.Dark(x, y) && !bits.Dark(x + 1, y);
                        ASSERT_EQ(((lightPairs >> i) & 1) != 0, lightPair) << width << " " << start << " " << i;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace zelkar::recognition
