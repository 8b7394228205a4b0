// Writing fonts: the sfnt writer, glyph numbering of the embedding builders,
// TrueType subsets of hand-made and installed fonts (checked with fontTools
// and FreeType), extracted collection members and CFF subsets.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "fonts/cff_font.hpp"
#include "fonts/cff_test_support.hpp"
#include "fonts/font_subset_builder.hpp"
#include "fonts/glyf_builder.hpp"
#include "fonts/sfnt_font_reader.hpp"
#include "fonts/sfnt_writer.hpp"
#include "util/errors.hpp"
#include "util/stream.hpp"

namespace zelkar::fonts {
namespace {

using testing::Component;
using testing::CompositeGlyph;
using testing::SimpleGlyph;

// Big-endian reads. at() throws std::out_of_range when the file is shorter than a field claims, so
// a truncated font fails the test rather than reading past the buffer.
uint32_t U16At(const std::vector<uint8_t>& b, size_t at) { return (uint32_t{b.at(at)} << 8) | b.at(at + 1); }
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) { return (U16At(b, at) << 16) | U16At(b, at + 2); }

// The member order is that of a directory record after its tag, and Directory fills the struct by
// position, so the two have to stay in step.
struct Table {
    uint32_t checksum, offset, length;
};

// The table directory of a written single font.
std::map<std::string, Table> Directory(const std::vector<uint8_t>& file) {
    std::map<std::string, Table> out;
    const uint32_t n = U16At(file, 4);
    for (uint32_t i = 0; i < n; ++i) {
        // The header is 12 bytes with the table count at 4, and each record is 16 bytes: tag,
        // checksum, offset, length. Record 2 therefore starts at 12 + 32 = 44.
        const size_t r = 12 + 16 * i;
        out[std::string(file.begin() + static_cast<long>(r), file.begin() + static_cast<long>(r) + 4)] = {
            U32At(file, r + 4), U32At(file, r + 8), U32At(file, r + 12)};
    }
    return out;
}

// Takes the length from the directory, so padding bytes are left out. A missing tag throws from
// at().
std::vector<uint8_t> TableOf(const std::vector<uint8_t>& file, const std::string& tag) {
    const Table t = Directory(file).at(tag);
    return std::vector<uint8_t>(file.begin() + t.offset, file.begin() + t.offset + t.length);
}

std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = testing::ScratchPath(name);
    testing::WriteBytesFile(path, bytes);
    return path;
}

// Writing can change the builder: a TrueType subset adds the components of composites to its
// GlyphMap here, so tests that compare glyph counts read the map after this call.
std::vector<uint8_t> WriteFont(FontSubsetBuilder& builder) {
    MemoryStream out;
    builder.WriteFont(out);
    return out.ToArray();
}

// ---------------------------------------------------------------- sfnt writer

TEST(SfntWriterTest, DirectoryHeaderFollowsTheTableCount) {
    // searchRange is 16 times the largest power of two not above the table count, entrySelector is
    // that power's exponent, and rangeShift is what remains of 16 times the count. For 9 tables: 8
    // x 16 = 128, 3, and 144 - 128 = 16.
    struct Case {
        uint32_t tables, searchRange, entrySelector, rangeShift;
    };
    for (const Case c : {Case{1, 16, 0, 0}, Case{2, 32, 1, 0}, Case{4, 64, 2, 0}, Case{8, 128, 3, 0},
                         Case{9, 128, 3, 16}, Case{16, 256, 4, 0}, Case{17, 256, 4, 16}}) {
        SfntOutputOptions options;
        options.version = 0x4F54544F;
        // Counting from 100 keeps each tag at four characters, the length AddTable insists on.
        for (uint32_t i = 0; i < c.tables; ++i) options.AddTable("t" + std::to_string(100 + i), {1, 2, 3, 4});
        MemoryStream stream;
        SfntWriter::Write(options, stream);
        const auto bytes = stream.ToArray();
        EXPECT_EQ(U32At(bytes, 0), 0x4F54544Fu);
        EXPECT_EQ(U16At(bytes, 4), c.tables);
        EXPECT_EQ(U16At(bytes, 6), c.searchRange) << c.tables;
        EXPECT_EQ(U16At(bytes, 8), c.entrySelector) << c.tables;
        EXPECT_EQ(U16At(bytes, 10), c.rangeShift) << c.tables;
        EXPECT_EQ(Directory(bytes).begin()->second.offset, 12 + 16 * c.tables);
    }
}

