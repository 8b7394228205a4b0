// sfnt files written from tables, and the face writers of the sfnt reader:
// collection members extracted, TrueType and CFF subsets, subset outlines.

#include <algorithm>
#include <bit>
#include <map>

#include "fonts/cff_font.hpp"
#include "fonts/glyph_outline.hpp"
#include "fonts/sfnt_font_reader.hpp"
#include "fonts/sfnt_writer.hpp"
#include "util/errors.hpp"
#include "util/stream.hpp"

namespace zelkar::fonts {

namespace {


// The tables of a TrueType subset whose content does not depend on glyph numbering.
constexpr const char* kGlyphIndependentTables[] = {"cvt ", "fpgm", "prep"};

// Byte offset of indexToLocFormat in head.
constexpr size_t kIndexToLocFormatOffset = 50;

// The list is sorted by key, so each entry belongs at the end of the map and the hint spares a
// search.
std::map<int32_t, int32_t> ToStdMap(const IntSortedList<int32_t>& list) {
    std::map<int32_t, int32_t> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.emplace_hint(out.end(), list.GetKeyAt(i), list.GetValueAt(i));
    return out;
}

// The directory checksum of head counts its checkSumAdjustment (bytes 8-11)
// as zero, as OpenType defines it; the table bytes stay as given.
uint32_t TableChecksum(const std::string& tag, const std::vector<uint8_t>& bytes) {
    // A head shorter than 12 bytes does not hold the whole adjustment field, so it is summed as it
    // stands.
    if (tag != "head" || bytes.size() < 12) return SfntTableRecord::ComputeChecksum(bytes);
    std::vector<uint8_t> copy = bytes;
    std::fill(copy.begin() + 8, copy.begin() + 12, uint8_t{0});
    return SfntTableRecord::ComputeChecksum(copy);
}

}  // namespace

// ---------------------------------------------------------------- SfntWriter

void SfntOutputOptions::AddTable(const std::string& tag, std::vector<uint8_t> bytes) {
    // SfntWriter::Write takes exactly four bytes from the tag, so a shorter one would be read past
    // its end.
    if (tag.size() != 4) ThrowArgument("tag", "A table tag has four characters.");
    // An existing table is never replaced. A caller with its own version of a table must add it
    // instead of the copied one, not after it.
    if (!tables_.emplace(tag, std::move(bytes)).second)
        ThrowArgument("tag", "The table '" + tag + "' is already part of the font.");
}

// Gives write access to a table already added, which lets WriteTrueTypeSubset patch head in place.
// An absent tag throws, so test HasTable first where the table is optional.
std::vector<uint8_t>& SfntOutputOptions::TableBytes(const std::string& tag) {
    const auto it = tables_.find(tag);
    if (it == tables_.end()) ThrowArgument("tag", "The font has no table '" + tag + "'.");
    return it->second;
}

uint32_t SfntTableRecord::ComputeChecksum(std::span<const uint8_t> bytes) {
    uint32_t sum = 0;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        uint32_t word = 0;
        // Bytes past the end count as zero in the low positions. The bytes 01 02 03 04 05 form
        // 0x01020304 and 0x05000000, which sum to 0x06020304. The sum wraps modulo 2^32.
        for (size_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < bytes.size() ? bytes[i + k] : 0u);
        sum += word;
    }
    return sum;
}

