#pragma once
// One loaded font face: metrics, names, character map, kerning and layout
// tables, built once by the sfnt reader and then only read.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fonts/character_map.hpp"
#include "fonts/sfnt_tables.hpp"

namespace zelkar::fonts {

class FontSubsetBuilder;
class GposTable;
class GsubTable;

// One font file found in a font folder.
struct FontFileEntry {
    std::optional<std::string> path;  // UTF-8
    bool Exists() const;
};

struct IgnoreCaseLess {
    bool operator()(const std::u16string& a, const std::u16string& b) const;
};
using IgnoreCaseStringSet = std::set<std::u16string, IgnoreCaseLess>;

// One face of a font file, without its glyph data.
struct FontFaceDescriptor {
    FontFileEntry file;
    std::optional<std::u16string> fullName;
    std::optional<std::u16string> familyName;
    IgnoreCaseStringSet fullNames;
    IgnoreCaseStringSet familyNames;
    std::optional<std::u16string> version;
    Panose panose;
    UnicodeRangeSet unicodeRanges;
    CodePageRange codePageRange;
    int32_t styleBits = 0;
    int32_t priority = 0;
    bool collectionMember = false;
    bool hasOptionalTable = false;
};

struct LineMetrics {
    int32_t ascent = 0;
    int32_t descent = 0;  // positive below the baseline
    int32_t lineSpacing = 0;
};

// Style bits of a face.
enum FontStyleBits : int32_t { kStyleBold = 1, kStyleItalic = 2, kStyleUnderline = 4, kStyleStrikeout = 8 };

class FontFace : public std::enable_shared_from_this<FontFace> {
public:
    // Advance of the text at the size, in units of the size.
    float MeasureText(std::u16string_view text, bool kerning, int32_t followingCodePoint, bool useGpos,
                      bool& kerningApplied, float size) const;
    int32_t GetAdvance(int32_t codePoint) const;
    int32_t GetKerning(int32_t codePoint, int32_t next, bool kerning, bool useGpos, bool& applied) const;
    int32_t GetPairKerning(int32_t codePoint, int32_t next, bool useGpos) const;
    int32_t GetKernTableValue(int32_t leftGlyph, int32_t rightGlyph) const;
    bool HasGlyph(int32_t codePoint) const;
    std::u16string GetTypefaceKey() const;
    std::u16string GetOutlineKey() const;
    std::u16string NormalizeToCmapChars(std::u16string_view text) const;
    std::optional<std::string> GetFilePath() const;
    // Joins the parts with the key separator; a missing part adds nothing.
    static std::u16string JoinKeyParts(const std::vector<std::optional<std::u16string>>& parts);
    // A builder recording the glyphs used from this face: the whole font, a CFF
    // subset (cffOption: bare CFF data) or a TrueType subset (trueTypeOption:
    // rewrite OS/2).
    std::shared_ptr<FontSubsetBuilder> CreateSubsetBuilder(bool wholeFont, bool cffOption, bool trueTypeOption) const;
    // Fills the family, subfamily, full and PostScript names.
    void FillNames(const NameTable& names);

    CmapTable cmap;
    std::u16string familyName;
    std::u16string subfamilyName;
    std::u16string fullName;
    std::optional<std::u16string> postScriptName;
    IgnoreCaseStringSet familyNames;
    std::shared_ptr<CharacterMap> characterMap;
    std::optional<FontFaceDescriptor> file;
    KerningPairMap kerningPairs;
    std::optional<std::map<int32_t, int32_t>> glyphToCid;
    UnicodeRangeSet unicodeRanges;
    LineMetrics horizontalLineMetrics;
    LineMetrics typoLineMetrics;
    LineMetrics lineMetrics;
    Os2Table os2;
    CodePageRange codePageRange;
    Panose panose;
    PostTable post;
    std::shared_ptr<GsubTable> gsub;
    std::shared_ptr<GposTable> gpos;
    std::optional<HdmxTable> hdmx;
    int32_t styleBits = 0;
    int32_t unitsPerEm = 0;
    int32_t strikeoutSize = 0, strikeoutPosition = 0;
    int32_t superscriptYSize = 0, superscriptYOffset = 0;
    int32_t subscriptYSize = 0, subscriptYOffset = 0;
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int32_t capHeight = 0;
    int32_t averageCharWidth = 0;
    float italicAngle = 0;
    int32_t collectionIndex = 0;
    int32_t cjkExternalLeading = 0;
    int32_t underlinePosition = 0, underlineThickness = 0;
    bool shortOffsets = false;
    bool middleEastCharset = false, charset179 = false, arabicCharset = false;
    bool cffOutlines = false;
    bool printPreviewEmbeddingOnly = false;
    bool cidKeyed = false;
    bool symbol = false;
    bool collectionMember = false;
    bool regularWeight = false;
    bool cjk = false;
    bool proportionalCjkPunctuation = false;
    bool fixedPitchFamily = false;
    bool typoMetricsUsed = false;

private:
    const GlyphEntry& GlyphOrDefault(int32_t codePoint) const;
    std::u16string CachedKey(std::optional<std::u16string>& cache) const;
    mutable std::mutex keyLock_;
    mutable std::optional<std::u16string> typefaceKey_;
    mutable std::optional<std::u16string> outlineKey_;
};

// The loaded faces of one family by style.
class FontFamilyEntry {
public:
    FontFamilyEntry(std::u16string familyKey, const std::vector<std::shared_ptr<FontFace>>& faces);
    std::shared_ptr<FontFace> FindFace(int32_t styleBits, bool exactOnly) const;
    void Dispose() { faces_.clear(); }
    const std::u16string& FamilyKey() const { return familyKey_; }

private:
    std::u16string familyKey_;
    std::vector<std::pair<int32_t, std::shared_ptr<FontFace>>> faces_;  // in insertion order
};

}  // namespace zelkar::fonts
