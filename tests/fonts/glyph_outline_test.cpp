// TrueType glyph outlines: hand-made glyphs for the point rules and the
// composite transforms, damaged glyph data, and the installed fonts against
// FreeType's outlines of the same glyphs.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <unistd.h>

#include "fonts/font_subset_builder.hpp"
#include "fonts/glyf_builder.hpp"
#include "fonts/glyph_outline.hpp"
#include "util/errors.hpp"

namespace zelkar::fonts {
namespace {

using testing::Component;
using testing::CompositeGlyph;
using testing::Contour;
using testing::SimpleGlyph;

const Contour kSquare = {{100, 0}, {500, 0}, {500, 700}, {100, 700}};

std::string FontFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = testing::ScratchPath(name + ".ttf");
    testing::WriteBytesFile(path, bytes);
    return path;
}

// Outlines of glyphs (in order) of a font made of the given glyphs.
std::map<int32_t, GlyphContour> Outlines(const std::vector<std::vector<uint8_t>>& glyphs, std::vector<int32_t> wanted,
                                         bool shortOffsets = true, uint16_t unitsPerEm = 2048) {
    const auto recipe = testing::GlyphFontRecipe(glyphs, {{0x41, 1}}, shortOffsets, unitsPerEm);
    const auto face = testing::LoadFile(FontFile("glyphs", testing::BuildGlyphFont(recipe, shortOffsets)));
    IntSortedList<int32_t> map;
    for (size_t i = 0; i < wanted.size(); ++i) map.Add(wanted[i], static_cast<int32_t>(i));
    SfntFontReader reader;
    return reader.ReadSubsetOutlines(face.get(), &map);
}

GlyphContour Outline(const std::vector<std::vector<uint8_t>>& glyphs, int32_t glyph, bool shortOffsets = true,
                     uint16_t unitsPerEm = 2048) {
    return Outlines(glyphs, {glyph}, shortOffsets, unitsPerEm).at(0);
}

std::vector<std::pair<int32_t, int32_t>> Positions(const GlyphContour& c) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const auto& p : c.Points()) out.emplace_back(p.x, p.y);
    return out;
}

using PointList = std::vector<std::pair<int32_t, int32_t>>;

TEST(GlyphOutlineTest, SimpleGlyphIsScaledToTheEm) {
    for (bool shortOffsets : {true, false}) {
        const auto c = Outline({{}, SimpleGlyph({kSquare}, {0xb0, 0x01})}, 1, shortOffsets);
        EXPECT_EQ(Positions(c), (PointList{{1000, 0}, {5000, 0}, {5000, 7000}, {1000, 7000}}));
        EXPECT_FLOAT_EQ(c.Scale(), 0.5f);
        const auto last = c.GetPoint(3);
        ASSERT_TRUE(last);
        EXPECT_TRUE(last->endOfContour);
        EXPECT_TRUE(last->onCurve);
        EXPECT_EQ(last->dx, -4000);
        EXPECT_EQ(last->dy, 0);
        EXPECT_FALSE(c.GetPoint(2)->endOfContour);
        EXPECT_FALSE(c.GetPoint(4));
        EXPECT_FALSE(c.GetPoint(-1));
        EXPECT_EQ(c.MinX(), 1000);
        EXPECT_EQ(c.MinY(), 0);
    }
    // Units per em 1000: one unit is 20.48 output units, rounded per step.
    const auto c = Outline({{}, SimpleGlyph({{{1, 0, false}, {3, 2}}})}, 1, true, 1000);
    EXPECT_EQ(Positions(c), (PointList{{20, 0}, {61, 41}}));
    EXPECT_FALSE(c.GetPoint(0)->onCurve);
}

TEST(GlyphOutlineTest, EmptyGlyphHasNoPoints) {
    const auto outlines = Outlines({{}, SimpleGlyph({kSquare}), {}}, {2, 0, 1});
    ASSERT_EQ(outlines.size(), 3u);
    EXPECT_EQ(outlines.at(0).Count(), 0);
    EXPECT_EQ(outlines.at(1).Count(), 0);
    EXPECT_EQ(outlines.at(2).Count(), 4);
}

