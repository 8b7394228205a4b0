// Drawing of the renderer base: bar positions, border, turns, transparency,
// the logo and the sized rendering, and PNGs of the public generator read
// back by zxing-cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "generation/api/bar_code_generator.hpp"
#include "generation/api/barcode_settings.hpp"
#include "generation/core/barcode_renderer.hpp"
#include "generation/core/default_fonts.hpp"
#include "generation/core/generator_engine.hpp"
#include "generation/core/text_drawing.hpp"
#include "generation/linear/ean_upc_encoders.hpp"
#include "generation/linear/two_of_five_encoders.hpp"
#include "generation/linear_gs1_postal/code16k_encoder.hpp"
#include "graphics/image.hpp"
#include "interop/handle_table.hpp"
#include "interop/marshal.hpp"
#include "platform/raster/codec.hpp"
#include "support/pattern_raster.hpp"
#include "util/errors.hpp"
#include "zelkar_barcode.h"

namespace zelkar::generation {
namespace {

using graphics::BitmapImage;
using zelkar::testing::DecodeWithZxing;
using zelkar::testing::GrayPicture;

// Stands in for a symbology encoder: the module pattern is given by the test, so the base class
// can be checked for drawing alone and expected pixels can be worked out by hand. No test using it
// has to set data on the engine.
class PatternRenderer : public BarcodeRenderer {
public:
    PatternRenderer(GeneratorEngine& engine, std::u16string pattern)
        : BarcodeRenderer(engine), pattern_(std::move(pattern)) {}
    // The data argument is ignored; whatever the engine holds, the base class gets the fixed
    // pattern to lay out and draw.
    std::u16string Encode(const std::u16string&) override { return pattern_; }

private:
    // Each character is one element of a row: '1' a bar module, '0' a space module, '2' a wide bar
    // and '*' a wide space; '\n' starts the next row of bars. With the 2-pixel modules below, the
    // wide elements come out 6 pixels wide.
    std::u16string pattern_;
};

// Pixel unit, 2-pixel modules, bars 10 high, margins 4, 6, 1, 3, no text.
void Configure(GeneratorEngine& e) {
    e.Unit = 2;
    e.SetXDimension(2);
    e.SetBarHeight(10);
    // The order is left, right, top, bottom. The four values all differ, so a renderer that swaps
    // two sides fails the width, height or row checks instead of passing by symmetry.
    e.Margins = MarginSettings(4, 6, 1, 3);
    e.TextPosition = 2;
}

// Reads the 32-bit word straight from the bitmap, alpha in the top byte. There is no bounds check,
// so x and y must lie inside the picture. The row step comes from the stride, which is in bytes
// and hence divided by 4, not from the width, so padded rows are still read correctly.
uint32_t Pixel(const BitmapImage& image, int x, int y) {
    const raster::Bitmap* b = image.GetBitmap();
    return b->Pixels()[static_cast<size_t>(y) * static_cast<size_t>(b->Stride() / 4) + static_cast<size_t>(x)];
}

// One character a pixel: '#' black, '.' white, 'r' red, ' ' transparent, '?' other.
std::string Row(const BitmapImage& image, int y) {
    std::string s;
    for (int x = 0; x < image.GetWidth(); ++x) {
        const uint32_t p = Pixel(image, x, y);
        // The comparisons are exact. A blended or antialiased pixel matches none of the four
        // colours and becomes '?', so comparing a row with an expected string also proves that its
        // edges are sharp.
        s += p == 0xFF000000u ? '#' : p == 0xFFFFFFFFu ? '.' : p == 0xFFFF0000u ? 'r' : p == 0 ? ' ' : '?';
    }
    return s;
}

// Expects tightly packed rows, 4 * width * height bytes in all, with alpha as the fourth byte of
// each pixel.
GrayPicture GrayOf(const uint8_t* rgba, int width, int height) {
    GrayPicture g;
    g.width = width;
    g.height = height;
    g.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < g.pixels.size(); ++i) {
        const uint8_t* p = rgba + 4 * i;  // premultiplied: over white
        // In premultiplied data no channel exceeds alpha, so adding the white that shows through
        // (255 - alpha) cannot overflow a byte. A fully transparent pixel gives 0 + 255 = 255,
        // opaque red gives 255 / 3 + 0 = 85, and black at alpha 128 gives 127.
        g.pixels[i] = static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3 + (255 - p[3]));
    }
    return g;
}

// The PNG decoded by the raster layer, composited over white.
GrayPicture DecodePng(const std::vector<uint8_t>& png) {
    auto bitmap = raster::DecodeBitmap(png);
    // Bytes that do not decode give an empty picture instead of a crash; the tests then fail on
    // its width or on the number of symbols read from it.
    if (!bitmap) return {};
    // The image takes over the bitmap, which must not be used after this line. The resolution of
    // 96 is only a label here, since the conversion to grey looks at pixels alone.
    auto image = BitmapImage::FromNativeBitmap(std::move(bitmap), 96, 96);
    const std::vector<uint8_t> rgba = BarcodeRenderer::CopyPixelBytes(*image);
    return GrayOf(rgba.data(), image->GetWidth(), image->GetHeight());
}