TEST(SfntWriterTest, TablesArePaddedChecksummedAndOrdered) {
    SfntOutputOptions options;
    // The tables go in out of tag order, and their sizes of 5, 8 and 1 bytes pad to 8, 8 and 4.
    options.AddTable("glyf", {1, 2, 3, 4, 5});
    options.AddTable("cmap", {0, 0, 0, 1, 0, 0, 0, 2});
    options.AddTable("OS/2", {9});
    // A repeated tag and a tag of three letters are both refused. The offsets below show that
    // neither left a record behind: three records end at 12 + 48 = 60.
    EXPECT_THROW(options.AddTable("cmap", {}), ArgumentException);
    EXPECT_THROW(options.AddTable("abc", {}), ArgumentException);
    MemoryStream stream;
    SfntWriter::Write(options, stream);
    const auto bytes = stream.ToArray();
    // Directory slots in ordinal tag order, tables in the same order.
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "OS/2");
    EXPECT_EQ(std::string(bytes.begin() + 28, bytes.begin() + 32), "cmap");
    EXPECT_EQ(std::string(bytes.begin() + 44, bytes.begin() + 48), "glyf");
    const auto dir = Directory(bytes);
    EXPECT_EQ(dir.at("OS/2").offset, 60u);
    EXPECT_EQ(dir.at("cmap").offset, 64u);
    EXPECT_EQ(dir.at("glyf").offset, 72u);
    EXPECT_EQ(dir.at("glyf").length, 5u);
    // The sum runs over big-endian 32-bit words with the tail filled up with zeros, so the lone
    // fifth byte counts as 0x05000000.
    EXPECT_EQ(dir.at("glyf").checksum, 0x01020304u + 0x05000000u);
    EXPECT_EQ(dir.at("OS/2").checksum, 0x09000000u);
    EXPECT_EQ(dir.at("cmap").checksum, 3u);
    ASSERT_EQ(bytes.size(), 80u);  // the last table is padded too
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 77, bytes.end()), (std::vector<uint8_t>{0, 0, 0}));
    // Offsets are stream positions: writing starts at 0.
    MemoryStream moved;
    // One byte already written puts the position at 1, and the offsets in the directory would then
    // be wrong.
    moved.WriteByte(0);
    EXPECT_THROW(SfntWriter::Write(options, moved), InvalidOperationException);
}

TEST(SfntWriterTest, HeadChecksumCountsTheAdjustmentAsZero) {
    SfntOutputOptions options;
    std::vector<uint8_t> head(54, 0);
    head[3] = 1;
    head[8] = 0x12, head[11] = 0x34;  // checkSumAdjustment
    options.AddTable("head", head);
    MemoryStream stream;
    SfntWriter::Write(options, stream);
    const auto bytes = stream.ToArray();
    EXPECT_EQ(Directory(bytes).at("head").checksum, 1u);
    // The writer leaves the field as the caller gave it and excludes it from the sum alone.
    EXPECT_EQ(TableOf(bytes, "head"), head);
}

// ---------------------------------------------------------------- numbering

const testing::Contour kSquare = {{100, 0}, {500, 0}, {500, 700}, {100, 700}};
const testing::Contour kTriangle = {{0, 0}, {300, 0}, {150, 400}};

// Glyphs: 0 .notdef, 1 space (empty), 2 composite of 3 and 4 ('A'), 3, 4 simple,
// 5 simple ('B' and 'C').
std::vector<std::vector<uint8_t>> SampleGlyphs() {
    // The composite names glyph 4 before glyph 3, so numbering by component order can be told from
    // numbering by old id.
    return {SimpleGlyph({kSquare}), {}, CompositeGlyph({Component(4, 0, 0), Component(3, 400, 0)}, 0, 0, {0x01, 0x02}),
            SimpleGlyph({kTriangle}, {0xb0}), SimpleGlyph({kSquare}), SimpleGlyph({kTriangle, kSquare})};
}

std::shared_ptr<FontFace> SampleFace(bool shortOffsets = true) {
    const auto recipe = testing::GlyphFontRecipe(SampleGlyphs(), {{0x20, 1}, {0x41, 2}, {0x42, 5}, {0x43, 5}},
                                                 shortOffsets);
    return testing::LoadFile(WriteTemp("sample.ttf", testing::BuildGlyphFont(recipe, shortOffsets)));
}

