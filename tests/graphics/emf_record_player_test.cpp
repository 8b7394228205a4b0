#include <gtest/gtest.h>

#include <limits>

#include "emf_player_harness.hpp"
#include "graphics/image.hpp"
#include "metafile_picture.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {
namespace {

using namespace testing;

Fields Points(const std::vector<std::pair<int32_t, int32_t>>& points) {
    Fields f;
    f.RectL(0, 0, 0, 0).U32(static_cast<uint32_t>(points.size()));
    for (const auto& [x, y] : points) f.I32(x).I32(y);
    return f;
}

// ---- Lines and curves

TEST(EmfDrawingRecords, ToRecordsFollowTheCurrentPosition) {
    EmfHarness h;
    h.Play(27, Fields().I32(5).I32(6));  // EMR_MOVETOEX
    h.Play(6, Points({}));               // EMR_POLYLINETO without points
    EXPECT_TRUE(LeavesOf<PathItem>(h.Root()).empty());
    EXPECT_EQ(h.State().currentPosition, (PointF{5, 6}));
    h.Play(5, Points({{10, 0}, {20, 0}, {30, 30}}));  // EMR_POLYBEZIERTO
    const auto items = LeavesOf<PathItem>(h.Root());
    ASSERT_EQ(items.size(), 1u);
    const auto& bezier = dynamic_cast<BezierSegment&>(items[0]->geometry->FigureAt(0).SegmentAt(0));
    EXPECT_EQ(bezier.p0, (PointF{5, 6}));
    EXPECT_EQ(bezier.p3, (PointF{30, 30}));
    EXPECT_EQ(h.State().currentPosition, (PointF{30, 30}));
    // 16-bit points, sign-extended.
    h.Play(89, Fields().RectL(0, 0, 0, 0).U32(1).I16(-3).I16(4));  // EMR_POLYLINETO16
    EXPECT_EQ(h.State().currentPosition, (PointF{-3, 4}));
}

TEST(EmfDrawingRecords, PolyDraw) {
    EmfHarness h;
    h.Play(59);
    // MOVETO, LINETO | CLOSEFIGURE.
    h.Play(56, Points({{0, 0}, {10, 0}}).U8(6).U8(3).Pad4());
    h.Play(60);
    const auto& path = *h.State().Path().FinishedPath();
    ASSERT_EQ(path.FigureCount(), 1u);
    EXPECT_TRUE(path.FigureAt(0).closed);
    // A Bezier needs its two further points.
    EXPECT_THROW(h.Play(56, Points({{0, 0}, {10, 0}}).U8(4).U8(4).Pad4()), IndexOutOfRangeException);
    EmfHarness curve;
    curve.Play(56, Points({{0, 0}, {1, 1}, {2, 2}, {3, 3}}).U8(6).U8(4).U8(4).U8(4));
    EXPECT_EQ(LeavesOf<PathItem>(curve.Root()).size(), 1u);
    EXPECT_EQ(curve.State().currentPosition, (PointF{3, 3}));
}

TEST(EmfDrawingRecords, CountsAreCheckedAgainstTheRecord) {
    EmfHarness h;
    EXPECT_THROW(h.Play(3, Fields().RectL(0, 0, 0, 0).U32(0x10000000)), EndOfDataException);
    EXPECT_THROW(h.Play(8, Fields().RectL(0, 0, 0, 0).I32(-1).I32(0)), FormatException);
    EXPECT_THROW(h.Play(8, Fields().RectL(0, 0, 0, 0).I32(1).I32(5).I32(5).I32s({1, 2})), EndOfDataException);
    // A record's fields are read inside the record only, whatever follows it.
    const Bytes cut = EmfRecord(43, Fields().RectL(0, 0, 5, 5));
    EXPECT_THROW(h.PlayBytes(Bytes(cut.begin(), cut.end() - 4)), EndOfDataException);
}

TEST(EmfDrawingRecords, GradientFillChannels) {
    EmfHarness h;
    // Two vertices, one horizontal rectangle.
    Fields f;
    f.RectL(0, 0, 0, 0).I32(2).I32(1).I32(0);
    f.I32(0).I32(0).U16(0xFF00).U16(0xFE00).U16(0x8000).U16(0);
    f.I32(40).I32(20).U16(0xFFFF).U16(0).U16(0).U16(0);
    f.I32(0).I32(1);
    h.Play(118, f);
    const auto items = LeavesOf<PathItem>(h.Root());
    ASSERT_EQ(items.size(), 1u);
    auto& gradient = dynamic_cast<LinearGradientBrush&>(*items[0]->brush);
    EXPECT_EQ(gradient.GetStartColor().Value(), 0xFFFFFE80u);
    EXPECT_EQ(gradient.GetEndColor().Value(), 0xFFFF0000u);
    // A mode outside 0-2 and vertex counts beyond the record fail.
    EXPECT_THROW(h.Play(118, Fields().RectL(0, 0, 0, 0).I32(0).I32(0).I32(3)), InvalidOperationException);
    EXPECT_THROW(h.Play(118, Fields().RectL(0, 0, 0, 0).I32(100).I32(0).I32(0)), EndOfDataException);
}

TEST(EmfDrawingRecords, RegionFills) {
    EmfHarness h;
    const Fields region = RegionData({{0, 0, 10, 10}, {20, 0, 30, 10}});
    h.Play(71, Fields().RectL(0, 0, 0, 0).I32(64).U32(GdiObjectTable::kStockBit + 4).Raw(region.Data()));
    h.Play(72, Fields().RectL(0, 0, 0, 0).I32(64).U32(GdiObjectTable::kStockBit + 2).I32(3).I32(3).Raw(region.Data()));
    h.Play(73, Fields().RectL(0, 0, 0, 0).I32(64).Raw(region.Data()));
    h.Play(74, Fields().RectL(0, 0, 0, 0).I32(64).Raw(region.Data()));
    // Framing with the null brush draws nothing.
    h.Play(72, Fields().RectL(0, 0, 0, 0).I32(64).U32(GdiObjectTable::kStockBit + 5).I32(3).I32(3).Raw(region.Data()));
    const auto items = LeavesOf<PathItem>(h.Root());
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]->geometry->FigureCount(), 2u);
    EXPECT_EQ(dynamic_cast<SolidBrush&>(*items[0]->brush).GetColor().Value(), 0xFF000000u);
    EXPECT_EQ(items[1]->pen->width, 3);
    EXPECT_EQ(items[1]->brush, nullptr);
    EXPECT_EQ(items[2]->pen->width, 1);
    EXPECT_EQ(dynamic_cast<SolidBrush&>(*items[3]->brush).GetColor().Value(), 0xFFFFFFFFu);
}

