/*
 * Turns recipes with usable defaults into the bytes of a font or collection, which LoadBytes feeds
 * to the real SfntFontReader. Data flows one way: a recipe becomes a map from tag to table bytes,
 * SfntBytes puts a directory in front of these, and BuildCollection joins several such fonts.
 * Offsets are computed ahead from the known header sizes, so each builder must write exactly the
 * bytes it has counted. Checksums and search fields are left at zero. A test changes recipe
 * fields, or replaces and drops whole tables, to get the case it needs.
 */
#pragma once
// Builds small sfnt fonts in memory for the font reader tests.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fonts/sfnt_font_reader.hpp"
#include "util/stream.hpp"

namespace zelkar::fonts::testing {

// Big-endian byte builder for hand-made fonts and tables.
class Bytes {
public:
    // Keeps only the low eight bits, and the wider writers rely on that: U16(0x12345) writes 23
    // 45. Returning the object allows calls to be chained in field order.
    Bytes& U8(uint32_t v) {
        data.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Bytes& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    Bytes& U32(uint32_t v) { return U16(v >> 16).U16(v & 0xFFFF); }
    // Reads exactly four characters, so the tag must not be shorter.
    Bytes& Tag(const char* t) {
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(t[i]));
        return *this;
    }
    Bytes& Append(const std::vector<uint8_t>& b) {
        data.insert(data.end(), b.begin(), b.end());
        return *this;
    }
    Bytes& Append(const Bytes& b) { return Append(b.data); }
    Bytes& Zeros(size_t n) {
        data.insert(data.end(), n, 0);
        return *this;
    }
    size_t Size() const { return data.size(); }
    // Overwrites a 16-bit value at a position.
    void PutU16(size_t at, uint32_t v) {
        // Bounds are checked by at(), so this changes existing bytes and never grows the buffer;
        // both positions must already have been written.
        data.at(at) = static_cast<uint8_t>(v >> 8);
        data.at(at + 1) = static_cast<uint8_t>(v);
    }
    std::vector<uint8_t> data;
};

struct NameRecord {
    uint16_t platform, encoding, language, nameId;
    std::u16string value;
};

// Writes header and records to one buffer and the strings to another, then joins them. The string
// area starts at 6 + 12 per record, so at byte 30 for two records, and each record's offset counts
// from there.
inline std::vector<uint8_t> NameTableBytes(const std::vector<NameRecord>& records) {
    Bytes strings;
    Bytes t;
    t.U16(0).U16(static_cast<uint32_t>(records.size())).U16(static_cast<uint32_t>(6 + 12 * records.size()));
    for (const auto& r : records) {
        const size_t offset = strings.data.size();
        // Platform 1 strings take one byte per character and lose anything above 0xFF; other
        // platforms take two bytes, big-endian.
        if (r.platform == 1) {
            for (char16_t c : r.value) strings.U8(c);
        } else {
            for (char16_t c : r.value) strings.U16(c);
        }
        t.U16(r.platform).U16(r.encoding).U16(r.language).U16(r.nameId);
        // The length is in bytes, not characters: "Regular" on platform 3 gives 14.
        t.U16(static_cast<uint32_t>(strings.data.size() - offset)).U16(static_cast<uint32_t>(offset));
    }
    return t.Append(strings.data).data;
}

struct Os2Fields {
    uint16_t version = 3;
    uint16_t weight = 400;
    uint16_t fsType = 0;
    uint16_t fsSelection = 0x40;
    int16_t typoAscender = 800, typoDescender = -200, typoLineGap = 90;
    int16_t winAscent = 900, winDescent = 300;
    uint32_t unicodeRange1 = 1, unicodeRange2 = 0;
    uint32_t codePage1 = 1;
    int16_t capHeight = 700;
};

// The version decides the length: 78 bytes for version 0, 86 for version 1 and 96 from version 2
// on. Accordingly codePage1 is ignored below version 1 and capHeight below version 2.
inline std::vector<uint8_t> Os2TableBytes(const Os2Fields& f) {
    Bytes t;
    t.U16(f.version).U16(500).U16(f.weight).U16(5).U16(f.fsType);
    for (int i = 0; i < 11; ++i) t.U16(static_cast<uint16_t>(10 + i));
    for (int i = 0; i < 10; ++i) t.U8(static_cast<uint8_t>(i + 1));
    t.U32(f.unicodeRange1).U32(f.unicodeRange2).U32(0).U32(0);
    t.Tag("TEST");
    t.U16(f.fsSelection).U16(0x20).U16(0xFFFF);
    // The casts keep the two's complement bits of negative values, so -200 is written as 0xFF38.
    t.U16(static_cast<uint16_t>(f.typoAscender)).U16(static_cast<uint16_t>(f.typoDescender));
    t.U16(static_cast<uint16_t>(f.typoLineGap)).U16(static_cast<uint16_t>(f.winAscent));
    t.U16(static_cast<uint16_t>(f.winDescent));
    if (f.version >= 1) t.U32(f.codePage1).U32(0);
    if (f.version >= 2) t.U16(500).U16(static_cast<uint16_t>(f.capHeight)).U16(0).U16(32).U16(2);
    return t.data;
}

// A format-4 subtable with one segment per (code, glyph) pair, plus 0xFFFF.
inline std::vector<uint8_t> Format4Subtable(const std::vector<std::pair<uint16_t, uint16_t>>& map) {
    CodePointMap codes;
    // If a code occurs twice in the list, the later glyph wins.
    for (auto [c, g] : map) codes[c] = g;
    return WriteCmapFormat4(codes, 0);
}

inline std::vector<uint8_t> Format12Subtable(const std::vector<std::pair<uint32_t, uint32_t>>& map) {
    CodePointMap codes;
    // The map holds signed 32-bit values, so codes and glyphs must stay below 0x80000000, which
    // every Unicode code point does.
    for (auto [c, g] : map) codes[static_cast<int32_t>(c)] = static_cast<int32_t>(g);
    return WriteCmapFormat12(codes, 0);
}

struct CmapSubtableRecipe {
    uint16_t platform, encoding;
    std::vector<uint8_t> bytes;
};

inline std::vector<uint8_t> CmapTableBytes(const std::vector<CmapSubtableRecipe>& subtables) {
    Bytes t;
    t.U16(0).U16(static_cast<uint32_t>(subtables.size()));
    // Offsets count from the start of the cmap table, past 4 header bytes and 8 per record. With
    // two subtables the first lies at 20, and if it has 40 bytes the second lies at 60. The bodies
    // must be appended in record order for this to hold.
    uint32_t offset = 4 + 8 * static_cast<uint32_t>(subtables.size());
    for (const auto& s : subtables) {
        t.U16(s.platform).U16(s.encoding).U32(offset);
        offset += static_cast<uint32_t>(s.bytes.size());
    }
    for (const auto& s : subtables) t.Append(s.bytes);
    return t.data;
}

struct KernSubtableRecipe {
    uint16_t coverage;
    std::vector<std::tuple<uint16_t, uint16_t, int16_t>> pairs;
};

// Pairs are written in the order given, without sorting, so a test that needs them sorted must
// list them that way.
inline std::vector<uint8_t> KernTableBytes(const std::vector<KernSubtableRecipe>& subtables) {
    Bytes t;
    t.U16(0).U16(static_cast<uint32_t>(subtables.size()));
    for (const auto& s : subtables) {
        const auto n = static_cast<uint32_t>(s.pairs.size());
        // The length covers the 14 header bytes and 6 per pair, so 26 for two pairs. It is a
        // 16-bit field and wraps above 10920 pairs.
        t.U16(0).U16(14 + 6 * n).U16(s.coverage).U16(n).U16(0).U16(0).U16(0);
        for (auto [l, r, v] : s.pairs) t.U16(l).U16(r).U16(static_cast<uint16_t>(v));
    }
    return t.data;
}

// A small TrueType font: glyph g has advance advances[g]; tables can be replaced or removed.
struct FontRecipe {
    uint16_t unitsPerEm = 2048;
    // The number of entries is also the glyph count. The default cmap refers to glyphs 1 to 3, so
    // a shorter list needs another cmap as well.
    std::vector<uint16_t> advances = {600, 1000, 1366, 1366};
    std::vector<NameRecord> names = {
        {3, 1, 1033, 1, u"Test Sans"},
        {3, 1, 1033, 2, u"Regular"},
        {3, 1, 1033, 4, u"Test Sans Regular"},
        {3, 1, 1033, 6, u"TestSans-Regular"},
    };
    Os2Fields os2;
    int16_t caretRise = 1, caretRun = 0;
    int16_t hheaAscender = 900, hheaDescender = -300, hheaLineGap = 0;
    std::vector<CmapSubtableRecipe> cmap = {{3, 1, Format4Subtable({{0x20, 1}, {0x41, 2}, {0x56, 3}})}};
    std::map<std::string, std::vector<uint8_t>> extraTables;
    std::vector<std::string> dropTables;
    uint32_t version = 0x00010000;
};

// Builds the eight standard tables from the recipe; outlines are present only if a test adds them
// as extra tables. The size of the advance list goes into hhea, maxp and hmtx alike, which keeps
// the three in agreement.
inline std::map<std::string, std::vector<uint8_t>> FontTables(const FontRecipe& recipe) {
    std::map<std::string, std::vector<uint8_t>> tables;
    Bytes head;
    head.U32(0x00010000).U32(0x00010000).U32(0).U32(0x5F0F3CF5).U16(0).U16(recipe.unitsPerEm);
    head.Zeros(16).U16(static_cast<uint16_t>(-100)).U16(static_cast<uint16_t>(-300)).U16(1900).U16(1800);
    head.U16(0).U16(8).U16(2).U16(0).U16(0);
    tables["head"] = head.data;
    tables["name"] = NameTableBytes(recipe.names);
    tables["OS/2"] = Os2TableBytes(recipe.os2);
    Bytes hhea;
    hhea.U32(0x00010000).U16(static_cast<uint16_t>(recipe.hheaAscender)).U16(static_cast<uint16_t>(recipe.hheaDescender));
    hhea.U16(static_cast<uint16_t>(recipe.hheaLineGap)).U16(2000).U16(0).U16(0).U16(1900);
    hhea.U16(static_cast<uint16_t>(recipe.caretRise)).U16(static_cast<uint16_t>(recipe.caretRun)).U16(0);
    hhea.Zeros(8).U16(0).U16(static_cast<uint32_t>(recipe.advances.size()));
    tables["hhea"] = hhea.data;
    Bytes maxp;
    maxp.U32(0x00005000).U16(static_cast<uint32_t>(recipe.advances.size()));
    tables["maxp"] = maxp.data;
    Bytes hmtx;
    for (uint16_t a : recipe.advances) hmtx.U16(a).U16(10);
    tables["hmtx"] = hmtx.data;
    tables["cmap"] = CmapTableBytes(recipe.cmap);
    Bytes post;
    post.U32(0x00030000).U32(0).U16(static_cast<uint16_t>(-150)).U16(50).Zeros(20);
    tables["post"] = post.data;
    // Extra tables replace built ones with the same tag. Dropping comes last, so a tag in both
    // lists ends up absent, and dropping an unknown tag does nothing.
    for (const auto& [tag, bytes] : recipe.extraTables) tables[tag] = bytes;
    for (const auto& tag : recipe.dropTables) tables.erase(tag);
    return tables;
}

// Lays out the tables after a directory at base (tables in reverse tag order).
inline std::vector<uint8_t> SfntBytes(const std::map<std::string, std::vector<uint8_t>>& tables, uint32_t version,
                                      uint32_t base = 0) {
    // Table offsets count from the start of the file, not of this font, which is why a collection
    // member passes its own position as base. The first body follows 12 header bytes and 16 per
    // table: at 140 for eight tables and base 0.
    Bytes out;
    out.U32(version).U16(static_cast<uint32_t>(tables.size())).U16(0).U16(0).U16(0);
    uint32_t offset = base + 12 + 16 * static_cast<uint32_t>(tables.size());
    std::vector<const std::vector<uint8_t>*> bodies;
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        out.Tag(it->first.c_str()).U32(0).U32(offset).U32(static_cast<uint32_t>(it->second.size()));
        // The directory keeps the true length while the offset moves on to the next multiple of
        // four, so a 54-byte head takes up 56. The padding loop below must round the same way.
        offset += static_cast<uint32_t>((it->second.size() + 3) & ~size_t{3});
        // Only pointers are kept; they stay valid because the map is not changed here.
        bodies.push_back(&it->second);
    }
    for (const auto* b : bodies) {
        out.Append(*b);
        while (out.data.size() % 4) out.U8(0);
    }
    return out.data;
}