TEST(FontSubsetBuilderTest, TrueTypeGlyphsAreNumberedByFirstUse) {
    const auto face = SampleFace();
    // The three flags ask for the whole font, for a bare CFF program instead of an sfnt file, and
    // for a rewritten OS/2 table.
    const auto builder = face->CreateSubsetBuilder(false, false, false);
    ASSERT_TRUE(dynamic_cast<TrueTypeFontSubsetter*>(builder.get()));
    // 0xFFFF is mapped before any use, so output id 0 belongs to .notdef and other glyphs start at
    // 1.
    EXPECT_EQ(builder->CharacterMapping().GetValueOrNull(0xFFFF), 0);  // the default glyph
    EXPECT_EQ(builder->UseCharacter(0x42), 1);
    // The composite takes one number here; its components get theirs when the font is written.
    EXPECT_EQ(builder->UseCharacter(0x41), 2);
    EXPECT_EQ(builder->UseCharacter(0x42), 1);
    EXPECT_EQ(builder->UseCharacter(0x43), 1);  // the same glyph as 'B'
    EXPECT_EQ(builder->GlyphMap().Count(), 3);
    EXPECT_EQ(builder->UseCharacter(0x4E00), 0);  // no glyph: the default glyph, stored
    EXPECT_GE(builder->CharacterMapping().IndexOfKey(0x4E00), 0);
    EXPECT_EQ(builder->UseGlyph(999), 0);  // no glyph of the face: nothing stored
    EXPECT_EQ(builder->GlyphMap().Count(), 3);
    // The refused glyph 999 used up no number, so the next one is 3.
    EXPECT_EQ(builder->UseGlyph(4), 3);
    EXPECT_TRUE(builder->GlyphMap().IndexOfKey(999) < 0);
}

TEST(FontSubsetBuilderTest, WholeFontCopiesTheFile) {
    const auto face = SampleFace();
    const auto builder = face->CreateSubsetBuilder(true, false, false);
    ASSERT_TRUE(dynamic_cast<WholeFontEmbedder*>(builder.get()));
    // All six glyphs are in the map from the start and keep their old ids, so 'B' stays 5.
    EXPECT_EQ(builder->GlyphMap().Count(), 6);
    EXPECT_EQ(builder->UseCharacter(0x42), 5);
    // This code was never passed to UseCharacter, yet it is mapped: the whole-font builder knows
    // more codes than those asked for.
    EXPECT_EQ(builder->CharacterMapping().GetValueOrNull(0x43), 5);
    EXPECT_TRUE(builder->GetGlyphOutlines().empty());
    EXPECT_EQ(WriteFont(*builder), ReadAllBytes(*face->GetFilePath()));
}

// ---------------------------------------------------------------- TrueType subsets

TEST(TrueTypeSubsetTest, CompositeComponentsFollowTheUsedGlyphs) {
    for (bool shortOffsets : {true, false}) {
        const auto face = SampleFace(shortOffsets);
        const auto builder = face->CreateSubsetBuilder(false, false, true);
        EXPECT_EQ(builder->UseCharacter(0x41), 1);
        EXPECT_EQ(builder->UseCharacter(0x20), 2);
        const auto bytes = WriteFont(*builder);
        // The components were appended in component order.
        EXPECT_EQ(builder->GlyphMap().Count(), 5);
        EXPECT_EQ(builder->GlyphMap().GetValueOrNull(4), 3);
        EXPECT_EQ(builder->GlyphMap().GetValueOrNull(3), 4);

        const auto dir = Directory(bytes);
        for (const char* tag : {"OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"})
            EXPECT_TRUE(dir.count(tag)) << tag;
        // The glyph count in maxp, the number of full metrics in hhea and the loca format in head
        // must agree with the tables checked next, since readers size hmtx and loca from them.
        EXPECT_EQ(U16At(TableOf(bytes, "maxp"), 4), 5u);
        EXPECT_EQ(U16At(TableOf(bytes, "hhea"), 34), 5u);
        EXPECT_EQ(U16At(TableOf(bytes, "head"), 50), shortOffsets ? 0u : 1u);
        // Every glyph has a full metric: the old glyphs' advances 500 + old id.
        const auto hmtx = TableOf(bytes, "hmtx");
        // Five glyphs at four bytes, advance and left side bearing. The old ids in new order are
        // 0, 2, 1, 4, 3.
        ASSERT_EQ(hmtx.size(), 20u);
        EXPECT_EQ(U16At(hmtx, 0), 500u);
        EXPECT_EQ(U16At(hmtx, 4), 502u);
        EXPECT_EQ(U16At(hmtx, 8), 501u);
        EXPECT_EQ(U16At(hmtx, 12), 504u);
        EXPECT_EQ(U16At(hmtx, 16), 503u);
        // loca: the space is empty; the composite refers to the new ids 3 and 4.
        const auto loca = TableOf(bytes, "loca");
        // Short entries store half the offset, hence the doubling. There are six entries for five
        // glyphs because the last one marks the end of glyf.
        auto offset = [&](size_t i) { return shortOffsets ? U16At(loca, 2 * i) * 2 : U32At(loca, 4 * i); };
        ASSERT_EQ(loca.size(), 6u * (shortOffsets ? 2 : 4));
        EXPECT_EQ(offset(2), offset(3));
        const auto glyf = TableOf(bytes, "glyf");
        EXPECT_EQ(offset(5), glyf.size());
        const size_t composite = offset(1);
        // A contour count of -1 marks a composite.
        EXPECT_EQ(U16At(glyf, composite), 0xFFFFu);
        // The glyph header is 10 bytes and a component starts with its flags, so the first index
        // is at 12. With two 16-bit offsets the record is 8 bytes long, which puts the second
        // index at 20.
        EXPECT_EQ(U16At(glyf, composite + 12), 3u);
        EXPECT_EQ(U16At(glyf, composite + 20), 4u);
        // An odd offset could not be halved without loss in the short format.
        for (size_t i = 0; i <= 5; ++i) EXPECT_EQ(offset(i) % 2, 0u);

        // The subset reads back with the same outlines under the new ids.
        const auto subset = testing::LoadFile(WriteTemp("subset.ttf", bytes));
        EXPECT_EQ(subset->characterMap->FindGlyph(0x41)->glyphId, 1);
        EXPECT_EQ(subset->characterMap->FindGlyph(0x20)->glyphId, 2);
        EXPECT_EQ(subset->characterMap->FindGlyph(0x42), nullptr);
        // An identity map, so the reader returns the subset's outlines under the subset's own ids.
        IntSortedList<int32_t> all;
        for (int32_t g = 0; g < 5; ++g) all.Add(g, g);
        SfntFontReader reader;
        const auto outlines = reader.ReadSubsetOutlines(subset.get(), &all);
        // Keyed by new ids, which is why both sides are indexed by the same g. It is taken after
        // writing, when the map already includes the components.
        const auto original = builder->GetGlyphOutlines();
        ASSERT_EQ(original.size(), 5u);
        for (int32_t g = 0; g < 5; ++g) {
            // A count mismatch has to stop the test here, as the loop below indexes both outlines
            // by the same k.
            ASSERT_EQ(outlines.at(g).Count(), original.at(g).Count()) << g;
            for (int32_t k = 0; k < outlines.at(g).Count(); ++k) {
                EXPECT_EQ(outlines.at(g).GetPoint(k)->x, original.at(g).GetPoint(k)->x);
                EXPECT_EQ(outlines.at(g).GetPoint(k)->y, original.at(g).GetPoint(k)->y);
            }
        }
    }
}