// ---- Clip

TEST(EmfClipRecords, ExtSelectClipRgn) {
    EmfHarness h;
    const Fields region = RegionData({{10, 10, 20, 20}});
    h.Play(75, Fields().I32(48).I32(RegionMode::kCopy).Raw(region.Data()));
    ASSERT_NE(h.State().Clip().CurrentClipRegion(), nullptr);
    h.Play(75, Fields().I32(0).I32(RegionMode::kAnd));  // no data, not RGN_COPY: nothing
    EXPECT_NE(h.State().Clip().CurrentClipRegion(), nullptr);
    h.Play(75, Fields().I32(0).I32(RegionMode::kCopy));
    EXPECT_EQ(h.State().Clip().CurrentClipRegion(), nullptr);
    h.Play(29, Fields().RectL(0, 0, 10, 10));  // EMR_EXCLUDECLIPRECT
    h.Play(28);                                // EMR_SETMETARGN
    EXPECT_EQ(h.State().Clip().CurrentClipRegion(), nullptr);
    EXPECT_NE(h.State().Clip().MetaRegion(), nullptr);
}

// ---- Text

struct EmrText {
    int32_t x = 0, y = 0;
    std::u16string text;
    int32_t options = 0;
    std::vector<int32_t> dx;  // none: offDx 0
};

