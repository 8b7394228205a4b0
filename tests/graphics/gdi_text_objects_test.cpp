/*
 * Checks how metafile fonts get their size, style and face name from record fields, and how record
 * text becomes UTF-16. Fonts are read from hand-built bytes, or have their fields set directly
 * before being asked for a size or width scale. Text goes through a decoder picked by charset
 * number or, for glyph indices, backwards through the face's character map.
 */
#include <gtest/gtest.h>

#include "emf_player_harness.hpp"
#include "graphics/metafile/charset_text_decoder.hpp"
#include "graphics/metafile/gdi_font_object.hpp"

namespace zelkar::graphics::metafile {
namespace {

using namespace testing;

// ---- Fonts

TEST(GdiFontObject, EmSizesStylesAndFaceNames) {
    fonts::FontFace face;
    face.unitsPerEm = 2048;
    face.lineMetrics.ascent = 1900;
    face.lineMetrics.descent = 500;
    GdiFontObject font(InstalledFonts());
    // A negative height is the em size itself, 0 means 12, and a positive one is a cell height,
    // scaled by em over ascent plus descent: 20 x 2048 / (1900 + 500) = 17.0667.
    const std::pair<int32_t, float> heights[] = {{-16, 16}, {0, 12}, {20, 17.066667f}};
    for (const auto& [height, em] : heights) {
        font.height = height;
        EXPECT_FLOAT_EQ(font.GetEmSize(face), em) << height;
    }
    // A face without vertical extent takes the height as the em.
    fonts::FontFace flat;
    flat.unitsPerEm = 1000;
    font.height = 20;
    EXPECT_FLOAT_EQ(font.GetEmSize(flat), 20);

    GdiFontObject bold(nullptr), regular(nullptr);
    bold.weight = 700;
    regular.weight = 699;
    EXPECT_EQ(bold.GetStyle(), fonts::kStyleBold);
    EXPECT_EQ(regular.GetStyle(), 0);

    // EMR_EXTCREATEFONTINDIRECTW with a face name of 32 units and no NUL.
    const std::u16string name32 = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef";
    Fields f;
    // The name fills all 32 units, so the reader must stop at the field's length without finding a
    // NUL. The charset byte is 2, which makes the decoder a symbol one.
    f.I32(9).I32(-10).I32(0).I32(0).I32(0).I32(400).U8(1).U8(0).U8(1).U8(2).U32(0).Utf16(name32);
    ByteCursor r(f.Data());
    auto read = GdiFontObject::ReadEmf(r, nullptr);
    EXPECT_EQ(read->FaceName(), name32);
    EXPECT_EQ(read->GetIndex(), 9);
    EXPECT_EQ(read->GetStyle(), fonts::kStyleItalic | fonts::kStyleStrikeout);
    EXPECT_TRUE(read->Decoder().IsSymbol());
    // A legacy name is replaced, a name is cut at its NUL.
    Fields w;
    w.I16(12).I16(0).I16(0).I16(0).I16(400).U8(0).U8(0).U8(0).U8(0).U32(0);
    Bytes helv = {'H', 'e', 'l', 'v'};
    helv.resize(32, 0);
    w.Raw(helv);
    ByteCursor wr(w.Data());
    EXPECT_EQ(GdiFontObject::ReadWmf(wr, nullptr)->FaceName(), u"Arial");
}

TEST(GdiFontObject, WidthScaleAgainstTheAverageWidth) {
    GdiFontObject font(InstalledFonts());
    font.height = -20;
    std::shared_ptr<Font> made = font.CreateFont();
    EXPECT_FLOAT_EQ(font.GetWidthScale(*made), 1);
    const float average = made->Size() * static_cast<float>(made->Face().averageCharWidth) /
                          static_cast<float>(made->Face().unitsPerEm);
    // The sign of the width is ignored. The cast drops the fraction, so the scale falls short of 2
    // by less than 1 / average, which the tolerance allows for.
    font.width = -static_cast<int32_t>(average * 2);
    EXPECT_NEAR(font.GetWidthScale(*made), 2, 0.2);
}

// ---- Charset decoders

TEST(CharsetTextDecoder, SymbolAndCodePages) {
    const uint8_t a[] = {0x41};
    EXPECT_EQ(CharsetTextDecoder::Create(2)->Decode(a), u"\uF041");
    // ANSI_CHARSET decodes once as 1252.
    const uint8_t euro[] = {0x80, 0x41};
    EXPECT_EQ(CharsetTextDecoder::Create(1)->Decode(euro), u"\u20ACA");
    // Greek (1253) decodes its letters; bytes it cannot decode fall back to 1252.
    const uint8_t alpha[] = {0xE1};
    EXPECT_EQ(CharsetTextDecoder::Create(161)->Decode(alpha), u"\u03B1");
    // 0xAA has no character in 1253 but is U+00AA in 1252; the A is the same in both.
    const uint8_t undefined[] = {0xAA, 0x41};
    EXPECT_EQ(CharsetTextDecoder::Create(161)->Decode(undefined), u"\u00AAA");
    // Shift-JIS: a character of two bytes.
    auto sjis = std::dynamic_pointer_cast<CodePageTextDecoder>(CharsetTextDecoder::Create(128));
    ASSERT_NE(sjis, nullptr);
    EXPECT_EQ(sjis->CodePage(), 932);
    EXPECT_EQ(sjis->ByteCount(0x3042), 2);
    EXPECT_EQ(sjis->ByteCount('A'), 1);
}

TEST(CharsetTextDecoder, GlyphIndexText) {
    EXPECT_EQ(GlyphIndexText(nullptr, std::vector<int32_t>{1, 2}), u"");
    auto face = FontSystem::Instance().GetTypeface(u"DejaVu Sans", 0);
    Font font(face, 0, 12);
    const fonts::GlyphEntry* a = face->characterMap->FindGlyph('A');
    ASSERT_NE(a, nullptr);
    // The id of A is looked up first, so the test does not depend on the font's glyph numbering.
    const std::vector<int32_t> glyphs{a->glyphId, 40000};
    const std::u16string text = GlyphIndexText(&font, glyphs);
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(text[0], u'A');
    // Index 40000 is past the face's glyphs: its default glyph's first character.
    EXPECT_EQ(static_cast<int32_t>(text[1]), face->characterMap->GetDefaultGlyph().GetFirstCharacter());
}

}  // namespace
}  // namespace zelkar::graphics::metafile
