// Measuring, kerning, glyph questions and style choice of faces, and the
// fixed name and code tables behind them.

#include <gtest/gtest.h>

#include "fonts/font_name_tables.hpp"
#include "fonts/sfnt_builder.hpp"
#include "util/errors.hpp"

namespace zelkar::fonts {
namespace {

using testing::BuildFont;
using testing::FontRecipe;
using testing::LoadBytes;

// Glyphs: 0 .notdef (600), 1 space, 2 'A', 3 'V', 4 ',', 5 U+3002.
FontRecipe KerningRecipe() {
    FontRecipe recipe;
    // The index in this list is the glyph id. The tests count 2048 units to the em, so U+3002 at
    // 1500 is narrower than a full em, and 600 for .notdef is the value that GetAdvance replaces.
    recipe.advances = {600, 512, 1366, 1366, 400, 1500};
    recipe.cmap = {{3, 1, testing::Format4Subtable({{0x20, 1}, {0x41, 2}, {0x56, 3}, {0x2C, 4}, {0x3002, 5}})}};
    // The -30 between 'A' and the space is there so that a kerning of 0 for that pair shows it was
    // skipped and not simply absent.
    recipe.extraTables["kern"] = testing::KernTableBytes({{0x0001, {{2, 3, -152}, {2, 4, -40}, {2, 1, -30}}}});
    return recipe;
}

TEST(FontFace, MeasureTextWithAndWithoutKerning) {
    const auto face = LoadBytes(BuildFont(KerningRecipe()));
    // Starts as true so that the call with empty text has to clear it; the flag is an output, not
    // an input.
    bool applied = true;
    EXPECT_EQ(face->MeasureText(u"", true, 0, false, applied, 10.0f), 0.0f);
    EXPECT_FALSE(applied);
    // (1366 + 1366 - 152) units x 10 / 2048 = 12.59765625; without the pair value it is 2732 x 10
    // / 2048 = 13.33984375.
    EXPECT_FLOAT_EQ(face->MeasureText(u"AV", true, 0, false, applied, 10.0f), 12.59765625f);
    EXPECT_TRUE(applied);
    EXPECT_FLOAT_EQ(face->MeasureText(u"AV", false, 0, false, applied, 10.0f), 13.33984375f);
    EXPECT_FALSE(applied);
    // The last code point kerns with the following one; 0 or less gives none.
    EXPECT_FLOAT_EQ(face->MeasureText(u"A", true, 0x56, false, applied, 2048.0f), 1366.0f - 152.0f);
    EXPECT_TRUE(applied);
    EXPECT_FLOAT_EQ(face->MeasureText(u"A", true, -1, false, applied, 2048.0f), 1366.0f);
}

TEST(FontFace, KerningSkipsSpacesAndPunctuation) {
    const auto face = LoadBytes(BuildFont(KerningRecipe()));
    bool applied = true;
    // The fourth argument lets punctuation kern: without it the pair of 'A' and the comma gives 0
    // although the table holds -40.
    EXPECT_EQ(face->GetKerning(0x41, 0x2C, true, false, applied), 0);
    EXPECT_FALSE(applied);
    EXPECT_EQ(face->GetKerning(0x41, 0x2C, true, true, applied), -40);
    EXPECT_TRUE(applied);
    // The space stays unkerned even with punctuation allowed.
    EXPECT_EQ(face->GetKerning(0x41, 0x20, true, true, applied), 0);
    EXPECT_EQ(face->GetKerning(0x41, 0x56, false, false, applied), 0);
    // A following code of 0 means there is no next character, so the result is 0 with kerning
    // switched on.
    EXPECT_EQ(face->GetKerning(0x41, 0, true, false, applied), 0);
    // With GPOS asked for but absent, the kern value stands.
    EXPECT_EQ(face->GetPairKerning(0x41, 0x56, true), -152);
}

TEST(FontFace, AdvancesOfNotdefAndMissingGlyphs) {
    const auto face = LoadBytes(BuildFont(KerningRecipe()));
    EXPECT_EQ(face->GetAdvance(0x4E00), 1228);  // .notdef of 600 units: 2048 x 0.6 truncated
    EXPECT_EQ(face->GetAdvance(0x41), 1366);
    EXPECT_EQ(face->GetAdvance(0x2003), 512);  // em space falls back to the space glyph
    // U+00E9 is not in this cmap and still counts as present, so HasGlyph is no plain cmap lookup
    // and true does not promise a glyph of its own.
    EXPECT_TRUE(face->HasGlyph(0xE9));
    EXPECT_FALSE(face->HasGlyph(0x4E00));
    EXPECT_TRUE(face->HasGlyph(0x3002));
    auto recipe = KerningRecipe();
    // A .notdef of 700 units is taken as it is; the 0.6 em replacement applies to 600 but not
    // here.
    recipe.advances[0] = 700;
    EXPECT_EQ(LoadBytes(BuildFont(recipe))->GetAdvance(0x4E00), 700);
}

TEST(FontFace, AlternateCodesThroughCodePageMaps) {
    auto recipe = KerningRecipe();
    recipe.advances.push_back(900);
    recipe.advances.push_back(901);
    recipe.advances.push_back(902);
    recipe.cmap = {{3, 1, testing::Format4Subtable({{0x20, 1}, {0x80, 6}, {0xE9, 7}, {0x2022, 8}})}};
    const auto face = LoadBytes(BuildFont(recipe));
    const auto& map = *face->characterMap;
    EXPECT_EQ(map.FindGlyph(0x20AC)->glyphId, 6);  // euro through code page 1252
    EXPECT_EQ(map.FindGlyph(0xF0B7)->glyphId, 8);  // platform map to the bullet
    EXPECT_EQ(map.FindGlyph(0x2009)->glyphId, 1);
    // With false the alternate codes are not tried, and U+20AC itself is not in the cmap.
    EXPECT_EQ(map.TryGetGlyph(0x20AC, false), nullptr);
    // The code itself comes first, and 0x80 appears twice because duplicates are kept.
    EXPECT_EQ(map.GetAlternateCodes(0x20AC), (std::vector<int32_t>{0x20AC, 0x80, 0x80}));
    // The euro becomes the code the cmap has, U+00E9 is found directly, and 'x', which the cmap
    // lacks, passes through unchanged.
    EXPECT_EQ(face->NormalizeToCmapChars(u"\u20AC\u00E9x"), std::u16string(u"\u0080\u00E9x"));
    EXPECT_EQ(face->characterMap->GetDefaultGlyph().glyphId, 0);
}

TEST(FontFace, SymbolFacesMapBothWays) {
    auto recipe = KerningRecipe();
    recipe.os2.codePage1 = 0x80000000u;
    recipe.cmap = {{3, 1, testing::Format4Subtable({{0x20, 1}, {0xF041, 2}, {0x42, 3}})}};
    const auto face = LoadBytes(BuildFont(recipe));
    EXPECT_TRUE(face->symbol);
    // Lookup crosses between 0x00xx and 0xF0xx in both directions: 0x41 reaches the 0xF041 entry
    // and 0xF042 the 0x42 entry.
    EXPECT_EQ(face->characterMap->FindGlyph(0x41)->glyphId, 2);
    EXPECT_EQ(face->characterMap->FindGlyph(0xF042)->glyphId, 3);
    // The escape takes exactly four hex digits, so the expected text is U+F041 followed by the
    // letter B.
    EXPECT_EQ(face->NormalizeToCmapChars(u"AB"), std::u16string(u"\uF041B"));
}

TEST(FontFace, CjkFlagsAndPunctuation) {
    auto recipe = KerningRecipe();
    recipe.os2.unicodeRange2 = 0x08000000;  // CJK ideographs
    const auto face = LoadBytes(BuildFont(recipe));
    EXPECT_TRUE(face->cjk);
    EXPECT_TRUE(face->proportionalCjkPunctuation);  // 1500 < 2048 units
    // This comes to -848, so a negative leading is kept and not raised to 0.
    EXPECT_EQ(face->cjkExternalLeading, 900 + 300 - 2048);
}

TEST(FontFace, FamilyEntryStyleChoice) {
    auto make = [](int32_t style) {
        auto face = std::make_shared<FontFace>();
        face->styleBits = style;
        return face;
    };
    const auto regular = make(0), italic = make(2), bold = make(1), bold2 = make(1);
    FontFamilyEntry family(u"Test", {regular, italic, bold, bold2});
    EXPECT_EQ(family.FindFace(3, false), bold2);  // 3 without italic comes before 3 without bold
    EXPECT_EQ(FontFamilyEntry(u"RI", {regular, italic}).FindFace(3, false), italic);
    // Two faces share style 1, and the later one in the list wins.
    EXPECT_EQ(family.FindFace(1, false), bold2);
    // With true only an exact style counts, and no face has both bits.
    EXPECT_EQ(family.FindFace(3, true), nullptr);
    EXPECT_EQ(family.FindFace(12, false), regular);
    FontFamilyEntry onlyItalic(u"I", {italic});
    // With neither a bold nor a plain face, the family still answers with the one it has.
    EXPECT_EQ(onlyItalic.FindFace(1, false), italic);
    onlyItalic.Dispose();
    EXPECT_EQ(onlyItalic.FindFace(0, false), nullptr);
}

TEST(FontFace, MissingDefaultAndSpaceGlyphFails) {
    CharacterMap empty;
    EXPECT_THROW(empty.GetDefaultGlyph(), InvalidOperationException);
}

// ---------------------------------------------------------------- fixed tables

TEST(FontNameTables, SubstitutionShapes) {
    FontSubstitutionTable linux(1);
    EXPECT_EQ(linux.Count(), 43u);
    // Family names match without regard to case.
    ASSERT_NE(linux.Find(u"arial"), nullptr);
    EXPECT_EQ(linux.Find(u"arial")->size(), 3u);
    EXPECT_EQ(linux.Find(u"Times New Roman")->size(), 4u);
    EXPECT_EQ(linux.Find(u"Courier New")->front(), u"Liberation Mono");
    FontSubstitutionTable other(0);
    EXPECT_EQ(other.Count(), 32u);
    EXPECT_EQ(other.Find(u"Arial"), nullptr);
    EXPECT_EQ(*other.Find(u"Helvetica"), std::vector<std::u16string>{u"Arial"});

    EXPECT_EQ(FontSubstitutionTable::MergeLists({u"a", u"b"}, {u"b", u"c"}),
              (std::vector<std::u16string>{u"a", u"b", u"c"}));
    // Records the names in the order they are tried; the search has to stop at the first face
    // found.
    std::vector<std::u16string> seen;
    auto finder = [&](const std::u16string& name, int32_t) -> std::shared_ptr<FontFace> {
        seen.push_back(name);
        return name == u"DejaVu Sans" ? std::make_shared<FontFace>() : nullptr;
    };
    EXPECT_NE(linux.FindSubstitute(u"Helvetica", 0, finder), nullptr);
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"Liberation Sans", u"DejaVu Sans"}));
    EXPECT_EQ(linux.FindSubstitute(u"No Such Family", 0, finder), nullptr);
}