// EMR_EXTTEXTOUTW (or a POLYTEXTOUTW of several) with the strings and spacing after the structures.
Fields TextRecord(const std::vector<EmrText>& texts, bool poly) {
    const uint32_t fixed = 8 + 16 + 4 + 4 + 4 + (poly ? 4 : 0);
    uint32_t data = fixed + 40 * static_cast<uint32_t>(texts.size());
    Fields f;
    f.RectL(0, 0, 0, 0).I32(GraphicsMode::kCompatible).F32(1).F32(1);
    if (poly) f.I32(static_cast<int32_t>(texts.size()));
    Fields tail;
    for (const EmrText& t : texts) {
        const uint32_t offString = data + static_cast<uint32_t>(tail.Data().size());
        tail.Utf16(t.text).Pad4();
        const uint32_t offDx = t.dx.empty() ? 0 : data + static_cast<uint32_t>(tail.Data().size());
        tail.I32s(t.dx);
        f.I32(t.x).I32(t.y).U32(static_cast<uint32_t>(t.text.size())).U32(offString).U32(static_cast<uint32_t>(t.options));
        f.RectL(0, 0, 100, 100).U32(offDx);
    }
    return f.Raw(tail.Data());
}

std::vector<float> GlyphOffsets(const TextRun& run) {
    std::vector<float> out;
    for (const TextItem* g : run.glyphs) out.push_back(g->matrix->TransformPoint(0, 0).X);
    return out;
}

std::u16string GlyphText(const TextRun& run) {
    std::u16string out;
    for (TextItem* g : run.glyphs) out += g->GetText();
    return out;
}

TEST(EmfTextRecords, SpacingSurrogatesAndReading) {
    struct Case {
        const char* what;
        EmrText text;
        std::u16string drawn;
        std::vector<float> offsets;
    };
    const Case cases[] = {
        {"spacing", {0, 0, u"abc", 0, {1, 2, 3}}, u"abc", {0, 1, 3}},
        {"right to left", {0, 0, u"abc", 0x80, {1, 2, 3}}, u"cba", {0, 3, 5}},
        {"a surrogate pair takes two entries", {0, 0, u"\U0001D400b", 0, {4, 5, 7}}, u"\U0001D400b", {0, 9}},
        {"(dx, dy) pairs", {0, 0, u"ab", 0x2000, {10, 5, 10, 5}}, u"ab", {0, 10}},
    };
    for (const Case& c : cases) {
        EmfHarness h;
        h.Play(84, TextRecord({c.text}, false));
        const TextRun run = LastRun(h);
        EXPECT_EQ(GlyphText(run), c.drawn) << c.what;
        EXPECT_EQ(GlyphOffsets(run), c.offsets) << c.what;
    }
    // ETO_PDY: each dy is negated.
    EmfHarness pdy;
    pdy.Play(84, TextRecord({{0, 0, u"ab", 0x2000, {10, 5, 10, 5}}}, false));
    EXPECT_FLOAT_EQ(LastRun(pdy).glyphs[1]->matrix->TransformPoint(0, 0).Y, -5);
}