// Writes in two passes over the same container: first the directory, with offsets worked out in
// advance, then the data. Both passes must use the same order and padding, or the offsets would
// point at the wrong bytes.
void SfntWriter::Write(const SfntOutputOptions& options, Stream& stream) {
    // Directory offsets count from the start of the file, so they would be wrong if the font began
    // further into the stream.
    if (stream.Position() != 0) throw InvalidOperationException("An sfnt font is written from the start of its stream.");
    const auto& tables = options.Tables();
    if (tables.size() > 0xFFFF) throw InvalidOperationException("An sfnt font holds at most 65535 tables.");
    const auto n = static_cast<uint32_t>(tables.size());
    // The search fields rest on the largest power of two not above the table count. Ten tables
    // give power 8, searchRange 128, entrySelector 3 and a last field of 160 - 128 = 32. Without
    // tables the fields stay zero.
    const uint32_t power = n == 0 ? 0 : std::bit_floor(n);
    const uint32_t searchRange = 16 * power;
    const uint32_t entrySelector = power == 0 ? 0 : static_cast<uint32_t>(std::bit_width(power) - 1);

    BigEndianWriter w(stream);
    w.WriteUInt32(options.version);
    w.WriteUInt16(static_cast<uint16_t>(n));
    w.WriteUInt16(static_cast<uint16_t>(searchRange));
    w.WriteUInt16(static_cast<uint16_t>(entrySelector));
    w.WriteUInt16(static_cast<uint16_t>(16 * n - searchRange));

    // The data begins after the 12-byte header and one 16-byte record per table, at 172 for ten
    // tables.
    uint64_t offset = 12 + 16 * uint64_t{n};
    for (const auto& [tag, bytes] : tables) {
        // The sum is held in 64 bits and tested before the cast below, which would otherwise cut
        // off an offset above 32 bits.
        if (offset + bytes.size() > 0xFFFFFFFFull) throw InvalidOperationException("The font exceeds 4 GB.");
        w.WriteBytes(std::span(reinterpret_cast<const uint8_t*>(tag.data()), 4));
        w.WriteUInt32(TableChecksum(tag, bytes));
        w.WriteUInt32(static_cast<uint32_t>(offset));
        w.WriteUInt32(static_cast<uint32_t>(bytes.size()));
        // The record states the true length, while the next offset is rounded up to a multiple of
        // four: a table of 54 bytes advances it by 56.
        offset += (bytes.size() + 3) & ~uint64_t{3};
    }
    static constexpr uint8_t kZeros[3] = {0, 0, 0};
    for (const auto& entry : tables) {
        const auto& bytes = entry.second;
        w.WriteBytes(bytes);
        // Matches the rounding used for the offsets: 54 bytes need two zeros. The outer remainder
        // turns 4 into 0 for a length that is already a multiple of four.
        const size_t pad = (4 - bytes.size() % 4) % 4;
        w.WriteBytes(std::span(kZeros, pad));
    }
}

// ---------------------------------------------------------------- face writers

std::shared_ptr<Stream> SfntFontReader::OpenFaceFile(const FontFace& face) {
    // Only attaches a new directory to the stream; no records are read yet. Callers put the
    // returned stream in a StreamCloser and call SelectMember before using any table.
    const auto path = face.GetFilePath();
    if (!path) throw InvalidOperationException("The face has no font file.");
    auto stream = FileStream::OpenRead(*path);
    directory_ = std::make_unique<SfntTableDirectory>(stream);
    return stream;
}

void SfntFontReader::ExtractFace(const FontFace* face, Stream* stream) {
    if (face == nullptr) ThrowArgumentNull("face");
    if (stream == nullptr) ThrowArgumentNull("stream");
    StreamCloser closer{OpenFaceFile(*face)};
    SelectMember(face->fullName);
    SfntOutputOptions options;
    options.version = directory_->Header().version;
    // The tables are copied byte for byte, but the directory is built anew, because a collection
    // member's offsets refer to the whole collection file.
    for (const auto& entry : directory_->Tables()) options.AddTable(entry.first, directory_->ReadTableBytes(entry.first));
    SfntWriter::Write(options, *stream);
}

// A missing table is not an error: the output simply goes without it, and the result tells the
// caller so.
bool SfntFontReader::CopyTableIfPresent(SfntOutputOptions& options, const std::string& tag) {
    if (!directory_->HasTable(tag)) return false;
    options.AddTable(tag, directory_->ReadTableBytes(tag));
    return true;
}

