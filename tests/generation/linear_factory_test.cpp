// Every table-driven linear flag: the factory makes its encoder, and the
// renderer measures and lays out the pattern exactly as its modules read.
#include <gtest/gtest.h>

#include "linear_oracles.hpp"

namespace zelkar::generation {
namespace {

using namespace linear_test;

// No expected patterns are stored. Each encoder's own pattern is expanded by Modules and serves as
// the reference for measuring and for drawing, so this checks the renderer's geometry and not the
// encoding.
TEST(LinearFactory, PatternsMeasureAndLayOutAsTheirModules) {
    struct Case {
        SymbologyType flag;
        std::u16string data;
    };
    const std::vector<Case> cases = {
        {SymbologyType::Codabar, u"123"},          {SymbologyType::Code11, u"12-3"},
        {SymbologyType::Code39Standard, u"AB1"},   {SymbologyType::Code39Extended, u"ab1"},
        {SymbologyType::Code93Standard, u"AB1"},   {SymbologyType::Code93Extended, u"ab1"},
        {SymbologyType::EAN8, u"1234567"},         {SymbologyType::EAN13, u"123456789012"},
        {SymbologyType::UPCA, u"12345678901"},     {SymbologyType::UPCE, u"123456"},
        {SymbologyType::ISBN, u"3161484100"},      {SymbologyType::ISSN, u"1234567"},
        {SymbologyType::ISMN, u"1234567"},         {SymbologyType::Standard2of5, u"123"},
        {SymbologyType::Interleaved2of5, u"123"},  {SymbologyType::Matrix2of5, u"123"},
        {SymbologyType::ItalianPost25, u"123"},    {SymbologyType::IATA2of5, u"123"},
        {SymbologyType::ITF14, u"123"},            {SymbologyType::ITF6, u"123"},
        {SymbologyType::MSI, u"123"},              {SymbologyType::VIN, u"1M8GDM9AXKP042788"},
        {SymbologyType::DeutschePostIdentcode, u"123"}, {SymbologyType::DeutschePostLeitcode, u"123"},
        {SymbologyType::OPC, u"123"},              {SymbologyType::PZN, u"123"},
        {SymbologyType::Pharmacode, u"1234"},
    };
    for (const auto& c : cases) {
        Made m = Make(c.flag);
        BarcodeRenderer& r = *m.renderer;
        // Encode only returns the pattern here, so it is stored in the renderer by hand before the
        // layout runs.
        r.ModulePattern = r.Encode(c.data);
        // With a module width of 1, a bar's x coordinate is also its index in the module string.
        // The wide width must stay equal to the 3 given to Modules and MeasurePattern, or the
        // three views disagree.
        r.LayoutInfo.ModuleWidth = 1;
        r.LayoutInfo.WideWidth = 3;
        r.LayoutInfo.BarHeight = 10;
        r.LayoutInfo.SupplementSpace = 0;
        const std::string modules = Modules(r.ModulePattern, 3);
        const SizeF size = BarcodeRenderer::MeasurePattern(r.ModulePattern, 1, 10, 3);
        EXPECT_EQ(size.Width, static_cast<float>(modules.size())) << ToBits(c.flag);
        const BarRectangles bars = r.LayoutBars(0);
        // Starts as all spaces, and the bars are painted in.
        std::string drawn(modules.size(), '0');
        for (const Rectangle& b : bars.Bars) {
            // An assertion and not an expectation, because the loop below writes at these
            // positions.
            ASSERT_LE(b.X + b.Width, static_cast<int32_t>(drawn.size())) << ToBits(c.flag);
            for (int32_t x = b.X; x < b.X + b.Width; ++x) drawn[static_cast<size_t>(x)] = '1';
            EXPECT_EQ(b.Height, 10);
        }
        // Modules turns an unknown pattern character into '?', which is never painted, so such a
        // character fails here as well.
        EXPECT_EQ(drawn, modules) << ToBits(c.flag);
        // The cursor has to move past spaces too, which the painted bars alone could not show at
        // the end of a pattern.
        EXPECT_EQ(bars.Cursor, static_cast<int32_t>(modules.size())) << ToBits(c.flag);
    }
}

}  // namespace
}  // namespace zelkar::generation
