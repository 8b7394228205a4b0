// The sfnt metric and glyph-data tables: hmtx, vmtx, post, kern and hdmx.
#include "fonts/sfnt_tables.hpp"

#include <algorithm>

#include "fonts/sfnt_tables_internal.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"
#include "util/stream.hpp"

namespace zelkar::fonts {

using detail::StreamBytes;

namespace {

// Fails before allocating when count records of size bytes cannot fit in the
// bytes left in the stream.
void RequireBytes(BigEndianReader& reader, int64_t count, int64_t size, const char* what) {
    // A negative count is tested separately, since its product would be negative and pass the
    // comparison. The 64-bit product does not overflow for the 16-bit and 32-bit values used here.
    if (count < 0 || count * size > reader.Remaining())
        throw EndOfDataException(std::string("The ") + what + " runs past the end of the font data.");
}

}  // namespace

// ---------------------------------------------------------------- hmtx, vmtx

HmtxTable HmtxTable::Read(BigEndianReader& r, int32_t longMetricCount, int32_t numGlyphs) {
    // The table has two parts: advance and bearing pairs, then bare bearings for the remaining
    // glyphs. Three long metrics and five glyphs take 3 * 4 + 2 * 2 = 16 bytes. Fewer glyphs than
    // pairs would make the second part negative.
    if (longMetricCount < 0 || numGlyphs < longMetricCount)
        throw ArgumentOutOfRangeException("The font has fewer glyphs than long metrics.");
    RequireBytes(r, longMetricCount, 4, "metrics table");
    HmtxTable t;
    t.advances_.resize(static_cast<size_t>(longMetricCount));
    t.bearings_.resize(static_cast<size_t>(longMetricCount));
    for (int32_t i = 0; i < longMetricCount; ++i) {
        t.advances_[static_cast<size_t>(i)] = r.ReadUInt16();
        t.bearings_[static_cast<size_t>(i)] = r.ReadInt16();
    }
    const int32_t extra = numGlyphs - longMetricCount;
    RequireBytes(r, extra, 2, "metrics table");
    t.extraBearings_.resize(static_cast<size_t>(extra));
    for (auto& v : t.extraBearings_) v = r.ReadInt16();
    return t;
}

// Packs both values into one integer, the bearing in the high 16 bits and the advance in the low
// 16. Advance 500 with bearing -10 gives 0xFFF601F4.
int32_t HmtxTable::GetMetric(int32_t glyph) const {
    const auto n = static_cast<int32_t>(advances_.size());
    if (glyph < 0 || n == 0) throw IndexOutOfRangeException("The font has no metric for the glyph.");
    uint16_t advance;
    int16_t bearing;
    if (glyph < n) {
        advance = advances_[static_cast<size_t>(glyph)];
        bearing = bearings_[static_cast<size_t>(glyph)];
    } else {
        // Glyphs past the long metrics share the last advance, which is why an empty list is
        // refused above. With three long metrics, glyph 4 takes bearing 1 of the extra array.
        advance = advances_.back();
        bearing = CheckedAt(extraBearings_, glyph - n);
    }
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(bearing)) << 16) | advance);
}

VmtxTable VmtxTable::Read(BigEndianReader& r, int32_t longMetricCount, int32_t numGlyphs) {
    VmtxTable t;
    // HmtxTable::Read throws when there are more long metrics than glyphs. Passing the metric
    // count twice avoids this: 12 metrics for 10 glyphs are read as 12 pairs and no extra
    // bearings.
    if (numGlyphs - longMetricCount < 1) {
        // No extra array; only the long metrics are read.
        t.metrics_ = HmtxTable::Read(r, longMetricCount, longMetricCount);
    } else {
        t.metrics_ = HmtxTable::Read(r, longMetricCount, numGlyphs);
    }
    return t;
}

// ---------------------------------------------------------------- post