void SfntFontReader::CopyCommonTables(SfntOutputOptions& options, bool rewriteOs2) {
    CopyTableIfPresent(options, "head");
    CopyTableIfPresent(options, "name");
    // OS/2 is either rewritten or copied, never both, since AddTable refuses a second table with
    // the same tag.
    if (rewriteOs2 && directory_->HasTable("OS/2")) {
        directory_->SeekToTable("OS/2");
        Os2Table os2 = Os2Table::Read(directory_->Reader());
        os2.PrepareForSubset();
        options.AddTable("OS/2", os2.ToBytes());
    } else {
        CopyTableIfPresent(options, "OS/2");
    }
}

// These tables serve TrueType instructions, and a font may lack some or all of them; those are
// passed over.
void SfntFontReader::CopyGlyphIndependentTables(SfntOutputOptions& options) {
    for (const char* tag : kGlyphIndependentTables) CopyTableIfPresent(options, tag);
}

// Builds the tables that depend on glyph numbering and adds them to options. It needs a selected
// member in directory_, and glyphMap may have grown when it returns. The head table is read here
// but left to CopyCommonTables.
void SfntFontReader::BuildGlyphTables(const IntSortedList<int32_t>* characterMap, IntSortedList<int32_t>& glyphMap,
                                      SfntOutputOptions& options) {
    auto& dir = *directory_;
    auto& r = dir.Reader();
    dir.SeekToTable("head");
    const HeadTable head = HeadTable::Read(r);
    dir.SeekToTable("hhea");
    HheaTable hhea = HheaTable::Read(r);
    dir.SeekToTable("maxp");
    MaxpTable maxp = MaxpTable::Read(r);
    dir.SeekToTable("hmtx");
    // The hmtx table does not state its own size, so hhea and maxp have to be read before it.
    const HmtxTable hmtx = HmtxTable::Read(r, hhea.numberOfHMetrics, maxp.numGlyphs);
    dir.SeekToTable("cmap");
    CmapTable cmap = CmapTable::Read(r);
    dir.SeekToTable("post");
    PostTable post = PostTable::Read(r, GetTableRecord("post").length);

    const bool shortOffsets = head.indexToLocFormat == 0;
    GlyfTableProcessor processor(r, shortOffsets);
    // This may add the components of composite glyphs to glyphMap. Everything that relies on the
    // final glyph count or mapping, post included, must come after it.
    const int32_t written = processor.WriteSubset(GetTableRecord("loca"), GetTableRecord("glyf"), hmtx, glyphMap);
    if (written != glyphMap.Count())
        throw InvalidOperationException("The subset wrote " + std::to_string(written) + " glyphs for " +
                                        std::to_string(glyphMap.Count()) + " mapped ones.");

    maxp.numGlyphs = static_cast<uint16_t>(written);
    // The metric count equals the glyph count, so the new hmtx is declared as long metrics only,
    // without a trailing array of bearings.
    hhea.numberOfHMetrics = static_cast<uint16_t>(written);
    // The source's mappings point to old glyph ids, so none are kept. With a null characterMap the
    // cmap is written without code points.
    cmap.codePoints.clear();
    if (characterMap != nullptr) {
        for (int32_t i = 0; i < characterMap->Count(); ++i)
            cmap.codePoints.emplace_hint(cmap.codePoints.end(), characterMap->GetKeyAt(i), characterMap->GetValueAt(i));
    }
    post.PrepareForSubset(ToStdMap(glyphMap));

    options.AddTable("loca", processor.LocaBytes());
    options.AddTable("glyf", processor.GlyfBytes());
    options.AddTable("hmtx", processor.HmtxBytes());
    options.AddTable("maxp", maxp.ToBytes());
    options.AddTable("hhea", hhea.ToBytes());
    options.AddTable("cmap", cmap.ToBytes());
    options.AddTable("post", post.ToBytes());
    // The head table is not in options yet, so the switch to long offsets is only noted here;
    // WriteTrueTypeSubset patches head after copying it.
    if (shortOffsets && !processor.WroteShortOffsets()) longOffsetsWritten_ = true;
}

