/*
 * Checks typefaces from lookup to drawn pixels: finding them by name, file, raw data or a needed
 * character, measuring text under the font's settings, and drawing text under a clip. Expected
 * values mostly come from comparing two fonts or two ways of loading the same one. The tests read
 * installed fonts, so they need DejaVu Sans at the path below and a font with the CJK character
 * looked up.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/raster/canvas.hpp"
#include "platform/raster/typeface.hpp"

namespace zelkar::raster {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(RasterTypeface, ByNameFileAndData) {
    auto byName = Typeface::MakeFromName("DejaVu Sans", FontStyle::Bold());
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->FamilyName(), "DejaVu Sans");
    EXPECT_GE(byName->Style().weight, 700);
    EXPECT_EQ(Typeface::MakeFromName("No Such Family Zq", FontStyle::Normal()), nullptr);
    // The lookup ignores case, and the result reports the family's own spelling.
    EXPECT_EQ(Typeface::MakeFromName("dejavu sans", FontStyle::Normal())->FamilyName(), "DejaVu Sans");

    auto file = Typeface::MakeFromFile(kDejaVu);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file, Typeface::MakeFromFile(kDejaVu));  // one typeface per open file
    EXPECT_EQ(Typeface::MakeFromFile("/nonexistent.ttf"), nullptr);
    std::ifstream in(kDejaVu, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto data = Typeface::MakeFromData(bytes);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->CharToGlyph('A'), file->CharToGlyph('A'));
    EXPECT_EQ(Typeface::MakeFromData(std::vector<uint8_t>(100, 7)), nullptr);
    // Glyph 0 stands for a character the font lacks.
    EXPECT_EQ(file->CharToGlyph(0x4E2D), 0);

    auto cjk = MatchFamilyStyleCharacter("", FontStyle::Normal(), 0x4E2D);
    ASSERT_NE(cjk, nullptr);
    EXPECT_NE(cjk->CharToGlyph(0x4E2D), 0);
    EXPECT_EQ(MatchFamilyStyleCharacter("", FontStyle::Normal(), 0x10FFFD), nullptr);
}

TEST(RasterTypeface, MeasuringScalesLinearly) {
    Font f10(Typeface::MakeFromFile(kDejaVu), 10), f20(Typeface::MakeFromFile(kDejaVu), 20);
    Rect b10, b20;
    const float a10 = f10.MeasureText(u"Hxg", &b10), a20 = f20.MeasureText(u"Hxg", &b20);
    EXPECT_NEAR(a20, 2 * a10, 1e-4);
    EXPECT_NEAR(b20.top, 2 * b10.top, 1e-3);
    EXPECT_LT(b10.top, 0);     // ink above the baseline
    EXPECT_GT(b10.bottom, 0);  // the descender of g
    // The emoji is a surrogate pair, so three UTF-16 units give two glyphs.
    EXPECT_EQ(f10.TextToGlyphs(u"A\U0001F600").size(), 2u);
    Rect none;
    // Spaces advance the pen but leave no ink, so the width is positive while the bounds are all
    // zero.
    EXPECT_GT(f10.MeasureText(u"  ", &none), 0);
    EXPECT_EQ(none, (Rect{0, 0, 0, 0}));

    const FontMetrics m = f10.GetMetrics();
    EXPECT_LT(m.ascent, 0);
    EXPECT_GT(m.descent, 0);
    EXPECT_NEAR(m.LineSpacing(), 10 * 2384.0f / 2048, 1e-3);  // hhea of DejaVu Sans

    Font wide = f10;
    wide.SetScaleX(2);
    EXPECT_NEAR(wide.MeasureText(u"Hxg"), 2 * a10, 1e-4);
    Font skewed = f10;
    // With y pointing down, points above the baseline have negative y, so a negative skew moves
    // them right.
    skewed.SetSkewX(-0.25f);
    Rect bs;
    skewed.MeasureText(u"H", &bs);
    Rect bh;
    f10.MeasureText(u"H", &bh);
    EXPECT_GT(bs.right, bh.right);  // the top leans right
    Font bold = f10;
    bold.SetEmbolden(true);
    Rect bb;
    // Emboldening widens the ink but keeps the advance, so layout does not shift.
    EXPECT_EQ(bold.MeasureText(u"H", &bb), f10.MeasureText(u"H"));
    EXPECT_GT(bb.right - bb.left, bh.right - bh.left);
}

TEST(RasterTypeface, DrawsInsideTheClip) {
    auto owned = Bitmap::Make(ImageInfo::Make(60, 30, ColorType::Rgba8888, AlphaType::Premul));
    ASSERT_NE(owned, nullptr);
    Bitmap& bitmap = *owned;
    Canvas canvas(bitmap);
    // Clearing comes before the clip so that the right half is white too; otherwise its pixels
    // could count as ink.
    canvas.Clear(0xFFFFFFFFu);
    canvas.ClipRect(Rect{0, 0, 30, 30});
    Paint paint;
    paint.color = 0xFF000000u;
    // Six letters at size 20 run well past x = 30, so there is ink for the clip to cut.
    DrawText(canvas, u"HHHHHH", 2, 24, Font(Typeface::MakeFromFile(kDejaVu), 20), paint);
    int left = 0, right = 0;
    // Black on white gives equal colour channels, so the lowest byte alone tells ink from
    // background. Requiring ink on the left keeps the test from passing when nothing is drawn.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            if ((bitmap.GetPixel(x, y) & 0xFF) < 128) (x < 30 ? left : right)++;
    EXPECT_GT(left, 50);
    EXPECT_EQ(right, 0);
}

}  // namespace
}  // namespace zelkar::raster
