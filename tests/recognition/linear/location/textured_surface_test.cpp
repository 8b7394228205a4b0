// Linear symbols on pictures users take: labels pasted on a mottled surface
// (cardboard, kraft paper, wood), where every tile around the label is dense
// in edges, and UPC-E drawn at 1.5 pixels a module on the pixel grid (one
// module 1 or 2 pixels by turns). Pictures from the degraded-picture
// generator with fixed seeds; each must read its symbol and nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../linear_reading_support.hpp"
#include "recognition/linear/location/region_search.hpp"
#include "support/degraded_pictures.hpp"
#include "support/sample_presentation.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/text.hpp"

namespace zelkar::recognition {
namespace {

using zelkar::testing::Degradation;
using zelkar::testing::RandomSymbol;
using zelkar::testing::Surface;
using zelkar::testing::TestSymbol;
using S = zelkar::testing::TestSymbology;
using R = BarCodeReadType;

uint64_t Flag(R type) { return static_cast<uint64_t>(ToBits(type)); }

GrayImage ToGray(const zelkar::testing::GrayPicture& p) { return GrayImage(p.width, p.height, p.pixels); }

// The texts read, as the samples write them (UPC-E as GTIN-13).
std::vector<std::string> Texts(const ResultLog& results) {
    std::vector<std::string> out;
    for (const auto& r : results)
        out.push_back(zelkar::testing::SamplePresented(
            {static_cast<int64_t>(r->ReadType), Utf16ToUtf8(r->GetText()), Utf16ToUtf8(r->CheckText.value_or(u""))}));
    return out;
}

std::string Expected(const TestSymbol& t, S family) {
    if (family == S::UpcE) return zelkar::testing::UpceGtin(t.Text);
    if (family == S::Gs1_128) {
        std::string s = t.Text;
        std::erase_if(s, [](char c) { return c == '(' || c == ')'; });
        return s;
    }
    return t.Text;
}

Degradation OnMottle(double sigma, double module) {
    Degradation d;
    d.ModulePixels = module;
    d.BlurSigma = 0.5;
    d.Grain = 2;
    d.Background = Surface::Mottle;
    d.MottleSigma = sigma;
    return d;
}

TEST(TexturedSurface, RegionSearchKeepsTheLabel) {
    // Mottle of sigma 30 holds an edge in almost every pixel, as many as the
    // bars: the search still finds one region over the whole symbol.
    const TestSymbol symbol = RandomSymbol(S::Code128, 11);
    const GrayImage picture = ToGray(zelkar::testing::DegradedPicture(symbol, OnMottle(30, 3), 11));
    const LinearRegionSearch search(picture);
    ASSERT_FALSE(search.Candidates().empty());
    int32_t widest = 0;
    for (const auto& c : search.Candidates()) widest = std::max(widest, c.width);
    // The symbol spans about 0.6 of the picture's width (a margin of 40 % a side would give 0.55).
    EXPECT_GT(widest, picture.Width / 2);
}

TEST(TexturedSurface, SymbolsOnMottleRead) {
    const struct {
        S family;
        R type;
        double sigma, module;
        uint64_t seed;
    } cases[] = {
        {S::Code128, R::Code128, 25, 3.0, 21},  {S::Code128, R::Code128, 40, 2.6, 22},
        {S::Ean13, R::EAN13, 30, 3.2, 23},      {S::Ean13, R::EAN13, 40, 2.8, 24},
        {S::UpcE, R::UPCE, 35, 3.0, 25},        {S::Gs1_128, R::GS1Code128, 20, 3.0, 26},
    };
    for (const auto& c : cases) {
        const TestSymbol symbol = RandomSymbol(c.family, c.seed);
        const GrayImage picture = ToGray(zelkar::testing::DegradedPicture(symbol, OnMottle(c.sigma, c.module), c.seed));
        EXPECT_EQ(Texts(testing::ReadLinear(picture, Flag(c.type))), std::vector<std::string>{Expected(symbol, c.family)})
            << symbol.Input << " on sigma " << c.sigma;
    }
}

TEST(TexturedSurface, UpceAtOneAndAHalfPixels) {
    // Sharp pixels on the grid: elements of one module are 1 or 2 pixels; the
    // narrowest element took 1 pixel for a module and no character matched.
    // (Where the grid draws an element of 3 modules as 5 pixels and one of 2
    // as 2 in one 10-pixel character, no rounding tells them apart: seed 31.)
    for (uint64_t seed : {32u, 35u, 36u}) {
        const TestSymbol symbol = RandomSymbol(S::UpcE, seed);
        Degradation d;
        d.ModulePixels = 1.5;
        d.Grain = 2;
        d.WholePixel = true;
        d.Antialiased = false;
        const GrayImage picture = ToGray(zelkar::testing::DegradedPicture(symbol, d, seed));
        EXPECT_EQ(Texts(testing::ReadLinear(picture, Flag(R::UPCE))), std::vector<std::string>{Expected(symbol, S::UpcE)})
            << symbol.Input;
    }
}

}  // namespace
}  // namespace zelkar::recognition
