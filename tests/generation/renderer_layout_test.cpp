// The renderer base: construction, the module pattern language and the
// layout of symbol, text, captions and border (text sizes from a fixed fake
// measurer: 7 pixels a character, lines of 12 pixels).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "generation/core/barcode_renderer.hpp"
#include "generation/core/generator_engine.hpp"
#include "generation/linear_gs1_postal/code128_encoder.hpp"
#include "graphics/image.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {
namespace {

class PatternRenderer : public BarcodeRenderer {
public:
    PatternRenderer(GeneratorEngine& engine, std::u16string pattern)
        : BarcodeRenderer(engine), pattern_(std::move(pattern)) {}
    std::u16string Encode(const std::u16string&) override {
        ++encodes;
        return pattern_;
    }
    int encodes = 0;

private:
    std::u16string pattern_;
};

SizeF FakeMeasure(const std::u16string& text, const std::shared_ptr<graphics::Font>&, const ResolutionSettings&,
                  float maxWidth) {
    const float width = 7.0f * static_cast<float>(text.size());
    if (width == 0) return {0, 0};
    const float lines = maxWidth > 0 ? std::ceil(width / maxWidth) : 1.0f;
    return {maxWidth > 0 ? std::min(width, maxWidth) : width, 12.0f * std::max(lines, 1.0f)};
}

class RendererLayout : public ::testing::Test {
protected:
    void SetUp() override { BarcodeRenderer::SetTextMeasurer(&FakeMeasure); }
    void TearDown() override { BarcodeRenderer::SetTextMeasurer(nullptr); }
    // Pixel unit at 96 dpi keeps the numbers readable.
    static void Configure(GeneratorEngine& e, float x = 2, float barHeight = 30) {
        e.Unit = 2;
        e.SetXDimension(x);
        e.SetBarHeight(barHeight);
        e.Margins = MarginSettings(4, 6, 1, 3);
        e.SetTextMargin(2);
    }
};

TEST_F(RendererLayout, ConstructionNormalisesSupplementAndChecksData) {
    GeneratorEngine e;
    for (auto [sup, expected] : {std::pair<std::u16string, std::u16string>{u"7", u"70"}, {u"123", u"12"},
                                 {u"1234567", u"12345"}, {u"", u""}, {u"1234", u"12"}}) {
        e.SupData = sup;
        EXPECT_EQ(PatternRenderer(e, u"1").SupplementText, expected);
    }
    // A one-dimensional symbology holds no character from U+0100 upward.
    e.SetData(u"\u00C4\u20AC");
    EXPECT_THROW(PatternRenderer(e, u"1"), BarcodeException);
    e.SetData(u"\u00C4\u00FF");
    EXPECT_EQ(PatternRenderer(e, u"1").DataText, u"\u00C4\u00FF");
    e.SetData(u"\u00C4\u20AC");
    e.SymbologyFlag = SymbologyType::QR;
    EXPECT_EQ(PatternRenderer(e, u"1").DataText, u"\u00C4\u20AC");
    e.SetBarHeight(15.9f);
    EXPECT_EQ(PatternRenderer(e, u"1").BarHeightUnits(), 15);
}

TEST_F(RendererLayout, ModuleAndWideWidths) {
    GeneratorEngine e;  // millimetres at 96 dpi
    struct Case {
        float x, ratio;
        int32_t module, wide;
    };
    for (const Case& c : {Case{0.6f, 3, 2, 6}, Case{0.6f, 2.5f, 2, 6}, Case{0.6f, 0.4f, 2, 2}, Case{0.1f, 3, 1, 3},
                          Case{300, 1, 999, 999}, Case{1.0f, 2.4f, 3, 6}}) {
        e.SetXDimension(c.x);
        e.SetWideNarrowRatio(c.ratio);
        PatternRenderer r(e, u"1");
        r.ComputeMetrics();
        EXPECT_EQ(r.LayoutInfo.ModuleWidth, c.module) << c.x;
        EXPECT_EQ(r.LayoutInfo.WideWidth, c.wide) << c.x << " " << c.ratio;
    }
    // A resolution of 0 gives modules of 0 pixels, raised to 1; NaN resolution likewise.
    e.SetXDimension(0.6f);
    e.SetDpiX(0);
    PatternRenderer r(e, u"1");
    r.ComputeMetrics();
    EXPECT_EQ(r.LayoutInfo.ModuleWidth, 1);
    e.SetDpiX(std::nanf(""));
    PatternRenderer n(e, u"1");
    n.ComputeMetrics();
    EXPECT_EQ(n.LayoutInfo.ModuleWidth, 1);
}

TEST_F(RendererLayout, MetricsClampAndBorder) {
    GeneratorEngine e;
    Configure(e);
    e.HasBorder = true;
    e.SetBorderWidth(1500);
    e.SetImageWidth(20000);
    e.SetImageHeight(40);
    e.SetTextMargin(1000);
    e.SetSupplementSpace(1000.5f);
    e.Margins.SetLeft(1000);
    e.SetBarHeight(5000);
    PatternRenderer r(e, u"1");
    r.ComputeMetrics();
    const SymbolLayout& l = r.LayoutInfo;
    EXPECT_EQ(l.Width, 9999.0f);
    EXPECT_EQ(l.Height, 40.0f);
    EXPECT_EQ(l.BorderX, 999.0f);
    EXPECT_EQ(l.BorderY, 999.0f);
    EXPECT_EQ(l.MarginLeft, 999.0f);
    EXPECT_EQ(l.TextMargin, 1000.0f);  // exactly 1000 stays
    EXPECT_EQ(l.SupplementSpace, 999.0f);
    EXPECT_EQ(l.BarHeight, 999);
    // A hidden caption has no margin.
    e.TopCaption->SetMargin(5);
    e.BottomCaption->SetMargin(7);
    e.BottomCaption->Visible = true;
    PatternRenderer c(e, u"1");
    c.ComputeMetrics();
    EXPECT_EQ(c.LayoutInfo.TopCaptionMargin, 0.0f);
    EXPECT_EQ(c.LayoutInfo.BottomCaptionMargin, 7.0f);
}

TEST_F(RendererLayout, MeasurePattern) {
    EXPECT_EQ(BarcodeRenderer::MeasurePattern(u"10\n01\n11", 2, 10, 6), (SizeF{4, 30}));
    EXPECT_EQ(BarcodeRenderer::MeasurePattern(u"10\n01\n", 2, 10, 6), (SizeF{4, 20}));
    EXPECT_EQ(BarcodeRenderer::MeasurePattern(u"12*03.ADT", 2, 10, 6), (SizeF{2 + 6 + 6 + 2 + 4 + 2 * 4, 10}));
    EXPECT_THROW(BarcodeRenderer::MeasurePattern(u"1 0", 2, 10, 6), BarcodeException);
    EXPECT_THROW(BarcodeRenderer::MeasurePattern(u"1F0", 2, 10, 6), BarcodeException);
    EXPECT_NO_THROW(BarcodeRenderer::MeasurePattern(u"10\n0 F", 2, 10, 6));
}

TEST_F(RendererLayout, MeasureSymbolWithSeparatorRowsAndText) {
    GeneratorEngine e;
    Configure(e, 2, 30);
    e.TextPosition = 2;
    e.SetData(u"x");
    PatternRenderer r(e, u"1S1");
    r.Layout();
    // BarHeight + module + the engine's bar height in pixels.
    EXPECT_EQ(r.LayoutInfo.SymbolSize, (SizeF{2, 30 + 2 + 30}));

    e.TextPosition = 0;
    e.SetData(u"ABCDEFGHIJ");  // 70 pixels of text
    PatternRenderer t(e, u"1010101010");
    t.Layout();
    // 20 wide symbol; auto-resize: text wraps at 20 + 4 + 6 = 30 pixels: 3 lines.
    EXPECT_EQ(t.LayoutInfo.SymbolSize.Width, 20.0f);
    EXPECT_EQ(t.LayoutInfo.SymbolSize.Height, 30 + 2 * 2 + 36.0f);
    EXPECT_EQ(t.encodes, 1);
    t.Layout();
    EXPECT_EQ(t.encodes, 1);  // the pattern is kept
}

TEST_F(RendererLayout, AutoResizeLayoutWithCaptions) {
    GeneratorEngine e;
    Configure(e, 2, 30);
    e.TextPosition = 2;
    e.HasBorder = true;
    e.SetBorderWidth(3);
    e.TopCaption = std::make_shared<CaptionSettings>(u"TOP", true, 1, kArgbBlack, nullptr, 5.0f);
    e.BottomCaption = std::make_shared<CaptionSettings>(u"BOTTOM", true, 2, kArgbBlack, nullptr, 0.0f);
    e.BottomCaption->SetMargin(4);
    PatternRenderer r(e, std::u16string(50, u'1'));  // 100 pixels
    r.Layout();
    const SymbolLayout& l = r.LayoutInfo;
    EXPECT_EQ(l.SymbolSize, (SizeF{100, 30}));
    EXPECT_EQ(l.Width, 3 + 4 + 100 + 6 + 3.0f);
    EXPECT_EQ(l.OriginX, 7.0f);
    EXPECT_EQ(l.TopCaptionSize, (SizeF{21, 12}));
    EXPECT_EQ(l.TopCaptionX, (l.Width - 21) * 0.5f);
    EXPECT_EQ(l.TopCaptionY, 5.0f);
    EXPECT_EQ(l.OriginY, 3 + 1 + 5 + 12.0f);
    EXPECT_EQ(l.BottomCaptionX, l.Width - 42 - 3);
    const float height = 3 * 2 + 30 + 1 + 3 + (5 + 12) + (2 * 4 + 12.0f);
    EXPECT_EQ(l.Height, height);
    EXPECT_EQ(l.BottomCaptionY, height - 4 - 12);
    EXPECT_EQ(l.FinalWidth, l.Width);
    EXPECT_EQ(l.FinalHeight, height);

    // Text below the bars lifts the bottom caption by half a line more.
    e.TextPosition = 1;
    PatternRenderer below(e, std::u16string(50, u'1'));
    below.Layout();
    EXPECT_EQ(below.LayoutInfo.BottomCaptionY, below.LayoutInfo.Height - 4 - 1.5f * 12);
}

TEST_F(RendererLayout, FixedSizeLayout) {
    GeneratorEngine e;
    Configure(e, 2, 30);
    e.TextPosition = 2;
    e.AutoResize = false;
    e.SetImageWidth(60);
    e.SetImageHeight(50);
    e.HasBorder = true;
    e.SetBorderWidth(2);
    PatternRenderer wide(e, std::u16string(50, u'1'));  // wider than the picture
    wide.Layout();
    EXPECT_EQ(wide.LayoutInfo.Width, 60.0f);
    EXPECT_EQ(wide.LayoutInfo.OriginX, 2.0f);
    EXPECT_EQ(wide.LayoutInfo.OriginY, 10.0f);

    e.TopCaption = std::make_shared<CaptionSettings>(u"AB", true, 0, kArgbBlack, nullptr, 2.0f);
    PatternRenderer narrow(e, u"1010");
    narrow.Layout();
    const SymbolLayout& l = narrow.LayoutInfo;
    EXPECT_EQ(l.TopCaptionX, 2.0f);
    EXPECT_EQ(l.TopCaptionY, 5.0f);
    EXPECT_EQ(l.OriginX, 26.0f);
    EXPECT_EQ(l.OriginY, 10 + 2 + (12 + 10) * 0.5f);
}

TEST_F(RendererLayout, TextOffset) {
    GeneratorEngine e;
    Configure(e, 2, 30);
    e.SetData(u"AB");
    PatternRenderer r(e, std::u16string(50, u'1'));
    r.Layout();  // sw 100, Width 110
    e.TextAlignment = 0;
    EXPECT_EQ(r.ComputeTextOffset(r.LayoutInfo, 14), 0.0f);
    e.TextAlignment = 2;
    EXPECT_EQ(r.ComputeTextOffset(r.LayoutInfo, 14), 86.0f);
    e.TextAlignment = 7;
    EXPECT_EQ(r.ComputeTextOffset(r.LayoutInfo, 14), 43.0f);
    // Text at least as wide as the symbol: left alignment starts at the inner
    // left edge, centre alignment centres on the symbol, other values end at the right.
    EXPECT_EQ(r.ComputeTextOffset(r.LayoutInfo, 105), 0.0f);
    e.TextAlignment = 1;
    EXPECT_EQ(r.ComputeTextOffset(r.LayoutInfo, 105), -2.5f);
    e.TextAlignment = 0;
    EXPECT_EQ(r.ComputeTextOffset(r.LayoutInfo, 105), -5.0f);
}

TEST_F(RendererLayout, DisplayTextAndTypes) {
    GeneratorEngine e;
    e.ShowCheckSumChar = true;
    e.SetData(u"123456");
    Code128Encoder code128(e);
    code128.PrepareText();
    EXPECT_EQ(code128.GetDisplayText(), u"123456,");
    e.SymbologyFlag = SymbologyType::Code39Standard;
    PatternRenderer code39(e, u"1");
    code39.CheckText = u"X";
    EXPECT_EQ(code39.GetDisplayText(), code39.DisplayText);
    EXPECT_NE(code39.DescribeType().find("Code39"), std::string::npos);
    EXPECT_TRUE(BarcodeRenderer::TakesSupplement(SymbologyType::Standard2of5));
    EXPECT_FALSE(BarcodeRenderer::TakesSupplement(SymbologyType::ISSN));
    EXPECT_FALSE(BarcodeRenderer::TakesSupplement(SymbologyType::ISMN));
    EXPECT_TRUE(code39.BuildMacroControlBlock().empty());
}

TEST_F(RendererLayout, SupplementWidensTheSymbol) {
    GeneratorEngine e;
    Configure(e, 2, 30);
    e.TextPosition = 2;
    e.SymbologyFlag = SymbologyType::EAN13;
    e.SupData = u"12";
    e.SetSupplementSpace(5);
    PatternRenderer r(e, u"101");
    r.Layout();
    EXPECT_EQ(r.SupplementPattern.size(), 20u);
    EXPECT_EQ(r.LayoutInfo.SymbolSize.Width, 6 + 5 + 2 * 20.0f);
    e.SymbologyFlag = SymbologyType::ISSN;
    PatternRenderer issn(e, u"101");
    issn.Layout();
    EXPECT_EQ(issn.LayoutInfo.SymbolSize.Width, 6.0f);
}

// The human-readable text below the bars adds its measured height and two
// text margins; without text the symbol is the bars alone.
TEST(RendererTextLayout, TextBelowTheBarsAddsItsHeight) {
    GeneratorEngine e;
    Code128Encoder r(e);
    EXPECT_NO_THROW(r.Layout());
    const float textHeight = r.LayoutInfo.SymbolSize.Height - 56 - 2 * r.LayoutInfo.TextMargin;
    // Size 8 at 96 dpi is 10.7 pixels; a line is a little taller.
    EXPECT_GT(textHeight, 10.0f);
    EXPECT_LT(textHeight, 16.0f);
    e.TextPosition = 2;
    Code128Encoder hidden(e);
    EXPECT_NO_THROW(hidden.Layout());
    // Defaults: 0.6 mm and 15 mm at 96 dpi.
    EXPECT_EQ(hidden.LayoutInfo.ModuleWidth, 2);
    EXPECT_EQ(hidden.LayoutInfo.BarHeight, 56);
    EXPECT_EQ(hidden.LayoutInfo.SymbolSize.Height, 56.0f);
    EXPECT_NE(hidden.Render(), nullptr);
}

// NaN lengths and resolutions lay out without undefined conversions; a NaN
// rotation does not turn the picture.
TEST_F(RendererLayout, NaNValuesStayDefined) {
    const float nan = std::nanf("");
    GeneratorEngine e;
    e.Margins = MarginSettings(nan, nan, nan, nan);
    e.SetDpiX(nan);
    e.SetDpiY(nan);
    e.TopCaption = std::make_shared<CaptionSettings>(u"T", true, 1, kArgbBlack, nullptr, nan);
    Code128Encoder r(e);
    EXPECT_NO_THROW(r.Layout());
    EXPECT_EQ(r.LayoutInfo.ModuleWidth, 1);
    EXPECT_EQ(r.LayoutInfo.BarHeight, 0);
    EXPECT_TRUE(std::isnan(r.LayoutInfo.MarginLeft));
    for (auto [rotation, turns] : {std::pair{nan, false}, {0.5f, false}, {-0.99f, false}, {-90.0f, true},
                                   {1.0f, true}, {std::numeric_limits<float>::infinity(), true}}) {
        e.Rotation = rotation;
        EXPECT_EQ(r.TurnsPicture(), turns) << rotation;
    }
}

TEST(RendererBars, RunsRowsAndSpecialBars) {
    GeneratorEngine e;
    e.Unit = 2;
    e.SetBarHeight(30);
    PatternRenderer r(e, u"");
    r.LayoutInfo.ModuleWidth = 2;
    r.LayoutInfo.WideWidth = 6;
    r.LayoutInfo.BarHeight = 10;
    auto bars = [&](std::u16string pattern, int32_t top = 0) {
        r.ModulePattern = std::move(pattern);
        return r.LayoutBars(top);
    };
    using R = Rectangle;
    auto b = bars(u"1101*2", 5);
    EXPECT_EQ(b.Bars, (std::vector<R>{{0, 5, 4, 10}, {6, 5, 2, 10}, {14, 5, 6, 10}}));
    EXPECT_EQ(b.Cursor, 20);
    EXPECT_EQ(b.Bottom, 15);
    // A pattern ending with a row end adds no height for the empty last row.
    b = bars(u"10\n01\n");
    EXPECT_EQ(b.Bars, (std::vector<R>{{0, 0, 2, 10}, {2, 10, 2, 10}}));
    EXPECT_EQ(b.Bottom, 20);
    EXPECT_EQ(b.Cursor, 0);
    // Separator rows one module tall, then back to the engine's bar height.
    b = bars(u"11\nS11\nM1");
    EXPECT_EQ(b.Bars, (std::vector<R>{{0, 0, 4, 10}, {0, 10, 4, 2}, {0, 12, 2, 30}}));
    EXPECT_EQ(b.Bottom, 42);
    // Short bars stand on the row's bottom edge; unknown symbols are skipped.
    r.LayoutInfo.ShortBarHeight = 7;
    r.LayoutInfo.BarHeight = 19;
    b = bars(u"10.0 1");
    EXPECT_EQ(b.Bars, (std::vector<R>{{0, 0, 2, 19}, {4, 12, 2, 7}, {8, 0, 2, 19}}));
    // Four-state bars.
    r.LayoutInfo.BarHeight = 10;
    r.LayoutInfo.AscenderExtension = 3;
    b = bars(u"0A0D0T");
    EXPECT_EQ(b.Bars, (std::vector<R>{{2, 0, 2, 7}, {6, 3, 2, 7}, {10, 3, 2, 4}}));
    // The add-on gap follows the last bar.
    r.LayoutInfo.SupplementSpace = 5.7f;
    EXPECT_EQ(bars(u"1").Cursor, 7);
}

TEST(RendererGeometry, RotationAndLogo) {
    struct Case {
        int32_t w, h;
        double angle;
        RotationGeometry g;
    };
    const Case cases[] = {
        {200, 80, 90, {80, 200, {80, 0}, {80, 200}, {0, 0}}},
        {200, 80, 180, {200, 80, {200, 80}, {0, 80}, {200, 0}}},
        {200, 80, 270, {80, 200, {0, 200}, {0, 0}, {80, 200}}},
        {200, 80, -90, {80, 200, {0, 200}, {0, 0}, {80, 200}}},
        {200, 80, 450, {80, 200, {80, 0}, {80, 200}, {0, 0}}},
        {100, 100, 45, {141, 141, {70, 0}, {141, 70}, {0, 70}}},
    };
    for (const Case& c : cases) {
        const RotationGeometry g = BarcodeRenderer::ComputeRotation(c.w, c.h, c.angle);
        EXPECT_EQ(g.Width, c.g.Width) << c.angle;
        EXPECT_EQ(g.Height, c.g.Height) << c.angle;
        EXPECT_EQ(g.TopLeft, c.g.TopLeft) << c.angle;
        EXPECT_EQ(g.TopRight, c.g.TopRight) << c.angle;
        EXPECT_EQ(g.BottomLeft, c.g.BottomLeft) << c.angle;
    }
    EXPECT_NO_THROW(BarcodeRenderer::ComputeRotation(10, 10, 1e300));  // no endless stepping

    GeneratorEngine e;
    PatternRenderer r(e, u"1");
    r.LayoutInfo.SymbolSize = {250, 250};
    r.LayoutInfo.BarsTop = 0;
    r.LayoutInfo.BarsBottom = 250;
    const auto logo = r.LogoRectangle(200, 100);
    ASSERT_TRUE(logo.has_value());
    EXPECT_EQ(*logo, (RectangleF{100, 112.5f, 50, 25}));
    const auto tall = r.LogoRectangle(100, 200);
    EXPECT_EQ(*tall, (RectangleF{112.5f, 100, 25, 50}));
    r.LayoutInfo.BarsBottom = 0;
    EXPECT_FALSE(r.LogoRectangle(200, 100).has_value());
}

TEST_F(RendererLayout, ComposedLayout) {
    GeneratorEngine e;
    Configure(e);  // margins 4, 6, 1, 3; text margin 2; pixel unit
    e.TextPosition = 0;
    e.SetData(u"AB");
    PatternRenderer r(e, u"1");
    ComposedLayout c = r.ComposeLayout(100, 50);
    EXPECT_EQ(c.Width, 110);
    EXPECT_EQ(c.Height, 50 + 1 + 3 + 2 * 2 + 12);
    EXPECT_EQ(c.Left, 4);
    EXPECT_EQ(c.Top, 1);
    EXPECT_TRUE(c.ShowText);
    EXPECT_FALSE(c.ShowTopCaption);
    EXPECT_EQ(c.TextY, 53.0f);
    EXPECT_EQ(c.Text, u"AB");

    // A caption of two lines stays, one of four lines is left out without space.
    e.TopCaption = std::make_shared<CaptionSettings>(std::u16string(20, u'x'), true, 1, kArgbBlack, nullptr, 5.0f);
    c = r.ComposeLayout(100, 50);
    EXPECT_TRUE(c.ShowTopCaption);
    EXPECT_EQ(c.Top, 1 + 2 * 5 + 24);
    EXPECT_EQ(c.TopCaptionY, c.Top - 5 - 24);
    e.TopCaption->Text = std::u16string(40, u'x');
    c = r.ComposeLayout(100, 50);
    EXPECT_FALSE(c.ShowTopCaption);
    EXPECT_EQ(c.Top, 1);

    // Bottom caption below the text; a blank caption is not shown.
    e.BottomCaption = std::make_shared<CaptionSettings>(u"B", true, 0, kArgbBlack, nullptr, 3.0f);
    c = r.ComposeLayout(100, 50);
    EXPECT_TRUE(c.ShowBottomCaption);
    EXPECT_EQ(c.BottomCaptionY, 53 + 12 + 2 + 3);
    EXPECT_EQ(c.Height, 50 + 1 + (3 + 2 * 3 + 12) + (2 * 2 + 12));
    e.BottomCaption->Text = u"  ";
    EXPECT_FALSE(r.ComposeLayout(100, 50).ShowBottomCaption);

    // A text wider than the composed picture is dropped but keeps its space.
    e.SetData(u"ABCDEFG");
    e.TopCaption->Visible = false;
    c = r.ComposeLayout(5, 50);  // 5 + 4 + 6 = 15 wide, text 49
    EXPECT_FALSE(c.ShowText);
    EXPECT_EQ(c.Height, 50 + 1 + 3 + 2 * 2 + 12);

    // The two-dimensional text is Data2D.
    e.SymbologyFlag = SymbologyType::QR;
    e.SetData2D(u"2D");
    PatternRenderer qr(e, u"1");
    EXPECT_EQ(qr.ComposeLayout(100, 50).Text, u"2D");
}

TEST(RendererFit, SearchForTheModuleWidth) {
    GeneratorEngine e;
    PatternRenderer r(e, u"1");
    // Modules are whole pixels, at least 1; the margins do not grow with X.
    auto natural = [](float x) { return Size{std::max(1, static_cast<int32_t>(x)) * 10 + 20, 50}; };
    e.SetXDimension(0.6f);
    EXPECT_EQ(r.ChooseFitX(30, 50, natural), 0.6f);       // the natural size
    EXPECT_EQ(r.ChooseFitX(30, 75, natural), 0.6f);       // up to twice: not enlarged
    EXPECT_EQ(r.ChooseFitX(45, 75, natural), 0.6f);
    EXPECT_THROW(r.ChooseFitX(29, 50, natural), BarcodeException);  // no smaller module than 1
    e.SetXDimension(2);
    // Three times the natural 40 x 50: 6, 7, ... 10 pixel modules fit; 11 does not.
    EXPECT_EQ(r.ChooseFitX(120, 150, natural), 10.0f);
    // Smaller: X steps down by 0.1 until the picture is strictly smaller.
    EXPECT_FLOAT_EQ(r.ChooseFitX(39, 60, natural), 1.9f);
    // A candidate that does not fit: smaller factors in steps of 0.5.
    e.SetXDimension(1);
    auto square = [](float x) { return Size{static_cast<int32_t>(10 * x * x), 10}; };
    EXPECT_EQ(r.ChooseFitX(40, 100, square), 2.0f);
    EXPECT_THROW(r.ChooseFitX(5, 100, [](float x) { return Size{static_cast<int32_t>(100 * x), 1}; }),
                 BarcodeException);
    e.SetXDimension(1e30f);
    EXPECT_THROW(r.ChooseFitX(5, 5, [](float) { return Size{10, 10}; }), BarcodeException);  // ends
}

// The fields a bare rendering changes come back however it ends.
TEST(RendererBare, EngineFieldsRestoredOnEveryPath) {
    GeneratorEngine e;
    e.HasBorder = true;
    e.TextPosition = 0;
    e.TopCaption->Text = u"top";
    e.TopCaption->Visible = true;
    e.BottomCaption->Text = u"bottom";
    e.SetXDimension(0.5f);
    e.SetBarHeight(12);
    auto check = [&] {
        EXPECT_TRUE(e.HasBorder);
        EXPECT_EQ(e.TextPosition, 0);
        EXPECT_EQ(e.Unit, 6);
        EXPECT_TRUE(e.Margins.Equals(MarginSettings(4, 4, 1, 1)));
        EXPECT_EQ(e.XDimension(), 0.5f);
        EXPECT_EQ(e.BarHeight(), 12.0f);
        EXPECT_EQ(e.TopCaption->Text, u"top");
        EXPECT_TRUE(e.TopCaption->Visible);
        EXPECT_EQ(e.BottomCaption->Text, u"bottom");
        EXPECT_FALSE(e.BottomCaption->Visible);
    };
    Code128Encoder r(e);
    EXPECT_NE(r.RenderBare(3), nullptr);
    check();
    EXPECT_THROW(r.RenderBare(-1), BarcodeException);  // a rejected module width
    check();
    e.SetDpiY(0);  // the bar height becomes 0 pixels and is rejected
    EXPECT_THROW(r.RenderBare(3), BarcodeException);
    e.SetDpiY(96);
    check();
    EXPECT_NO_THROW(BarcodeRenderer::CheckBareSize({3000, 3000}));
    EXPECT_THROW(BarcodeRenderer::CheckBareSize({3001, 10}), BarcodeException);
}

}  // namespace
}  // namespace zelkar::generation