TEST(TrueTypeSubsetTest, DamagedFontsFail) {
    auto write = [](const testing::FontRecipe& recipe, std::vector<int32_t> glyphs) {
        const auto face = testing::LoadFile(WriteTemp("damaged.ttf", testing::BuildGlyphFont(recipe)));
        const auto builder = face->CreateSubsetBuilder(false, false, false);
        for (int32_t g : glyphs) builder->UseGlyph(g);
        MemoryStream out;
        builder->WriteFont(out);
    };
    const auto glyphs = SampleGlyphs();
    auto recipe = testing::GlyphFontRecipe(glyphs, {{0x41, 2}});
    // The undamaged font has to pass, otherwise the failures below would prove nothing about the
    // damage.
    EXPECT_NO_THROW(write(recipe, {2}));
    for (const char* tag : {"loca", "glyf"}) {
        auto missing = recipe;
        missing.dropTables.push_back(tag);
        EXPECT_THROW(write(missing, {2}), InvalidOperationException) << tag;
    }
    auto cut = recipe;
    // Only glyf shrinks; loca still gives the old end of glyph 5, the last one, which now lies
    // past the data.
    cut.extraTables["glyf"].resize(cut.extraTables["glyf"].size() - 12);
    EXPECT_THROW(write(cut, {5}), EndOfDataException);
    // A component beyond the font's glyphs.
    auto bad = testing::GlyphFontRecipe({SimpleGlyph({kSquare}), CompositeGlyph({Component(9)}, 0, 0)}, {{0x41, 1}});
    EXPECT_THROW(write(bad, {1}), IndexOutOfRangeException);
    // A composite cut inside its components.
    auto comp = CompositeGlyph({Component(0, 0, 0, true, {0x4000})}, 0, 0);
    comp.resize(comp.size() - 2);
    EXPECT_THROW(write(testing::GlyphFontRecipe({SimpleGlyph({kSquare}), comp}, {{0x41, 1}}), {1}), EndOfDataException);

    const auto face = SampleFace();
    SfntFontReader reader;
    IntSortedList<int32_t> map;
    // A valid map, like the valid face and stream, so that the null under test is what each call
    // below stumbles over.
    map.Add(0, 0);
    SfntOutputOptions options;
    MemoryStream out;
    EXPECT_THROW(reader.WriteTrueTypeSubset(nullptr, nullptr, &map, &out, options, false), ArgumentNullException);
    EXPECT_THROW(reader.WriteTrueTypeSubset(face.get(), nullptr, nullptr, &out, options, false), ArgumentNullException);
    EXPECT_THROW(reader.WriteTrueTypeSubset(face.get(), nullptr, &map, nullptr, options, false), ArgumentNullException);
    EXPECT_THROW(reader.ExtractFace(nullptr, &out), ArgumentNullException);
    EXPECT_THROW(reader.ExtractFace(face.get(), nullptr), ArgumentNullException);
    EXPECT_THROW(reader.WriteCffSubset(nullptr, &map, &out, false, options), ArgumentNullException);
    EXPECT_THROW(reader.WriteCffSubset(face.get(), nullptr, &out, false, options), ArgumentNullException);
    EXPECT_THROW(reader.WriteCffSubset(face.get(), &map, nullptr, false, options), ArgumentNullException);
    // A TrueType face has no CFF program to subset.
    EXPECT_THROW(reader.WriteCffSubset(face.get(), &map, &out, false, options), InvalidOperationException);
    // New ids that are not 0 .. n - 1.
    IntSortedList<int32_t> gap;
    gap.Add(0, 0);
    // Keys are old ids and values new ones: with two glyphs the new ids have to be 0 and 1, so 5
    // is refused.
    gap.Add(2, 5);
    EXPECT_THROW(reader.WriteTrueTypeSubset(face.get(), nullptr, &gap, &out, options, false), ArgumentException);
}