TEST(GlyphOutlineTest, OnePointContourAfterAContourIsDropped) {
    const Contour triangle = {{600, 0}, {900, 0}, {750, 300}};
    const auto c = Outline({{}, SimpleGlyph({kSquare, {{300, 300}}, triangle, {{5, 5}}})}, 1);
    EXPECT_EQ(Positions(c), (PointList{{1000, 0}, {5000, 0}, {5000, 7000}, {1000, 7000},
                                       {6000, 0}, {9000, 0}, {7500, 3000}}));
    EXPECT_EQ(c.CurrentX(), 50);  // the dropped point still moved the position
    // A glyph's first contour of one point is kept.
    EXPECT_EQ(Outline({{}, SimpleGlyph({{{300, 300}}, kSquare})}, 1).Count(), 5);
}

TEST(GlyphOutlineTest, CompositeTransforms) {
    const auto square = SimpleGlyph({kSquare});
    struct Case {
        const char* name;
        std::vector<Component> components;
        int16_t xMin, yMin;
        PointList expected;
    };
    const std::vector<Case> cases = {
        {"byte offset", {{1, -50, 0, false}}, 50, 0, {{500, 0}, {4500, 0}, {4500, 7000}, {500, 7000}}},
        {"half scale", {{1, 0, 0, true, {0x2000}}}, 50, 0, {{500, 0}, {2500, 0}, {2500, 3500}, {500, 3500}}},
        // The component offset is not scaled.
        {"scale and offset", {{1, 100, 10, true, {0x2000}}}, 150, 10,
         {{1500, 100}, {3500, 100}, {3500, 3600}, {1500, 3600}}},
        {"x and y scale", {{1, 0, 0, true, {0x4000, 0x2000}}}, 100, 0,
         {{1000, 0}, {5000, 0}, {5000, 3500}, {1000, 3500}}},
        // (x, y) -> (-y, x): a quarter turn.
        {"two by two", {{1, 0, 0, true, {0, 0x4000, static_cast<int16_t>(0xC000), 0}}}, -700, 100,
         {{0, 1000}, {0, 5000}, {-7000, 5000}, {-7000, 1000}}},
        {"same glyph twice", {{1, 0, 0}, {1, 1000, 0}}, 100, 0,
         {{1000, 0}, {5000, 0}, {5000, 7000}, {1000, 7000}, {11000, 0}, {15000, 0}, {15000, 7000}, {11000, 7000}}},
        // USE_MY_METRICS does not carry the first component's offset over to the next.
        {"use my metrics", {{1, 0, 100, true, {}, 0x0200}, {2, 0, 0}}, 100, 0,
         {{1000, 1000}, {5000, 1000}, {5000, 8000}, {1000, 8000}, {1000, 0}, {5000, 0}, {5000, 7000}, {1000, 7000}}},
    };
    for (const auto& c : cases) {
        const auto outline = Outline({{}, square, square, CompositeGlyph(c.components, c.xMin, c.yMin)}, 3);
        EXPECT_EQ(Positions(outline), c.expected) << c.name;
    }
}

TEST(GlyphOutlineTest, NestedCompositesAddTheirOffsets) {
    const auto square = SimpleGlyph({kSquare});
    const auto inner = CompositeGlyph({{1, 0, 50}}, 100, 50);
    const auto outer = CompositeGlyph({{1, 0, 0}, {2, 1000, 0}}, 100, 0, {0x00});
    const auto c = Outline({{}, square, inner, outer}, 3);
    EXPECT_EQ(Positions(c), (PointList{{1000, 0}, {5000, 0}, {5000, 7000}, {1000, 7000}, {11000, 500}, {15000, 500},
                                       {15000, 7500}, {11000, 7500}}));
}

TEST(GlyphOutlineTest, CompositeIsAlignedToItsBoundingBox) {
    const auto square = SimpleGlyph({kSquare});
    // The header's corner (80, -20) disagrees with the points' (100, 0).
    const auto c = Outline({{}, square, CompositeGlyph({{1, 0, 0}}, 80, -20)}, 2);
    EXPECT_EQ(Positions(c), (PointList{{800, -200}, {4800, -200}, {4800, 6800}, {800, 6800}}));
    // Steps and minima stay as collected.
    EXPECT_EQ(c.GetPoint(1)->dx, 4000);
    EXPECT_EQ(c.MinX(), 1000);
    // An empty composite stays empty.
    EXPECT_EQ(Outline({{}, {}, CompositeGlyph({{1, 0, 0}}, 80, -20)}, 2).Count(), 0);
}