TEST(EmfTextRecords, StringsAndOffsets) {
    EmfHarness h;
    // nChars 0 reads no string, even at a wild offset.
    Fields empty;
    empty.RectL(0, 0, 0, 0).I32(1).F32(1).F32(1).I32(0).I32(0).U32(0).U32(99999).U32(0).RectL(0, 0, 0, 0).U32(99999);
    h.Play(84, empty);
    EXPECT_TRUE(h.Root().Children().empty());
    // Two strings of a POLYTEXTOUTW, each from its own structure.
    h.Play(97, TextRecord({{10, 20, u"ab", 0, {3, 3}}, {40, 50, u"xyz", 0, {}}}, true));
    const auto glyphs = LeavesOf<TextItem>(h.Root());
    ASSERT_EQ(glyphs.size(), 5u);
    std::u16string all;
    for (TextItem* g : glyphs) all += g->GetText();
    EXPECT_EQ(all, u"abxyz");
    // Offsets and counts past the record fail.
    Fields far = TextRecord({{0, 0, u"ab", 0, {1, 1}}}, false);
    Bytes bytes = EmfRecord(84, far);
    SetU32(bytes, 8 + 28 + 12, 5000);  // offString
    EXPECT_THROW(h.PlayBytes(bytes), EndOfDataException);
    Bytes shortDx = EmfRecord(84, far);
    shortDx.resize(shortDx.size() - 4);
    SetU32(shortDx, 4, static_cast<uint32_t>(shortDx.size()));
    EXPECT_THROW(h.PlayBytes(shortDx), EndOfDataException);
}

TEST(EmfTextRecords, SmallTextOutAnsiAndGlyphIndexes) {
    EmfHarness h;
    // EMR_SMALLTEXTOUT, ETO_NO_RECT | ETO_SMALL_CHARS: the bytes follow eyScale.
    h.Play(108, Fields().I32(5).I32(5).I32(2).I32(0x300).I32(1).F32(0).F32(0).U8('h').U8('i').Pad4());
    EXPECT_EQ(GlyphText(LastRun(h)), u"hi");
    // EMR_EXTTEXTOUTA: bytes in the selected font's charset (Greek here).
    h.Play(82, Fields().I32(3).I32(-12).I32(0).I32(0).I32(0).I32(400).U8(0).U8(0).U8(0).U8(161).U32(0)
                   .Utf16(std::u16string(32, u'\0')));
    h.Play(37, Fields().U32(3));
    Fields ansi;
    ansi.RectL(0, 0, 0, 0).I32(1).F32(1).F32(1).I32(0).I32(0).U32(1).U32(76).U32(0).RectL(0, 0, 0, 0).U32(0);
    ansi.U8(0xE1).Pad4();
    h.Play(83, ansi);
    EXPECT_EQ(GlyphText(LastRun(h)), u"\u03B1");
    // ETO_GLYPH_INDEX: the glyph of 'A' in the current face.
    const auto* glyph = h.State().GetFont()->Face().characterMap->FindGlyph('A');
    ASSERT_NE(glyph, nullptr);
    h.Play(108, Fields().I32(0).I32(0).I32(1).I32(0x110).I32(1).F32(0).F32(0).U16(static_cast<uint16_t>(glyph->glyphId))
                    .Pad4());
    EXPECT_EQ(GlyphText(LastRun(h)), u"A");
}

TEST(EmfTextRecords, OpaqueAndClippedRectangles) {
    EmfHarness h;
    h.State().backgroundColor = ArgbColor::FromArgb(0xFF00FF00u);
    h.Play(84, TextRecord({{0, 0, u"a", 0x6, {5}}}, false));
    const auto fills = LeavesOf<PathItem>(h.Root());
    ASSERT_GE(fills.size(), 1u);
    EXPECT_EQ(dynamic_cast<SolidBrush&>(*fills[0]->brush).GetColor().Value(), 0xFF00FF00u);
    ASSERT_NE(LastRun(h).outer->Clip(), nullptr);
}

// ---- Bitmaps

const Dib32 kRedGreen{2, 1, {0xFFFF0000u, 0xFF00FF00u}};