void SfntFontReader::WriteTrueTypeSubset(const FontFace* face, const IntSortedList<int32_t>* characterMap,
                                         IntSortedList<int32_t>* glyphMap, Stream* stream, SfntOutputOptions& options,
                                         bool rewriteOs2) {
    if (face == nullptr) ThrowArgumentNull("face");
    if (glyphMap == nullptr) ThrowArgumentNull("glyphMap");
    if (stream == nullptr) ThrowArgumentNull("stream");
    StreamCloser closer{OpenFaceFile(*face)};
    SelectMember(face->fullName);
    options.version = directory_->Header().version;
    // The flag is a member and would otherwise carry over from an earlier subset written with the
    // same reader.
    longOffsetsWritten_ = false;
    BuildGlyphTables(characterMap, *glyphMap, options);
    CopyCommonTables(options, rewriteOs2);
    if (longOffsetsWritten_ && options.HasTable("head")) {
        // The subset's glyph data outgrew short offsets: its head names the long form.
        auto& head = options.TableBytes("head");
        // The field takes bytes 50 and 51, so head must have at least 52 bytes to be patched.
        if (head.size() >= kIndexToLocFormatOffset + 2) {
            // Stores the big-endian value 1. This has to precede SfntWriter::Write, which computes
            // the checksum of head from these bytes.
            head[kIndexToLocFormatOffset] = 0;
            head[kIndexToLocFormatOffset + 1] = 1;
        }
    }
    CopyGlyphIndependentTables(options);
    SfntWriter::Write(options, *stream);
}

void SfntFontReader::AddCffTables(SfntOutputOptions& options, std::vector<uint8_t> cffTable) {
    options.AddTable("CFF ", std::move(cffTable));
    // These tables are copied unchanged because the CFF subset empties charstrings and keeps the
    // glyph ids, so metrics and mappings still fit.
    for (const char* tag : {"cmap", "hhea", "hmtx", "maxp", "post"}) CopyTableIfPresent(options, tag);
}

void SfntFontReader::WriteCffSubset(const FontFace* face, const IntSortedList<int32_t>* usedGlyphs, Stream* stream,
                                    bool bareCff, SfntOutputOptions& options) {
    if (face == nullptr) ThrowArgumentNull("face");
    if (usedGlyphs == nullptr) ThrowArgumentNull("usedGlyphs");
    if (stream == nullptr) ThrowArgumentNull("stream");
    StreamCloser closer{OpenFaceFile(*face)};
    SelectMember(face->fullName);
    options.version = directory_->Header().version;
    const SfntTableRecord& record = GetTableRecord("CFF ");
    const auto font = CffFontReader::Read(directory_->Reader(), record.offset, record.length);
    // Changes the parsed font in place, so both output forms below start from the same reduced
    // program.
    CffFontReader::SubsetCharStrings(*font, *usedGlyphs);
    // The bare form consists of the CFF program alone; options then receives the version but no
    // tables.
    if (bareCff) {
        BigEndianWriter writer(*stream);
        font->WriteTo(writer);
        return;
    }
    AddCffTables(options, CffFontReader::ToBytes(*font));
    CopyCommonTables(options, false);
    SfntWriter::Write(options, *stream);
}

std::map<int32_t, GlyphContour> SfntFontReader::ReadSubsetOutlines(const FontFace* face,
                                                                   const IntSortedList<int32_t>* glyphMap) {
    if (face == nullptr) ThrowArgumentNull("face");
    if (glyphMap == nullptr) ThrowArgumentNull("glyphMap");
    StreamCloser closer{OpenFaceFile(*face)};
    SelectMember(face->fullName);
    auto& r = directory_->Reader();
    directory_->SeekToTable("head");
    const HeadTable head = HeadTable::Read(r);
    // The head table comes first because it tells whether loca holds short or long offsets, and it
    // supplies the units per em for the outlines.
    GlyfTableProcessor processor(r, head.indexToLocFormat == 0);
    return processor.ReadOutlines(GetTableRecord("loca"), GetTableRecord("glyf"), *glyphMap, head.unitsPerEm);
}

}  // namespace zelkar::fonts