TEST(RenderPixels, BarsAreWholePixelRunsFromTheOrigin) {
    GeneratorEngine e;
    Configure(e);
    // Worked through for the first row: 4 margin, "11" is 4 black, "0" 2 white, "1" 2 black, "*" 6
    // white, "2" 6 black, 6 margin, 30 in all. In the second row the leading "0" joins the margin
    // and the trailing "0" joins the wide space, giving 6 white, 4 black, 8 white, 6 black, 6
    // white.
    PatternRenderer r(e, u"1101*2\n0110*2");
    const auto picture = r.Render();
    // Width 4 + (4 modules + 2 wide (6) + 1 wide) + 6; rows of 10.
    ASSERT_EQ(picture->GetWidth(), 4 + 2 * 4 + 6 + 6 + 6);
    ASSERT_EQ(picture->GetHeight(), 1 + 20 + 3);
    EXPECT_EQ(Row(*picture, 0), std::string(30, '.'));
    const std::string first = "....####..##......######......";
    const std::string second = "......####........######......";
    for (int y = 1; y <= 10; ++y) EXPECT_EQ(Row(*picture, y), first) << y;
    for (int y = 11; y <= 20; ++y) EXPECT_EQ(Row(*picture, y), second) << y;
    for (int y = 21; y < 24; ++y) EXPECT_EQ(Row(*picture, y), std::string(30, '.')) << y;
    // The layout counts from the top of the symbol without the margin: its 0 to 20 are the picture
    // rows 1 to 20, shifted by the top margin of 1.
    EXPECT_EQ(r.LayoutInfo.BarsTop, 0);
    EXPECT_EQ(r.LayoutInfo.BarsBottom, 20);
}

// A text drawing that measures every text 10 x 10 and records what it draws.
class RecordingDrawing final : public TextDrawing {
public:
    // A fixed size takes real fonts out of the test, so the height of the digit bands, and with it
    // every row number checked, does not depend on the fonts installed.
    SizeF Measure(const std::u16string&, const std::shared_ptr<graphics::Font>&, const ResolutionSettings&,
                  const TextBox&) override {
        return {10, 10};
    }
    void Draw(graphics::GraphicsContext&, const std::u16string& text, const std::shared_ptr<graphics::Font>&,
              uint32_t, const TextBox& box) override {
        drawn.push_back(text);
        ys.push_back(box.Y);
    }
    // Texts in the order drawn; cleared before each background so that the comparison sees one
    // rendering only.
    std::vector<std::u16string> drawn;
    // Top of each text box. It is not cleared between backgrounds, so the second pass checks the
    // positions of both.
    std::vector<float> ys;
};

TEST(RenderPixels, EanDigitBandsThroughTheTextSeam) {
    auto drawing = std::make_shared<RecordingDrawing>();
    // The drawing is set through a free function, not on an engine, so it applies to every
    // renderer created from here on until it is set back.
    SetTextDrawing(drawing);
    // The digit bands are cut out of bars already drawn. For back colour 0 they have to be
    // replaced by transparent pixels: blending a fully transparent colour over a black bar would
    // leave it black.
    for (uint32_t back : {0xFFFFFFFFu, 0u}) {
        drawing->drawn.clear();
        GeneratorEngine e;
        Configure(e);
        // A left margin of 20 puts the first guard bar at x 20, and a top margin of 0 makes
        // picture rows equal to bar rows, so the bars fill rows 0 to 39.
        e.Margins = MarginSettings(20, 0, 0, 0);
        e.SetBarHeight(40);
        e.SetTextMargin(0);
        e.TextPosition = 1;
        e.BackColor = back;
        e.SymbologyFlag = SymbologyType::EAN13;
        e.SetData(u"590123412345");
        Ean13Encoder r(e);
        const auto picture = r.Render();
        const char cleared = back == 0 ? ' ' : '.';
        // The first guard bar (x 20, 21) loses its lower 5 rows, a data bar its lower 10.
        EXPECT_EQ(Row(*picture, 34).substr(20, 2), "##");
        EXPECT_EQ(Row(*picture, 35).substr(20, 2), std::string(2, cleared));
        const std::string full = Row(*picture, 20);
        // The left guard is three modules of 2 pixels, so the search starts at x 26 and the next
        // black pixel belongs to a data bar. With text 10 high, that bar ends after row 29 (40 -
        // 10), while the guard bar, cut by half as much, ends after row 34.
        const size_t data = full.find('#', 20 + 3 * 2);
        ASSERT_NE(data, std::string::npos);
        EXPECT_EQ(Row(*picture, 29)[data], '#');
        EXPECT_EQ(Row(*picture, 30)[data], cleared);
        // Twelve digits went in and the last group ends in the computed check digit: 17 + 3 * 22 =
        // 83, and 7 more makes a multiple of ten. The leading digit is drawn on its own, then two
        // groups of six.
        EXPECT_EQ(drawing->drawn, (std::vector<std::u16string>{u"5", u"901234", u"123457"}));
        for (float y : drawing->ys) EXPECT_EQ(y, 30.0f);  // B - H: inside the lower end of the bars
    }
    // Null removes the recorder, so that later renderings do not go on drawing into it.
    SetTextDrawing(nullptr);
}