// EMR_STRETCHDIBITS of the DIB onto (x, y, w, h).
Fields StretchDiBits(const Dib32& dib, int32_t rop, int32_t x, int32_t y, int32_t w, int32_t h, bool bits = true) {
    // Header, bounds, six positions and sizes, four bitmap fields, usage, rop, destination size.
    const uint32_t offBmi = 8 + 16 + 24 + 16 + 4 + 4 + 8;
    const Bytes header = dib.Header();
    const Bytes data = bits ? dib.Bits() : Bytes{};
    Fields f;
    f.RectL(0, 0, 0, 0).I32(x).I32(y).I32(0).I32(0).I32(dib.width).I32(dib.height);
    f.U32(offBmi).U32(static_cast<uint32_t>(header.size())).U32(offBmi + static_cast<uint32_t>(header.size()));
    f.U32(static_cast<uint32_t>(data.size())).U32(0).I32(rop).I32(w).I32(h);
    return f.Raw(header).Raw(data);
}

TEST(EmfBitmapRecords, RasterOperations) {
    struct Case {
        const char* what;
        int32_t rop;
        bool bits;
        size_t images;
        size_t fills;
        bool unsupported;
    };
    const Case cases[] = {
        {"SRCCOPY", 0x00CC0020, true, 1, 0, false},
        {"SRCCOPY without bits", 0x00CC0020, false, 0, 0, false},
        {"PATCOPY", 0x00F00021, false, 0, 1, false},
        {"destination", 0x00AA0029, true, 0, 0, false},
        {"PATINVERT", 0x005A0049, false, 0, 1, true},
        {"SRCAND without emulation", 0x008800C6, true, 1, 0, true},
        {"SRCPAINT without bits", 0x00EE0086, false, 0, 0, false},
        {"NOTSRCCOPY", 0x00330008, true, 0, 0, true},
    };
    for (const Case& c : cases) {
        EmfHarness h;
        h.Play(81, StretchDiBits(kRedGreen, c.rop, 0, 0, 40, 20, c.bits));
        EXPECT_EQ(LeavesOf<ImageItem>(h.Root()).size(), c.images) << c.what;
        EXPECT_EQ(LeavesOf<PathItem>(h.Root()).size(), c.fills) << c.what;
        EXPECT_EQ(h.Unsupported(), c.unsupported) << c.what;
    }
    // With emulation SRCAND blends with what is drawn.
    EmfHarness emulated(true);
    emulated.Play(81, StretchDiBits(kRedGreen, 0x008800C6, 0, 0, 40, 20));
    EXPECT_FALSE(emulated.Unsupported());
    EXPECT_EQ(LeavesOf<ImageItem>(emulated.Root()).size(), 1u);
}

TEST(EmfBitmapRecords, ImagesLandOnTheirDestination) {
    EmfHarness h;
    h.Play(81, StretchDiBits(kRedGreen, 0x00CC0020, 10, 10, 40, 20));
    Picture picture(h.Root(), 100, 50);
    EXPECT_TRUE(Near(picture.At(20, 20), ArgbColor::FromArgb(0xFFFF0000u)));
    EXPECT_TRUE(Near(picture.At(40, 20), ArgbColor::FromArgb(0xFF00FF00u)));
    EXPECT_EQ(picture.At(60, 20) >> 24, 0u);
    EXPECT_EQ(picture.At(20, 5) >> 24, 0u);
    // A bitmap beyond its record fails; a source without area draws nothing.
    Fields f = StretchDiBits(kRedGreen, 0x00CC0020, 0, 0, 40, 20);
    Bytes cut = EmfRecord(81, f);
    cut.resize(cut.size() - 4);
    SetU32(cut, 4, static_cast<uint32_t>(cut.size()));
    EXPECT_THROW(h.PlayBytes(cut), EndOfDataException);
    EmfHarness empty;
    empty.Play(81, StretchDiBits(Dib32{0, 1, {}}, 0x00CC0020, 0, 0, 40, 20));
    EXPECT_TRUE(LeavesOf<ImageItem>(empty.Root()).empty());
}

