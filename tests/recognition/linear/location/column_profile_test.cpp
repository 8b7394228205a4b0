// Column-profile patterns: widening, bands, the peak analysis and the
// collected pattern list of a region picture.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "recognition/linear/location/column_profile_patterns.hpp"

namespace zelkar::recognition {
namespace {

using P = ProfilePattern;

P Pattern(const std::string& s) {  // '1' dark, '0' light
    P p;
    for (char c : s) p.push_back(c == '1' ? 0 : 255);
    return p;
}

// Columns dark over the first `dark[x]` rows.
GrayImage Columns(const std::vector<int32_t>& dark, int32_t height) {
    GrayImage image(static_cast<int32_t>(dark.size()), height, 255);
    for (size_t x = 0; x < dark.size(); ++x)
        for (int32_t y = 0; y < dark[x] && y < height; ++y) image.Pixels[x + static_cast<size_t>(y) * dark.size()] = 0;
    return image;
}

TEST(ColumnProfiles, LightPicturesGiveOneLightPattern) {
    for (const int32_t width : {50, 300}) {
        const auto patterns = ColumnProfilePatterns::Extract(GrayImage(width, 20, 255));
        ASSERT_EQ(patterns.size(), 1u) << width;
        EXPECT_EQ(patterns[0], P(std::max(width, 200), 255)) << width;
    }
}

TEST(ColumnProfiles, Widening) {
    struct Case {
        std::string in, widened, fewSingles;
    } cases[] = {
        // The narrowest dark run is 3: light runs of 1 and 2 grow to 3.
        {"111011100111", "111000111000111", "111000111000111"},
        // Half of the runs are single: the few-singles rule keeps them.
        {"100000100000", "11000001100000", "100000100000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColumnProfilePatterns::Widen(Pattern(c.in)), Pattern(c.widened)) << c.in;
        EXPECT_EQ(ColumnProfilePatterns::WidenIfFewSingles(Pattern(c.in)), Pattern(c.fewSingles)) << c.in;
    }
    EXPECT_EQ(ColumnProfilePatterns::Widen(Pattern("000")), P(200, 255));
    const std::vector<float> half{0.5f, 0.6f};
    EXPECT_EQ(ColumnProfilePatterns::Binarize(half), (P{255, 0}));
    EXPECT_EQ(ColumnProfilePatterns::PeakMap(half)[0], 1);  // core column at exactly 0.5
}

TEST(ColumnProfiles, BandHeights) {
    struct Case {
        int32_t height;
        std::vector<int32_t> rows;
    } cases[] = {{120, {30, 30, 30, 30}}, {40, {13, 13, 14}}};
    for (const auto& c : cases) {
        const auto bands = ColumnProfilePatterns::SplitBands(GrayImage(5, c.height, 255), c.height / static_cast<int32_t>(c.rows.size()));
        ASSERT_EQ(bands.size(), c.rows.size()) << c.height;
        for (size_t i = 0; i < bands.size(); ++i) EXPECT_EQ(bands[i].Height, c.rows[i]) << c.height;
    }
    // 14 rows: three bands of 4 rows are too thin, the whole picture counts.
    std::vector<int32_t> dark(10, 0);
    dark[3] = 14;
    dark[7] = 3;  // dark in the top band only
    const auto patterns = ColumnProfilePatterns::BandPatterns(Columns(dark, 14), 3, 8, 30);
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_EQ(patterns[0], Pattern("0001000000"));
    std::vector<int32_t> top(10, 0);
    top[3] = 40;
    top[7] = 10;  // dark in the first of three bands of 13, 13 and 14 rows
    EXPECT_EQ(ColumnProfilePatterns::BandPatterns(Columns(top, 40), 3, 8, 30).size(), 2u);
}

// Band profiles counted in place equal those of the split bands, including
// the last band that takes the leftover rows, on pictures of mixed columns.
TEST(ColumnProfiles, BandProfilesCountedInPlace) {
    uint32_t seed = 7;
    for (const int32_t height : {31, 95, 240}) {
        GrayImage picture(23, height, 255);
        for (auto& v : picture.Pixels) {
            seed = seed * 1103515245u + 12345u;
            v = (seed >> 16) % 3 == 0 ? 0 : 255;
        }
        const int32_t bandHeight = height / 4;
        const auto bands = ColumnProfilePatterns::SplitBands(picture, bandHeight);
        int32_t top = 0;
        for (const auto& band : bands) {
            EXPECT_EQ(ColumnProfilePatterns::DarkFractionOfRows(picture, top, top + band.Height),
                      ColumnProfilePatterns::DarkFraction(band)) << height << " " << top;
            top += band.Height;
        }
        EXPECT_EQ(top, height);
        EXPECT_EQ(ColumnProfilePatterns::DarkFractionOfRows(picture, 0, height), ColumnProfilePatterns::DarkFraction(picture));
        EXPECT_EQ(ColumnProfilePatterns::DarkFractionOfRows(picture, 5, 5), std::vector<float>(23, 0.0f));
    }
}

TEST(ColumnProfiles, PeakPatterns) {
    const std::vector<float> profile{0.05f, 0.9f, 0.9f, 0.3f, 0.0f};
    EXPECT_EQ(ColumnProfilePatterns::PeakMap(profile), (std::vector<int32_t>{0, 1, 1, 2, 0}));
    P leading(5, 255), trailing(5, 255);
    ColumnProfilePatterns::ResolveStretch(profile, 1, 3, true, leading);
    ColumnProfilePatterns::ResolveStretch(profile, 1, 3, false, trailing);
    EXPECT_EQ(leading, Pattern("01110"));
    EXPECT_EQ(trailing, Pattern("01100"));
    // A core column in the last place never joins a stretch.
    const std::vector<float> last{0.0f, 0.0f, 0.0f, 0.9f};
    const auto peaks = ColumnProfilePatterns::PeakPatterns(last);
    ASSERT_EQ(peaks.size(), 2u);
    for (const auto& p : peaks) EXPECT_EQ(p, P(200, 255));
}

TEST(ColumnProfiles, SymmetricPictureIsNotListedTwice) {
    std::vector<int32_t> dark{0, 30, 30, 0, 30, 0, 30, 30, 0};
    const auto patterns = ColumnProfilePatterns::Extract(Columns(dark, 30));
    for (size_t i = 0; i < patterns.size(); ++i)
        for (size_t j = i + 1; j < patterns.size(); ++j) EXPECT_NE(patterns[i], patterns[j]);
    EXPECT_TRUE(ColumnProfilePatterns::ContainsPattern(patterns, ColumnProfilePatterns::WidenIfFewSingles(Pattern("011010110"))));
    std::vector<int32_t> lopsided{0, 30, 30, 0, 30, 0};
    const auto two = ColumnProfilePatterns::Extract(Columns(lopsided, 30));
    EXPECT_EQ(two.back(), ColumnProfilePatterns::WidenIfFewSingles(Pattern("010110")));  // the reversed pattern last
}

// The collected list spelled out from its parts (whole profile, bands, peak
// patterns, then the reversed whole pattern), on random bar pictures of
// every band layout: fewer than 5 rows a band, uneven last bands, no rows.
TEST(ColumnProfiles, ExtractEqualsItsPartsOnRandomPictures) {
    auto add = [](std::vector<P>& list, P p) {
        if (!ColumnProfilePatterns::ContainsPattern(list, p)) list.push_back(std::move(p));
    };
    std::mt19937 random(3);
    for (const int32_t height : {0, 1, 7, 14, 15, 16, 29, 44, 61, 90, 151, 247, 333}) {
        std::vector<int32_t> dark(40);
        for (auto& d : dark) d = random() % 3 == 0 ? 0 : static_cast<int32_t>(random() % (height + 1));
        GrayImage picture = Columns(dark, height);
        for (auto& p : picture.Pixels)
            if (random() % 9 == 0) p = 255 - p;
        const auto profile = ColumnProfilePatterns::DarkFraction(picture);
        const P whole = ColumnProfilePatterns::Binarize(profile);
        std::vector<P> collected, expected;
        add(collected, whole);
        for (auto& p : ColumnProfilePatterns::BandPatterns(picture, 3, 8, 30)) add(collected, p);
        for (auto& p : ColumnProfilePatterns::PeakPatterns(profile)) add(collected, p);
        for (const auto& p : collected) add(expected, ColumnProfilePatterns::WidenIfFewSingles(p));
        add(expected, ColumnProfilePatterns::WidenIfFewSingles(P(whole.rbegin(), whole.rend())));
        EXPECT_EQ(ColumnProfilePatterns::Extract(picture), expected) << height;
    }
}

}  // namespace
}  // namespace zelkar::recognition