TEST(RenderPixels, BorderRunsAlongTheEdges) {
    GeneratorEngine e;
    Configure(e);
    e.HasBorder = true;
    e.SetBorderWidth(2);
    e.BorderColor = 0xFFFF0000u;
    PatternRenderer r(e, u"11");
    const auto picture = r.Render();
    const int w = picture->GetWidth(), h = picture->GetHeight();
    // The border is added outside the margins, 2 pixels on each side, and does not eat into them:
    // 4 + 4 margin + 4 bars + 6 margin = 18 wide.
    ASSERT_EQ(w, 2 * 2 + 4 + 4 + 6);
    ASSERT_EQ(h, 2 * 2 + 1 + 10 + 3);
    EXPECT_EQ(Row(*picture, 0), std::string(w, 'r'));
    EXPECT_EQ(Row(*picture, 1), std::string(w, 'r'));
    EXPECT_EQ(Row(*picture, h - 1), std::string(w, 'r'));
    EXPECT_EQ(Row(*picture, h - 2), std::string(w, 'r'));
    EXPECT_EQ(Row(*picture, 2), "rr" + std::string(w - 4, '.') + "rr");
    // Rows 0 and 1 are border and row 2 is the top margin, so row 3 is the first one with bars.
    EXPECT_EQ(Row(*picture, 3), "rr....####......rr");
    // Width 0 with the border shown draws nothing.
    e.SetBorderWidth(0);
    PatternRenderer none(e, u"11");
    const auto plain = none.Render();
    EXPECT_EQ(Row(*plain, 0), std::string(plain->GetWidth(), '.'));
}

TEST(RenderPixels, BearerBarsAreStrokedInTheBarColour) {
    GeneratorEngine e;
    Configure(e);
    e.SymbologyFlag = SymbologyType::ITF14;
    e.ITF14BearerBars = 2;
    e.HasBorder = true;  // bearer bars take the border's place
    e.SetBorderWidth(2);
    e.BorderColor = 0xFFFF0000u;
    e.SetData(u"1234567890123");
    Itf14Encoder r(e);
    const auto picture = r.Render();
    // Asked for after Render, so that these coordinates and the layout's wide width describe the
    // picture just drawn.
    const BearerBars bars = r.ComputeBearerBars();
    ASSERT_EQ(bars.kind, BearerBars::Kind::Lines);
    const int w = picture->GetWidth();
    // A line of the pen width (the wide width) centred on y0 across the picture.
    const int top = static_cast<int>(bars.y0) - r.LayoutInfo.WideWidth / 2;
    // Checks one row inside the upper edge of the stroke, so the result does not hang on how the
    // outermost row is rounded. The lower line is checked at its centre.
    EXPECT_EQ(Row(*picture, top + 1), std::string(w, '#'));
    EXPECT_EQ(Row(*picture, static_cast<int>(bars.y1)), std::string(w, '#'));
    // Red is used by the border alone, so a single red pixel would show that the border was drawn
    // along with the bearer bars.
    for (int y = 0; y < picture->GetHeight(); ++y) EXPECT_EQ(Row(*picture, y).find('r'), std::string::npos) << y;
}

TEST(RenderPixels, Code16KSeparatorLinesAreDrawnInsteadOfTheBorder) {
    GeneratorEngine e;
    Configure(e);
    // Wide side margins leave room for the separator lines, which extend past the bars to the left
    // and right.
    e.Margins = MarginSettings(20, 20, 4, 4);
    e.SymbologyFlag = SymbologyType::Code16K;
    e.HasBorder = true;
    e.SetBorderWidth(2);
    e.BorderColor = 0xFFFF0000u;
    e.SetData(u"ABCDEFGHIJ0123456789");
    Code16KEncoder r(e);
    const auto picture = r.Render();
    // Computes the lines again from the pattern and layout that Render left on the encoder, so the
    // expected places follow the real symbol and are not fixed numbers.
    const auto lines = Code16KEncoder::SeparatorLines(r.ModulePattern, r.LayoutInfo, e.TextPosition);
    ASSERT_GE(lines.size(), 3u);
    // The top and bottom lines reach beyond the bars on both sides; a one-pixel
    // stroke at an integer y darkens the rows on either side of it.
    for (const Code16KLine& line : {lines.front(), lines.back()}) {
        const std::string above = Row(*picture, line.Y - 1);
        const std::string below = Row(*picture, line.Y);
        // The first and last pixel of the line are left out, because a stroke may cover them only
        // in part.
        for (int x = line.X0 + 1; x < line.X1 - 1; ++x) {
            // A stroke centred on an integer y covers half of each neighbouring row and may come
            // out grey, which Row shows as '?'. The check therefore asks for "not white" in either
            // row, not for black.
            EXPECT_TRUE(above[static_cast<size_t>(x)] != '.' || below[static_cast<size_t>(x)] != '.')
                << "line at y " << line.Y << ", x " << x;
        }
        // Two pixels before the start the row is still white, so the line really begins near X0
        // and does not run across the whole picture.
        EXPECT_EQ(above[static_cast<size_t>(line.X0) - 2], '.');
    }
    for (int y = 0; y < picture->GetHeight(); ++y) EXPECT_EQ(Row(*picture, y).find('r'), std::string::npos) << y;
}

