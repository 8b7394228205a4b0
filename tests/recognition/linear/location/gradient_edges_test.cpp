// Thresholding a darkness profile at the peaks of its slope (faint thin bars
// beside strong ones keep their edges, ripples and flat profiles stay light)
// and after sharpening (blurred thin elements cross the level again).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/linear/location/band_line_sampler.hpp"
#include "recognition/linear/location/gradient_edges.hpp"
#include "recognition/linear/location/line_sampling_tools.hpp"

namespace zelkar::recognition {
namespace {

// '#' for a dark value, '.' for a light one.
std::string Marks(const std::vector<int32_t>& values) {
    std::string s;
    for (int32_t v : values) s += v == 0 ? '#' : '.';
    return s;
}

TEST(GradientEdges, ThresholdsTable) {
    const struct {
        const char* name;
        std::vector<float> darkness;
        const char* expected;
    } cases[] = {
        {"flat", std::vector<float>(12, 0.3f), "............"},
        {"too short", {0.0f, 0.9f}, ".."},
        {"ripples below the least slope", {0.1f, 0.105f, 0.1f, 0.11f, 0.1f, 0.105f, 0.1f, 0.1f}, "........"},
        {"strong bar", {0, 0, 0, 0.8f, 0.8f, 0.8f, 0, 0, 0}, "...###..."},
        // A faint thin bar (0.15 over the light level) beside a strong one
        // (0.6): one level between them loses it, the slope keeps it.
        {"faint bar beside a strong one",
         {0, 0, 0, 0.6f, 0.6f, 0.6f, 0, 0, 0, 0.15f, 0.15f, 0, 0, 0},
         "...###...##..."},
        // A soft step followed by a steep one the same way is one edge, at the
        // steeper.
        {"staircase", {0, 0, 0, 0.2f, 0.2f, 0.9f, 0.9f, 0.9f, 0, 0, 0}, ".....###..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Marks(GradientEdges::Threshold(c.darkness)), c.expected) << c.name;
}

TEST(GradientEdges, FaintBarIsLostByTheLevelAndKeptByTheSlope) {
    // Light 230, a strong bar of 60 and a faint one of 190, three rows.
    const std::vector<uint8_t> row{230, 230, 230, 230, 60, 60, 60, 230, 230, 230, 190, 190, 230, 230, 230, 230};
    GrayImage picture(static_cast<int32_t>(row.size()), 3, 0);
    for (int32_t y = 0; y < 3; ++y)
        for (size_t x = 0; x < row.size(); ++x) picture.Pixels[x + static_cast<size_t>(y) * row.size()] = row[x];
    const auto level = LineSamplingTools::Threshold(LineSamplingTools::ColumnDarkness(picture));
    EXPECT_EQ(Marks(level), "....###.........");
    const auto bands = BandLineSampler::SampleEdgeBands(picture, true, 1, 1, 1);
    ASSERT_EQ(bands.Lines.size(), 1u);
    EXPECT_EQ(Marks(bands.Lines[0]), "....###...##....");
}

TEST(SharpenedThreshold, BlurredThinElementsCrossTheLevelAgain) {
    const struct {
        const char* name;
        std::vector<float> darkness;
        const char* level;      // LineSamplingTools::Threshold
        const char* sharpened;  // LineSamplingTools::SharpenedThreshold
    } cases[] = {
        {"empty", {}, "", ""},
        {"flat", std::vector<float>(8, 0.7f), "########", "........"},
        {"sharp bars stay as they are", {0, 0, 0.9f, 0.9f, 0, 0, 0.9f, 0, 0}, "..##..#..", "..##..#.."},
        // Blur leaves a thin space between wide bars darker than the level
        // and a thin bar beside light lighter than it.
        {"thin space and thin bar blurred",
         {0, 0, 0.9f, 0.9f, 0.9f, 0.55f, 0.9f, 0.9f, 0, 0, 0.45f, 0, 0},
         "..######.....", "..###.##..#.."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Marks(LineSamplingTools::Threshold(c.darkness)), c.level) << c.name;
        EXPECT_EQ(Marks(LineSamplingTools::SharpenedThreshold(c.darkness)), c.sharpened) << c.name;
    }
}

TEST(SharpenedThreshold, BandsAreSampledAcrossThePicture) {
    // A thin bar blurred to 150 between light 230 and a wide dark bar, on
    // every row: one level loses it, the sharpened band keeps it.
    const std::vector<uint8_t> row{230, 230, 230, 60, 60, 60, 60, 230, 230, 150, 230, 230, 230};
    GrayImage picture(static_cast<int32_t>(row.size()), 9, 0);
    for (int32_t y = 0; y < picture.Height; ++y)
        for (size_t x = 0; x < row.size(); ++x) picture.Pixels[x + static_cast<size_t>(y) * row.size()] = row[x];
    EXPECT_EQ(Marks(LineSamplingTools::Threshold(LineSamplingTools::ColumnDarkness(picture))), "...####......");
    const auto bands = BandLineSampler::SampleSharpenedBands(picture, true, 3, 1, 3);
    EXPECT_EQ(bands.Positions, (std::vector<int32_t>{1, 4, 7}));
    for (const auto& line : bands.Lines) EXPECT_EQ(Marks(line), "...####..#...");
}

}  // namespace
}  // namespace zelkar::recognition
