#pragma once
// Reader of sfnt font files: TrueType, OpenType with CFF outlines and font
// collections. Loads one face into a FontFace, or lists the faces of a file.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fonts/big_endian_reader.hpp"
#include "fonts/character_map.hpp"
#include "fonts/font_face.hpp"
#include "fonts/sfnt_tables.hpp"
#include "fonts/sfnt_writer.hpp"
#include "util/lists.hpp"

namespace zelkar::fonts {

class GlyphContour;

struct SfntHeader {
    uint32_t version = 0;
    uint16_t numTables = 0;
    bool IsValid() const { return (version == 0x00010000 || version == 0x4F54544F) && numTables != 0; }
};

struct SfntTableRecord {
    std::string tag;
    uint32_t checksum = 0;
    uint32_t offset = 0;
    uint32_t length = 0;

    // Sum of the table's big-endian 32-bit words, a last partial word padded with zeros.
    static uint32_t ComputeChecksum(std::span<const uint8_t> bytes);
};

class SfntTableDirectory {
public:
    explicit SfntTableDirectory(std::shared_ptr<Stream> stream);

    // Reads a header and its records at the current position; false for an invalid header.
    bool Read();
    void ReadOrThrow();
    bool HasTable(const std::string& tag) const { return tables_.count(tag) != 0; }
    void SeekToTable(const std::string& tag);
    std::vector<uint8_t> ReadTableBytes(const std::string& tag);
    const SfntTableRecord* Find(const std::string& tag) const;

    BigEndianReader& Reader() { return reader_; }
    const SfntHeader& Header() const { return header_; }
    const std::map<std::string, SfntTableRecord>& Tables() const { return tables_; }

private:
    BigEndianReader reader_;
    SfntHeader header_;
    std::map<std::string, SfntTableRecord> tables_;
};

struct CollectionHeader {
    std::string tag;
    uint32_t version = 0;
    uint32_t numFonts = 0;
    std::vector<uint32_t> offsets;

    // Reads the header at offset 0; false unless it is a valid collection header.
    bool Read(BigEndianReader& reader);
    void SeekToFont(BigEndianReader& reader, uint32_t index) const;
};

class SfntFontReader {
public:
    std::shared_ptr<FontFace> LoadFace(const FontFaceDescriptor& descriptor, const std::u16string& fullName);
    std::shared_ptr<FontFace> LoadFaceFromStream(std::shared_ptr<Stream> stream, const std::u16string& fullName);
    void EnumerateFaces(std::vector<FontFaceDescriptor>& result, const FontFileEntry& entry, int32_t priority);

    static NameTable ParseNameTable(BigEndianReader& reader);
    // Style bits from OS/2 (or head) and the words of the subfamily name.
    static int32_t ReadStyleBits(const Os2Table& os2, const HeadTable& head, const NameTable& names);
    const SfntTableRecord& GetTableRecord(const std::string& tag) const;

    bool IsCollection() const { return isCollection_; }
    int32_t MemberIndex() const { return memberIndex_; }
    SfntTableDirectory* Directory() { return directory_.get(); }

    // Font writers and outline reading for one face; each opens the face's file
    // anew and closes it on every path.
    // A collection member (or single file) as a stand-alone file, tables unchanged.
    void ExtractFace(const FontFace* face, Stream* stream);
    // A TrueType font of the glyphs of glyphMap (old -> new ids 0 .. n - 1);
    // composite components are added to glyphMap. characterMap: code point -> new id.
    void WriteTrueTypeSubset(const FontFace* face, const IntSortedList<int32_t>* characterMap,
                             IntSortedList<int32_t>* glyphMap, Stream* stream, SfntOutputOptions& options,
                             bool rewriteOs2);
    // The face's CFF program with the charstrings of unused glyphs emptied,
    // alone (bareCff) or in an OpenType font.
    void WriteCffSubset(const FontFace* face, const IntSortedList<int32_t>* usedGlyphs, Stream* stream, bool bareCff,
                        SfntOutputOptions& options);
    // The outline of every glyph of glyphMap (old -> new), keyed by new id order.
    std::map<int32_t, GlyphContour> ReadSubsetOutlines(const FontFace* face, const IntSortedList<int32_t>* glyphMap);

    // The optional table whose presence descriptors record.
    static constexpr const char* kDescriptorTableTag = "GPOS";

private:
    std::shared_ptr<Stream> OpenFaceFile(const FontFace& face);
    void BuildGlyphTables(const IntSortedList<int32_t>* characterMap, IntSortedList<int32_t>& glyphMap,
                          SfntOutputOptions& options);
    void CopyCommonTables(SfntOutputOptions& options, bool rewriteOs2);
    bool CopyTableIfPresent(SfntOutputOptions& options, const std::string& tag);
    void CopyGlyphIndependentTables(SfntOutputOptions& options);
    void AddCffTables(SfntOutputOptions& options, std::vector<uint8_t> cffTable);

    void SelectMember(const std::u16string& fullName);
    int32_t FindMemberByFullName(const CollectionHeader& header, const std::u16string& fullName);
    void ReadTables();
    std::shared_ptr<FontFace> BuildFace();
    FontFaceDescriptor CreateDescriptor(const FontFileEntry& entry, bool collectionMember, int32_t priority);
    void CreateAlternateMappers(FontFace& face) const;

    std::unique_ptr<SfntTableDirectory> directory_;
    bool isCollection_ = false;
    int32_t memberIndex_ = 0;
    bool longOffsetsWritten_ = false;

    std::optional<HeadTable> head_;
    std::optional<NameTable> name_;
    std::optional<Os2Table> os2_;
    std::optional<HheaTable> hhea_;
    std::optional<VheaTable> vhea_;
    std::optional<MaxpTable> maxp_;
    std::optional<HmtxTable> hmtx_;
    std::optional<VmtxTable> vmtx_;
    std::optional<CmapTable> cmap_;
    std::optional<PostTable> post_;
    KerningPairMap kern_;
    std::shared_ptr<GsubTable> gsub_;
    std::shared_ptr<GposTable> gpos_;
    std::optional<HdmxTable> hdmx_;
};

}  // namespace zelkar::fonts
