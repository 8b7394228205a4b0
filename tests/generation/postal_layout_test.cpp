// The postal encoders through the engine and the renderer's layout: the
// factory row, the pattern measured at the postal module width, the
// human-readable text, and failures that reach the caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "generation/core/barcode_renderer.hpp"
#include "generation/core/generator_engine.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::generation {
namespace {

// Lays out the postal symbologies the way an application does: a fresh engine gets a flag and
// data, creates the renderer, and Layout fills the pattern, metrics and text that the checks read.
// Text measuring is replaced by a fixed 7 by 12 per character, so no result depends on installed
// fonts. The last test checks that bad data surfaces as an exception at the caller.
SizeF FakeMeasure(const std::u16string& text, const std::shared_ptr<graphics::Font>&, const ResolutionSettings&,
                  float) {
    return {7.0f * static_cast<float>(text.size()), 12.0f};
}

class PostalLayout : public ::testing::Test {
protected:
    // The measurer is static state shared by all renderers in the process, so TearDown has to
    // clear it or the fake would leak into later tests.
    void SetUp() override { BarcodeRenderer::SetTextMeasurer(&FakeMeasure); }
    void TearDown() override { BarcodeRenderer::SetTextMeasurer(nullptr); }
};

TEST_F(PostalLayout, EveryPostalFlagLaysOut) {
    struct Case {
        SymbologyType flag;
        std::u16string data;
        size_t symbols;
        std::u16string text;
    };
    // Symbol counts include gaps. For POSTNET 12345 that is 2 for the start, 10 for each of 5
    // digits and the check digit, and 1 for the stop: 63.
    const std::vector<Case> cases = {
        {SymbologyType::Postnet, u"12345", 63, u"12345"},
        {SymbologyType::Planet, u"12345678901", 123, u"12345678901"},
        {SymbologyType::OneCode, u"01234567094987654321", 129, u"01 234 567094 987654321"},
        {SymbologyType::RM4SCC, u"SN34RD1A", 75, u"SN34RD1A"},
        {SymbologyType::SingaporePost, u"123456", 59, u""},
        {SymbologyType::AustraliaPost, u"12345678", 74, u""},
    };
    for (const auto& c : cases) {
        GeneratorEngine engine;
        engine.SymbologyFlag = c.flag;
        engine.SetData(c.data);
        auto renderer = engine.CreateRenderer();
        renderer->Layout();
        EXPECT_EQ(renderer->ModulePattern.size(), c.symbols) << SymbologyTypeName(c.flag);
        EXPECT_EQ(renderer->LayoutInfo.ModuleWidth, 2) << SymbologyTypeName(c.flag);
        const SizeF size = BarcodeRenderer::MeasurePattern(renderer->ModulePattern, 2, renderer->LayoutInfo.BarHeight,
                                                           renderer->LayoutInfo.WideWidth);
        // Every symbol is one module wide, bar or gap, so 63 symbols at 2 pixels give 126.
        EXPECT_EQ(size.Width, static_cast<float>(2 * c.symbols)) << SymbologyTypeName(c.flag);
        // An empty expected text means the exact wording is not pinned; the check below still
        // requires some text.
        if (!c.text.empty()) {
            EXPECT_EQ(renderer->HumanReadableText(), c.text) << SymbologyTypeName(c.flag);
        }
        EXPECT_FALSE(renderer->HumanReadableText().empty());
    }
}

TEST_F(PostalLayout, FailuresReachTheCaller) {
    GeneratorEngine engine;
    engine.SymbologyFlag = SymbologyType::OneCode;
    engine.SetData(u"0523456709498765432");
    // The throw may come from CreateRenderer or from Layout; the expression covers both. The data
    // has 19 digits against the 20 accepted above.
    EXPECT_THROW(engine.CreateRenderer()->Layout(), BarcodeException);

    engine.SymbologyFlag = SymbologyType::AustraliaPost;
    engine.PostalFormatCode = 62;
    engine.SetData(u"1234");
    EXPECT_THROW(engine.CreateRenderer()->Layout(), BarcodeException);
}

}  // namespace
}  // namespace zelkar::generation
