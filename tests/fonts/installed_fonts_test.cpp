// The installed fonts read against independent readers: FreeType for the
// chosen cmap, the unscaled advances and the kern pairs, fontTools for table
// fields.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_IDS_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "fonts/sfnt_font_reader.hpp"
#include "util/errors.hpp"
#include "util/stream.hpp"

namespace zelkar::fonts {
namespace {

namespace fs = std::filesystem;

// Walks three fixed directories without descending into subfolders and keeps paths whose extension
// is exactly .ttf or .ttc in lower case. The result is empty when none of the directories exists,
// which the callers turn into a skipped test.
std::vector<std::string> InstalledFontFiles() {
    std::vector<std::string> files;
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation2",
                            "/usr/share/fonts/truetype/wqy"}) {
        // With an error_code the iterator for a missing directory is simply the end iterator, so
        // the loop body does not run. Without it a machine lacking one of the font packages would
        // throw here.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec)) {
            const auto ext = e.path().extension().string();
            if (ext == ".ttf" || ext == ".ttc") files.push_back(e.path().string());
        }
    }
    // Directory iteration order is unspecified. Sorting makes the files come in the same order on
    // every run, so failures are comparable.
    std::stable_sort(files.begin(), files.end());
    return files;
}

// Owns one FT_Library for the length of a test. An ASSERT that fails returns from the test before
// FT_Done_Face is reached; FT_Done_FreeType then also destroys the faces still open in the
// library. Faces must therefore not be used after this object is gone.
class FreeTypeLibrary {
public:
    FreeTypeLibrary() { FT_Init_FreeType(&lib_); }
    ~FreeTypeLibrary() { FT_Done_FreeType(lib_); }
    FT_Library Get() const { return lib_; }

private:
    FT_Library lib_ = nullptr;
};

// The Windows English full name of a FreeType face.
std::u16string FullName(FT_Face face) {
    // Searches the name records in table order and returns the first match. A record that FreeType
    // cannot deliver is passed over rather than ending the search.
    const FT_UInt n = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < n; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0) continue;
        // Platform 3 is Microsoft, language 0x409 is US English and name id 4 is the full font
        // name. The encoding id is not looked at.
        if (name.platform_id == 3 && name.language_id == 0x409 && name.name_id == 4) {
            std::u16string out;
            // The bytes are big-endian UTF-16 with no terminator, so 00 41 becomes 0x0041, the
            // letter A. The k + 1 test drops an odd last byte instead of reading past the end.
            for (FT_UInt k = 0; k + 1 < name.string_len; k += 2)
                out.push_back(static_cast<char16_t>((name.string[k] << 8) | name.string[k + 1]));
            return out;
        }
    }
    // An empty string means that the face has no such record. It is passed on to LoadFace and
    // compared like any other name.
    return {};
}

// Every k-th element so that at most about limit remain.
size_t Stride(size_t count, size_t limit) { return std::max<size_t>(1, count / limit); }

