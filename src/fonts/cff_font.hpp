#pragma once
// A CFF font program read from the 'CFF ' table of an OpenType font:
// structure parsed, charstrings and subroutines kept as opaque bytes.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "fonts/big_endian_reader.hpp"
#include "fonts/cff_dict.hpp"
#include "fonts/cff_index.hpp"
#include "util/lists.hpp"

namespace zelkar::fonts {

// The header bytes, hdrSize of them, verbatim.
struct CffHeader {
    std::vector<uint8_t> bytes;
    uint8_t Major() const { return bytes.size() > 0 ? bytes[0] : 0; }
    uint8_t Minor() const { return bytes.size() > 1 ? bytes[1] : 0; }
    uint8_t HeaderSize() const { return bytes.size() > 2 ? bytes[2] : 0; }
    uint8_t OffSize() const { return bytes.size() > 3 ? bytes[3] : 0; }
};

struct CffCharset {
    // Glyph number -> SID (name-keyed) or CID (CID-keyed); glyph 0 maps to 0.
    std::map<int32_t, int32_t> glyphToId;
    // The charset data verbatim, format byte first.
    std::vector<uint8_t> bytes;
};

class CffEncoding {
public:
    virtual ~CffEncoding() = default;
};

// Standard (0) or Expert (1): no data in the program.
class CffPredefinedEncoding final : public CffEncoding {
public:
    explicit CffPredefinedEncoding(int32_t encodingId) : id(encodingId) {}
    int32_t id;
};

class CffCustomEncoding final : public CffEncoding {
public:
    explicit CffCustomEncoding(std::vector<uint8_t> data) : bytes(std::move(data)) {}
    std::vector<uint8_t> bytes;
};

struct CffFdSelect {
    std::vector<uint8_t> bytes;
};

class CffFont {
public:
    virtual ~CffFont() = default;
    virtual bool IsCidKeyed() const = 0;
    int32_t GlyphCount() const { return charStrings.count; }
    // Writes the whole program with every block laid out anew; the offsets in
    // the DICTs are recomputed (the DICTs are changed in place).
    virtual void WriteTo(BigEndianWriter& writer) = 0;

    CffHeader header;
    CffIndex nameIndex;
    CffDict topDict;
    CffIndex stringIndex;
    CffIndex globalSubrIndex;
    CffIndex charStrings;
    std::optional<CffCharset> charset;
};

class CffNameKeyedFont final : public CffFont {
public:
    bool IsCidKeyed() const override { return false; }
    void WriteTo(BigEndianWriter& writer) override;
    CffDict privateDict;
    std::optional<CffIndex> localSubrIndex;
    std::shared_ptr<CffEncoding> encoding;
};

class CffCidFont final : public CffFont {
public:
    bool IsCidKeyed() const override { return true; }
    void WriteTo(BigEndianWriter& writer) override;
    CffFdSelect fdSelect;
    // Parallel arrays indexed by font DICT number.
    std::vector<CffDict> fontDicts;
    std::vector<CffDict> privateDicts;
    std::vector<std::optional<CffIndex>> localSubrIndexes;
};

class CffFontReader {
public:
    // Reads the CFF program of a table at offset (from the start of the file)
    // with the given length. A table that claims more bytes than the file has
    // is read as far as it goes.
    static std::shared_ptr<CffFont> Read(BigEndianReader& reader, uint32_t offset, uint32_t length);
    // Reads a CFF program held in memory.
    static std::shared_ptr<CffFont> Read(std::span<const uint8_t> program);

    // Replaces every charstring whose glyph number is not a key of glyphs by
    // the empty charstring (endchar); the glyph count stays.
    static void SubsetCharStrings(CffFont& font, const IntSortedList<int32_t>& glyphs);
    // The written program as bytes.
    static std::vector<uint8_t> ToBytes(CffFont& font);
    // An INDEX holding the Top DICT's bytes.
    static void WriteTopDictIndex(const CffFont& font, BigEndianWriter& writer);
};

}  // namespace zelkar::fonts