TEST(TrueTypeSubsetTest, DamagedGlyphBytesNeverCrash) {
    // Every byte of glyf set to 0xFF in turn (and to 0x7F): subsets and
    // outlines either work or fail with a library error.
    const auto recipe = testing::GlyphFontRecipe(SampleGlyphs(), {{0x41, 2}, {0x42, 5}});
    const auto glyfSize = recipe.extraTables.at("glyf").size();
    int failures = 0;
    for (size_t at = 0; at < glyfSize; ++at) {
        // As the high byte of a signed 16-bit field, 0xFF gives a small negative number and 0x7F a
        // large positive one.
        for (uint8_t value : {uint8_t{0xFF}, uint8_t{0x7F}}) {
            auto damaged = recipe;
            damaged.extraTables["glyf"][at] = value;
            const auto face = testing::LoadFile(WriteTemp("fuzz.ttf", testing::BuildGlyphFont(damaged)));
            const auto builder = face->CreateSubsetBuilder(false, false, false);
            // Glyph 2 pulls in 4 and 3, the next line adds 5, and 0 is there from the start, so
            // all sample glyphs with outlines are read.
            builder->UseCharacter(0x41);
            builder->UseCharacter(0x42);
            // Error is the one type caught; any other exception leaves the test body and fails it.
            // The two calls have separate try blocks so that a failing outline read does not skip
            // the write.
            try {
                builder->GetGlyphOutlines();
            } catch (const Error&) {
                ++failures;
            }
            try {
                WriteFont(*builder);
            } catch (const Error&) {
                ++failures;
            }
        }
    }
    // Some of the damage has to be noticed; with no failure at all the loop would not have reached
    // the checks.
    EXPECT_GT(failures, 0);
}

// ---------------------------------------------------------------- installed fonts

class FreeTypeLibrary {
public:
    FreeTypeLibrary() { FT_Init_FreeType(&lib_); }
    // Also releases faces still open when an ASSERT returns early from a test. On the normal path
    // the tests close theirs before this runs.
    ~FreeTypeLibrary() { FT_Done_FreeType(lib_); }
    FT_Library Get() const { return lib_; }

private:
    FT_Library lib_ = nullptr;
};

// Points and tags of a glyph's unscaled outline.
std::string FreeTypeOutline(FT_Face face, FT_UInt glyph) {
    // Unscaled, unhinted loading keeps coordinates in font units, so two fonts can be compared
    // exactly without rounding from a pixel size.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return "error";
    const FT_Outline& o = face->glyph->outline;
    std::ostringstream s;
    // The low two bits of a tag tell on-curve points from quadratic and cubic control points; the
    // higher bits are left out of the comparison.
    for (int i = 0; i < o.n_points; ++i) s << o.points[i].x << "," << o.points[i].y << "," << (o.tags[i] & 3) << " ";
    for (int c = 0; c < o.n_contours; ++c) s << "|" << o.contours[c];
    // The advance is in font units too, so the text also covers hmtx.
    s << " adv " << face->glyph->metrics.horiAdvance;
    return s.str();
}

// fontTools opens the font with checksum checking, decompiles every table and
// prints the glyph count and the code -> glyph index map.
constexpr const char* kInspectScript = R"PY(
import sys, io
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1], checkChecksums=2)
for tag in f.keys():
    f[tag]
f.saveXML(io.StringIO())
order = f.getGlyphOrder()
print('glyphs', len(order))
for code, name in sorted(f.getBestCmap().items()):
    print('map', code, order.index(name))
)PY";