// Loads every face of every installed file twice, with FreeType and with SfntFontReader, and
// compares the results in font units. No size is ever set on the FreeType face, which is why each
// metric call asks for unscaled values. Large maps are sampled through Stride, so the run time
// stays bounded for big CJK fonts.
TEST(InstalledFonts, CmapAdvancesAndKerningEqualFreeType) {
    const auto files = InstalledFontFiles();
    if (files.empty()) GTEST_SKIP() << "no installed fonts";
    FreeTypeLibrary ft;
    int faces = 0;
    bool sawCollection = false;
    for (const auto& path : files) {
        FT_Face probe;
        // Face index -1 opens the file only to learn about it. The probe face carries num_faces
        // but no glyph data, so it is closed again before the real faces are opened one by one.
        ASSERT_EQ(FT_New_Face(ft.Get(), path.c_str(), -1, &probe), 0) << path;
        const FT_Long count = probe->num_faces;
        FT_Done_Face(probe);
        for (FT_Long index = 0; index < count; ++index) {
            SCOPED_TRACE(path + " #" + std::to_string(index));
            FT_Face face;
            ASSERT_EQ(FT_New_Face(ft.Get(), path.c_str(), index, &face), 0);
            const std::u16string fullName = FullName(face);
            // Only the path and the full name are handed over, not the index. The collectionIndex
            // check below therefore proves that the name picked the right member of a collection.
            FontFaceDescriptor d;
            d.file.path = path;
            const auto ours = SfntFontReader().LoadFace(d, fullName);
            ++faces;
            EXPECT_EQ(ours->collectionIndex, index);
            // A .ttc file counts as a collection even when it holds a single face, hence the
            // extension test beside the face count.
            EXPECT_EQ(ours->collectionMember, count > 1 || path.ends_with(".ttc"));
            sawCollection |= ours->collectionMember;
            EXPECT_EQ(ours->fullName, fullName);
            EXPECT_EQ(ours->unitsPerEm, face->units_per_EM);

            // The chosen subtable and its mappings.
            ASSERT_NE(face->charmap, nullptr);
            EXPECT_EQ(ours->cmap.platformId, face->charmap->platform_id);
            EXPECT_EQ(ours->cmap.encodingId, face->charmap->encoding_id);
            const auto& codes = ours->cmap.codePoints;
            // Stride divides as integers, so the limit is approximate: 5999 codes give a step of 1
            // and all are checked, while 6000 give a step of 2 and 3000 are checked.
            const size_t codeStride = Stride(codes.size(), 3000);
            size_t i = 0;
            for (const auto& [code, glyph] : codes) {
                // The counter must advance on every entry, skipped or not, so the increment stands
                // in the first operand. 0xFFFF is left out because it closes the segment list in a
                // format 4 cmap and is not a character.
                if (i++ % codeStride != 0 || code == 0xFFFF) continue;
                ASSERT_EQ(FT_Get_Char_Index(face, static_cast<FT_ULong>(code)), static_cast<FT_UInt>(glyph))
                    << "U+" << std::hex << code;
            }
            // The opposite direction: codes that our map lacks must be unmapped in FreeType too,
            // where glyph 0 means missing. The step of 37 gives 5314 probes up to 0x2FFFF, and as
            // 37 is odd the probes run through all low byte values.
            for (int32_t code = 0; code < 0x30000; code += 37) {
                if (codes.count(code) || code == 0xFFFF) continue;
                ASSERT_EQ(FT_Get_Char_Index(face, static_cast<FT_ULong>(code)), 0u) << "U+" << std::hex << code;
            }

            // Unscaled advances of every glyph (sampled in large fonts).
            ASSERT_EQ(ours->characterMap->GlyphCount(), face->num_glyphs);
            const size_t glyphStride = Stride(static_cast<size_t>(face->num_glyphs), 3000);
            // Glyph ids run from 0 to num_glyphs - 1. The count equality asserted above makes each
            // of these ids valid on our side as well.
            for (FT_Long g = 0; g < face->num_glyphs; g += static_cast<FT_Long>(glyphStride)) {
                FT_Fixed advance = 0;
                // With FT_LOAD_NO_SCALE the advance comes back as plain font units. A scaled
                // request would return 16.16 fixed point and need a size to be set first.
                ASSERT_EQ(FT_Get_Advance(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE, &advance), 0);
                ASSERT_EQ(ours->characterMap->GlyphById(static_cast<int32_t>(g))->advanceWidth, advance)
                    << "glyph " << g;
            }

            // Every kern pair, and pairs without kerning.
            EXPECT_EQ(!ours->kerningPairs.empty(), FT_HAS_KERNING(face) != 0);
            // For an empty map 0 / 4000 is 0 and Stride raises it to 1, so the modulo below never
            // divides by zero.
            const size_t pairStride = Stride(ours->kerningPairs.size(), 4000);
            // The counter still holds the number of cmap entries from the earlier loop. Resetting
            // it makes the sample start with the first pair.
            i = 0;
            for (const auto& [key, value] : ours->kerningPairs) {
                if (i++ % pairStride != 0) continue;
                FT_Vector v;
                ASSERT_EQ(FT_Get_Kerning(face, static_cast<FT_UInt>(key.left), static_cast<FT_UInt>(key.right),
                                         FT_KERNING_UNSCALED, &v),
                          0);
                ASSERT_EQ(v.x, value) << key.left << "," << key.right;
            }
            // A grid of low glyph ids, 67 left values by 29 right values or 1943 pairs in a face
            // with at least 200 glyphs. Pairs in our map are passed over; for the rest FreeType
            // must report no kerning, which shows that no pair was missed in this region.
            for (int32_t l = 0; l < 200 && l < face->num_glyphs; l += 3) {
                for (int32_t r = 1; r < 200 && r < face->num_glyphs; r += 7) {
                    if (ours->kerningPairs.count(KerningPairKey{l, r})) continue;
                    FT_Vector v;
                    FT_Get_Kerning(face, static_cast<FT_UInt>(l), static_cast<FT_UInt>(r), FT_KERNING_UNSCALED, &v);
                    ASSERT_EQ(v.x, 0) << l << "," << r;
                }
            }
            FT_Done_Face(face);
        }
    }
    // These two checks keep the test from passing with hardly anything compared. They ask for more
    // than 20 faces and at least one collection, so a machine with only a few of the fonts fails
    // here instead of skipping.
    EXPECT_GT(faces, 20);
    EXPECT_TRUE(sawCollection);
}