TEST(GlyphOutlineTest, DamagedGlyphDataFails) {
    const auto square = SimpleGlyph({kSquare});
    // A flag repeat past the last point.
    auto repeat = square;
    repeat[14] = 0x09;  // first flag (after the header, the end point and the instruction length)
    repeat.insert(repeat.begin() + 15, 0x10);
    EXPECT_THROW(Outline({{}, repeat}, 1), IndexOutOfRangeException);
    // Coordinates cut off.
    auto cut = square;
    cut.resize(cut.size() - 3);
    EXPECT_THROW(Outline({{}, cut}, 1), EndOfDataException);
    // A glyph beyond loca, and a composite naming one.
    EXPECT_THROW(Outline({{}, square}, 7), IndexOutOfRangeException);
    EXPECT_THROW(Outline({{}, square, CompositeGlyph({{9, 0, 0}}, 0, 0)}, 2), IndexOutOfRangeException);
    // A composite that contains itself stops at the recursion limit.
    EXPECT_THROW(Outline({{}, CompositeGlyph({{1, 0, 0}}, 0, 0)}, 1), InvalidOperationException);
    // A composite cut inside its component list.
    auto composite = CompositeGlyph({{1, 0, 0, true, {0x4000}}}, 0, 0);
    composite.resize(composite.size() - 2);
    EXPECT_THROW(Outline({{}, square, composite}, 2), EndOfDataException);
}

TEST(GlyphOutlineTest, DamagedTablesFail) {
    const auto glyphs = std::vector<std::vector<uint8_t>>{{}, SimpleGlyph({kSquare})};
    IntSortedList<int32_t> map;
    map.Add(1, 0);
    SfntFontReader reader;
    {
        // loca points past the end of glyf.
        auto recipe = testing::GlyphFontRecipe(glyphs, {{0x41, 1}});
        recipe.extraTables["glyf"].resize(10);
        const auto face = testing::LoadFile(FontFile("short", testing::BuildGlyphFont(recipe)));
        EXPECT_THROW(reader.ReadSubsetOutlines(face.get(), &map), EndOfDataException);
    }
    {
        // loca offsets that run backwards.
        auto recipe = testing::GlyphFontRecipe(glyphs, {{0x41, 1}});
        auto& loca = recipe.extraTables["loca"];
        loca[2] = 0, loca[3] = 100;
        const auto face = testing::LoadFile(FontFile("backwards", testing::BuildGlyphFont(recipe)));
        EXPECT_THROW(reader.ReadSubsetOutlines(face.get(), &map), FormatException);
    }
    for (const char* tag : {"glyf", "loca"}) {
        auto recipe = testing::GlyphFontRecipe(glyphs, {{0x41, 1}});
        recipe.dropTables.push_back(tag);
        const auto face = testing::LoadFile(FontFile("missing", testing::BuildGlyphFont(recipe)));
        EXPECT_THROW(reader.ReadSubsetOutlines(face.get(), &map), InvalidOperationException) << tag;
    }
    const auto face = testing::LoadFile(FontFile("ok", testing::BuildGlyphFont(testing::GlyphFontRecipe(glyphs, {}))));
    EXPECT_THROW(reader.ReadSubsetOutlines(nullptr, &map), ArgumentNullException);
    EXPECT_THROW(reader.ReadSubsetOutlines(face.get(), nullptr), ArgumentNullException);
    // A face read from a stream has no file to read outlines from.
    const auto memoryFace = testing::LoadBytes(testing::BuildGlyphFont(testing::GlyphFontRecipe(glyphs, {})));
    EXPECT_THROW(reader.ReadSubsetOutlines(memoryFace.get(), &map), InvalidOperationException);
}

TEST(GlyphOutlineTest, BuilderOutlinesAreKeyedByOutputId) {
    const auto square = SimpleGlyph({kSquare});
    const Contour small = {{0, 0}, {10, 0}, {10, 10}};
    const auto recipe = testing::GlyphFontRecipe({{}, square, SimpleGlyph({small})}, {{0x41, 1}, {0x42, 2}});
    const auto face = testing::LoadFile(FontFile("builder", testing::BuildGlyphFont(recipe)));
    const auto builder = face->CreateSubsetBuilder(false, false, false);
    EXPECT_EQ(builder->UseCharacter(0x42), 1);
    EXPECT_EQ(builder->UseCharacter(0x41), 2);
    const auto outlines = builder->GetGlyphOutlines();
    ASSERT_EQ(outlines.size(), 3u);
    EXPECT_EQ(outlines.at(0).Count(), 0);
    EXPECT_EQ(outlines.at(1).Count(), 3);
    EXPECT_EQ(outlines.at(2).Count(), 4);
}