struct Inspection {
    // Stays -1 if the script prints no glyphs line, which cannot equal a real glyph count.
    int glyphs = -1;
    std::map<int32_t, int32_t> cmap;
};

std::optional<Inspection> Inspect(const std::string& path) {
    const auto text = testing::PythonOutput(kInspectScript, path);
    if (!text) return std::nullopt;
    Inspection result;
    std::istringstream in(*text);
    std::string word;
    while (in >> word) {
        if (word == "glyphs") {
            in >> result.glyphs;
        } else if (word == "map") {
            int32_t code, glyph;
            in >> code >> glyph;
            result.cmap[code] = glyph;
        }
    }
    return result;
}

// Subsets a font to the text and checks the result with two independent readers: fontTools for
// checksums, glyph count and cmap, FreeType for cmap lookup and outlines. fullName picks a
// collection member for LoadFile and faceIndex the same member for FreeType, so the two have to
// match.
void ExpectTrueTypeSubsetMatches(const std::string& path, const std::u16string& text, bool rewriteOs2,
                                 const std::u16string& fullName = u"", long faceIndex = 0) {
    // GTEST_SKIP and the ASSERT macros return from this function, which therefore has to be void.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed";
    const auto face = testing::LoadFile(path, fullName);
    const auto builder = face->CreateSubsetBuilder(false, false, rewriteOs2);
    std::map<int32_t, int32_t> used;  // code point -> output id
    // One UTF-16 unit is one character here, so the text must stay within the BMP. Repeated
    // letters get the same id again.
    for (char16_t c : text) used[c] = builder->UseCharacter(c);
    const auto bytes = WriteFont(*builder);
    const std::string out = WriteTemp("subset.ttf", bytes);

    const auto inspection = Inspect(out);
    ASSERT_TRUE(inspection) << "fontTools rejects the subset of " << path;
    EXPECT_EQ(inspection->glyphs, builder->GlyphMap().Count());
    for (const auto& [code, id] : used) EXPECT_EQ(inspection->cmap.at(code), id) << code;

    FreeTypeLibrary ft;
    FT_Face original = nullptr, subset = nullptr;
    ASSERT_EQ(FT_New_Face(ft.Get(), path.c_str(), faceIndex, &original), 0);
    ASSERT_EQ(FT_New_Face(ft.Get(), out.c_str(), 0, &subset), 0);
    EXPECT_EQ(subset->num_glyphs, builder->GlyphMap().Count());
    for (const auto& [code, id] : used) {
        EXPECT_EQ(FT_Get_Char_Index(subset, static_cast<FT_ULong>(code)), static_cast<FT_UInt>(id)) << code;
        // The original is asked by code point because its glyph ids differ from the subset's.
        const FT_UInt old = FT_Get_Char_Index(original, static_cast<FT_ULong>(code));
        EXPECT_EQ(FreeTypeOutline(subset, static_cast<FT_UInt>(id)), FreeTypeOutline(original, old)) << code;
    }
    // Render the text through FreeType: every glyph loads and rasterises.
    FT_Set_Pixel_Sizes(subset, 0, 32);
    for (const auto& entry : used) {
        EXPECT_EQ(FT_Load_Glyph(subset, static_cast<FT_UInt>(entry.second), FT_LOAD_RENDER), 0);
    }
    FT_Done_Face(subset);
    FT_Done_Face(original);
}

TEST(TrueTypeSubsetFilesTest, DejaVuSansSubset) {
    // The accented letters matter because fonts often build them as composites, whose components
    // the subset has to bring along.
    ExpectTrueTypeSubsetMatches("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", u"Hello, W\u00f6rld \u01fa\u00e5\u1ec7 \u2211", false);
}

TEST(TrueTypeSubsetFilesTest, LiberationSerifSubsetWithOs2Rewritten) {
    ExpectTrueTypeSubsetMatches("/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf",
                                u"Quick fox \u00c9\u00e7\u0150", true);
}

TEST(TrueTypeSubsetFilesTest, CollectionMemberSubset) {
    ExpectTrueTypeSubsetMatches("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", u"\u4e2d\u6587\u5b57 Ab\u3002", false,
                                u"WenQuanYi Zen Hei Mono", 1);
}