TEST(RenderPixels, QuarterTurnsMovePixelsExactly) {
    GeneratorEngine e;
    Configure(e);
    e.BarColor = 0xFF000000u;
    // Two different, unsymmetrical rows make a mirrored picture or a turn in the wrong direction
    // show up as wrong pixels. This unturned picture is the reference for all angles below.
    PatternRenderer plain(e, u"110100111\n101");
    const auto base = plain.Render();
    const int W = base->GetWidth(), H = base->GetHeight();
    struct Case {
        float angle;
        int quarter;
    };
    // Angles count clockwise and are taken modulo 360: -90 must give the same picture as 270, and
    // 450 the same as 90.
    for (const Case c : {Case{90, 1}, Case{180, 2}, Case{270, 3}, Case{-90, 3}, Case{450, 1}, Case{-180, 2}}) {
        e.Rotation = c.angle;
        PatternRenderer r(e, u"110100111\n101");
        const auto turned = r.Render();
        const bool swap = c.quarter % 2 == 1;
        ASSERT_EQ(turned->GetWidth(), swap ? H : W) << c.angle;
        ASSERT_EQ(turned->GetHeight(), swap ? W : H) << c.angle;
        int wrong = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                int tx = x, ty = y;
                // Where pixel (x, y) of the base ends up. For a quarter turn the top left pixel
                // (0, 0) goes to (H - 1, 0), the top right corner; for three quarters it goes to
                // (0, W - 1), the bottom left.
                if (c.quarter == 1) tx = H - 1 - y, ty = x;
                if (c.quarter == 2) tx = W - 1 - x, ty = H - 1 - y;
                if (c.quarter == 3) tx = y, ty = W - 1 - x;
                // Compares whole words, so any resampling during the turn counts as an error.
                // Mismatches are added up to give one failure per angle, not one per pixel.
                wrong += Pixel(*turned, tx, ty) != Pixel(*base, x, y);
            }
        }
        EXPECT_EQ(wrong, 0) << c.angle;
        EXPECT_EQ(turned->GetHorizontalResolution(), 96.0f);
    }
    // Below one degree the picture stays as it is.
    e.Rotation = 0.5f;
    PatternRenderer half(e, u"110100111\n101");
    EXPECT_EQ(half.Render()->GetWidth(), W);
}

TEST(RenderPixels, OtherAnglesTurnOntoALargerTransparentPicture) {
    GeneratorEngine e;
    Configure(e);
    e.Margins = MarginSettings(0, 0, 0, 0);
    e.SetXDimension(10);
    e.SetBarHeight(100);
    e.Rotation = 45;
    // Ten modules of 10 by a height of 100 make a square of 100 x 100 without margins. Turned by
    // 45 degrees it needs its diagonal, 100 * 1.414 = 141 whole pixels, in both directions.
    PatternRenderer r(e, u"1010101010");
    const auto turned = r.Render();
    EXPECT_EQ(turned->GetWidth(), 141);
    EXPECT_EQ(turned->GetHeight(), 141);
    EXPECT_EQ(Pixel(*turned, 0, 0), 0u);  // corners outside the turned picture
    EXPECT_EQ(Pixel(*turned, 140, 140), 0u);
    EXPECT_NE(Pixel(*turned, 70, 70), 0u);
    EXPECT_THROW(BarcodeRenderer::Rotate(nullptr, 90), ArgumentNullException);
}

TEST(RenderPixels, ZeroBackColourIsTransparent) {
    GeneratorEngine e;
    Configure(e);
    e.BackColor = 0;
    PatternRenderer r(e, u"1101");
    const auto picture = r.Render();
    // The margins and the spaces between bars stay zero words; only the bars carry colour.
    EXPECT_EQ(Row(*picture, 5), "    ####  ##      ");
    EXPECT_EQ(Row(*picture, 0), std::string(18, ' '));
}

TEST(RenderPixels, ResolutionIsStoredButDoesNotScaleTheDrawing) {
    GeneratorEngine e;
    Configure(e);
    e.SetDpiX(300);
    e.SetDpiY(300);
    PatternRenderer r(e, u"1101");
    const auto picture = r.Render();
    // 4 + 4 * 2 + 6 = 18, the same as without a set resolution: sizes given in pixels are not
    // converted.
    EXPECT_EQ(picture->GetWidth(), 18);
    EXPECT_EQ(Row(*picture, 5), "....####..##......");
    EXPECT_EQ(picture->GetHorizontalResolution(), 300.0f);
    EXPECT_EQ(picture->GetVerticalResolution(), 300.0f);
}

