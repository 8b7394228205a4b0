// The degraded-picture generator of tests/support: fixed seeds give fixed
// bytes, and what it draws is the content it states.
#include <gtest/gtest.h>

#include "support/degraded_pictures.hpp"
#include "support/pattern_raster.hpp"

namespace zelkar::testing {
namespace {

// The values describe a mild but complete mix of shrink, ramp, blur and grain, so the seed test
// below runs the generator's steps together. QuietModules, ClutterSides and the Text surface are
// left to the caller, which sets them for its second variant.
Degradation Everything() {
    Degradation d;
    d.ModulePixels = 2.5;
    d.TurnDegrees = 12;
    d.Shrink = 0.2;
    d.ShrunkEdge = 1;
    d.Background = Surface::Mottle;
    d.MottleSigma = 25;
    d.RampLow = 0.4;
    d.RampDegrees = 30;
    d.BlurSigma = 0.6;
    d.Grain = 3;
    return d;
}

TEST(DegradedPictures, TheSameSeedGivesTheSameBytes) {
    Degradation text = Everything();
    text.Background = Surface::Text;
    text.QuietModules = 1;
    text.ClutterSides = 5;
    // The list holds copies of both values and lives until the loop ends, so the reference stays
    // valid.
    for (const Degradation& d : {Everything(), text}) {
        const TestSymbol symbol = RandomSymbol(TestSymbology::MicroQr, 7);
        EXPECT_EQ(symbol.Text, RandomSymbol(TestSymbology::MicroQr, 7).Text);
        const auto first = EncodedPng(DegradedPicture(symbol, d, 42));
        EXPECT_EQ(first, EncodedPng(DegradedPicture(symbol, d, 42)));
        // A generator that ignored its seed would pass the equality above. Only going from 42 to
        // 43 with the rest unchanged shows that the seed reaches the bytes.
        EXPECT_NE(first, EncodedPng(DegradedPicture(symbol, d, 43)));
    }
    const Layout sheet{{RandomSymbol(TestSymbology::Code128, 1, 0, 10), RandomSymbol(TestSymbology::Code128, 2, 0, 10)}, 2};
    Degradation small = Everything();
    small.ModulePixels = 1.5;
    EXPECT_EQ(DegradedPicture(sheet, small, 5).pixels, DegradedPicture(sheet, small, 5).pixels);
}

// Clean pictures read by zxing-cpp to the content the generator gives.
TEST(DegradedPictures, TheStatedContentIsDrawn) {
    const struct {
        TestSymbology family;
        const char* formats;
    } cases[] = {{TestSymbology::Ean13, "EAN13"},         {TestSymbology::Ean8, "EAN8"},
                 {TestSymbology::Code128, "Code128"},     {TestSymbology::Gs1_128, "Code128"},
                 {TestSymbology::DataMatrix, "DataMatrix"}, {TestSymbology::Pdf417, "PDF417"},
                 {TestSymbology::QrCode, "QRCode"}};
    for (const auto& c : cases)
        for (uint64_t seed : {1u, 2u}) {
            const TestSymbol symbol = RandomSymbol(c.family, seed);
            Degradation d;
            d.TurnDegrees = 3;
            const auto found = DecodeWithZxing(DegradedPicture(symbol, d, seed), c.formats);
            // This has to stop the test, because found[0] is read next and an empty result has no
            // such element.
            ASSERT_EQ(found.size(), 1u) << symbol.Input;
            std::string expected = symbol.Text;  // zxing-cpp 1.4 writes GS1 data without brackets
            // Both kinds of bracket go wherever they stand, so (01)123 is compared as 01123.
            if (c.family == TestSymbology::Gs1_128) std::erase_if(expected, [](char ch) { return ch == '(' || ch == ')'; });
            EXPECT_EQ(found[0].text, expected) << symbol.Input;
        }
    // UPC-E content is drawn again until zint takes it: every seed gives a symbol.
    for (uint64_t seed = 0; seed < 40; ++seed) {
        const TestSymbol upce = RandomSymbol(TestSymbology::UpcE, seed, 5);
        // Eight digits are the number system, the six printed digits and the check digit. The
        // add-on is counted apart, in AddOn.
        EXPECT_EQ(upce.Text.size(), 8u);
        EXPECT_EQ(upce.AddOn.size(), 5u);
        // Drawing is limited to seeds 0, 8, 16, 24 and 32; the other seeds check only the content.
        if (seed % 8 == 0) {
            EXPECT_NO_THROW(DegradedPicture(upce, Degradation{}, seed));
        }
    }
}

}  // namespace
}  // namespace zelkar::testing