TEST(WholeFontEmbedderTest, CollectionMemberIsExtracted) {
    // A hand-made collection: the second member's tables come out byte for byte.
    testing::FontRecipe first, second;
    // Name ids 1, 2 and 4 are family, style and full name; the member is loaded below by its full
    // name.
    second.names = {{3, 1, 1033, 1, u"Other Sans"}, {3, 1, 1033, 2, u"Bold"}, {3, 1, 1033, 4, u"Other Sans Bold"}};
    second.advances = {700, 800, 900, 1000};
    const std::string path = WriteTemp("pair.ttc", testing::BuildCollection({first, second}));
    const auto face = testing::LoadFile(path, u"Other Sans Bold");
    ASSERT_TRUE(face->collectionMember);
    const auto bytes = WriteFont(*face->CreateSubsetBuilder(true, false, false));
    const auto expected = testing::FontTables(second);
    const auto dir = Directory(bytes);
    ASSERT_EQ(dir.size(), expected.size());
    for (const auto& [tag, table] : expected) EXPECT_EQ(TableOf(bytes, tag), table) << tag;
    EXPECT_EQ(U32At(bytes, 0), 0x00010000u);
    const auto extracted = testing::LoadBytes(bytes);
    EXPECT_EQ(extracted->fullName, u"Other Sans Bold");
    EXPECT_FALSE(extracted->collectionMember);
}

TEST(WholeFontEmbedderTest, InstalledCollectionMemberLoadsInFontTools) {
    const std::string path = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
    if (!std::filesystem::exists(path)) GTEST_SKIP();
    const auto face = testing::LoadFile(path, u"WenQuanYi Zen Hei Mono");
    const auto bytes = WriteFont(*face->CreateSubsetBuilder(true, false, false));
    const std::string out = WriteTemp("member.ttf", bytes);
    // Table bytes equal those of the member as FreeType and fontTools see them.
    const auto source = ReadAllBytes(path);
    // Member offsets follow 12 bytes of tag, version and count, so the first is at 12 and the
    // second at 16.
    const uint32_t member = U32At(source, 16);  // second offset of the collection header
    const uint32_t n = U16At(source, member + 4);
    const auto dir = Directory(bytes);
    ASSERT_EQ(dir.size(), n);
    for (uint32_t i = 0; i < n; ++i) {
        const size_t r = member + 12 + 16 * i;
        const std::string tag(source.begin() + static_cast<long>(r), source.begin() + static_cast<long>(r) + 4);
        // Table offsets in a collection count from the start of the file, not from the member's
        // directory, so they index source directly.
        const uint32_t offset = U32At(source, r + 8), length = U32At(source, r + 12);
        EXPECT_EQ(TableOf(bytes, tag), std::vector<uint8_t>(source.begin() + offset, source.begin() + offset + length))
            << tag;
    }
    static const char* kScript = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1], checkChecksums=2)
print(f['name'].getDebugName(4), f['maxp'].numGlyphs)
)PY";
    const auto text = testing::PythonOutput(kScript, out);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "WenQuanYi Zen Hei Mono " + std::to_string(face->characterMap->GlyphCount()) + "\n");
    FreeTypeLibrary ft;
    FT_Face extracted = nullptr;
    ASSERT_EQ(FT_New_Face(ft.Get(), out.c_str(), 0, &extracted), 0);
    EXPECT_STREQ(extracted->family_name, "WenQuanYi Zen Hei Mono");
    FT_Done_Face(extracted);
}

// ---------------------------------------------------------------- CFF subsets

// fontTools compares each charstring of the subset with the original's:
// prints the number kept equal, the number emptied, and the glyph count.
constexpr const char* kCompareCffScript = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.cffLib import CFFFontSet
def load(path, bare):
    if bare:
        cff = CFFFontSet()
        cff.decompile(open(path, 'rb'), None)
        return cff
    return TTFont(path, checkChecksums=2)['CFF '].cff
orig = load(sys.argv[1], False)
sub = load(sys.argv[2], sys.argv[3] == '1')
used = set(int(g) for g in sys.argv[4].split(','))
a, b = orig.topDictIndex[0], sub.topDictIndex[0]
assert a.charset == b.charset
names = a.charset
kept = emptied = 0
for gid, name in enumerate(names):
    x, y = a.CharStrings[name], b.CharStrings[name]
    x.decompile(); y.decompile()
    if gid in used:
        assert x.program == y.program, name
        kept += 1
    else:
        assert y.program == ['endchar'], (name, y.program)
        emptied += 1
if hasattr(a, 'FDArray'):
    assert list(a.FDSelect) == list(b.FDSelect)
    assert len(a.FDArray) == len(b.FDArray)
    for fa, fb in zip(a.FDArray, b.FDArray):
        for key in ('BlueValues', 'defaultWidthX', 'ExpansionFactor'):
            assert getattr(fa.Private, key, None) == getattr(fb.Private, key, None), key
    assert not hasattr(b, 'Encoding') or a.ROS == b.ROS
else:
    for key in ('BlueValues', 'StdHW', 'StdVW', 'defaultWidthX', 'nominalWidthX'):
        assert getattr(a.Private, key, None) == getattr(b.Private, key, None), key
    assert len(getattr(a.Private, 'Subrs', [])) == len(getattr(b.Private, 'Subrs', []))