TEST(RenderPixels, OversizedPicturesFailAsBarcodeFailures) {
    GeneratorEngine e;
    Configure(e);
    e.SetXDimension(999);
    PatternRenderer r(e, std::u16string(40, u'1'));  // 39,960 pixels wide
    EXPECT_THROW(r.Render(), BarcodeException);
    // 32767 is the longest side accepted and 0 is refused; the last check pins the limit from the
    // permitted side.
    EXPECT_THROW(BarcodeRenderer::NewPicture(32768, 1), BarcodeException);
    EXPECT_THROW(BarcodeRenderer::NewPicture(0, 5), BarcodeException);
    EXPECT_NE(BarcodeRenderer::NewPicture(32767, 1), nullptr);
}

TEST(RenderPixels, LogoKeepsItsProportions) {
    GeneratorEngine e;
    Configure(e);
    e.Margins = MarginSettings(0, 0, 0, 0);
    e.SetXDimension(2);
    e.SetBarHeight(100);
    auto logo = std::make_shared<BitmapImage>(40, 20, raster::ColorType::Rgba8888, 96.0f, 96.0f);
    logo->GetBitmap()->EraseColor(0xFFFF0000u);
    e.LogoCaption = std::make_shared<CaptionSettings>();
    e.LogoCaption->Image = logo;
    e.LogoCaption->Visible = true;
    // A symbol 300 x 100: the side is 20, so the logo is 20 x 10, centred.
    PatternRenderer r(e, std::u16string(150, u'0'));
    const auto picture = r.Render();
    const auto rect = r.LogoRectangle(40, 20);
    ASSERT_TRUE(rect.has_value());
    // The 40 x 20 logo shrinks by half to keep its 2:1 shape and is centred at (300 - 20) / 2 =
    // 140 and (100 - 10) / 2 = 45.
    EXPECT_EQ(*rect, (RectangleF{140, 45, 20, 10}));
    int red = 0;
    for (int y = 0; y < picture->GetHeight(); ++y) {
        const std::string row = Row(*picture, y);
        for (char ch : row) red += ch == 'r';
    }
    // 20 * 10 pixels of pure red. Blended pixels at the edge of the scaled logo would be counted
    // as '?' and make the sum fall short.
    EXPECT_EQ(red, 200);
    EXPECT_EQ(Pixel(*picture, 150, 50), 0xFFFF0000u);
}

// ---- The sized rendering --------------------------------------------------------

TEST(RenderToSize, FitsCentresAndRestoresTheEngine) {
    GeneratorEngine e;
    Configure(e);
    e.Margins = MarginSettings(2, 2, 2, 2);
    e.HasBorder = true;
    PatternRenderer r(e, u"0110");
    // Natural: bars 4 wide (spaces trimmed) + 4 margin = 8 x 14.
    const auto same = r.RenderToSize({8, 14});
    ASSERT_EQ(same->GetWidth(), 8);
    // The engine asks for a border, yet none shows: the sized rendering draws only margins and
    // bars.
    EXPECT_EQ(Row(*same, 5), "..####..");
    // Three times as large: modules of 6 pixels, centred.
    const auto large = r.RenderToSize({24, 42});
    ASSERT_EQ(large->GetWidth(), 24);
    ASSERT_EQ(large->GetHeight(), 42);
    // Modules of 6 pixels fit and so do 7 to 10; 11 would be 26 wide.
    EXPECT_EQ(Row(*large, 20), ".." + std::string(20, '#') + "..");
    EXPECT_EQ(Row(*large, 5), std::string(24, '.'));
    // The sized rendering changes the shared engine while it works, so each setting must be back
    // at its old value afterwards, or the next rendering from this engine would come out
    // different.
    EXPECT_TRUE(e.HasBorder);
    EXPECT_EQ(e.TextPosition, 2);
    EXPECT_EQ(e.XDimension(), 2.0f);
    EXPECT_TRUE(e.Margins.Equals(MarginSettings(2, 2, 2, 2)));
    EXPECT_THROW(r.RenderToSize({0, 10}), BarcodeException);
    EXPECT_THROW(r.RenderToSize({40000, 10}), BarcodeException);
    // The side margins alone take 4 of the 3 pixels, so not even a one-pixel module has room.
    EXPECT_THROW(r.RenderToSize({3, 3}), BarcodeException);  // nothing fits
    // Checked again after the three failures: the module width must also be restored when the
    // rendering ends in an exception.
    EXPECT_EQ(e.XDimension(), 2.0f);
}

// ---- PNGs of the public generator read back ------------------------------------------

std::shared_ptr<BarcodeSettings> SettingsFor(int type, const std::u16string& data) {
    // All other settings keep their defaults, so a test sets only what it is about. The type is a
    // plain number; the tables below pair each one with the format name the reader uses, such as 9
    // with Code128 and 24 with QRCode.
    auto s = std::make_shared<BarcodeSettings>();
    s->Type = type;
    s->SetData(data);
    return s;
}

