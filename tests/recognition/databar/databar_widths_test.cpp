// The DataBar width arithmetic: the enumeration of width patterns, the widths
// rebuilt from edge sums, every character value of every form read back from
// the encoder's widths (at several scales and with ink spread), and the
// tolerant tests of guards and fixed patterns.
#include <gtest/gtest.h>

#include <vector>

#include "generation/linear_gs1_postal/databar_encoders.hpp"
#include "generation/linear_gs1_postal/databar_expanded_encoder.hpp"
#include "recognition/databar/databar_decoders.hpp"
#include "recognition/databar/databar_widths.hpp"

namespace zelkar::recognition::databar {
namespace {

using generation::Rss14Encoder;
using generation::RssExpandedEncoder;
using generation::RssLimitedEncoder;

// Module widths as pixels: scale pixels a module, the elements at even
// positions widened and those at odd positions narrowed by spread pixels.
std::vector<int32_t> Pixels(const std::vector<int32_t>& modules, int32_t scale, int32_t spread = 0) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < modules.size(); ++i) out.push_back(modules[i] * scale + (i % 2 == 0 ? spread : -spread));
    return out;
}

TEST(DataBarWidthArithmetic, CombinationsAndPatternValues) {
    EXPECT_EQ(DataBarWidths::Combinations(5, 2), 10);
    EXPECT_EQ(DataBarWidths::Combinations(11, 3), 165);
    EXPECT_EQ(DataBarWidths::Combinations(4, 4), 1);
    EXPECT_EQ(DataBarWidths::CombinationValue(std::vector<int32_t>{1, 1, 1, 1}, 4, 8, true), 0);
    EXPECT_EQ(DataBarWidths::CombinationValue(std::vector<int32_t>{2, 3, 1, 6}, 4, 8, true), 57);
    EXPECT_EQ(DataBarWidths::CombinationValue(std::vector<int32_t>{3, 1, 2, 1}, 4, 4, false), 17);
}

TEST(DataBarWidthArithmetic, WidthsFromEdgeSums) {
    const std::vector<int32_t> edges = {3, 4, 5, 3, 3, 4};
    EXPECT_EQ(DataBarWidths::FromEdgesEvenNarrow(edges, 16, 4), (Widths{2, 1, 3, 2, 1, 2, 2, 3}));
    EXPECT_EQ(DataBarWidths::FromEdgesOddNarrow(edges, 17, 4), (Widths{2, 1, 3, 2, 1, 2, 2, 4}));
    // Edge sums 5 3 2 3 5 7: odd widths 3 1 2 4, even 2 1 3 1, group 2.
    const std::vector<int32_t> pixels = Pixels({3, 2, 1, 1, 2, 3, 4, 1}, 3);
    EXPECT_EQ(DataBarExpandedDecoder::CharacterWidths(pixels), (Widths{3, 2, 1, 1, 2, 3, 4, 1}));
    EXPECT_EQ(DataBarExpandedDecoder::CharacterValue(pixels), 1000);
    // A sum outside 1.5 .. 9.5 modules is no character.
    EXPECT_FALSE(DataBarExpandedDecoder::CharacterWidths(std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 40}));
}

// Every value of every form, drawn by the encoder, reads back at 1 to 4
// pixels a module, and with a pixel of ink spread at 3.
TEST(DataBarWidthArithmetic, EveryCharacterValueReadsBack) {
    for (const int32_t scale : {1, 2, 4, 3}) {
        const int32_t spread = scale == 3 ? 1 : 0;
        for (const bool outside : {true, false}) {
            const int32_t top = outside ? 2840 : 1596;
            for (int32_t v = 0; v <= top; ++v) {
                const auto widths = Rss14Encoder::CharacterWidths(v, outside);
                ASSERT_TRUE(widths.has_value()) << v;
                ASSERT_EQ(DataBarOmniDecoder::CharacterValue(Pixels(*widths, scale, spread), outside), v)
                    << (outside ? "outside " : "inside ") << v << " at " << scale;
            }
        }
        for (int32_t v = 0; v <= 4191; ++v) {
            const auto widths = RssExpandedEncoder::CharacterWidths(v);
            ASSERT_TRUE(widths.has_value()) << v;
            ASSERT_EQ(DataBarExpandedDecoder::CharacterValue(Pixels(*widths, scale, spread)), v)
                << v << " at " << scale;
        }
        // Limited: every group's ends and a stride through the 2,013,571 values.
        std::vector<int32_t> values;
        for (const auto& g : symbology::kDataBarLimitedGroups) values.insert(values.end(), {g.MinValue, g.MaxValue});
        for (int32_t v = 0; v < 2013571; v += 509) values.push_back(v);
        for (const int32_t v : values) {
            const auto widths = RssLimitedEncoder::CharacterWidths(v);
            ASSERT_TRUE(widths.has_value()) << v;
            ASSERT_EQ(DataBarLimitedDecoder::CharacterValue(Pixels(*widths, scale, spread)), v) << v << " at " << scale;
        }
    }
}

TEST(DataBarWidthArithmetic, QuietZonesGuardsAndFixedPatterns) {
    EXPECT_TRUE(DataBarWidths::HasQuietZones(10, 12, 2));
    EXPECT_FALSE(DataBarWidths::HasQuietZones(9, 12, 2));
    EXPECT_FALSE(DataBarWidths::HasQuietZones(10, 9, 2));

    const std::vector<int32_t> character = Pixels({2, 1, 3, 2, 1, 2, 2, 3}, 4);  // 16 modules of 4 pixels
    EXPECT_TRUE(DataBarWidths::IsGuardModule(4, character, 16));
    EXPECT_TRUE(DataBarWidths::IsGuardModule(6, character, 16));   // ink spread
    EXPECT_TRUE(DataBarWidths::IsGuardModule(2, character, 16));   // thinned
    EXPECT_FALSE(DataBarWidths::IsGuardModule(8, character, 16));  // two modules
    EXPECT_FALSE(DataBarWidths::IsGuardModule(1, character, 16));

    const auto& finder = symbology::kDataBarOmniFinders[0];  // 3 8 2 1 1
    EXPECT_TRUE(DataBarWidths::MatchesPattern(std::vector<int32_t>{9, 24, 6, 3, 3}, finder));
    // Bars a pixel wider, spaces a pixel narrower: the edge sums stay.
    EXPECT_TRUE(DataBarWidths::MatchesPattern(std::vector<int32_t>{8, 25, 5, 4, 2}, finder));
    EXPECT_FALSE(DataBarWidths::MatchesPattern(std::vector<int32_t>{9, 15, 15, 3, 3}, finder));  // finder 1
    EXPECT_FALSE(DataBarWidths::MatchesPattern(std::vector<int32_t>{9, 24, 6, 3}, finder));
}

}  // namespace
}  // namespace zelkar::recognition::databar
