#pragma once
// Character maps: the cmap subtable of a face, and code point -> glyph
// lookups with alternate codes.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "fonts/big_endian_reader.hpp"
#include "fonts/font_name_tables.hpp"
#include "fonts/sfnt_tables.hpp"

namespace zelkar::fonts {

// Code point -> glyph id, ascending by code point.
using CodePointMap = std::map<int32_t, int32_t>;

struct CmapEncodingRecord {
    uint16_t platformId = 0;
    uint16_t encodingId = 0;
    uint16_t format = 0;
    int64_t offset = 0;  // absolute stream position of the subtable
};

class CmapTable {
public:
    enum class Kind { Format4, Format12 };

    static CmapTable Read(BigEndianReader& reader);
    // Chooses the subtable to read among the encoding records, or none.
    static const CmapEncodingRecord* SelectSubtable(const std::vector<CmapEncodingRecord>& records);
    // A complete cmap table holding the code point map.
    std::vector<uint8_t> ToBytes() const;

    Kind kind = Kind::Format4;
    CodePointMap codePoints;
    uint32_t language = 0;
    uint16_t platformId = 3;
    uint16_t encodingId = 1;

    bool IsSymbolSubtable() const { return kind == Kind::Format4 && platformId == 3 && encodingId == 0; }
};

// Subtable writers, one segment or group per mapped code.
std::vector<uint8_t> WriteCmapFormat4(const CodePointMap& codes, uint16_t language);
std::vector<uint8_t> WriteCmapFormat12(const CodePointMap& codes, uint32_t language);

struct GlyphEntry {
    int32_t glyphId = 0;
    int16_t advanceWidth = 0;
    int16_t leftSideBearing = 0;
    int16_t advanceHeight = 0;
    int16_t topSideBearing = 0;
    std::vector<int32_t> codePoints;  // codes mapped to this glyph, in mapping order

    int32_t GetFirstCharacter() const { return codePoints.empty() ? 0 : codePoints.front(); }
};

class CharacterMap {
public:
    static std::shared_ptr<CharacterMap> Build(const CmapTable& cmap, const HmtxTable& hmtx, const VmtxTable* vmtx,
                                               int32_t numGlyphs);

    void AddMapping(int32_t codePoint, int32_t glyph);
    void AddMapper(const AlternateCodeMapper* mapper) { mappers_.push_back(mapper); }

    // The glyph of the code point, else of its first alternate code with one; none otherwise.
    const GlyphEntry* FindGlyph(int32_t codePoint) const;
    const GlyphEntry* TryGetGlyph(int32_t codePoint, bool useAlternates) const;
    // Glyph 0, else the space glyph; an invalid-operation error without either.
    const GlyphEntry& GetDefaultGlyph() const;
    std::vector<int32_t> GetAlternateCodes(int32_t codePoint) const;

    const GlyphEntry* GlyphById(int32_t glyph) const;
    int32_t GlyphCount() const { return static_cast<int32_t>(glyphs_.size()); }
    size_t MappedCodeCount() const { return codeMap_.size(); }
    // Every mapped code point with its glyph, in no particular order.
    const std::unordered_map<int32_t, const GlyphEntry*>& CodeMap() const { return codeMap_; }

private:
    std::vector<GlyphEntry> glyphs_;
    std::unordered_map<int32_t, const GlyphEntry*> codeMap_;
    std::vector<const AlternateCodeMapper*> mappers_;
};

}  // namespace zelkar::fonts
