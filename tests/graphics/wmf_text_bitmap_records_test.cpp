// The WMF text and bitmap records.

#include <gtest/gtest.h>

#include "metafile_picture.hpp"
#include "util/errors.hpp"
#include "wmf_player_harness.hpp"

namespace zelkar::graphics::metafile {
namespace {

using namespace testing;

constexpr uint16_t kTextOut = 0x0521, kExtTextOut = 0x0A32, kCreateFont = 0x02FB, kSelectObject = 0x012D;
constexpr uint16_t kDibBitBlt = 0x0940, kDibStretchBlt = 0x0B41, kStretchDib = 0x0F43;
constexpr uint16_t kCreateBrush = 0x02FC;
constexpr int32_t kSrcCopy = 0x00CC0020, kPatCopy = 0x00F00021, kSrcAnd = 0x008800C6;

std::vector<float> GlyphOffsets(const TextRun& run, bool y = false) {
    std::vector<float> out;
    for (const TextItem* g : run.glyphs) {
        const PointF p = g->matrix->TransformPoint(0, 0);
        out.push_back(y ? p.Y : p.X);
    }
    return out;
}

std::u16string GlyphText(const TextRun& run) {
    std::u16string out;
    for (TextItem* g : run.glyphs) out += g->GetText();
    return out;
}

// META_EXTTEXTOUT at (x, y): the options, the rectangle when they ask for
// one, the string (padded), then the spacing entries.
Fields ExtText(int16_t x, int16_t y, uint16_t options, const Bytes& string, const std::vector<int16_t>& dx) {
    Fields f;
    f.I16(y).I16(x).U16(static_cast<uint16_t>(string.size())).U16(options);
    if (options & 0x6) f.I16(0).I16(0).I16(50).I16(20);
    f.Raw(string);
    if (string.size() % 2 != 0) f.U8(0);
    for (int16_t d : dx) f.I16(d);
    return f;
}

Bytes Ascii(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(WmfTextRecords, TextOutDecodesByTheFontCharset) {
    WmfHarness h;
    // 1252 for charset 0; the pad byte after an odd string, then y, x.
    h(kTextOut, Fields().U16(3).U8('a').U8(0x80).U8('c').U8(0).I16(7).I16(5));
    TextRun run = LastRun(h.Root());
    EXPECT_EQ(GlyphText(run), u"a\u20ACc");
    ASSERT_NE(run.inner, nullptr);
    EXPECT_FLOAT_EQ(run.inner->Matrix()->TransformPoint(0, 0).X, 5);
    // SYMBOL_CHARSET: the private-use characters of symbol fonts.
    h(kCreateFont, WmfFont(-12, 2))(kSelectObject, Fields().U16(0));
    h(kTextOut, Fields().U16(2).U8('A').U8('B').I16(0).I16(0));
    EXPECT_EQ(GlyphText(LastRun(h.Root())), u"\uF041\uF042");
}

TEST(WmfTextRecords, ExtTextOutPaddingAndSpacing) {
    struct Case {
        const char* what;
        uint16_t options;
        std::vector<int16_t> dx;
        std::vector<float> offsets;  // empty: measured
    };
    const Case cases[] = {
        {"odd string, pad, spacing", 0, {10, 20, 30}, {0, 10, 30}},
        {"right to left negates dx", 0x80, {10, 20, 30}, {0, -10, -30}},
        {"(dx, dy) pairs", 0x2000, {10, 5, 10, 5, 10, 5}, {0, 10, 20}},
        {"too few entries: measured", 0, {10, 20}, {}},
    };
    for (const Case& c : cases) {
        WmfHarness h;
        ASSERT_TRUE(h.Play(kExtTextOut, ExtText(3, 4, c.options, Ascii("abc"), c.dx))) << c.what;
        const TextRun run = LastRun(h.Root());
        EXPECT_EQ(GlyphText(run), u"abc") << c.what;
        if (!c.offsets.empty()) {
            EXPECT_EQ(GlyphOffsets(run), c.offsets) << c.what;
        } else {
            const std::vector<float> measured = GlyphOffsets(run);
            ASSERT_EQ(measured.size(), 3u) << c.what;
            EXPECT_GT(measured[1], 0) << c.what;
            EXPECT_NE(measured[1], 10) << c.what;
        }
    }
    // ETO_PDY: the dy of (10, 5) moves the next glyph up.
    WmfHarness pdy;
    pdy(kExtTextOut, ExtText(0, 0, 0x2000, Ascii("ab"), {10, 5, 10, 5}));
    EXPECT_EQ(GlyphOffsets(LastRun(pdy.Root()), true)[1] - GlyphOffsets(LastRun(pdy.Root()), true)[0], -5);
}

TEST(WmfTextRecords, ExtTextOutSpacingPerCodePointOfTheCharset) {
    WmfHarness h;
    // SHIFTJIS_CHARSET: the two bytes of U+3042 take two entries, added.
    h(kCreateFont, WmfFont(-12, 128))(kSelectObject, Fields().U16(0));
    h(kExtTextOut, ExtText(0, 0, 0, Bytes{0x82, 0xA0, 'A'}, {4, 5, 7}));
    const TextRun run = LastRun(h.Root());
    EXPECT_EQ(GlyphText(run), u"\u3042A");
    EXPECT_EQ(GlyphOffsets(run), (std::vector<float>{0, 9}));
}

TEST(WmfTextRecords, ExtTextOutGlyphIndexesNeedNoPad) {
    WmfHarness h;
    h(kCreateFont, WmfFont(-12, 0))(kSelectObject, Fields().U16(0));
    const fonts::CharacterMap& map = *h.State().GetFont()->Face().characterMap;
    Bytes glyphs;
    for (char c : std::string("xyz")) PutU16(glyphs, static_cast<uint16_t>(map.FindGlyph(c)->glyphId));
    // Three 16-bit indexes (an odd count), then the spacing straight after.
    Fields f;
    f.I16(0).I16(0).U16(3).U16(0x10).Raw(glyphs).I16(1).I16(2).I16(3);
    h(kExtTextOut, f);
    const TextRun run = LastRun(h.Root());
    EXPECT_EQ(GlyphText(run), u"xyz");
    EXPECT_EQ(GlyphOffsets(run), (std::vector<float>{0, 1, 3}));
}

TEST(WmfTextRecords, ExtTextOutOpaqueAndClippedRectangles) {
    WmfHarness h;
    h.State().backgroundColor = ArgbColor::FromArgb(0xFF00FF00u);
    h(kExtTextOut, ExtText(0, 0, 0x6, Ascii("a"), {5}));
    const auto fills = LeavesOf<PathItem>(h.Root());
    ASSERT_GE(fills.size(), 1u);
    EXPECT_EQ(BoundsAccumulator::GetBounds(fills[0]->geometry.get(), false, 0), (RectangleF{0, 0, 50, 20}));
    EXPECT_EQ(dynamic_cast<SolidBrush&>(*fills[0]->brush).GetColor().Value(), 0xFF00FF00u);
    ASSERT_NE(LastRun(h.Root()).outer->Clip(), nullptr);
    // A string longer than its record fails.
    EXPECT_THROW(h.Play(kExtTextOut, Fields().I16(0).I16(0).U16(40).U16(0).U8('a')), EndOfDataException);
}

// A bottom-up 1-bit DIB of one row: the palette (two COLORREFs) and the bits.
Bytes Dib1(uint32_t first, uint32_t second, uint8_t bits, int32_t width = 2) {
    Fields f;
    f.U32(40).I32(width).I32(1).U16(1).U16(1).U32(0).U32(4).I32(0).I32(0).U32(0).U32(0);
    for (uint32_t c : {first, second}) f.U8(c >> 16).U8(c >> 8).U8(c).U8(0);
    f.U8(bits).U8(0).U8(0).U8(0);
    return f.Data();
}

// The palette of a BMP file that a record drew (behind the 14 + 40 header bytes).
std::vector<uint32_t> PaletteOf(const ImageItem& image) {
    const Bytes& b = *image.imageData;
    std::vector<uint32_t> out;
    for (size_t at = 54; at < 62; at += 4) out.push_back(0xFF000000u | (b[at + 2] << 16) | (b[at + 1] << 8) | b[at]);
    return out;
}

// META_DIBBITBLT onto (x, y, w, h), with a DIB or in its 12-word form.
Fields DibBitBlt(int32_t rop, const Bytes& dib, int16_t w = 20, int16_t h = 10) {
    Fields f;
    f.I32(rop).I16(0).I16(0);
    if (dib.empty()) f.I16(0);
    return f.I16(h).I16(w).I16(5).I16(5).Raw(dib);
}

// META_STRETCHDIB of a 2 x 1 DIB onto (0, 0, 20, 10): raster operation, colour
// usage, source and destination (height, width, y, x each), the DIB.
Fields StretchDib(int32_t rop, const Bytes& dib) {
    return Fields().I32(rop).U16(0).I16(1).I16(2).I16(0).I16(0).I16(10).I16(20).I16(0).I16(0).Raw(dib);
}

TEST(WmfBitmapRecords, DibBitBltForms) {
    struct Case {
        const char* what;
        int32_t rop;
        bool bitmap;
        size_t images, fills;
        bool unsupported;
    };
    const Case cases[] = {
        {"12 words, PATCOPY: the brush", kPatCopy, false, 0, 1, false},
        {"12 words, SRCCOPY: nothing to copy", kSrcCopy, false, 0, 0, true},
        {"with a bitmap, SRCCOPY", kSrcCopy, true, 1, 0, false},
        {"with a bitmap, SRCAND copied", kSrcAnd, true, 1, 0, true},
        {"NOTSRCCOPY", 0x00330008, true, 0, 0, true},
    };
    for (const Case& c : cases) {
        WmfHarness h;
        h(kDibBitBlt, DibBitBlt(c.rop, c.bitmap ? Dib1(0, 0xFFFFFF, 0x40) : Bytes{}));
        EXPECT_EQ(LeavesOf<ImageItem>(h.Root()).size(), c.images) << c.what;
        EXPECT_EQ(LeavesOf<PathItem>(h.Root()).size(), c.fills) << c.what;
        EXPECT_EQ(h.Failed(), c.unsupported) << c.what;
    }
    // META_DIBSTRETCHBLT of 14 words carries no bitmap either.
    WmfHarness stretch;
    stretch(kDibStretchBlt, Fields().I32(kPatCopy).I16(1).I16(1).I16(0).I16(0).I16(0).I16(10).I16(20).I16(0).I16(0));
    EXPECT_EQ(LeavesOf<PathItem>(stretch.Root()).size(), 1u);
    // A record too short for its bitmap fails.
    WmfHarness cut;
    EXPECT_THROW(cut.Play(kDibBitBlt, Fields().I32(kSrcCopy).I16(0).I16(0).I16(1).I16(1).I16(0).I16(0).U32(40)),
                 EndOfDataException);
}

TEST(WmfBitmapRecords, MonochromeBitmapsTakeTheTextAndBackgroundColours) {
    WmfHarness h;
    h.State().textColor = ArgbColor::FromArgb(0xFFFF0000u);
    h.State().backgroundColor = ArgbColor::FromArgb(0xFF0000FFu);
    // The darker entry first: it becomes the text colour.
    h(kDibBitBlt, DibBitBlt(kSrcCopy, Dib1(0x000000, 0xFFFFFF, 0x40)));
    // The lighter entry first: the mapping follows the entries.
    h(kDibBitBlt, DibBitBlt(kSrcCopy, Dib1(0xFFFFFF, 0x000000, 0x40)));
    const auto images = LeavesOf<ImageItem>(h.Root());
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(PaletteOf(*images[0]), (std::vector<uint32_t>{0xFFFF0000u, 0xFF0000FFu}));
    EXPECT_EQ(PaletteOf(*images[1]), (std::vector<uint32_t>{0xFF0000FFu, 0xFFFF0000u}));
    // Stretched onto (0, 0, 20, 10): pixel 0 (black) in the text colour, pixel 1 in the background colour.
    WmfHarness drawn;
    drawn.State().textColor = ArgbColor::FromArgb(0xFFFF0000u);
    drawn.State().backgroundColor = ArgbColor::FromArgb(0xFF0000FFu);
    drawn(kStretchDib, StretchDib(kSrcCopy, Dib1(0x000000, 0xFFFFFF, 0x40)));
    Picture picture(drawn.Root(), 40, 20);
    EXPECT_TRUE(Near(picture.At(3, 5), ArgbColor::FromArgb(0xFFFF0000u)));
    EXPECT_TRUE(Near(picture.At(16, 5), ArgbColor::FromArgb(0xFF0000FFu)));
}

TEST(WmfBitmapRecords, StretchDibRasterOperations) {
    auto stretch = [](int32_t rop) { return StretchDib(rop, Dib1(0, 0xFFFFFF, 0x40)); };
    WmfHarness copied;
    copied(kStretchDib, stretch(kSrcAnd));
    EXPECT_EQ(LeavesOf<ImageItem>(copied.Root()).size(), 1u);
    EXPECT_TRUE(copied.Failed());
    // Emulated: blended with what is drawn, through the raster copy.
    WmfHarness emulated(4, false, true);
    emulated(kCreateBrush, WmfBrush(0, 0x00FF00))(kSelectObject, Fields().U16(0));
    emulated(kDibBitBlt, DibBitBlt(kPatCopy, {}, 40, 20));
    emulated(kStretchDib, stretch(kSrcAnd));
    EXPECT_FALSE(emulated.Failed());
    EXPECT_EQ(LeavesOf<ImageItem>(emulated.Root()).size(), 1u);
    EXPECT_NE(emulated.Player().Device().Context().Raster(), nullptr);
}

}  // namespace
}  // namespace zelkar::graphics::metafile
