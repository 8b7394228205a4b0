/*
 * Plays EMF text records and checks the glyph items they produce: their characters, positions,
 * fills and clip. Records are built either by TextRecord or field by field, and the helpers read
 * back the last run in drawing order. Font and colour set on a harness stay in force for the
 * records played after them.
 */
#include <gtest/gtest.h>

#include "emf_player_harness.hpp"
#include "metafile_picture.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {
namespace {

using namespace testing;

// Maps each glyph's origin through its own matrix, so the values are offsets along the run and
// leave out where the run itself is placed.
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
    // An offset is the sum of the spacings before it: {1, 2, 3} gives 0, 1, 3, and the last entry
    // moves no glyph. Right to left, the spacings are reversed with the text, so 3, 2, 1 gives 0,
    // 3, 5. The surrogate pair advances by 4 + 5 = 9. In pairs, the first dx puts the second glyph
    // at 10.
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
    // Both offsets, to the string and to the spacing, point far outside the record.
    empty.RectL(0, 0, 0, 0).I32(1).F32(1).F32(1).I32(0).I32(0).U32(0).U32(99999).U32(0).RectL(0, 0, 0, 0).U32(99999);
    h.Play(84, empty);
    EXPECT_TRUE(h.Root().Children().empty());
    // Two strings of a POLYTEXTOUTW, each from its own structure.
    h.Play(97, TextRecord({{10, 20, u"ab", 0, {3, 3}}, {40, 50, u"xyz", 0, {}}}, true));
    const auto glyphs = LeavesOf<TextItem>(h.Root());
    // One item per character: two from the first string and three from the second.
    ASSERT_EQ(glyphs.size(), 5u);
    std::u16string all;
    for (TextItem* g : glyphs) all += g->GetText();
    EXPECT_EQ(all, u"abxyz");
    // Offsets and counts past the record fail.
    Fields far = TextRecord({{0, 0, u"ab", 0, {1, 1}}}, false);
    Bytes bytes = EmfRecord(84, far);
    // offString sits after the 8-byte header, 28 bytes of bounds, mode and scales, and 12 bytes of
    // reference point and character count.
    SetU32(bytes, 8 + 28 + 12, 5000);  // offString
    EXPECT_THROW(h.PlayBytes(bytes), EndOfDataException);
    Bytes shortDx = EmfRecord(84, far);
    shortDx.resize(shortDx.size() - 4);
    // The size field is rewritten to match the shortened bytes, so the failure comes from the
    // spacing array and not from a truncated record.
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
    // The string offset 76 is the 8-byte header, 28 bytes of bounds, mode and scales, and the
    // 40-byte text structure.
    ansi.RectL(0, 0, 0, 0).I32(1).F32(1).F32(1).I32(0).I32(0).U32(1).U32(76).U32(0).RectL(0, 0, 0, 0).U32(0);
    ansi.U8(0xE1).Pad4();
    h.Play(83, ansi);
    // Byte 0xE1 is a small alpha in the Greek code page; in the Western one it would be an
    // accented a.
    EXPECT_EQ(GlyphText(LastRun(h)), u"\u03B1");
    // ETO_GLYPH_INDEX: the glyph of 'A' in the current face.
    const auto* glyph = h.State().GetFont()->Face().characterMap->FindGlyph('A');
    ASSERT_NE(glyph, nullptr);
    h.Play(108, Fields().I32(0).I32(0).I32(1).I32(0x110).I32(1).F32(0).F32(0).U16(static_cast<uint16_t>(glyph->glyphId))
                    .Pad4());
    // The glyph index is turned back into its character, so the item still holds readable text.
    EXPECT_EQ(GlyphText(LastRun(h)), u"A");
}

TEST(EmfTextRecords, OpaqueAndClippedRectangles) {
    EmfHarness h;
    h.State().backgroundColor = ArgbColor::FromArgb(0xFF00FF00u);
    // Options 0x6 join ETO_OPAQUE (2) and ETO_CLIPPED (4), so one record must both fill the
    // rectangle with the background colour and clip the text.
    h.Play(84, TextRecord({{0, 0, u"a", 0x6, {5}}}, false));
    const auto fills = LeavesOf<PathItem>(h.Root());
    ASSERT_GE(fills.size(), 1u);
    EXPECT_EQ(dynamic_cast<SolidBrush&>(*fills[0]->brush).GetColor().Value(), 0xFF00FF00u);
    ASSERT_NE(LastRun(h).outer->Clip(), nullptr);
}

}  // namespace
}  // namespace zelkar::graphics::metafile