TEST(FontNameTables, FaceNamesAndMappers) {
    EXPECT_TRUE(FontCharsetTables::IsFixedPitchFamily(u"DejaVu Sans Mono"));
    EXPECT_FALSE(FontCharsetTables::IsFixedPitchFamily(u"dejavu sans mono"));
    EXPECT_EQ(FontCharsetTables::MapLegacyFaceName(std::u16string(u"Helv")), std::u16string(u"Arial"));
    EXPECT_EQ(FontCharsetTables::MapLegacyFaceName(std::u16string(u"helv")), std::u16string(u"helv"));
    EXPECT_EQ(FontCharsetTables::MapLegacyFaceName(std::nullopt), std::nullopt);

    EXPECT_EQ(Windows1252Mapper::Instance().Table().size(), 27u);
    EXPECT_EQ(Windows1255Mapper::Instance().Table().size(), 77u);
    EXPECT_EQ(SymbolTwinMapper::Instance().Table().size(), 448u);
    EXPECT_EQ(SpaceVariantMapper::Instance().Table().size(), 11u);
    EXPECT_EQ(PlatformGlyphMapper::Instance().Table().size(), 4u);
    EXPECT_EQ(Windows1255Mapper::Instance().Table().at(0x05EA), 0xFA);

    Panose p;
    p.bytes = {1, 2};
    EXPECT_EQ(p.GetHashCode(), 399);
    EXPECT_FALSE(p.Equals(nullptr));
    Panose q;
    q.bytes = {1, 2};
    EXPECT_TRUE(p.Equals(&q));
}