TEST(GeneratedPng, TwoDimensionalAndEanSymbolsReadBack) {
    struct Case {
        int type;
        std::u16string data;
        std::string format;
        // Kept apart from the data because the symbol may hold more: EAN-13 gets 12 digits and
        // reads back as 13, with the check digit.
        std::string expected;
    };
    const Case cases[] = {
        {24, u"Hello QR 123", "QRCode", "Hello QR 123"},
        {23, u"Hello DataMatrix", "DataMatrix", "Hello DataMatrix"},
        {25, u"Hello PDF417", "PDF417", "Hello PDF417"},
        {39, u"Hello Aztec", "Aztec", "Hello Aztec"},
        {11, u"590123412345", "EAN-13", "5901234123457"},
        {9, u"Hello123", "Code128", "Hello123"},
    };
    for (const Case& c : cases) {
        BarCodeGenerator generator(SettingsFor(c.type, c.data));
        const std::vector<uint8_t> png = generator.GenerateImageBytes();
        // More than 8 bytes are required first, so that comparing the 8-byte PNG signature stays
        // within the vector.
        ASSERT_GT(png.size(), 8u);
        EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
        const GrayPicture gray = DecodePng(png);
        ASSERT_GT(gray.width, 0) << c.format;
        const auto decoded = DecodeWithZxing(gray, c.format);
        ASSERT_EQ(decoded.size(), 1u) << c.format;
        EXPECT_EQ(decoded[0].text, c.expected) << c.format;
    }
}