assert len(a.GlobalSubrs) == len(b.GlobalSubrs)
print(kept, emptied, len(names))
)PY";

// Checks a CFF subset both as an OpenType file and as a bare CFF program. Unlike the TrueType
// builder, this one keeps the glyph ids and replaces the program of each unused glyph with a lone
// endchar, so charset and glyph count stay as they were.
void ExpectCffSubsetMatches(const std::string& path, const std::u16string& text) {
    const auto face = testing::LoadFile(path);
    ASSERT_TRUE(face->cffOutlines);
    for (bool bare : {false, true}) {
        const auto builder = face->CreateSubsetBuilder(false, bare, false);
        ASSERT_TRUE(dynamic_cast<CffFontSubsetter*>(builder.get()));
        std::map<int32_t, int32_t> used;
        for (char16_t c : text) {
            const int32_t id = builder->UseCharacter(c);
            EXPECT_EQ(id, face->characterMap->FindGlyph(c)->glyphId);  // glyph ids are kept
            used[c] = id;
        }
        EXPECT_TRUE(builder->GetGlyphOutlines().empty());
        const auto bytes = WriteFont(*builder);
        const std::string out = WriteTemp(bare ? "subset.cff" : "subset.otf", bytes);
        std::string ids;
        // The map's keys are the used glyph ids, joined with commas as in 0,34,67; the script
        // treats the remaining glyphs as unused.
        for (int32_t i = 0; i < builder->GlyphMap().Count(); ++i)
            ids += (i ? "," : "") + std::to_string(builder->GlyphMap().GetKeyAt(i));
        // The script reads the source path, the subset path, 1 for a bare program or 0, and the id
        // list, in this order.
        const auto result = testing::PythonOutput(kCompareCffScript, path + " " + out + (bare ? " 1 " : " 0 ") + ids);
        ASSERT_TRUE(result) << "fontTools rejects the CFF subset of " << path;
        const int32_t glyphs = face->characterMap->GlyphCount();
        // Kept plus emptied has to make up the whole font. A program that differs makes the script
        // stop on an assertion, which the check above sees as a missing result.
        EXPECT_EQ(*result, std::to_string(builder->GlyphMap().Count()) + " " +
                               std::to_string(glyphs - builder->GlyphMap().Count()) + " " + std::to_string(glyphs) +
                               "\n");
        if (bare) {
            EXPECT_EQ(CffFontReader::Read(bytes)->GlyphCount(), glyphs);
            continue;
        }
        FreeTypeLibrary ft;
        FT_Face original = nullptr, subset = nullptr;
        ASSERT_EQ(FT_New_Face(ft.Get(), path.c_str(), 0, &original), 0);
        ASSERT_EQ(FT_New_Face(ft.Get(), out.c_str(), 0, &subset), 0);
        for (const auto& [code, id] : used) {
            EXPECT_EQ(FreeTypeOutline(subset, static_cast<FT_UInt>(id)), FreeTypeOutline(original, static_cast<FT_UInt>(id)))
                << code;
            // Setting the size inside the loop does not disturb the next comparison, as that one
            // loads unscaled.
            FT_Set_Pixel_Sizes(subset, 0, 24);
            EXPECT_EQ(FT_Load_Glyph(subset, static_cast<FT_UInt>(id), FT_LOAD_RENDER), 0);
        }
        FT_Done_Face(subset);
        FT_Done_Face(original);
    }
}

TEST(CffSubsetFilesTest, NameKeyedFont) {
    for (const char* path : {"/usr/share/fonts/opentype/urw-base35/C059-Roman.otf",
                             "/usr/share/fonts/opentype/urw-base35/NimbusSans-BoldItalic.otf"}) {
        // The skip returns from the whole test, so with the first font absent the second is not
        // tried.
        if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed";
        ExpectCffSubsetMatches(path, u"Abc, \u00e9t\u00e9");
    }
}



TEST(CffSubsetFilesTest, CidKeyedFont) {
    for (const char* format : {"0", "3"}) {
        const std::string path = testing::ScratchPath(std::string("cid") + format + ".otf");
        if (!testing::PythonOutput(testing::kMakeCidFontScript, path + " " + format)) GTEST_SKIP() << "fontTools cannot build the font";
        const auto face = testing::LoadFile(path);
        // A CID-keyed font has an FDArray, so the compare script checks FDSelect and the Private
        // values of each font dictionary rather than those of a single one.
        ASSERT_TRUE(face->cidKeyed);
        ExpectCffSubsetMatches(path, u"BDH");
    }
}

// ---------------------------------------------------------------- CFF writers

}  // namespace
}  // namespace zelkar::fonts