inline std::vector<uint8_t> BuildFont(const FontRecipe& recipe) { return SfntBytes(FontTables(recipe), recipe.version); }

// A collection of the given members (version 1).
inline std::vector<uint8_t> BuildCollection(const std::vector<FontRecipe>& members) {
    Bytes out;
    out.Tag("ttcf").U32(0x00010000).U32(static_cast<uint32_t>(members.size()));
    // The first member follows 12 header bytes and one 4-byte offset per member, so at 20 for two
    // members. Each font has to be built at its final offset, and its padded size then gives the
    // place of the next.
    uint32_t offset = 12 + 4 * static_cast<uint32_t>(members.size());
    std::vector<std::vector<uint8_t>> bodies;
    for (const auto& m : members) {
        out.U32(offset);
        bodies.push_back(SfntBytes(FontTables(m), m.version, offset));
        offset += static_cast<uint32_t>(bodies.back().size());
    }
    for (const auto& b : bodies) out.Append(b);
    return out.data;
}

// The reader ends with the call, while the returned face lives on through its shared pointer.
inline std::shared_ptr<FontFace> LoadBytes(const std::vector<uint8_t>& bytes, const std::u16string& fullName = u"") {
    SfntFontReader reader;
    return reader.LoadFaceFromStream(std::make_shared<MemoryStream>(bytes, false, false), fullName);
}

}  // namespace zelkar::fonts::testing