TEST(FontNameTables, UnicodeRangeCoverage) {
    UnicodeRangeSet all{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // Even with all 128 bits set, a code point outside the ranges the set knows is not covered.
    EXPECT_FALSE(all.Covers(0x0800));
    EXPECT_FALSE(all.Covers(0x1F600));
    EXPECT_TRUE(all.Covers(0x1F000));
    EXPECT_TRUE(all.Covers(0x10FFFD));
    EXPECT_FALSE(all.Covers(0x10FFFE));
    UnicodeRangeSet basic{1, 0, 0, 0};
    EXPECT_TRUE(basic.Covers(0x41));
    EXPECT_FALSE(basic.Covers(0xE9));
    UnicodeRangeSet cjk{0, 1u << 27, 0, 0};  // bit 59
    // One bit answers for several blocks: 0x4E00, 0x3400 and 0x20000 all depend on bit 59.
    EXPECT_TRUE(cjk.Covers(0x4E00));
    EXPECT_TRUE(cjk.Covers(0x3400));
    EXPECT_TRUE(cjk.Covers(0x20000));
    UnicodeRangeSet syriac{0, 0, 1u << 7, 0};  // bit 71
    EXPECT_TRUE(syriac.Covers(0x0700));
    // Unsigned arithmetic wraps where int would overflow; the cast then gives the signed hash.
    EXPECT_EQ((UnicodeRangeSet{1, 2, 3, 4}).GetHashCode(), static_cast<int32_t>(((1u * 397 ^ 2) * 397 ^ 3) * 397 ^ 4));
    EXPECT_EQ((CodePageRange{1, 2}).GetHashCode(), 2 ^ 397);
    // Here the second member is multiplied, 2 x 397 = 794, whereas CodePageRange multiplies the
    // first.
    EXPECT_EQ((KerningPairKey{1, 2}).GetHashCode(), 1 ^ 794);
}

TEST(FontNameTables, BigEndianWriterByteOrder) {
    MemoryStream ms;
    BigEndianWriter w(ms);
    w.WriteUInt24(0x123456);
    w.WriteInt16(0x1234);
    EXPECT_EQ(ms.ToArray(), (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x12, 0x34}));
}

}  // namespace
}  // namespace zelkar::fonts