// ---------------------------------------------------------------- FreeType

class FreeTypeLibrary {
public:
    FreeTypeLibrary() { FT_Init_FreeType(&lib_); }
    ~FreeTypeLibrary() { FT_Done_FreeType(lib_); }
    FT_Library Get() const { return lib_; }

private:
    FT_Library lib_ = nullptr;
};

// FreeType's unscaled outline in output units, one-point contours after the
// first contour left out as the outline reader does.
std::vector<GlyphPoint> FreeTypePoints(FT_Face face, FT_UInt glyph, int32_t factor, bool& ok) {
    std::vector<GlyphPoint> out;
    ok = FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0;
    if (!ok) return out;
    const FT_Outline& o = face->glyph->outline;
    int start = 0;
    for (int c = 0; c < o.n_contours; ++c) {
        const int end = o.contours[c];
        if (end == start && !out.empty()) {
            start = end + 1;
            continue;
        }
        for (int i = start; i <= end; ++i) {
            GlyphPoint p;
            p.x = static_cast<int32_t>(o.points[i].x) * factor;
            p.y = static_cast<int32_t>(o.points[i].y) * factor;
            p.onCurve = (o.tags[i] & 1) != 0;
            p.endOfContour = i == end;
            out.push_back(p);
        }
        start = end + 1;
    }
    return out;
}

std::string Describe(const std::vector<GlyphPoint>& points) {
    std::ostringstream s;
    for (const auto& p : points) s << "(" << p.x << "," << p.y << (p.onCurve ? "" : "~") << (p.endOfContour ? "|" : "") << ")";
    return s.str();
}

// Whether a composite places a component (at any depth) by matching point
// numbers, which the outline reader does not do.
bool UsesAnchorPoints(FT_Face face, FT_UInt glyph, int depth = 0) {
    if (depth > 16 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) != 0) return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_COMPOSITE) return false;
    std::vector<FT_Int> components;
    bool anchors = false;
    for (FT_UInt i = 0; i < face->glyph->num_subglyphs; ++i) {
        FT_Int index, arg1, arg2;
        FT_UInt flags;
        FT_Matrix m;
        FT_Get_SubGlyph_Info(face->glyph, i, &index, &flags, &arg1, &arg2, &m);
        if (!(flags & FT_SUBGLYPH_FLAG_ARGS_ARE_XY_VALUES)) anchors = true;
        components.push_back(index);
    }
    for (const FT_Int c : components) anchors = anchors || UsesAnchorPoints(face, static_cast<FT_UInt>(c), depth + 1);
    return anchors;
}

// FreeType moves each simple component of a composite by its own amount, and
// the outline reader aligns a composite to its header's bounding box (off by a
// unit in some fonts), so composites are compared within one design unit.
// FreeType moves an outline by (left side bearing - header xMin) to put the
// origin where hmtx says; the outline reader keeps the glyf coordinates.
// Points are compared after that move.
bool SameOutline(const std::vector<GlyphPoint>& ours, const std::vector<GlyphPoint>& freeType, int32_t shift) {
    if (ours.size() != freeType.size()) return false;
    for (size_t k = 0; k < ours.size(); ++k) {
        if (ours[k].x + shift != freeType[k].x || ours[k].y != freeType[k].y || ours[k].onCurve != freeType[k].onCurve ||
            ours[k].endOfContour != freeType[k].endOfContour)
            return false;
    }
    return true;
}

// FreeType moves each simple component of a composite by its own amount, and
// the outline reader aligns a composite to its header's bounding box, which
// some fonts record stale: composites are compared as a whole moved onto
// FreeType's first point, each point within two units (WenQuanYi's stale
// component headers move FreeType's points by that much).
bool SameComposite(const std::vector<GlyphPoint>& ours, const std::vector<GlyphPoint>& freeType, int32_t unit) {
    if (ours.size() != freeType.size()) return false;
    if (ours.empty()) return true;
    const int32_t sx = freeType[0].x - ours[0].x, sy = freeType[0].y - ours[0].y;
    for (size_t k = 0; k < ours.size(); ++k) {
        if (std::abs(ours[k].x + sx - freeType[k].x) > 2 * unit || std::abs(ours[k].y + sy - freeType[k].y) > 2 * unit ||
            ours[k].onCurve != freeType[k].onCurve || ours[k].endOfContour != freeType[k].endOfContour)
            return false;
    }
    return true;
}

