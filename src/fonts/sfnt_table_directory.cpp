// The table directory of an sfnt font and the header of a font collection.
#include "fonts/sfnt_font_reader.hpp"

#include <cmath>

#include "fonts/cff_font.hpp"
#include "fonts/gpos_table.hpp"
#include "fonts/gsub_table.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"
#include "util/stream.hpp"

namespace zelkar::fonts {

// Parses the table directory of an sfnt font and the header of a font collection, then moves a
// reader to single tables or member fonts. Read fills the tag map that Find, SeekToTable and
// ReadTableBytes look in, so it has to succeed before them. Reading and seeking share one reader,
// so a call leaves it where the next read begins.
SfntTableDirectory::SfntTableDirectory(std::shared_ptr<Stream> stream) : reader_(std::move(stream)) {}

// Starts at the reader's current position. An invalid header gives false, while a truncated
// directory or a repeated tag throws.
bool SfntTableDirectory::Read() {
    SfntHeader header;
    header.version = reader_.ReadUInt32();
    header.numTables = reader_.ReadUInt16();
    reader_.Skip(6);  // searchRange, entrySelector, rangeShift
    header_ = header;
    if (!header.IsValid()) return false;
    // A record is four 4-byte fields, so 20 tables need 320 bytes.
    if (int64_t{header.numTables} * 16 > reader_.Remaining())
        throw EndOfDataException("The table directory runs past the end of the font data.");
    std::map<std::string, SfntTableRecord> tables;
    for (uint16_t i = 0; i < header.numTables; ++i) {
        SfntTableRecord rec;
        rec.tag = reader_.ReadTag();
        rec.checksum = reader_.ReadUInt32();
        rec.offset = reader_.ReadUInt32();
        rec.length = reader_.ReadUInt32();
        if (!tables.emplace(rec.tag, rec).second)
            throw ArgumentException("The table directory lists the table '" + rec.tag + "' twice.");
    }
    // Stored only after the last record is read, so a throw above leaves the former map in place.
    tables_ = std::move(tables);
    return true;
}

void SfntTableDirectory::ReadOrThrow() {
    if (!Read()) throw InvalidOperationException("The font file has no valid table directory.");
}

const SfntTableRecord* SfntTableDirectory::Find(const std::string& tag) const {
    const auto it = tables_.find(tag);
    return it == tables_.end() ? nullptr : &it->second;
}

void SfntTableDirectory::SeekToTable(const std::string& tag) {
    const auto* rec = Find(tag);
    if (rec == nullptr) throw InvalidOperationException("The font has no '" + tag + "' table.");
    reader_.Seek(rec->offset);
}

std::vector<uint8_t> SfntTableDirectory::ReadTableBytes(const std::string& tag) {
    SeekToTable(tag);
    // Find cannot return null here, because SeekToTable has already thrown for a missing tag.
    return reader_.ReadBytes(Find(tag)->length);
}

bool CollectionHeader::Read(BigEndianReader& reader) {
    reader.Seek(0);
    if (reader.Remaining() < 12) return false;
    tag = reader.ReadTag();
    if (tag != "ttcf") return false;
    version = reader.ReadUInt32();
    numFonts = reader.ReadUInt32();
    if ((version != 0x00010000 && version != 0x00020000) || numFonts == 0) return false;
    // The product needs 64 bits: 0x40000000 fonts * 4 would wrap to 0 in 32 bits and pass the
    // check.
    if (int64_t{numFonts} * 4 > reader.Remaining())
        throw EndOfDataException("The collection header runs past the end of the font data.");
    offsets.resize(numFonts);
    for (auto& o : offsets) o = reader.ReadUInt32();
    if (version == 0x00020000) {
        reader.ReadUInt32();  // DSIG tag
        reader.ReadUInt32();  // DSIG length
        reader.ReadUInt32();  // DSIG offset
    }
    return true;
}

// Needs a successful Read first, since that fills offsets.
void CollectionHeader::SeekToFont(BigEndianReader& reader, uint32_t index) const {
    reader.Seek(CheckedAt(offsets, index));
}

}  // namespace zelkar::fonts
