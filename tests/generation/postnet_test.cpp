// POSTNET and PLANET: patterns, texts, check digit, metrics, and module rows
// against the zint program's dump.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "generation/core/encoder_factory.hpp"
#include "generation/core/generator_engine.hpp"
#include "generation/linear_gs1_postal/postnet_encoder.hpp"
#include "postal_support.hpp"
#include "util/text.hpp"

namespace zelkar::generation {
namespace {

using testing::PatternRows;
using testing::ZintRows;

// Checks the two height-modulated postal encoders from the digit tables up to placed rectangles.
// Patterns use 1 for a tall bar, a dot for a short bar and 0 for a gap; Encode returns that string
// and leaves DisplayText and CheckText on the encoder. Sizes are tested separately through
// ComputeMetrics, which has to run before LayoutBars. Finished patterns are also turned into bit
// rows and compared with those of zint.
TEST(PostNet, TwelveThreeFourFive) {
    GeneratorEngine engine;
    PostNetEncoder encoder(engine);
    const std::u16string pattern = encoder.Encode(u"12345");
    ASSERT_EQ(pattern.size(), 63u);
    EXPECT_EQ(encoder.DisplayText, u"12345");
    // The check digit lifts the digit sum to a multiple of ten: 1+2+3+4+5 is 15, so 5 is added.
    EXPECT_EQ(encoder.CheckText, u"5");
    EXPECT_EQ(pattern,
              u"10"
              u".0.0.01010" u".0.010.010" u".0.01010.0" u".010.0.010" u".010.010.0"  // 1 2 3 4 5
              u".010.010.0"                                                      // check 5
              u"1");
    // Every bar and gap one module: bars at even positions only.
    for (size_t i = 1; i < pattern.size(); i += 2) EXPECT_EQ(pattern[i], u'0') << i;
}

TEST(PostNet, DigitFilterLimitAndCheck) {
    GeneratorEngine engine;
    {
        PostNetEncoder encoder(engine);
        const std::u16string pattern = encoder.Encode(u"ABC");
        // With every character filtered out the sum is 0, so the symbol is still start, one check
        // digit 0 and stop, 13 symbols in all.
        EXPECT_EQ(pattern, u"10" + PostNetEncoder::DigitPatterns()[0] + u"1");
        EXPECT_EQ(encoder.DisplayText, u"");
        EXPECT_EQ(encoder.CheckText, u"0");
    }
    {
        PostNetEncoder encoder(engine);
        const std::u16string pattern = encoder.Encode(u"1234-5678-901234");
        // Hyphens are dropped first, then the 14 remaining digits are cut to 11. The check digit
        // covers the kept digits only: 46 needs 4 to reach 50.
        EXPECT_EQ(encoder.DisplayText, u"12345678901");
        EXPECT_EQ(pattern.size(), 2u + 10u * 12u + 1u);
        EXPECT_EQ(encoder.CheckText, u"4");  // sum 46
    }
    {
        PlanetEncoder encoder(engine);
        const std::u16string pattern = encoder.Encode(u"12345678901234");
        // PLANET keeps up to 13 digits; with the check digit that makes 14 groups of 10 symbols.
        EXPECT_EQ(encoder.DisplayText, u"1234567890123");
        EXPECT_EQ(pattern.size(), 2u + 10u * 14u + 1u);
    }
    {
        PostNetEncoder encoder(engine);
        encoder.Encode(u"19");  // sum 10
        // A sum that is already a multiple of ten must give 0, not 10, which would have no digit
        // pattern.
        EXPECT_EQ(encoder.CheckText, u"0");
        EXPECT_EQ(encoder.GetDisplayText(), u"19");  // the check digit is in the bars only
    }
}

TEST(PostNet, PlanetDigitsSwapTallAndShort) {
    const auto& postnet = PostNetEncoder::DigitPatterns();
    const auto& planet = PlanetEncoder::DigitPatterns();
    for (size_t d = 0; d < 10; ++d) {
        int tallPostnet = 0, tallPlanet = 0;
        for (size_t i = 0; i < 10; ++i) {
            // Odd positions are the gaps and are equal in both codes; only the five bars at even
            // positions are swapped.
            if (i % 2 == 1) {
                EXPECT_EQ(postnet[d][i], u'0');
                EXPECT_EQ(planet[d][i], u'0');
                continue;
            }
            EXPECT_NE(postnet[d][i], planet[d][i]) << d;
            tallPostnet += postnet[d][i] == u'1';
            tallPlanet += planet[d][i] == u'1';
        }
        // Two tall bars of five here and three in PLANET follow from the swap, so a wrong table
        // entry breaks one of the two counts.
        EXPECT_EQ(tallPostnet, 2) << d;
        EXPECT_EQ(tallPlanet, 3) << d;
    }
}

TEST(PostNet, RowsEqualZint) {
    struct Case {
        int type;
        std::string data;
    };
    // The numbers select the zint symbology: 40 takes the POSTNET branch below, 82 the PLANET one.
    // The data covers several lengths and the extremes: all zeros give check digit 0, eleven nines
    // sum to 99 and give 1.
    for (const Case& c : {Case{40, "12345"}, Case{40, "123456789"}, Case{40, "12345678901"}, Case{40, "00000"},
                          Case{82, "12345678901"}, Case{82, "4012345678901"}, Case{82, "99999999999"}}) {
        GeneratorEngine engine;
        std::u16string pattern;
        if (c.type == 40) {
            PostNetEncoder encoder(engine);
            pattern = encoder.Encode(Latin1ToUtf16(c.data));
        } else {
            PlanetEncoder encoder(engine);
            pattern = encoder.Encode(Latin1ToUtf16(c.data));
        }
        // Both patterns end on the stop bar, so there is no trailing space to trim before
        // comparing.
        EXPECT_EQ(PatternRows(pattern, false), ZintRows(c.type, c.data)) << c.type << " " << c.data;
    }
}

// The first four fields are engine settings, the last three the expected sizes in pixels.
struct MetricCase {
    int32_t unit;
    float dpi;
    float x;
    float barHeight;
    int32_t module, bar, shortBar;
};

TEST(PostNet, Metrics) {
    // The expected short bars match 0.05 inch cut to whole pixels: 4.8 gives 4 at 96 dpi, 15 stays
    // 15 at 300 dpi, and 0.5 gives 0 at 10 dpi.
    const std::vector<MetricCase> cases = {
        {6, 96, 0.6f, 15, 2, 12, 4},        // defaults: X kept, bar height and short bar nominal
        {6, 300, 1.0f, 15, 6, 37, 15},      // out-of-range values at 300 dpi
        {4, 300, 0.015f, 0.115f, 5, 34, 15},  // the bounds themselves are kept
        {6, 10, 0.5f, 3.175f, 1, 1, 0},     // below 25 dpi the module is still one pixel
    };
    for (const auto& c : cases) {
        GeneratorEngine engine;
        engine.Unit = c.unit;
        engine.SetDpiX(c.dpi);
        engine.SetDpiY(c.dpi);
        engine.SetXDimension(c.x);
        engine.SetBarHeight(c.barHeight);
        PostNetEncoder encoder(engine);
        encoder.ComputeMetrics();
        EXPECT_EQ(encoder.LayoutInfo.ModuleWidth, c.module) << c.dpi;
        EXPECT_EQ(encoder.LayoutInfo.BarHeight, c.bar) << c.dpi;
        EXPECT_EQ(encoder.LayoutInfo.ShortBarHeight, c.shortBar) << c.dpi;
    }
    // In pixels at 100 dpi the short-bar setting of 5 is 0.05 inch and stays.
    GeneratorEngine engine;
    engine.Unit = 2;
    engine.SetDpiX(100);
    engine.SetDpiY(100);
    engine.PlanetShortBarHeight = 5;
    PlanetEncoder planet(engine);
    planet.ComputeMetrics();
    EXPECT_EQ(planet.LayoutInfo.ShortBarHeight, 5);
}

TEST(PostNet, ShortBarsStandOnTheBaseline) {
    GeneratorEngine engine;
    PostNetEncoder encoder(engine);
    // LayoutBars needs both the metrics and ModulePattern. Encode only returns the pattern here,
    // so it is assigned by hand.
    encoder.ComputeMetrics();
    encoder.ModulePattern = encoder.Encode(u"1");
    const BarRectangles r = encoder.LayoutBars(0);
    // One start bar, five for digit 1, five for its check digit 9 and one stop bar.
    ASSERT_EQ(r.Bars.size(), 12u);
    for (const Rectangle& bar : r.Bars) {
        EXPECT_EQ(bar.Width, 2);
        // Y grows downwards, so a short bar of height 4 starts at Y 8 and ends level with the tall
        // ones.
        EXPECT_EQ(bar.Y + bar.Height, 12);
        EXPECT_TRUE(bar.Height == 12 || bar.Height == 4) << bar.Height;
    }
    EXPECT_EQ(r.Bars[0].Height, 12);  // start
    EXPECT_EQ(r.Bars[1].Height, 4);   // first bar of digit 1
    // The start bar and the gap after it take 2 pixels each.
    EXPECT_EQ(r.Bars[1].X, 4);
}

TEST(PostNet, FactoryRows) {
    GeneratorEngine engine;
    // Dereferencing the pointer makes typeid report the dynamic type of the created object, not
    // the base class.
    EXPECT_EQ(typeid(*EncoderFactory::Create(SymbologyType::Postnet, engine)), typeid(PostNetEncoder));
    EXPECT_EQ(typeid(*EncoderFactory::Create(SymbologyType::Planet, engine)), typeid(PlanetEncoder));
}

}  // namespace
}  // namespace zelkar::generation
