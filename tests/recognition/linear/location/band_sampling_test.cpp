// Band sampling: positions, bands, thresholds, trimming, line operations,
// the axis and fine-module tests and the fingerprints of seen lines.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "recognition/linear/location/band_line_sampler.hpp"
#include "recognition/linear/location/line_sampling_tools.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

// Gives one sampled value per character: 0 for '1' and 255 for anything else, the two levels a
// thresholded line holds.
ElementValues Values(const std::string& pattern) {  // '1' dark, '0' light
    ElementValues v;
    for (char c : pattern) v.push_back(c == '1' ? 0 : 255);
    return v;
}

// Length 100 fits all 8 positions: the step is 100 / 8 = 12 and the first sits half a step in, at
// 6. Length 40 would give a step of 5, below the spacing of 7, so the count drops to 40 / 7 = 5
// with step 8 from 4. Even a length of 0 yields one position.
TEST(BandSampling, PositionsKeepTheirSpacing) {
    struct Case {
        int32_t length, spacing, count;
        std::vector<int32_t> expected;
    } cases[] = {
        {100, 7, 8, {6, 18, 30, 42, 54, 66, 78, 90}},
        {40, 7, 8, {4, 12, 20, 28, 36}},
        {5, 7, 8, {1}},
        {0, 7, 8, {0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineSamplingTools::Positions(c.length, c.spacing, c.count), c.expected) << c.length;
}

// The divisor is the number of line values per pixel of the rectangle. With 2, the five light
// values dropped in front move the origin by 2.5, rounded to 3, and the 20 values kept make a
// length of 10. A vertical line changes y and height instead of x and width. An all-light line and
// one with just two dark values stay whole.
TEST(BandSampling, TrimmingMovesTheRectangleAlongTheLine) {
    struct Case {
        std::string line;
        int32_t divisor;
        bool horizontal;
        std::string trimmed;
        Rectangle rect;
    } cases[] = {
        {"0000000000", 1, true, "0000000000", {10, 20, 10, 3}},
        {"0110", 1, true, "0110", {10, 20, 4, 3}},
        {"000" "1101" "00", 1, true, "1101", {13, 20, 4, 3}},
        {"00000" "11111111110000000001" "000", 2, true, "11111111110000000001", {13, 20, 10, 3}},
        {"00000" "11111111110000000001" "000", 2, false, "11111111110000000001", {10, 23, 3, 10}},
    };
    for (const auto& c : cases) {
        ElementValues v = Values(c.line);
        Rectangle r = c.horizontal ? Rectangle{10, 20, static_cast<int32_t>(v.size()), 3}
                                   : Rectangle{10, 20, 3, static_cast<int32_t>(v.size())};
        BandLineSampler::TrimToDark(v, r, c.horizontal, c.divisor);
        EXPECT_EQ(v, Values(c.trimmed)) << c.line;
        EXPECT_EQ(r, c.rect) << c.line;
    }
    // Lines and rectangles are matched by index, so one line with no rectangle is refused.
    std::vector<ElementValues> lines{Values("0110")};
    std::vector<Rectangle> rects;
    EXPECT_THROW(BandLineSampler::TrimAll(lines, rects, true, 1), ArgumentException);
}

TEST(BandSampling, LineOperations) {
    // The first dark run goes together with the light run behind it: dropping 11 and 0 leaves 10.
    // A line that is a single bar comes back unchanged rather than empty.
    EXPECT_EQ(BandLineSampler::DropFirstBar(Values("11010")), Values("10"));
    EXPECT_EQ(BandLineSampler::DropFirstBar(Values("111")), Values("111"));
    EXPECT_EQ(BandLineSampler::DropFirstBar(Values("0110")), Values("0110"));  // nothing would remain
    EXPECT_EQ(BandLineSampler::PadWithQuietZones(Values("1"), {2, 1}), Values("0010"));
    EXPECT_TRUE(BandLineSampler::IsUniform(Values("0000")));
    EXPECT_FALSE(BandLineSampler::IsUniform(Values("0010")));
    // 40 values in 8 runs: mean 5 against the widest light run / 4.
    auto gapLine = [](int32_t widest) {
        std::string s = std::string(widest, '0');
        const int32_t rest = 40 - widest;  // 7 more runs
        std::string tail;
        // The last run is dark and takes the remainder of the division, so the leading light run
        // stays the widest light one.
        for (int i = 0; i < 7; ++i) tail += std::string(i < 6 ? rest / 7 : rest - 6 * (rest / 7), i % 2 == 0 ? '1' : '0');
        return Values(s + tail);
    };
    // 21 / 4 = 5.25 exceeds the mean of 5, while 20 / 4 only equals it: the comparison is strict
    // and the quotient keeps its fraction.
    EXPECT_TRUE(BandLineSampler::HasWideGap(gapLine(21), 4));
    EXPECT_FALSE(BandLineSampler::HasWideGap(gapLine(20), 4));
    EXPECT_FALSE(BandLineSampler::HasWideGap({}, 4));
}

// Parts are pairs of start and length in line values: after 4 dark and 30 light values the bars
// start at 34 and are 12 long. The minimum of runs is inclusive, since the bars have exactly 9.
TEST(BandSampling, PartsBetweenWideGaps) {
    using Parts = std::vector<std::pair<int32_t, int32_t>>;
    const std::string bars = "101101001101";  // 9 runs
    struct Case {
        std::string line;
        int32_t minRuns;
        Parts parts;
    } cases[] = {
        // A dark border, a wide light gap, then the bars: the border is too
        // short a part, the bars keep their first and last dark value.
        {"1111" + std::string(30, '0') + bars, 9, {{34, 12}}},
        {"1111" + std::string(30, '0') + bars, 1, {{0, 4}, {34, 12}}},
        {bars + std::string(30, '0') + "1111", 1, {{0, 12}, {42, 4}}},
        // A light run that is no gap stays inside its part.
        {"1101" + std::string(30, '0') + "11", 1, {{0, 4}, {34, 2}}},
        // No wide gap: no parts (the line is used as it is).
        {bars, 1, {}},
        {"", 1, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BandLineSampler::PartsBetweenWideGaps(Values(c.line), 4, c.minRuns), c.parts) << c.line;
}

TEST(BandSampling, BandsAndThresholds) {
    const GrayImage dark(20, 10, 0);
    const auto darkness = LineSamplingTools::ColumnDarkness(LineSamplingTools::RowBand(dark, 5, 1));
    EXPECT_EQ(LineSamplingTools::Threshold(darkness), ElementValues(20, 255));  // all sums 0: light
    // The centre must lie inside the picture or rectangle, here rows 0 to 9; only the reach around
    // it may cross the edge.
    EXPECT_THROW(LineSamplingTools::RowBand(dark, 10, 1), ArgumentException);
    EXPECT_THROW(LineSamplingTools::ColumnBand(dark, -1, 1), ArgumentException);
    EXPECT_THROW(LineSamplingTools::RowBandInRectangle(dark, {0, 0, 5, 5}, 10, 1), ArgumentException);
    // Rows outside the picture are light.
    const GrayImage band = LineSamplingTools::RowBand(dark, 0, 1);
    // Row 0 of the band is picture row -1, hence light; index 20 starts its second row, which is
    // picture row 0.
    EXPECT_EQ(band.Pixels[0], 255);
    EXPECT_EQ(band.Pixels[20], 0);
    // Hysteresis: 0.4 beside 0.6 is dark, alone it is light; one position uses 0.5.
    const std::vector<float> profile{0.4f, 0.6f, 0.1f, 0.4f, 0.2f};
    EXPECT_EQ(LineSamplingTools::HysteresisThreshold(profile), (ElementValues{0, 0, 255, 255, 255}));
    const std::vector<float> single{0.4f};
    EXPECT_EQ(LineSamplingTools::HysteresisThreshold(single), ElementValues{255});
}

// Row and column bands are the picture's pixels at the band's place, 255
// beyond its sides, whatever the band's reach; a short pixel array reads
// its missing pixels as light too.
TEST(BandSampling, BandsHoldThePicturesPixels) {
    std::vector<uint8_t> pixels(13 * 7);
    // 37 and 251 share no factor, so the 91 values all differ and stay below 251. A misplaced
    // pixel, or one mixed up with the 255 filler, therefore shows.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 37 + 11) % 251);
    // Leaving out 9 pixels cuts the last row short after its first four columns.
    for (const size_t missing : {size_t{0}, size_t{9}}) {
        const GrayImage picture(13, 7, std::vector<uint8_t>(pixels.begin(), pixels.end() - static_cast<ptrdiff_t>(missing)));
        // A reach of 9 makes 19 lines, more than the picture has in either direction, so each such
        // band crosses an edge.
        for (const int32_t n : {0, 1, 3, 9}) {
            for (int32_t y = 0; y < picture.Height; ++y) {
                const GrayImage band = LineSamplingTools::RowBand(picture, y, n);
                // The sizes are asserted first because the loops below index the band by them.
                ASSERT_EQ(band.Width, picture.Width);
                ASSERT_EQ(band.Height, 2 * n + 1);
                for (int32_t r = 0; r < band.Height; ++r)
                    for (int32_t c = 0; c < band.Width; ++c)
                        ASSERT_EQ(band.Pixels[static_cast<size_t>(r * band.Width + c)],
                                  GrayPixelAccess::GetPixel(picture, c, y - n + r))
                            << "row " << y << " n " << n << " missing " << missing;
            }
            for (int32_t x = 0; x < picture.Width; ++x) {
                // A column band is transposed: its rows are picture columns x - n to x + n, and
                // its width is the picture's height.
                const GrayImage band = LineSamplingTools::ColumnBand(picture, x, n);
                ASSERT_EQ(band.Width, picture.Height);
                ASSERT_EQ(band.Height, 2 * n + 1);
                for (int32_t r = 0; r < band.Height; ++r)
                    for (int32_t c = 0; c < band.Width; ++c)
                        ASSERT_EQ(band.Pixels[static_cast<size_t>(r * band.Width + c)],
                                  GrayPixelAccess::GetPixel(picture, x - n + r, c))
                            << "column " << x << " n " << n << " missing " << missing;
            }
        }
    }
}

TEST(BandSampling, AxisAndFineModules) {
    // The second argument is the tolerance in radians. -1.5 folds to within 0.08 of pi/2 and gives
    // 1, 0.2 is close enough to 0 and gives 2, and 0.785 is too far from both and gives 0.
    EXPECT_EQ(LineSamplingTools::AxisOf(1.5707963, 0.2617994), 1);
    EXPECT_EQ(LineSamplingTools::AxisOf(-1.5, 0.2617994), 1);  // folded: near pi/2
    EXPECT_EQ(LineSamplingTools::AxisOf(0.2, 0.2617994), 2);
    EXPECT_EQ(LineSamplingTools::AxisOf(0.785, 0.2617994), 0);
    GrayImage fine(60, 40, 255), coarse(60, 40, 255);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 60; ++x) {
            // The fine stripes are one pixel wide, the coarse ones six.
            if (x % 2 == 0) fine.Pixels[static_cast<size_t>(x + y * 60)] = 0;
            if ((x / 6) % 2 == 0) coarse.Pixels[static_cast<size_t>(x + y * 60)] = 0;
        }
    EXPECT_TRUE(LineSamplingTools::HasFineModules(fine, true));
    EXPECT_FALSE(LineSamplingTools::HasFineModules(coarse, true));
}

TEST(BandSampling, Crc32IsZlibsAndSeenSetsUseIt) {
    // The 0xff bytes would expose a checksum that sign-extends its input.
    const std::string texts[] = {"", "a", "123456789", std::string(1000, '\xff')};
    for (const auto& t : texts) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(t.data());
        EXPECT_EQ(LineSamplingTools::Crc32({bytes, t.size()}),
                  static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(t.data()), static_cast<uInt>(t.size()))));
    }
    // The well-known CRC-32 check value, which holds without calling zlib.
    EXPECT_EQ(LineSamplingTools::Crc32(std::vector<uint8_t>{'1', '2', '3', '4', '5', '6', '7', '8', '9'}), 0xCBF43926u);
    SeenLineSet seen;
    // Adding returns true when the same content was there before. The first two lines share the
    // dark extent 1101 and differ only in the light values around it; the third has 11011.
    EXPECT_FALSE(seen.AddLine(Values("0011010")));
    EXPECT_TRUE(seen.AddLine(Values("1101000")));  // same dark extent
    EXPECT_FALSE(seen.AddLine(Values("0011011")));
    // Pictures a and b both hold 16 bytes of 7, so their fingerprints agree despite the different
    // shapes; c has other bytes.
    const GrayImage a(4, 4, 7), b(2, 8, 7), c(4, 4, 8);
    EXPECT_FALSE(seen.AddImage(a));
    EXPECT_TRUE(seen.AddImage(b));  // same bytes and count
    EXPECT_FALSE(seen.AddImage(c));
    // Fingerprints are compared place by place, so unequal lengths throw.
    EXPECT_THROW(LineFingerprint::CountDifferences(std::vector<uint8_t>{1}, std::vector<uint8_t>{1, 2}), ArgumentException);
}

}  // namespace
}  // namespace zelkar::recognition