PostTable PostTable::Read(BigEndianReader& r, uint32_t tableLength) {
    const int64_t start = r.Position();
    // Only this bound separates the names from whatever follows the table, so the start is taken
    // before the first field is read.
    const int64_t end = start + tableLength;
    PostTable t;
    t.version = r.ReadUInt32();
    t.italicAngle = r.ReadUInt32();
    t.underlinePosition = r.ReadInt16();
    t.underlineThickness = r.ReadInt16();
    t.isFixedPitch = r.ReadUInt32();
    t.minMemType42 = r.ReadUInt32();
    t.maxMemType42 = r.ReadUInt32();
    t.minMemType1 = r.ReadUInt32();
    t.maxMemType1 = r.ReadUInt32();
    // Versions 1 and 3 carry no glyph names of their own and end with the fixed fields.
    if (t.version == 0x00010000 || t.version == 0x00030000) return t;
    if (t.version != 0x00020000) throw InvalidOperationException("Unsupported post table version.");
    t.numGlyphs = r.ReadUInt16();
    RequireBytes(r, t.numGlyphs, 2, "post table");
    t.glyphNameIndex.resize(t.numGlyphs);
    int32_t maxIndex = -1;
    for (auto& v : t.glyphNameIndex) {
        v = r.ReadUInt16();
        // Indices from 32768 up are stored but do not count towards the number of names to read.
        if (v < 32768) maxIndex = std::max<int32_t>(maxIndex, v);
    }
    // Indices below 258 stand for the standard Macintosh glyph names; 258 is the first string in
    // the table. A highest index of 260 therefore calls for three strings.
    const int32_t extraNames = maxIndex >= 258 ? maxIndex - 257 : 0;
    // A table that ends early leaves fewer names than the indices call for. That is accepted here,
    // and PrepareForSubset checks each index against the names present.
    for (int32_t i = 0; i < extraNames && r.Position() < end && r.Remaining() > 0; ++i) {
        const int64_t declared = r.ReadByte();
        // Each name is preceded by a length byte. A length beyond the end of the stream is cut to
        // what is left.
        const int64_t len = std::min<int64_t>(declared, r.Remaining());
        const auto bytes = r.ReadBytes(len);
        t.names.emplace_back(bytes.begin(), bytes.end());
    }
    return t;
}

// Reorders the name indices by new glyph id and keeps only the names still in use. Keys are old
// ids and values are new ids, which must lie in 0 .. n - 1 for n entries. Versions without names
// only have their memory fields cleared.
void PostTable::PrepareForSubset(const std::map<int32_t, int32_t>& glyphMap) {
    minMemType42 = maxMemType42 = minMemType1 = maxMemType1 = 0;
    if (version == 0x00010000 || version == 0x00030000) return;
    if (version != 0x00020000) throw InvalidOperationException("Unsupported post table version.");
    std::vector<uint16_t> newIndex(glyphMap.size(), 0);
    std::vector<std::string> newNames;
    for (const auto& [oldGlyph, newGlyph] : glyphMap) {
        // An old glyph without an index entry falls back to index 0, the standard name .notdef.
        uint16_t index = oldGlyph >= 0 && static_cast<size_t>(oldGlyph) < glyphNameIndex.size()
                             ? glyphNameIndex[static_cast<size_t>(oldGlyph)]
                             : 0;
        if (index >= 258 && index <= 32767) {
            const size_t nameIndex = index - 258u;
            if (nameIndex < names.size()) {
                // Custom names are numbered afresh from 258 in the order they are met. Old index
                // 300 refers to names[42], and as the first name kept it becomes 258. Glyphs that
                // shared a name each get a copy.
                index = static_cast<uint16_t>(258 + newNames.size());
                newNames.push_back(names[nameIndex]);
            } else {
                index = 0;
            }
        }
        // The checked access guards against a new id outside the array, which has one slot for
        // each entry of the map.
        CheckedAt(newIndex, newGlyph) = index;
    }
    glyphNameIndex = std::move(newIndex);
    names = std::move(newNames);
    numGlyphs = static_cast<uint16_t>(glyphNameIndex.size());
}