TEST(EmfBitmapRecords, BitBltPatCopyFillsWithTheBrush) {
    EmfHarness h;
    h.Play(37, Fields().U32(GdiObjectTable::kStockBit + 4));  // BLACK_BRUSH
    Fields f;
    f.RectL(0, 0, 0, 0).I32s({5, 5, 10, 10}).I32(0x00F00021).I32(0).I32(0).Identity().U32(0).U32(0);
    f.U32(0).U32(0).U32(0).U32(0);
    h.Play(76, f);
    const auto fills = LeavesOf<PathItem>(h.Root());
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(BoundsAccumulator::GetBounds(fills[0]->geometry.get(), false, 0), (RectangleF{5, 5, 10, 10}));
    EXPECT_EQ(fills[0]->pen, nullptr);
}

TEST(EmfBitmapRecords, AlphaBlendScalesAlpha) {
    EmfHarness h;
    const Dib32 dib{1, 1, {0xFFFF0000u}};
    const Bytes header = dib.Header(), bits = dib.Bits();
    const uint32_t offBmi = 8 + 16 + 16 + 4 + 8 + 24 + 8 + 16 + 8;
    Fields f;
    f.RectL(0, 0, 0, 0).I32s({0, 0, 20, 20}).U8(0).U8(0).U8(128).U8(0).I32(0).I32(0).Identity().U32(0).U32(0);
    f.U32(offBmi).U32(static_cast<uint32_t>(header.size())).U32(offBmi + static_cast<uint32_t>(header.size()));
    f.U32(static_cast<uint32_t>(bits.size())).I32(1).I32(1).Raw(header).Raw(bits);
    h.Play(114, f);
    Picture picture(h.Root(), 100, 50);
    const uint32_t p = picture.At(10, 10);
    EXPECT_NEAR(static_cast<int>(p >> 24), 128, 2);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 255, 3);
}

TEST(EmfRecordPlayer, WildTransformsStayDefined) {
    const float wild[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3e38f,
                          -1e30f};
    for (const float v : wild) {
        EmfHarness h(true);
        h.Play(35, Fields().F32(v).F32(0).F32(0).F32(v).F32(v).F32(v));
        // Each may fail (a transform without inverse); none may convert out of range.
        auto attempt = [&](int32_t type, const Fields& f) {
            try {
                h.Play(type, f);
            } catch (const Error&) {
            }
        };
        attempt(30, Fields().RectL(0, 0, 10, 10));
        attempt(26, Fields().I32(5).I32(5));
        attempt(43, Fields().RectL(0, 0, 10, 10));
        attempt(84, TextRecord({{1, 1, u"ab", 0x6, {3, 3}}}, false));
        attempt(81, StretchDiBits(kRedGreen, 0x008800C6, 0, 0, 40, 20));
        attempt(59, Fields());
        attempt(43, Fields().RectL(0, 0, 10, 10));
        attempt(60, Fields());
        attempt(67, Fields().I32(RegionMode::kAnd));
        attempt(43, Fields().RectL(0, 0, 10, 10));
        Picture picture(h.Root(), 32, 32);
        (void)picture.At(0, 0);
    }
}

// ---- Records without drawing

TEST(EmfRecordPlayer, UnsupportedAndSkippedRecords) {
    for (int32_t type : {41, 53, 78, 79, 80, 102, 103, 116}) {
        EmfHarness h;
        h.Play(type, Fields().I32s({0, 0, 0, 0}));
        EXPECT_TRUE(h.Unsupported()) << type;
    }
    for (int32_t type : {13, 16, 21, 58, 69, 70, 98, 120, 200}) {
        EmfHarness h;
        h.Play(type, Fields().I32s({0, 0, 0, 0}));
        EXPECT_FALSE(h.Unsupported()) << type;
        EXPECT_TRUE(h.Root().Children().empty()) << type;
    }
}

}  // namespace
}  // namespace zelkar::graphics::metafile