// ---------------------------------------------------------------- fontTools

std::string RunCommand(const std::string& command) {
    // Collects the standard output of a shell command. A failed popen and a command that prints
    // nothing both give an empty string, and the exit status is dropped, so callers must judge
    // success from the text alone.
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// Prints one key=value line per field, with keys that must match those used in the test below.
// Where getattr has a default of 0, older table versions may lack the field. Kern subtables count
// only if they are format 0, horizontal (coverage bit 0) and neither minimum nor cross-stream
// (mask 6). Merging them into one dict counts a pair that appears in two subtables once.
constexpr const char* kDumpScript = R"PY(
import sys
from fontTools.ttLib import TTFont
path, index = sys.argv[1], int(sys.argv[2])
f = TTFont(path, fontNumber=index, lazy=True) if path.endswith('.ttc') else TTFont(path, lazy=True)
def out(k, v): print(k + '=' + str(v))
h = f['head']
for k in ['unitsPerEm','xMin','yMin','xMax','yMax','macStyle','indexToLocFormat','flags','lowestRecPPEM','fontDirectionHint']:
    out('head.' + k, getattr(h, k))
out('head.magicNumber', h.magicNumber)
hh = f['hhea']
for k in ['ascent','descent','lineGap','advanceWidthMax','minLeftSideBearing','minRightSideBearing','xMaxExtent','caretSlopeRise','caretSlopeRun','caretOffset','numberOfHMetrics']:
    out('hhea.' + k, getattr(hh, k))
m = f['maxp']
out('maxp.numGlyphs', m.numGlyphs)
for k in ['maxPoints','maxContours','maxComponentDepth','maxStackElements']:
    out('maxp.' + k, getattr(m, k, 0))
o = f['OS/2']
for k in ['version','xAvgCharWidth','usWeightClass','usWidthClass','fsType','ySubscriptYSize','ySuperscriptYOffset','yStrikeoutSize','yStrikeoutPosition','sFamilyClass','fsSelection','usFirstCharIndex','usLastCharIndex','sTypoAscender','sTypoDescender','sTypoLineGap','usWinAscent','usWinDescent','ulUnicodeRange1','ulUnicodeRange2','ulUnicodeRange3','ulUnicodeRange4']:
    out('OS/2.' + k, getattr(o, k))
for k in ['ulCodePageRange1','ulCodePageRange2','sxHeight','sCapHeight','usDefaultChar','usBreakChar','usMaxContext']:
    out('OS/2.' + k, getattr(o, k, 0))
p = o.panose
out('OS/2.panose', ' '.join(str(getattr(p, k)) for k in ['bFamilyType','bSerifStyle','bWeight','bProportion','bContrast','bStrokeVariation','bArmStyle','bLetterForm','bMidline','bXHeight']))
out('OS/2.achVendID', o.achVendID)
po = f['post']
for k in ['underlinePosition','underlineThickness','isFixedPitch']:
    out('post.' + k, getattr(po, k))
out('post.formatType', po.formatType)
n = f['name']
for i in [1, 2, 4, 6]:
    r = n.getName(i, 3, 1, 0x409)
    out('name.' + str(i), r.toUnicode() if r else '')
if 'kern' in f:
    pairs = {}
    for t in f['kern'].kernTables:
        if getattr(t, 'format', 0) == 0 and t.coverage & 1 and not t.coverage & 6:
            pairs.update(t.kernTable)
    out('kern.pairs', len(pairs))
else:
    out('kern.pairs', 0)
)PY";

