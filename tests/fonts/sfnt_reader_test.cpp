// Loading faces built in memory: table choice, odd values and failures.

#include <gtest/gtest.h>

#include <filesystem>

#include "fonts/gpos_table.hpp"
#include "fonts/sfnt_builder.hpp"
#include "util/errors.hpp"

namespace zelkar::fonts {
namespace {

using testing::BuildCollection;
using testing::BuildFont;
using testing::Bytes;
using testing::FontRecipe;
using testing::LoadBytes;

// Loads small fonts built in memory through the sfnt reader and checks the resulting face, or the
// exception type when a table is missing, damaged or inconsistent. Most tests change one detail of
// a recipe, let the builder turn it into bytes and load those, so an expected value is the
// recipe's default unless the test overrides it. Others patch raw table bytes after building, or
// call the name, cmap, kern, post and OS/2 classes directly. The last test writes real files,
// because enumeration works on paths. Tests share no state, but within a test a recipe is often
// reused, so earlier changes carry over into later loads.
TEST(SfntReader, LoadsFieldsOfASmallFont) {
    FontRecipe recipe;
    recipe.caretRise = 100;
    recipe.caretRun = 20;
    const auto face = LoadBytes(BuildFont(recipe));
    EXPECT_EQ(face->familyName, u"Test Sans");
    EXPECT_EQ(face->subfamilyName, u"Regular");
    EXPECT_EQ(face->fullName, u"Test Sans Regular");
    EXPECT_EQ(face->postScriptName, std::u16string(u"TestSans-Regular"));
    EXPECT_EQ(face->unitsPerEm, 2048);
    EXPECT_EQ(face->xMin, -100);
    EXPECT_EQ(face->yMin, -300);
    EXPECT_EQ(face->capHeight, 700);
    EXPECT_EQ(face->underlinePosition, -150);
    EXPECT_EQ(face->horizontalLineMetrics.ascent, 900);
    EXPECT_EQ(face->horizontalLineMetrics.descent, 300);
    EXPECT_EQ(face->horizontalLineMetrics.lineSpacing, 1200);
    // Typographic spacing is ascent plus descent plus line gap, 1090 here. The typo flag is not
    // set, so lineMetrics below still reports the 1200 of the horizontal metrics.
    EXPECT_EQ(face->typoLineMetrics.lineSpacing, 800 + 200 + 90);
    EXPECT_EQ(face->lineMetrics.lineSpacing, 1200);
    EXPECT_LT(face->italicAngle, 0.0f);
    // The angle comes from the caret slope: atan(20 / 100) is 11.3099 degrees, negative because
    // the glyphs lean to the right.
    EXPECT_NEAR(face->italicAngle, -11.3099f, 1e-3f);
    EXPECT_FALSE(face->collectionMember);
    EXPECT_FALSE(face->symbol);
    EXPECT_TRUE(face->regularWeight);
    EXPECT_EQ(face->styleBits, 0);
    EXPECT_EQ(face->characterMap->FindGlyph(0x41)->glyphId, 2);
    // 0xFFFF is mapped to glyph 0, so the lookup returns an entry rather than null.
    EXPECT_EQ(face->characterMap->FindGlyph(0xFFFF)->glyphId, 0);
    EXPECT_EQ(face->GetTypefaceKey(), u"Test Sans Regular|Test Sans|0");
}

TEST(SfntReader, LineMetricsFollowTypoFlagAndHheaGap) {
    FontRecipe recipe;
    // Bit 7 asks for the typographic metrics and bit 6 marks a regular face.
    recipe.os2.fsSelection = 0x00C0;
    recipe.hheaLineGap = 100;  // hhea spacing 1300 > win 1200
    auto face = LoadBytes(BuildFont(recipe));
    EXPECT_TRUE(face->typoMetricsUsed);
    // The horizontal metrics ignore the typo flag: they take the win height of 1200 and add the
    // 100 by which the hhea spacing exceeds it. Only lineMetrics switches to the typographic 800 +
    // 200 + 90.
    EXPECT_EQ(face->horizontalLineMetrics.lineSpacing, 1300);
    EXPECT_EQ(face->lineMetrics.lineSpacing, 1090);
    EXPECT_EQ(face->lineMetrics.descent, 200);
}

TEST(SfntReader, CffFacesUseWinMetricsEvenWithTypoFlag) {
    const char* path = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
    // The outline table is borrowed from an installed font, so the test is skipped on machines
    // without it.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no CFF font installed";
    SfntTableDirectory dir(FileStream::OpenRead(path));
    // The directory has to be read before a table can be looked up by its tag.
    dir.ReadOrThrow();
    FontRecipe recipe;
    recipe.version = 0x4F54544F;
    recipe.extraTables["CFF "] = dir.ReadTableBytes("CFF ");
    // The flag and the gap are the same as in the previous test, so the different results below
    // come from the CFF outlines alone.
    recipe.os2.fsSelection = 0x00C0;
    recipe.hheaLineGap = 100;
    const auto face = LoadBytes(BuildFont(recipe));
    EXPECT_TRUE(face->cffOutlines);
    EXPECT_FALSE(face->cidKeyed);
    EXPECT_TRUE(face->typoMetricsUsed);
    EXPECT_EQ(face->horizontalLineMetrics.lineSpacing, 1200);  // no hhea extra with CFF outlines
    EXPECT_EQ(face->lineMetrics.lineSpacing, 1200);
    EXPECT_EQ(face->lineMetrics.ascent, 900);
}

TEST(SfntReader, StyleBitsFromSelectionAndSubfamilyWords) {
    FontRecipe recipe;
    recipe.os2.fsSelection = 0x0040;
    // The selection says only "regular", so the bold bit must come from the word in the subfamily
    // name, which is matched in lower case too.
    recipe.names[1].value = u"semibold";
    EXPECT_EQ(LoadBytes(BuildFont(recipe))->styleBits, 1);
    recipe.os2.fsSelection = 0x0021;  // bold + italic
    // A subfamily without any style word leaves the selection bits as the only source: bold gives
    // 1 and italic gives 2, together 3.
    recipe.names[1].value = u"Whatever";
    EXPECT_EQ(LoadBytes(BuildFont(recipe))->styleBits, 3);
    recipe.os2.fsSelection = 0x0012;  // underscore + strikeout
    // Underscore and strikeout take the next two bits, 4 + 8.
    EXPECT_EQ(LoadBytes(BuildFont(recipe))->styleBits, 12);
}

TEST(SfntReader, Os2WinMetricsOfZeroAreRejected) {
    FontRecipe recipe;
    recipe.os2.winAscent = 0;
    recipe.os2.winDescent = 0;
    EXPECT_THROW(LoadBytes(BuildFont(recipe)), InvalidOperationException);
    // One nonzero value is enough; the table is refused only when ascent and descent are both 0.
    recipe.os2.winAscent = 1;
    EXPECT_NO_THROW(LoadBytes(BuildFont(recipe)));
}

TEST(SfntReader, Os2Version0HasNoCodePagesOrCapHeight) {
    FontRecipe recipe;
    // Version 0 of the table ends before the code page and cap height fields, so both must keep
    // their defaults instead of being read from whatever follows.
    recipe.os2.version = 0;
    const auto face = LoadBytes(BuildFont(recipe));
    EXPECT_EQ(face->codePageRange, CodePageRange{});
    EXPECT_EQ(face->capHeight, 0);
}

TEST(SfntReader, RequiredTablesAndVersions) {
    for (const char* tag : {"head", "name", "OS/2", "hhea", "maxp", "hmtx", "cmap", "post"}) {
        FontRecipe recipe;
        // One table is dropped per round, and the tag is added to the failure message to show
        // which round failed.
        recipe.dropTables = {tag};
        EXPECT_THROW(LoadBytes(BuildFont(recipe)), InvalidOperationException) << tag;
    }
    FontRecipe recipe;
    recipe.version = 0x74727565;  // 'true'
    EXPECT_THROW(LoadBytes(BuildFont(recipe)), InvalidOperationException);
    recipe.version = 0x4F54544F;  // 'OTTO' without a CFF table still reads its tables
    EXPECT_NO_THROW(LoadBytes(BuildFont(recipe)));
}

// The file header takes 12 bytes and a table record 16, so the first two tags start at bytes 12
// and 28. Only the tag is copied; the second record keeps its own offset and length, which leaves
// the repeated tag as the sole fault.
TEST(SfntReader, DuplicateTableTagFails) {
    auto tables = testing::FontTables(FontRecipe{});
    auto bytes = testing::SfntBytes(tables, 0x00010000);
    // Rename the second record's tag to the first record's.
    std::copy(bytes.begin() + 12, bytes.begin() + 16, bytes.begin() + 28);
    EXPECT_THROW(LoadBytes(bytes), ArgumentException);
}

TEST(SfntReader, CollectionMemberByFullNameIgnoringCase) {
    std::vector<FontRecipe> members(3);
    const char16_t* names[] = {u"Alpha One", u"Beta Two", u"Gamma Three"};
    for (int i = 0; i < 3; ++i) {
        members[i].names[2].value = names[i];
        // A different advance per member proves that the tables come from the chosen one: 0x41 is
        // glyph 2, so member 1 must give 1001.
        members[i].advances[2] = static_cast<uint16_t>(1000 + i);
    }
    const auto bytes = BuildCollection(members);
    const auto face = LoadBytes(bytes, u"BETA two");
    EXPECT_TRUE(face->collectionMember);
    EXPECT_EQ(face->collectionIndex, 1);
    EXPECT_EQ(face->fullName, u"Beta Two");
    EXPECT_EQ(face->GetAdvance(0x41), 1001);
    // A name that matches no member is an error; the reader does not fall back to the first face.
    EXPECT_THROW(LoadBytes(bytes, u"Delta"), InvalidOperationException);
}

TEST(SfntReader, BadCollectionHeaderIsTreatedAsSingleFile) {
    auto bytes = BuildCollection({FontRecipe{}});
    // Byte 7 is the low byte of the minor version. Once the header is refused, the file is read as
    // a single font, and its collection tag is not an accepted font version, hence the exception.
    bytes[7] = 3;  // version 1.3
    EXPECT_THROW(LoadBytes(bytes), InvalidOperationException);
}

TEST(SfntReader, NameLookupPrefersEnglishThenFirstThenMacintosh) {
    NameTable t;
    t.windows.Set(4, 1031, u"Deutsch");
    // 1033 is US English, which wins although the German name was set first.
    t.windows.Set(4, 1033, u"English");
    EXPECT_EQ(t.GetName(4), std::u16string(u"English"));
    NameTable u;
    u.windows.Set(4, 1031, u"Deutsch");
    u.windows.Set(4, 1036, u"Francais");
    EXPECT_EQ(u.GetName(4), std::u16string(u"Deutsch"));
    NameTable m;
    m.macintosh.Set(4, 3, u"Other");
    // Macintosh language 0 is English and wins in the same way, while GetAllNames still returns
    // the names in the order they were set.
    m.macintosh.Set(4, 0, u"Mac English");
    EXPECT_EQ(m.GetName(4), std::u16string(u"Mac English"));
    EXPECT_EQ(m.GetAllNames(4), (std::vector<std::u16string>{u"Other", u"Mac English"}));
    // A missing name is reported as no value, not as an empty string.
    EXPECT_FALSE(NameTable{}.GetName(1).has_value());
}

TEST(SfntReader, MacintoshNamesDecodeThroughWindows1252) {
    FontRecipe recipe;
    // Fields are platform, encoding, language, name id and text. Encoding 7 on platform 1 and
    // encoding 4 on platform 3 are passed over, so the family name can only come from the first
    // record. Byte 0x80 is the euro sign in Windows-1252 but a different letter in Mac Roman,
    // which shows the code page used.
    recipe.names = {{1, 1, 0, 1, u"Caf\u00e9 \u0080"}, {1, 7, 0, 1, u"Skipped"}, {1, 0, 0, 2, u"Regular"},
                  {1, 0, 0, 4, u"Mac Face"}, {3, 4, 1033, 1, u"Skipped too"}};
    const auto face = LoadBytes(BuildFont(recipe));
    EXPECT_EQ(face->familyName, std::u16string(u"Caf\u00e9 \u20AC"));
    EXPECT_EQ(face->fullName, u"Mac Face");
}

TEST(SfntReader, NameTableFormat1Fails) {
    FontRecipe recipe;
    auto tables = testing::FontTables(recipe);
    // Byte 1 is the low byte of the format field, so the table now claims format 1.
    tables["name"][1] = 1;
    EXPECT_THROW(LoadBytes(testing::SfntBytes(tables, 0x00010000)), InvalidOperationException);
}

TEST(SfntReader, MissingSubfamilyFails) {
    FontRecipe recipe;
    // Record 1 holds the subfamily name; the family and full names remain, yet the load must still
    // fail.
    recipe.names.erase(recipe.names.begin() + 1);
    EXPECT_THROW(LoadBytes(BuildFont(recipe)), InvalidOperationException);
}

// ---------------------------------------------------------------- cmap

TEST(SfntReader, CmapSubtableChoice) {
    using testing::Format12Subtable;
    using testing::Format4Subtable;
    FontRecipe recipe;
    // The subtables disagree on 0x41 to reveal the choice. The full-range format 12 wins even
    // though it is listed second.
    recipe.cmap = {{3, 1, Format4Subtable({{0x41, 1}})}, {3, 10, Format12Subtable({{0x41, 2}, {0x1F600, 3}})}};
    auto face = LoadBytes(BuildFont(recipe));
    EXPECT_EQ(face->cmap.kind, CmapTable::Kind::Format12);
    EXPECT_EQ(face->characterMap->FindGlyph(0x1F600)->glyphId, 3);

    // A symbol subtable takes priority over the Unicode one. Its codes sit at 0xF000 plus the
    // character, and 0x41 must also reach glyph 2, not the glyph 1 of the passed-over subtable.
    recipe.cmap = {{3, 1, Format4Subtable({{0x41, 1}})}, {3, 0, Format4Subtable({{0xF041, 2}})}};
    face = LoadBytes(BuildFont(recipe));
    EXPECT_TRUE(face->symbol);
    EXPECT_EQ(face->characterMap->FindGlyph(0xF041)->glyphId, 2);
    EXPECT_EQ(face->characterMap->FindGlyph(0x41)->glyphId, 2);  // through the twin map

    // Platform 0 serves as a fallback when there is no Windows subtable.
    recipe.cmap = {{0, 3, Format4Subtable({{0x41, 3}})}};
    EXPECT_EQ(LoadBytes(BuildFont(recipe))->characterMap->FindGlyph(0x41)->glyphId, 3);

    Bytes format6;
    // The subtable is well formed and maps 0x41 to glyph 1, but a font that offers nothing else
    // has no usable map.
    format6.U16(6).U16(12).U16(0).U16(0x41).U16(1).U16(1);
    recipe.cmap = {{1, 0, format6.data}};
    EXPECT_THROW(LoadBytes(BuildFont(recipe)), InvalidOperationException);
}

// A format-4 subtable from explicit segments.
std::vector<uint8_t> Format4Segments(const std::vector<std::array<int32_t, 4>>& segs,
                                     const std::vector<uint16_t>& glyphArray) {
    const auto n = static_cast<uint32_t>(segs.size());
    Bytes t;
    // The length is 14 header bytes, 2 padding bytes, 8 per segment and 2 per glyph entry: four
    // segments and three glyphs give 54. The three search fields are written as 0, so these tests
    // also show that loading does not depend on them.
    t.U16(4).U16(16 + 8 * n + 2 * static_cast<uint32_t>(glyphArray.size())).U16(0).U16(2 * n).U16(0).U16(0).U16(0);
    // The format stores one whole array after another, in the order ends, padding, starts, deltas,
    // range offsets, so the order of these loops must not change.
    for (const auto& s : segs) t.U16(static_cast<uint32_t>(s[1]));
    t.U16(0);
    for (const auto& s : segs) t.U16(static_cast<uint32_t>(s[0]));
    for (const auto& s : segs) t.U16(static_cast<uint32_t>(s[2]));
    for (const auto& s : segs) t.U16(static_cast<uint32_t>(s[3]));
    for (uint16_t g : glyphArray) t.U16(g);
    return t.data;
}

TEST(SfntReader, CmapFormat4Segments) {
    FontRecipe recipe;
    // {start, end, idDelta, idRangeOffset}
    recipe.cmap = {{3, 1,
                  Format4Segments({{0x41, 0x42, -0x40, 0},
                                   {0x50, 0x51, 0, 0xFFFF},
                                   {0x60, 0x62, 1, 4},  // reads glyphArray[0..2] (2 segments after it)
                                   {0xFFFF, 0xFFFF, 1, 0}},
                                  {2, 0, 1})}};
    // Deltas are added modulo 65536: 0x41 - 0x40 gives 1. A range offset counts bytes from its own
    // slot, so 4 skips the third and fourth slots and lands on glyphArray[0], where 2 plus delta 1
    // gives 3.
    const auto face = LoadBytes(BuildFont(recipe));
    const auto& map = *face->characterMap;
    EXPECT_EQ(map.FindGlyph(0x41)->glyphId, 1);
    EXPECT_EQ(map.FindGlyph(0x42)->glyphId, 2);
    EXPECT_EQ(map.FindGlyph(0x50)->glyphId, 0);  // mapped, to .notdef
    EXPECT_EQ(map.FindGlyph(0x60)->glyphId, 3);
    EXPECT_EQ(map.FindGlyph(0x61)->glyphId, 0);  // stored 0 stays 0
    EXPECT_EQ(map.FindGlyph(0x62)->glyphId, 2);
    // A code outside the segments has no entry at all, unlike 0x50, which is mapped to glyph 0.
    EXPECT_EQ(map.FindGlyph(0x43), nullptr);

    // The segment covers 17 codes but the glyph array holds one entry, so the second code already
    // reads past the end.
    recipe.cmap = {{3, 1, Format4Segments({{0x60, 0x70, 0, 4}, {0xFFFF, 0xFFFF, 1, 0}}, {1})}};
    EXPECT_THROW(LoadBytes(BuildFont(recipe)), IndexOutOfRangeException);
}

TEST(SfntReader, CmapFormat12BadGroupsFail) {
    auto group = [](int32_t start, int32_t end, int32_t glyph) {
        Bytes t;
        // A 16-byte header and one 12-byte group make the declared length of 28.
        t.U16(12).U16(0).U32(28).U32(0).U32(1).U32(static_cast<uint32_t>(start)).U32(static_cast<uint32_t>(end));
        t.U32(static_cast<uint32_t>(glyph));
        return t.data;
    };
    // In turn: an end before its start, a negative start, a negative glyph and a range far beyond
    // Unicode.
    for (auto [s, e, g] : {std::tuple{0x42, 0x41, 1}, {-1, 5, 1}, {0x41, 0x41, -1}, {0x41, 0x7FFFFFFF, 1}}) {
        FontRecipe recipe;
        recipe.cmap = {{3, 10, group(s, e, g)}};
        EXPECT_THROW(LoadBytes(BuildFont(recipe)), InvalidOperationException) << s << " " << e << " " << g;
    }
    // A huge group count fails before anything is allocated.
    Bytes huge;
    // The subtable stops after its header, while the claimed groups would need about 3.2 billion
    // bytes.
    huge.U16(12).U16(0).U32(28).U32(0).U32(0x10000000);
    FontRecipe recipe;
    recipe.cmap = {{3, 10, huge.data}};
    EXPECT_THROW(LoadBytes(BuildFont(recipe)), EndOfDataException);
    // A glyph beyond the font's glyphs fails.
    recipe.cmap = {{3, 10, group(0x41, 0x41, 100)}};
    EXPECT_THROW(LoadBytes(BuildFont(recipe)), InvalidOperationException);
}

TEST(SfntReader, CmapWriteFormat4Layout) {
    const auto bytes = WriteCmapFormat4({{0x41, 36}, {0x42, 37}}, 0);
    auto u16 = [&](size_t at) { return (bytes[at] << 8) | bytes[at + 1]; };
    // Three segments need 16 + 3 * 8 bytes. The writer gives 0x41 and 0x42 a segment each although
    // they could share one, and the closing 0xFFFF segment is the third.
    ASSERT_EQ(bytes.size(), 40u);
    EXPECT_EQ(u16(2), 40);
    EXPECT_EQ(u16(6), 6);   // segCountX2
    EXPECT_EQ(u16(8), 4);   // searchRange
    EXPECT_EQ(u16(10), 1);  // entrySelector
    EXPECT_EQ(u16(12), 2);  // rangeShift
    // Deltas start at byte 28, after the header, three ends, the padding and three starts. 36 - 65
    // is -29, stored as 65507, and 37 - 66 gives the same.
    EXPECT_EQ(u16(28), 65507);
    EXPECT_EQ(u16(30), 65507);
    EXPECT_EQ(u16(32), 1);

    CmapTable t;
    t.kind = CmapTable::Kind::Format12;
    t.codePoints = {{0x41, 1}, {0x1F600, 2}};
    const auto table = t.ToBytes();
    ASSERT_GE(table.size(), 4u);
    // Two subtables are written, since format 4 cannot hold codes above 0xFFFF.
    EXPECT_EQ((table[2] << 8) | table[3], 2);
    // Read back: the format-12 subtable wins and holds the supplementary code.
    auto stream = std::make_shared<MemoryStream>(table, false, false);
    BigEndianReader reader(stream);
    const auto back = CmapTable::Read(reader);
    EXPECT_EQ(back.kind, CmapTable::Kind::Format12);
    EXPECT_EQ(back.codePoints.at(0x1F600), 2);
    // The source map had no 0xFFFF; the round trip adds it, mapped to glyph 0.
    EXPECT_EQ(back.codePoints.at(0xFFFF), 0);
}

// ---------------------------------------------------------------- kern, hdmx, post

TEST(SfntReader, KernKeepsOnlyHorizontalFormat0Pairs) {
    using testing::KernTableBytes;
    FontRecipe recipe;
    recipe.extraTables["kern"] = KernTableBytes({{0x0000, {{2, 3, -50}}},  // vertical
                                               {0x0001, {{2, 3, -152}, {3, 2, 20}}},
                                               {0x0003, {{1, 2, 7}}},  // minimum
                                               {0x0201, {{1, 3, 9}}},  // format 2, skipped by length
                                               {0x0001, {{3, 2, 25}}}});
    const auto face = LoadBytes(BuildFont(recipe));
    EXPECT_EQ(face->kerningPairs.size(), 2u);
    EXPECT_EQ(face->GetKernTableValue(2, 3), -152);
    // A later subtable replaces an earlier value for the same pair: 25, not 20 + 25. Reaching it
    // also proves that the skipped subtables were stepped over correctly.
    EXPECT_EQ(face->GetKernTableValue(3, 2), 25);

    Bytes longLayout;
    // A header with a 32-bit version yields no pairs, but does not make the font fail.
    longLayout.U32(0x00010000).U32(0);
    recipe.extraTables["kern"] = longLayout.data;
    EXPECT_TRUE(LoadBytes(BuildFont(recipe))->kerningPairs.empty());
}

// The kern reader stays inside its table: declared counts and lengths that
// run past it, or subtables shorter than their header, end the reading.
TEST(SfntReader, KernReadsOnlyItsOwnBytes) {
    auto subtable = [](Bytes& t, uint32_t length, uint32_t nPairs) {
        t.U16(0).U16(length).U16(0x0001).U16(nPairs).U16(0).U16(0).U16(0);
    };
    auto pair = [](Bytes& t, uint32_t l, uint32_t r) { t.U16(l).U16(r).U16(0xFFF0); };
    // The reader is told the size of the table alone while the stream goes on with filler, so any
    // read past the table shows up as a (9, 9) pair instead of an end-of-data error.
    auto read = [](const Bytes& table) {
        Bytes file = table;
        for (int i = 0; i < 8; ++i) file.U16(9).U16(9).U16(9);  // next table's bytes: pairs (9, 9)
        BigEndianReader r(std::make_shared<MemoryStream>(file.data, false, false));
        return KernTable::Read(r, static_cast<uint32_t>(table.data.size())).pairs;
    };

    Bytes overlong;  // the last subtable claims 1000 pairs, the table holds 2
    overlong.U16(0).U16(1);
    subtable(overlong, 14 + 6 * 1000, 1000);
    pair(overlong, 1, 2);
    pair(overlong, 2, 3);
    const auto two = read(overlong);
    // The table is 30 bytes long; after the 4-byte and 14-byte headers, 12 bytes remain, which is
    // room for two pairs of 6.
    EXPECT_EQ(two.size(), 2u);
    EXPECT_FALSE(two.contains(KerningPairKey{9, 9}));

    Bytes zeroLength;  // 65,535 subtables of length 0 (each read again and again before)
    zeroLength.U16(0).U16(0xFFFF);
    subtable(zeroLength, 0, 1000);
    for (int i = 0; i < 1000; ++i) pair(zeroLength, 1, static_cast<uint32_t>(i));
    // A length below the 14-byte header cannot move the reader forward, so reading stops at once
    // and the pairs behind it are not used.
    EXPECT_TRUE(read(zeroLength).empty());

    Bytes pastEnd;  // a second subtable whose length runs past the table
    pastEnd.U16(0).U16(3);
    subtable(pastEnd, 14 + 6, 1);
    pair(pastEnd, 1, 2);
    subtable(pastEnd, 400, 1);
    pair(pastEnd, 5, 6);
    subtable(pastEnd, 14 + 6, 1);
    pair(pastEnd, 7, 8);
    const auto first = read(pastEnd);
    // Here the oversized subtable is not the last one declared, so its own pair is dropped along
    // with what follows. In the first case above, the sole subtable was cut to the pairs that fit.
    EXPECT_EQ(first.size(), 1u);
    EXPECT_TRUE(first.contains(KerningPairKey{1, 2}));

    Bytes header;  // too short for its own header
    header.U16(0);
    // Without the size limit, the filler's 9 would be taken as the subtable count.
    EXPECT_TRUE(read(header).empty());
}

TEST(SfntReader, BrokenHdmxIsDroppedAndBrokenGposKept) {
    FontRecipe recipe;
    Bytes hdmx;
    hdmx.U16(0).U16(1).U32(3);  // records shorter than numGlyphs + 2
    recipe.extraTables["hdmx"] = hdmx.data;
    Bytes gpos;
    // The last offset points far beyond this 10-byte table. Loading still succeeds and keeps the
    // object, in contrast to hdmx, which is dropped when it is malformed.
    gpos.U16(1).U16(0).U16(10).U16(10).U16(0xFFF0);
    recipe.extraTables["GPOS"] = gpos.data;
    const auto face = LoadBytes(BuildFont(recipe));
    EXPECT_FALSE(face->hdmx.has_value());
    EXPECT_NE(face->gpos, nullptr);

    Bytes good;
    // The record size of 8 covers the pixel size, the maximum width, four glyph widths and two
    // padding bytes; the padding must not appear among the widths.
    good.U16(0).U16(1).U32(8).U8(12).U8(9).U8(1).U8(2).U8(3).U8(4).U16(0);
    recipe.extraTables["hdmx"] = good.data;
    const auto withHdmx = LoadBytes(BuildFont(recipe));
    ASSERT_TRUE(withHdmx->hdmx.has_value());
    EXPECT_EQ(withHdmx->hdmx->records.at(0).widths, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(SfntReader, VerticalMetricsNeedBothTables) {
    FontRecipe recipe;
    Bytes vhea;
    vhea.U32(0x00011000).Zeros(30).U16(1);
    Bytes vmtx;
    // One full metric (777, 5) is followed by bare bearings for glyphs 1 to 3, so glyph 2 reuses
    // the advance 777 and has bearing 2.
    vmtx.U16(777).U16(5).U16(1).U16(2).U16(3);
    recipe.extraTables["vhea"] = vhea.data;
    recipe.extraTables["vmtx"] = vmtx.data;
    auto face = LoadBytes(BuildFont(recipe));
    EXPECT_EQ(face->characterMap->GlyphById(2)->advanceHeight, 777);
    EXPECT_EQ(face->characterMap->GlyphById(2)->topSideBearing, 2);
    recipe.extraTables.erase("vhea");
    face = LoadBytes(BuildFont(recipe));
    // With either table absent, the face uses the same default advance, and the remaining table
    // has no effect.
    EXPECT_EQ(face->characterMap->GlyphById(2)->advanceHeight, 1366);
    recipe.extraTables["vhea"] = vhea.data;
    recipe.extraTables.erase("vmtx");
    face = LoadBytes(BuildFont(recipe));
    EXPECT_EQ(face->characterMap->GlyphById(2)->advanceHeight, 1366);
    // The vmtx table is still absent here, so the version is checked even when no vertical metrics
    // could be used.
    vhea.data[3] = 0x02;  // version 1.0002
    recipe.extraTables["vhea"] = vhea.data;
    EXPECT_THROW(LoadBytes(BuildFont(recipe)), NotSupportedException);
}

TEST(SfntReader, HmtxCountsAreChecked) {
    auto tables = testing::FontTables(FontRecipe{});
    // Byte 35 is the low byte of the last hhea field.
    tables["hhea"][35] = 9;  // numberOfHMetrics 9 > numGlyphs 4
    EXPECT_THROW(LoadBytes(testing::SfntBytes(tables, 0x00010000)), ArgumentOutOfRangeException);
    tables = testing::FontTables(FontRecipe{});
    tables["hhea"][35] = 0;  // no long metric: no glyph has a metric
    EXPECT_THROW(LoadBytes(testing::SfntBytes(tables, 0x00010000)), IndexOutOfRangeException);
    tables = testing::FontTables(FontRecipe{});
    tables["hhea"][35] = 2;  // glyphs 2, 3 take the last advance and their extra bearings
    // The hmtx bytes are unchanged, so what follows the first two full metrics is now read as
    // plain bearings: 1366 for glyph 2 and 10 for glyph 3. Both glyphs reuse the advance 1000 of
    // glyph 1.
    const auto face = LoadBytes(testing::SfntBytes(tables, 0x00010000));
    EXPECT_EQ(face->characterMap->GlyphById(3)->advanceWidth, 1000);
    EXPECT_EQ(face->characterMap->GlyphById(2)->leftSideBearing, 1366);
    EXPECT_EQ(face->characterMap->GlyphById(3)->leftSideBearing, 10);
}

// Parses a bare post table without a font around it and passes the exact byte count, which the
// reader needs to cut names at the table's end.
PostTable ReadPost(const std::vector<uint8_t>& bytes) {
    auto stream = std::make_shared<MemoryStream>(bytes, false, false);
    BigEndianReader reader(stream);
    return PostTable::Read(reader, static_cast<uint32_t>(bytes.size()));
}

TEST(SfntReader, PostVersion2NamesAndSubset) {
    Bytes post;
    post.U32(0x00020000).U32(0).U16(0).U16(0).Zeros(20);
    // Indices from 258 on select the table's own names: 258 is the first and 259 the second. 40000
    // points past both names and must be carried along without failing.
    post.U16(4).U16(0).U16(258).U16(40000).U16(259);
    post.U8(3).Append({'o', 'n', 'e'}).U8(200).Append({'t', 'w'});  // second name cut to the bytes left
    auto t = ReadPost(post.data);
    ASSERT_EQ(t.names.size(), 2u);
    EXPECT_EQ(t.names[0], "one");
    EXPECT_EQ(t.names[1], "tw");
    // The map goes from old glyph to new glyph. Old glyph 3 used "tw", which is now the only name
    // kept, so its index drops from 259 to 258; "one" belonged to the removed glyph 1.
    t.PrepareForSubset({{0, 0}, {2, 1}, {3, 2}});
    EXPECT_EQ(t.glyphNameIndex, (std::vector<uint16_t>{0, 40000, 258}));
    EXPECT_EQ(t.names, (std::vector<std::string>{"tw"}));
    EXPECT_EQ(t.numGlyphs, 3);

    Bytes v25;
    // The 32-byte header is complete, so the version alone causes the failure.
    v25.U32(0x00025000).Zeros(28);
    EXPECT_THROW(ReadPost(v25.data), InvalidOperationException);
}

TEST(SfntReader, Os2PrepareForSubset) {
    Os2Table t;
    t.version = 1;
    t.fsSelection = 0x0141;
    t.PrepareForSubset();
    // Of bits 0, 6 and 8, only the italic bit 0 is kept for this old version.
    EXPECT_EQ(t.fsSelection, 0x01);
    t.version = 3;
    t.fsSelection = 0x0080;
    t.PrepareForSubset();
    // The typo metrics bit is defined from version 4 on, so the version is raised and the bit
    // survives.
    EXPECT_EQ(t.version, 4);
    EXPECT_EQ(t.fsSelection, 0x0080);
}

TEST(SfntReader, EnumerateFacesListsMembersAndIgnoresOtherFiles) {
    const std::string dir = ZELKAR_TEST_BINARY_DIR;
    // The stream is local to the lambda and closes on return, before the reader opens the same
    // path.
    auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        FileStream f(dir + "/" + name, FileMode::Create, FileAccess::Write);
        f.Write(bytes);
        return FontFileEntry{dir + "/" + name};
    };
    std::vector<FontRecipe> members(2);
    members[1].names[2].value = u"Second Face";
    members[1].os2.fsSelection = 0x20;
    std::vector<FontFaceDescriptor> out;
    SfntFontReader reader;
    reader.EnumerateFaces(out, write("enum_collection.ttc", BuildCollection(members)), 7);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(out[1].collectionMember);
    EXPECT_EQ(out[1].fullName, std::u16string(u"Second Face"));
    EXPECT_EQ(out[1].styleBits, 1);
    EXPECT_EQ(out[1].priority, 7);
    reader.EnumerateFaces(out, write("enum_text.ttf", {'h', 'e', 'l', 'l', 'o'}), 0);
    // A file that is not a font and a path that does not exist both add nothing and throw nothing,
    // so one bad entry cannot stop a scan.
    reader.EnumerateFaces(out, FontFileEntry{dir + "/does-not-exist.ttf"}, 0);
    EXPECT_EQ(out.size(), 2u);
    reader.EnumerateFaces(out, write("enum_single.otf", BuildFont(FontRecipe{})), 0);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_FALSE(out[2].collectionMember);
    // The family name was written as "Test Sans"; the lookup ignores case.
    EXPECT_EQ(out[2].familyNames.count(u"TEST SANS"), 1u);
    // A collection whose second member is damaged keeps the first.
    auto broken = BuildCollection(members);
    // The offset list starts at byte 12 with 4 bytes per member, so the second offset is at bytes
    // 16 to 19. Overwriting the first byte there spoils that member's version.
    const size_t second = (broken[16] << 24) | (broken[17] << 16) | (broken[18] << 8) | broken[19];
    broken[second] = 'x';
    out.clear();
    reader.EnumerateFaces(out, write("enum_broken.ttc", broken), 0);
    EXPECT_EQ(out.size(), 1u);

    FontFaceDescriptor d = out[0];
    // A descriptor is enough to load from: a fresh reader opens the intact member although its
    // neighbour in the file is damaged.
    const auto face = SfntFontReader().LoadFace(d, u"Test Sans Regular");
    EXPECT_EQ(face->GetFilePath(), dir + "/enum_broken.ttc");
}

}  // namespace
}  // namespace zelkar::fonts