// The xMin of every glyph header, from fontTools.
std::map<int32_t, int32_t> HeaderXMin(const std::string& path, long faceIndex) {
    static const char* kScript = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]), lazy=True)
glyf = f['glyf']
for gid, name in enumerate(f.getGlyphOrder()):
    g = glyf[name]
    if g.numberOfContours != 0:
        print(gid, g.xMin)
)PY";
    std::map<int32_t, int32_t> out;
    const auto text = testing::PythonOutput(kScript, path + " " + std::to_string(faceIndex));
    if (!text) return out;
    std::istringstream in(*text);
    int32_t gid, xMin;
    while (in >> gid >> xMin) out[gid] = xMin;
    return out;
}

void ExpectOutlinesMatchFreeType(const std::string& path, const std::u16string& fullName, long faceIndex, int step,
                                 int minComposites) {
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed";
    const auto headerXMin = HeaderXMin(path, faceIndex);
    ASSERT_FALSE(headerXMin.empty()) << "fontTools cannot read " << path;
    const auto face = testing::LoadFile(path, fullName);
    FreeTypeLibrary ft;
    FT_Face ftFace = nullptr;
    ASSERT_EQ(FT_New_Face(ft.Get(), path.c_str(), faceIndex, &ftFace), 0);
    const int32_t factor = 20480 / face->unitsPerEm;
    IntSortedList<int32_t> map;
    for (int32_t g = 0, i = 0; g < face->characterMap->GlyphCount(); g += step) map.Add(g, i++);
    SfntFontReader reader;
    const auto outlines = reader.ReadSubsetOutlines(face.get(), &map);
    ASSERT_EQ(static_cast<int32_t>(outlines.size()), map.Count());
    int compared = 0, composites = 0, mismatches = 0;
    for (int32_t i = 0; i < map.Count(); ++i) {
        const auto glyph = static_cast<FT_UInt>(map.GetKeyAt(i));
        if (UsesAnchorPoints(ftFace, glyph)) continue;
        const bool composite = FT_Load_Glyph(ftFace, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) == 0 &&
                               ftFace->glyph->format == FT_GLYPH_FORMAT_COMPOSITE;
        if (composite) ++composites;
        bool ok = false;
        const auto expected = FreeTypePoints(ftFace, glyph, factor, ok);
        if (!ok) continue;
        const GlyphContour& outline = outlines.at(i);
        const int32_t lsb = face->characterMap->GlyphById(map.GetKeyAt(i))->leftSideBearing;
        const auto xMin = headerXMin.find(map.GetKeyAt(i));
        const int32_t shift = xMin == headerXMin.end() ? 0 : (lsb - xMin->second) * factor;
        const bool same = composite ? SameComposite(outline.Points(), expected, factor)
                                    : SameOutline(outline.Points(), expected, shift);
        ++compared;
        if (!same && ++mismatches <= 3) {
            ADD_FAILURE() << path << " glyph " << glyph << "\n ours " << Describe(outline.Points()) << "\n FreeType "
                          << Describe(expected);
        }
    }
    FT_Done_Face(ftFace);
    EXPECT_EQ(mismatches, 0) << path;
    EXPECT_GT(compared, 100) << path;
    EXPECT_GE(composites, minComposites) << path;
}

TEST(GlyphOutlineFilesTest, DejaVuSansMatchesFreeType) {
    ExpectOutlinesMatchFreeType("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", u"", 0, 1, 500);
}

TEST(GlyphOutlineFilesTest, DejaVuSerifItalicMatchesFreeType) {
    ExpectOutlinesMatchFreeType("/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf", u"", 0, 1, 100);
}

TEST(GlyphOutlineFilesTest, LiberationSansMatchesFreeType) {
    ExpectOutlinesMatchFreeType("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", u"", 0, 1, 100);
}

TEST(GlyphOutlineFilesTest, CollectionMemberMatchesFreeType) {
    ExpectOutlinesMatchFreeType("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", u"WenQuanYi Zen Hei Mono", 1, 17, 0);
}

}  // namespace
}  // namespace zelkar::fonts