// Writes the script into the test build directory, runs it on one face and splits its output into
// a map. The file is rewritten on each call, so a changed script can't leave an old copy behind.
std::map<std::string, std::string> FontToolsDump(const std::string& path, int index) {
    const std::string script = std::string(ZELKAR_TEST_BINARY_DIR) + "/font_dump.py";
    {
        FILE* f = std::fopen(script.c_str(), "w");
        // An empty map is the failure signal here as well as for a script that dies at once; the
        // caller asserts that the map is not empty.
        if (f == nullptr) return {};
        std::fputs(kDumpScript, f);
        // Closing flushes the buffered text. Python must not start before this, or it could read
        // an incomplete script.
        std::fclose(f);
    }
    std::map<std::string, std::string> fields;
    // The path is quoted for the shell, so it may hold spaces. Error output is discarded, which
    // means a script that stops halfway shows up as missing keys, not as a message.
    std::istringstream lines(RunCommand("/usr/bin/python3 '" + script + "' '" + path + "' " + std::to_string(index) +
                                 " 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line)) {
        // Only the first equals sign separates, so a value may contain more of them: name.4=A=B
        // gives the value A=B. Lines without one are ignored.
        const auto eq = line.find('=');
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

// Encodes each UTF-16 unit on its own in one to three bytes, so the text must stay within the
// Basic Multilingual Plane.
std::string Utf8(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // Two bytes carry 5 and 6 bits: U+00E9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            // Three bytes carry 4, 6 and 6 bits: U+4E2D becomes E4 B8 AD.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Fills one map from the Python dump and one from our table readers, then compares them as
// strings. The final loop runs over our keys, so a key that only the script prints goes unchecked;
// a new field has to be added in both places.
TEST(InstalledFonts, TableFieldsEqualFontTools) {
    // RunCommand gives no exit status, so the shell prints yes only when the import succeeded.
    if (RunCommand("/usr/bin/python3 -c 'import fontTools' 2>&1 && echo yes").find("yes") == std::string::npos)
        GTEST_SKIP() << "fontTools is not installed";
    struct Sample {
        std::string path;
        int index;
    };
    // The index matters only for the .ttc entries. For a plain .ttf the script ignores it and the
    // reader goes to offset 0.
    std::vector<Sample> samples = {{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0},
                                   {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-BoldItalic.ttf", 0},
                                   {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 0},
                                   {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 0},
                                   {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf", 0},
                                   {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 1},
                                   {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 2}};
    int compared = 0;
    for (const auto& s : samples) {
        if (!fs::exists(s.path)) continue;
        SCOPED_TRACE(s.path + " #" + std::to_string(s.index));
        auto want = FontToolsDump(s.path, s.index);
        ASSERT_FALSE(want.empty());
        ++compared;

        SfntTableDirectory dir(FileStream::OpenRead(s.path));
        auto& r = dir.Reader();
        CollectionHeader collection;
        // A collection header leads to the directory of the wanted face. For a plain font file the
        // probe may have consumed bytes, so the reader goes back to the start before the directory
        // is read.
        if (collection.Read(r)) collection.SeekToFont(r, static_cast<uint32_t>(s.index));
        else r.Seek(0);
        // The SeekToTable, Find and HasTable calls below rely on the directory read here.
        dir.ReadOrThrow();
        std::map<std::string, std::string> got;
        // The unary plus promotes 8-bit integers to int. Otherwise the stream would print them as
        // characters, a 65 as the letter A, and the comparison with the Python text would fail.
        auto put = [&](const std::string& k, auto v) {
            std::ostringstream os;
            os << +v;
            got[k] = os.str();
        };
        // Each table reader starts at the current position of the shared reader r, so every Read
        // needs its own SeekToTable just before it.
        dir.SeekToTable("head");
        const auto head = HeadTable::Read(r);
        put("head.unitsPerEm", head.unitsPerEm);
        put("head.xMin", head.xMin);
        put("head.yMin", head.yMin);
        put("head.xMax", head.xMax);
        put("head.yMax", head.yMax);
        put("head.macStyle", head.macStyle);
        put("head.indexToLocFormat", head.indexToLocFormat);
        put("head.flags", head.flags);
        put("head.lowestRecPPEM", head.lowestRecPPEM);
        put("head.fontDirectionHint", head.fontDirectionHint);
        put("head.magicNumber", head.magicNumber);
        dir.SeekToTable("hhea");
        const auto hhea = HheaTable::Read(r);
        // The keys follow the attribute names of fontTools, which says ascent and descent where
        // our struct says ascender and descender.
        put("hhea.ascent", hhea.ascender);
        put("hhea.descent", hhea.descender);
        put("hhea.lineGap", hhea.lineGap);
        put("hhea.advanceWidthMax", hhea.advanceWidthMax);
        put("hhea.minLeftSideBearing", hhea.minLeftSideBearing);
        put("hhea.minRightSideBearing", hhea.minRightSideBearing);
        put("hhea.xMaxExtent", hhea.xMaxExtent);
        put("hhea.caretSlopeRise", hhea.caretSlopeRise);
        put("hhea.caretSlopeRun", hhea.caretSlopeRun);
        put("hhea.caretOffset", hhea.caretOffset);
        put("hhea.numberOfHMetrics", hhea.numberOfHMetrics);
        dir.SeekToTable("maxp");
        const auto maxp = MaxpTable::Read(r);
        put("maxp.numGlyphs", maxp.numGlyphs);
        put("maxp.maxPoints", maxp.maxPoints);
        put("maxp.maxContours", maxp.maxContours);
        put("maxp.maxComponentDepth", maxp.maxComponentDepth);
        put("maxp.maxStackElements", maxp.maxStackElements);
        dir.SeekToTable("OS/2");
        const auto os2 = Os2Table::Read(r);
        put("OS/2.version", os2.version);
        put("OS/2.xAvgCharWidth", os2.xAvgCharWidth);
        put("OS/2.usWeightClass", os2.usWeightClass);
        put("OS/2.usWidthClass", os2.usWidthClass);
        put("OS/2.fsType", os2.fsType);
        put("OS/2.ySubscriptYSize", os2.ySubscriptYSize);
        put("OS/2.ySuperscriptYOffset", os2.ySuperscriptYOffset);
        put("OS/2.yStrikeoutSize", os2.yStrikeoutSize);
        put("OS/2.yStrikeoutPosition", os2.yStrikeoutPosition);
        put("OS/2.sFamilyClass", os2.sFamilyClass);
        put("OS/2.fsSelection", os2.fsSelection);
        put("OS/2.usFirstCharIndex", os2.usFirstCharIndex);
        put("OS/2.usLastCharIndex", os2.usLastCharIndex);
        put("OS/2.sTypoAscender", os2.sTypoAscender);
        put("OS/2.sTypoDescender", os2.sTypoDescender);
        put("OS/2.sTypoLineGap", os2.sTypoLineGap);
        put("OS/2.usWinAscent", os2.usWinAscent);
        put("OS/2.usWinDescent", os2.usWinDescent);
        put("OS/2.ulUnicodeRange1", os2.unicodeRange.r1);
        put("OS/2.ulUnicodeRange2", os2.unicodeRange.r2);
        put("OS/2.ulUnicodeRange3", os2.unicodeRange.r3);
        put("OS/2.ulUnicodeRange4", os2.unicodeRange.r4);
        // From here on the dump prints 0 for a field that an older OS/2 version does not have. Our
        // reader has to leave such a field at 0 as well.
        put("OS/2.ulCodePageRange1", os2.codePageRange.r1);
        put("OS/2.ulCodePageRange2", os2.codePageRange.r2);
        put("OS/2.sxHeight", os2.sxHeight);
        put("OS/2.sCapHeight", os2.sCapHeight);
        put("OS/2.usDefaultChar", os2.usDefaultChar);
        put("OS/2.usBreakChar", os2.usBreakChar);
        put("OS/2.usMaxContext", os2.usMaxContext);
        std::string panose;
        // Builds the same space-separated decimal list as the script's join, with no space before
        // the first number.
        for (uint8_t b : os2.panose.bytes) panose += (panose.empty() ? "" : " ") + std::to_string(b);
        got["OS/2.panose"] = panose;
        // All bytes are kept, including padding spaces. The dump side does not trim its values
        // either.
        got["OS/2.achVendID"] = std::string(os2.achVendID.begin(), os2.achVendID.end());
        dir.SeekToTable("post");
        // The post table does not state its own total size, so the length from the directory is
        // passed along.
        const auto post = PostTable::Read(r, dir.Find("post")->length);
        put("post.underlinePosition", post.underlinePosition);
        put("post.underlineThickness", post.underlineThickness);
        put("post.isFixedPitch", post.isFixedPitch);
        // The version is 16.16 with the minor digit in the top four fraction bits, so 0x00020000
        // gives 2.0 and 0x00025000 gives 2.5, the way Python prints the float.
        got["post.formatType"] = std::to_string(post.version >> 16) + "." + std::to_string((post.version >> 12) & 0xF);
        dir.SeekToTable("name");
        const auto names = SfntFontReader::ParseNameTable(r);
        for (int id : {1, 2, 4, 6}) {
            const auto* v = names.windows.Find(id, 0x409);
            // A missing name is an empty string on both sides, so an absent record compares equal
            // instead of failing the lookup.
            got["name." + std::to_string(id)] = v ? Utf8(*v) : "";
        }
        size_t pairs = 0;
        if (dir.HasTable("kern")) {
            dir.SeekToTable("kern");
            // Only the number of pairs is compared here; the values are checked against FreeType
            // in the test above.
            pairs = KernTable::Read(r, dir.Find("kern")->length).pairs.size();
        }
        put("kern.pairs", pairs);

        for (const auto& [key, value] : got) {
            const auto it = want.find(key);
            // An absent key stops the test, since the line below would otherwise dereference the
            // end iterator.
            ASSERT_NE(it, want.end()) << key;
            EXPECT_EQ(value, it->second) << key;
        }
    }
    EXPECT_GE(compared, 3);
}

// ---------------------------------------------------------------- GPOS kerning

// First-glyph advance of a two-letter text shaped by HarfBuzz at the em size (font units).
int HarfBuzzFirstAdvance(const std::string& path, const std::string& text, bool kerning) {
    // Ligatures and contextual alternates are switched off so that the two letters stay two
    // separate glyphs. HarfBuzz applies kern by default, so only the unkerned run has to name it.
    const std::string features = kerning ? "-liga,-clig,-calt" : "-kern,-liga,-clig,-calt";
    const std::string out = RunCommand("hb-shape --no-glyph-names --font-funcs=ot --features=" + features + " '" +
                                       path + "' '" + text + "' 2>/dev/null");
    // The first plus sign precedes the first glyph's advance and atoi stops at the next separator:
    // [36=0+1401|57=1+1401] gives 1401. No plus sign means that nothing was shaped, reported as
    // -1.
    const auto plus = out.find('+');
    return plus == std::string::npos ? -1 : std::atoi(out.c_str() + plus + 1);
}

// Takes the kerning of a pair as the first glyph's advance with kerning minus the one without, and
// expects GetPairKerning to give the same number.
TEST(InstalledFonts, PairKerningWithGposEqualsHarfBuzz) {
    if (RunCommand("hb-shape --version 2>&1").find("hb-shape") == std::string::npos)
        GTEST_SKIP() << "hb-shape is not installed";
    int compared = 0;
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
                             "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"}) {
        if (!fs::exists(path)) continue;
        SCOPED_TRACE(path);
        FontFaceDescriptor d;
        d.file.path = path;
        // The listed files are not collections, so the face is loaded without a name to select it
        // by.
        const auto face = SfntFontReader().LoadFace(d, u"");
        ASSERT_NE(face->gpos, nullptr);
        for (const char* pair : {"AV", "To", "Ty", "LT", "Yo", "WA", "P.", "Fa"}) {
            const int kerned = HarfBuzzFirstAdvance(path, pair, true);
            const int plain = HarfBuzzFirstAdvance(path, pair, false);
            // A failed run returns -1. Without this check two failed runs would subtract to 0 and
            // look like a pair without kerning.
            ASSERT_GE(plain, 0);
            EXPECT_EQ(face->GetAdvance(pair[0]), plain) << pair;
            EXPECT_EQ(face->GetPairKerning(pair[0], pair[1], true), kerned - plain) << pair;
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}

// ---------------------------------------------------------------- other outlines

TEST(InstalledFonts, OpenTypeCffFontsLoadWhenPresent) {
    std::error_code ec;
    int loaded = 0;
    // Unlike the other listing, this one descends into subfolders. A missing directory gives an
    // empty walk and ends in the skip below.
    for (const auto& e : fs::recursive_directory_iterator("/usr/share/fonts/opentype", ec)) {
        // At most four fonts are loaded to keep the test short. The order of the walk is
        // unspecified, so which four may differ between machines.
        if (e.path().extension() != ".otf" || loaded >= 4) continue;
        FontFaceDescriptor d;
        d.file.path = e.path().string();
        const auto face = SfntFontReader().LoadFace(d, u"");
        EXPECT_TRUE(face->cffOutlines) << e.path();
        // 0x41 is the letter A, so each font tried has to map it to a glyph with a positive width.
        EXPECT_GT(face->GetAdvance(0x41), 0);
        ++loaded;
    }
    if (loaded == 0) GTEST_SKIP() << "no OpenType CFF fonts installed";
}

}  // namespace
}  // namespace zelkar::fonts

namespace zelkar::fonts {
namespace {

// hhea, maxp, OS/2 and post written back reproduce the bytes they were read from.
TEST(InstalledFonts, TablesWrittenBackEqualTheFile) {
    int compared = 0;
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf"}) {
        if (!fs::exists(path)) continue;
        SCOPED_TRACE(path);
        SfntTableDirectory dir(FileStream::OpenRead(path));
        dir.ReadOrThrow();
        auto& r = dir.Reader();
        // Cuts the file's table to the length that was written, so extra bytes at the end of the
        // file's table are not compared. If the written form is longer than the table, nothing is
        // cut and the vectors differ.
        auto original = [&](const char* tag, size_t n) {
            auto bytes = dir.ReadTableBytes(tag);
            if (n < bytes.size()) bytes.resize(n);
            return bytes;
        };
        dir.SeekToTable("hhea");
        auto bytes = HheaTable::Read(r).ToBytes();
        EXPECT_EQ(bytes, original("hhea", bytes.size()));
        // Fetching the original bytes may move the shared reader, so each table is sought anew.
        dir.SeekToTable("maxp");
        bytes = MaxpTable::Read(r).ToBytes();
        EXPECT_EQ(bytes, original("maxp", bytes.size()));
        dir.SeekToTable("OS/2");
        bytes = Os2Table::Read(r).ToBytes();
        EXPECT_EQ(bytes, original("OS/2", bytes.size()));
        dir.SeekToTable("post");
        bytes = PostTable::Read(r, dir.Find("post")->length).ToBytes();
        EXPECT_EQ(bytes, original("post", bytes.size()));
        EXPECT_GT(bytes.size(), 1000u);  // version 2.0 with its names
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace zelkar::fonts

namespace zelkar::fonts {
namespace {

// Listing gives one descriptor per face that FreeType sees, with the same full names.
TEST(InstalledFonts, EnumerateFacesListsEveryFace) {
    // Runs over the same files as the FreeType comparison, but checks the descriptors from listing
    // instead of loaded faces.
    const auto files = InstalledFontFiles();
    if (files.empty()) GTEST_SKIP() << "no installed fonts";
    FreeTypeLibrary ft;
    for (const auto& path : files) {
        std::vector<FontFaceDescriptor> faces;
        SfntFontReader().EnumerateFaces(faces, FontFileEntry{path}, 3);
        FT_Face probe;
        ASSERT_EQ(FT_New_Face(ft.Get(), path.c_str(), -1, &probe), 0);
        const FT_Long count = probe->num_faces;
        FT_Done_Face(probe);
        // The counts must agree before the loop, since the FreeType index is used to index our
        // vector.
        ASSERT_EQ(faces.size(), static_cast<size_t>(count)) << path;
        for (FT_Long i = 0; i < count; ++i) {
            FT_Face face;
            ASSERT_EQ(FT_New_Face(ft.Get(), path.c_str(), i, &face), 0);
            // Comparing by index also fixes the order: descriptors have to come in the order of
            // the faces in the file.
            EXPECT_EQ(faces[static_cast<size_t>(i)].fullName, FullName(face)) << path;
            EXPECT_EQ(faces[static_cast<size_t>(i)].collectionMember, path.ends_with(".ttc"));
            const bool ftBold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
            // Only the bold bit is compared; the other style bits are not covered here.
            EXPECT_EQ((faces[static_cast<size_t>(i)].styleBits & kStyleBold) != 0, ftBold) << path;
            FT_Done_Face(face);
        }
    }
}

}  // namespace
}  // namespace zelkar::fonts