std::vector<uint8_t> PostTable::ToBytes() const {
    MemoryStream ms;
    BigEndianWriter w(ms);
    w.WriteUInt32(version);
    w.WriteUInt32(italicAngle);
    w.WriteInt16(underlinePosition);
    w.WriteInt16(underlineThickness);
    for (uint32_t f : {isFixedPitch, minMemType42, maxMemType42, minMemType1, maxMemType1}) w.WriteUInt32(f);
    if (version == 0x00020000) {
        w.WriteInt16(numGlyphs);
        for (uint16_t v : glyphNameIndex) w.WriteInt16(v);
        for (const auto& name : names) {
            // The length is stored in one byte, so a longer name could not be written without
            // losing part of its size.
            if (name.size() > 255) throw InvalidOperationException("A glyph name is longer than 255 characters.");
            w.WriteByte(static_cast<uint8_t>(name.size()));
            w.WriteBytes(std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
        }
    }
    return StreamBytes(ms);
}

// ---------------------------------------------------------------- kern, hdmx

KernTable KernTable::Read(BigEndianReader& r, uint32_t tableLength) {
    KernTable t;
    // Everything read stays inside the table's own bytes.
    const int64_t tableStart = r.Position();
    const int64_t end = std::min(tableStart + int64_t{tableLength}, r.Length());
    // Too short for the version and the subtable count, so the font is treated as having no
    // kerning pairs.
    if (end - tableStart < 4) return t;
    r.ReadUInt16();  // version
    const uint16_t nTables = r.ReadUInt16();
    constexpr int64_t kHeader = 6, kFormat0Header = 14, kPair = 6;
    for (uint16_t i = 0; i < nTables; ++i) {
        const int64_t start = r.Position();
        // Damage ends the loop without an exception, so pairs from earlier subtables are kept.
        if (end - start < kHeader) break;
        r.ReadUInt16();  // subtable version
        const uint16_t length = r.ReadUInt16();
        const uint16_t coverage = r.ReadUInt16();
        // The last subtable's length may be wrong in large tables (it overflows
        // 16 bits); nothing follows it, so the table's end bounds it instead.
        const bool last = i + 1 == nTables;
        // A length below the 6-byte header would place the next subtable inside this one, and one
        // past the end would leave the table.
        if (!last && (length < kHeader || start + length > end)) break;
        const int64_t subtableEnd = last ? end : start + length;
        const bool horizontal = (coverage & 0x0001) != 0;
        const bool minimum = (coverage & 0x0002) != 0;
        const bool crossStream = (coverage & 0x0004) != 0;
        // Only format 0 subtables with plain horizontal kerning are used; the format is in the
        // high byte of coverage. Others are stepped over by their length.
        if ((coverage >> 8) == 0 && horizontal && !minimum && !crossStream && subtableEnd - start >= kFormat0Header) {
            const uint16_t nPairs = r.ReadUInt16();
            // Skips the three binary search fields, which a sequential read does not need.
            r.Skip(6);
            // The pair count is limited by the space really present. A last subtable of 11000
            // pairs takes 66014 bytes, which 16 bits would hold as 478, yet the table's end still
            // leaves room for all 11000.
            const int64_t fit = (subtableEnd - r.Position()) / kPair;
            const int64_t count = std::min<int64_t>(nPairs, fit);
            t.pairs.reserve(t.pairs.size() + static_cast<size_t>(count));
            for (int64_t p = 0; p < count; ++p) {
                const int32_t left = r.ReadUInt16();
                const int32_t right = r.ReadUInt16();
                // A pair that occurs again, in this or a later subtable, replaces the earlier
                // value.
                t.pairs[KerningPairKey{left, right}] = r.ReadInt16();
            }
        }
        if (last) break;
        // Seeking from the subtable's start also passes over bytes that were not read, whatever
        // its format.
        r.Seek(start + length);
    }
    return t;
}

HdmxTable HdmxTable::Read(BigEndianReader& r, int32_t numGlyphs) {
    HdmxTable t;
    t.version = r.ReadUInt16();
    t.numRecords = r.ReadInt16();
    t.sizeDeviceRecord = r.ReadInt32();
    // A record holds two single bytes and one width per glyph, so a smaller record size would make
    // the skip below negative.
    if (t.numRecords < 0 || static_cast<int64_t>(t.sizeDeviceRecord) < int64_t{numGlyphs} + 2)
        throw InvalidOperationException("The hdmx table is malformed.");
    RequireBytes(r, t.numRecords, t.sizeDeviceRecord, "hdmx table");
    t.records.resize(static_cast<size_t>(t.numRecords));
    for (auto& rec : t.records) {
        rec.pixelSize = r.ReadByte();
        rec.maxWidth = r.ReadByte();
        rec.widths = r.ReadBytes(numGlyphs);
        // Moves over the padding at the end of a record. With five glyphs and a record size of 8,
        // seven bytes are read and one is skipped.
        r.Skip(int64_t{t.sizeDeviceRecord} - numGlyphs - 2);
    }
    return t;
}

}  // namespace zelkar::fonts