// Data a linear symbology cannot hold fails, naming what it cannot hold,
// instead of drawing something else as a success.
TEST(GeneratedPng, UnencodableLinearDataFails) {
    struct Case {
        int type;
        std::u16string data;
        std::string message;
    };
    // Messages are matched as substrings, so an entry may hold just the telling part. Characters
    // appear as UTF-8 bytes, and a surrogate pair is reported as the one code point U+1F600, not
    // as two halves. The last group fails differently: its characters are silently filtered out,
    // and it is the empty remainder that is refused.
    const Case cases[] = {
        {9, u"\u20AC", "The Code128 symbology cannot encode the character '\xE2\x82\xAC' (U+20AC)."},
        {9, u"a\u4E2D", "The Code128 symbology cannot encode the character '\xE4\xB8\xAD' (U+4E2D)."},
        {5, u"A\U0001F600", "cannot encode the character '\xF0\x9F\x98\x80' (U+1F600)."},
        {7, u"\u20AC", "The Code93Standard symbology cannot encode the character"},
        {27, u"\u0661", "(U+0661)."},
        // Nothing left after the symbology's filtering.
        {5, u"~~", "The data holds no character that the Code39Standard symbology can encode."},
        {7, u"abc", "The data holds no character that the Code93Standard symbology can encode."},
        {8, u"\u00E9\u00E8", "The data holds no character that the Code93Extended symbology can encode."},
        {2, u"abc", "The data holds no character that the Code11 symbology can encode."},
        {1, u"xyz", "The data holds no character that the Codabar symbology can encode."},
        {22, u"abc", "The data holds no character that the MSI symbology can encode."},
        {3, u"abc", "The data holds no character that the Standard2of5 symbology can encode."},
    };
    for (const Case& c : cases) {
        BarCodeGenerator generator(SettingsFor(c.type, c.data));
        try {
            generator.GenerateImageBytes();
            // Reached only when no exception was thrown. An exception of another type is not
            // caught here and fails the test too.
            ADD_FAILURE() << c.message << ": drawn";
        } catch (const BarcodeException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // What the symbologies hold still draws: Latin-1 in Code 128, wide characters in QR Code,
    // and padding filters (EAN-13) keep their default digits.
    const struct {
        int type;
        std::u16string data;
        std::string format, expected;
    } drawn[] = {
        {9, u"caf\u00E9", "Code128", "caf\xC3\xA9"},
        {24, u"\u20AC \u4E2D", "QRCode", "\xE2\x82\xAC \xE4\xB8\xAD"},
        {11, u"abc", "EAN-13", "0000000000000"},
    };
    // For EAN-13 the letters of "abc" are dropped and the empty rest is padded to twelve zeros,
    // whose check digit is also 0, hence thirteen zeros. The other expected texts are UTF-8, so
    // U+00E9 reads back as the two bytes C3 A9.
    for (const auto& c : drawn) {
        BarCodeGenerator generator(SettingsFor(c.type, c.data));
        const auto decoded = DecodeWithZxing(DecodePng(generator.GenerateImageBytes()), c.format);
        ASSERT_EQ(decoded.size(), 1u) << c.format;
        EXPECT_EQ(decoded[0].text, c.expected) << c.format;
    }
}

// Code 93 draws its two check characters for data of only spaces too.
TEST(GeneratedPng, Code93OfSpacesCarriesItsCheckCharacters) {
    for (int type : {7, 8}) {
        auto s = SettingsFor(type, u"   ");
        s->DpiX = 300;
        BarCodeGenerator generator(s);
        // A Code 93 reader verifies both check characters, so getting the three spaces back shows
        // that they were drawn and are right.
        const auto decoded = DecodeWithZxing(DecodePng(generator.GenerateImageBytes()), "Code93");
        ASSERT_EQ(decoded.size(), 1u) << type;
        EXPECT_EQ(decoded[0].text, "   ") << type;
    }
}

TEST(GeneratedPng, TurnedAndBorderedCode128ReadsBack) {
    for (float angle : {90.0f, 180.0f, 270.0f}) {
        auto s = SettingsFor(9, u"Hello123");
        // Border and rotation are combined on purpose: the border must turn together with the bars
        // and stay clear of them, or the symbol no longer reads.
        s->Rotate = angle;
        s->HasBorder = true;
        s->DpiX = 300;
        s->DpiY = 300;
        BarCodeGenerator generator(s);
        const auto decoded = DecodeWithZxing(DecodePng(generator.GenerateImageBytes()), "Code128");
        ASSERT_EQ(decoded.size(), 1u) << angle;
        EXPECT_EQ(decoded[0].text, "Hello123") << angle;
    }
}

TEST(GeneratedPng, TransparentBackgroundThroughTheGenerator) {
    auto s = SettingsFor(9, u"Hello123");
    s->BackColor = Color::Empty();
    BarCodeGenerator generator(s);
    // Decoded directly and not through DecodePng, which lays the picture over white and would hide
    // the transparency. The corner pixel lies in the margin, and its alpha is the top byte.
    auto bitmap = raster::DecodeBitmap(generator.GenerateImageBytes());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetPixel(0, 0) >> 24, 0u);
}

TEST(GeneratedPixels, SizedExportGivesRawPixelsThatReadBack) {
    char* error = nullptr;
    struct Case {
        int type;
        const char* data;
        int unit;
        // The size asked for, in the unit of the case; the field after it is the picture size
        // expected in pixels.
        Size size;
        Size pixels;
        float margin;  // all four margins; 0 keeps the defaults
        std::string format;
    };
    // The third case shows the conversion: 50 x 25 in unit 6 gives 188 x 94 pixels, which matches
    // millimetres at 96 dots per inch with fractions cut off (50 / 25.4 * 96 = 188.98 and 25 /
    // 25.4 * 96 = 94.49).
    const Case cases[] = {
        {9, "Hello123", 2, {400, 200}, {400, 200}, 0, "Code128"},
        {24, "Sized QR", 2, {300, 300}, {300, 300}, 40, "QRCode"},
        {9, "Hello123", 6, {50, 25}, {188, 94}, 0, "Code128"},
    };
    for (const Case& c : cases) {
        ZelkarHandle settings = BarcodeSettings_CreateBarcodeSettings(&error);
        BarcodeSettings_set_Type(settings, c.type, &error);
        BarcodeSettings_set_Data(settings, c.data, &error);
        BarcodeSettings_set_Unit(settings, c.unit, &error);
        if (c.margin > 0) {
            BarcodeSettings_set_LeftMargin(settings, c.margin, &error);
            BarcodeSettings_set_RightMargin(settings, c.margin, &error);
            BarcodeSettings_set_TopMargin(settings, c.margin, &error);
            BarcodeSettings_set_BottomMargin(settings, c.margin, &error);
        }
        ZelkarHandle generator = BarCodeGenerator_CreateBarCodeGeneratorS(settings, &error);
        // The size crosses the C interface as a handle, which the caller owns and frees at the end
        // of the loop body.
        ZelkarHandle size = interop::ValueToPtr(c.size);
        const IntPtrArray record = BarCodeGenerator_GenerateImageBytesB(generator, size, &error);
        ASSERT_EQ(error, nullptr) << error;
        // The count is in bytes, four per pixel: 188 * 94 * 4 = 70,688 for the third case. These
        // are raw pixels without a PNG header.
        ASSERT_EQ(record.count, c.pixels.Width * c.pixels.Height * 4);
        // Slot 0 carries the address of the buffer as an integer. The pointer made from it is
        // valid only until the buffer is freed below, so decoding has to come first.
        const auto* bytes = reinterpret_cast<const uint8_t*>(static_cast<intptr_t>(interop::GetSlot(record, 0)));
        const auto decoded = DecodeWithZxing(GrayOf(bytes, c.pixels.Width, c.pixels.Height), c.format);
        ASSERT_EQ(decoded.size(), 1u) << c.format;
        EXPECT_EQ(decoded[0].text, c.data);
        Zelkar_FreeHGlobal(reinterpret_cast<void*>(static_cast<intptr_t>(interop::GetSlot(record, 0))));
        // A zero size fails through the error slot with an all-zero record.
        const IntPtrArray none = BarCodeGenerator_GenerateImageBytesB(generator, 0, &error);
        EXPECT_EQ(none.count, 0);
        EXPECT_EQ(interop::GetSlot(none, 0), 0);
        ASSERT_NE(error, nullptr);
        // The error text belongs to the caller. After freeing it the slot is set back to null,
        // because the next round takes a non-null slot as a failure.
        Zelkar_FreeHGlobal(error);
        error = nullptr;
        // Handles and memory have separate release functions: pixel buffers and error texts go to
        // Zelkar_FreeHGlobal, objects and the wrapped size to Zelkar_FreeHandle.
        Zelkar_FreeHandle(size);
        Zelkar_FreeHandle(generator);
        Zelkar_FreeHandle(settings);
    }
    // A zero generator handle is reported the same way as a zero size: an empty record and a text
    // in the error slot, with no exception crossing the C interface.
    const IntPtrArray png = BarCodeGenerator_GenerateImageBytes(0, &error);
    EXPECT_EQ(png.count, 0);
    EXPECT_NE(error, nullptr);
    Zelkar_FreeHGlobal(error);
}

}  // namespace
}  // namespace zelkar::generation

namespace zelkar::generation {
namespace {

// Rows of a generated picture: 'B' a row of bars (over a third of it dark),
// 't' a row with other ink, '.' a blank row.
std::string RowKinds(const GrayPicture& g) {
    std::string kinds;
    for (int y = 0; y < g.height; ++y) {
        int dark = 0, ink = 0;
        for (int x = 0; x < g.width; ++x) {
            const uint8_t v = g.pixels[static_cast<size_t>(y) * static_cast<size_t>(g.width) + static_cast<size_t>(x)];
            // Two thresholds: below 128 counts as a bar, while anything below 224 counts as ink,
            // so that the grey edges of small letters are noticed but nearly white pixels are not.
            dark += v < 128;
            ink += v < 224;
        }
        // At a width of 300, a row needs at least 101 dark pixels to be a bar row, since 100 * 3
        // is not greater than 300. A single inked pixel is enough for 't'.
        kinds += dark * 3 > g.width ? 'B' : ink > 0 ? 't' : '.';
    }
    return kinds;
}

// Collapses runs: "..ttt.BBB" becomes ".t.B".
std::string Bands(const std::string& kinds) {
    // Dropping the run lengths leaves only the order of the bands, so the tests do not depend on
    // how tall a font comes out.
    std::string bands;
    for (char c : kinds)
        if (bands.empty() || bands.back() != c) bands += c;
    return bands;
}

TEST(RenderText, HumanReadableTextAndCaptionsStandWhereTheSettingsSay) {
    struct Case {
        bool below;
        bool captions;
        std::string bands;  // blank rows trimmed at both ends
    };
    // Captions take the outermost places and the symbol's own text stays next to the bars. In the
    // third case the bands are top caption, text, bars, bottom caption; in the fourth the text
    // moves between the bars and the bottom caption.
    const Case cases[] = {
        {false, false, "t.B"},
        {true, false, "B.t"},
        {false, true, "t.t.B.t"},
        {true, true, "t.B.t.t"},
    };
    for (const Case& c : cases) {
        auto s = SettingsFor(9, u"Hello123");
        s->ShowTextOnBottom = c.below;
        if (c.captions) {
            s->TopText = u"TOP";
            s->ShowTopText = true;
            s->BottomText = u"BOTTOM";
            s->ShowBottomText = true;
        }
        BarCodeGenerator generator(s);
        const GrayPicture gray = DecodePng(generator.GenerateImageBytes());
        std::string bands = Bands(RowKinds(gray));
        // The margins give a blank band at either end; they are cut off so that only the gaps
        // between the contents remain in the comparison.
        bands = bands.substr(bands.find_first_not_of('.'));
        bands = bands.substr(0, bands.find_last_not_of('.') + 1);
        EXPECT_EQ(bands, c.bands) << "below " << c.below << ", captions " << c.captions;
        EXPECT_EQ(DecodeWithZxing(gray, "Code128").size(), 1u);
    }
}

// EAN-13 digits: the leading digit left of the bars, two groups of six in
// bands cut into the bars, all readable as the symbol's text by the oracle.
TEST(RenderText, EanDigitsAreDrawnBelowTheShortenedBars) {
    auto s = SettingsFor(11, u"590123412345");
    s->ShowTextOnBottom = true;
    BarCodeGenerator generator(s);
    const GrayPicture gray = DecodePng(generator.GenerateImageBytes());
    // Where the data bars are cut away for the digits, the guard bars and digits darken less than
    // a third of the row, so the kind changes from 'B' to 't' below the last full row of bars.
    const std::string kinds = RowKinds(gray);
    const size_t lastBars = kinds.find_last_of('B');
    ASSERT_NE(lastBars, std::string::npos);
    // Below the main bars: rows where only the guard bars and digits stand.
    EXPECT_NE(kinds.find('t', lastBars), std::string::npos);
    const auto decoded = DecodeWithZxing(gray, "EAN-13");
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].text, "5901234123457");
}

// A font set on the settings changes the measured text: a larger size makes
// a taller picture.
TEST(RenderText, TextFontSizeChangesThePictureHeight) {
    // Renders the same Code 128 symbol each time with nothing but the font size changed, so a
    // difference in height can come only from the text.
    auto heightWith = [](float size) {
        auto s = SettingsFor(9, u"Hello123");
        s->TextFont = MakeRegistryFont(u"DejaVu Sans", 0, size);
        BarCodeGenerator generator(s);
        return DecodePng(generator.GenerateImageBytes()).height;
    };
    // Asks for more than 10 pixels of difference between sizes 20 and 8, so that a pixel or two of
    // rounding does not count as an effect.
    EXPECT_GT(heightWith(20), heightWith(8) + 10);
}

}  // namespace
}  // namespace zelkar::generation
