/*
 * Decodes a font's cmap table into a map from code points to glyphs, writes such a map back as
 * cmap bytes, and answers glyph lookups. CmapTable::Read chooses one subtable, and the format 4 or
 * format 12 reader expands it into codePoints, which ToBytes serializes again. CharacterMap::Build
 * joins those codes with the hmtx and vmtx metrics into glyph entries. The code map and the lookup
 * results hold addresses of these entries, so the entry list must not be resized once mappings are
 * added.
 */
#include "fonts/character_map.hpp"

#include <algorithm>
#include <bit>

#include "util/errors.hpp"
#include "util/numeric.hpp"
#include "util/stream.hpp"

namespace zelkar::fonts {

namespace {

constexpr int32_t kMaxCodePoint = 0x10FFFF;
// Codes a format-4 subtable may enumerate over all its segments; real
// subtables have at most 65,536, overlapping damaged ones would run away.
constexpr int64_t kMaxFormat4Codes = int64_t{1} << 20;
// Codes a format-12 subtable may enumerate over all its groups.
constexpr int64_t kMaxFormat12Codes = int64_t{kMaxCodePoint + 1} * 2;

// Called before a count from the font sizes a vector or drives a loop, so a damaged count fails
// here rather than after a large allocation.
void RequireBytes(BigEndianReader& reader, int64_t count, int64_t size) {
    if (count < 0 || count * size > reader.Remaining())
        throw EndOfDataException("The cmap subtable runs past the end of the font data.");
}

void ReadFormat12(BigEndianReader& r, CmapTable& t) {
    r.ReadUInt16();  // format
    r.ReadUInt16();  // reserved
    r.ReadUInt32();  // length
    t.language = r.ReadUInt32();
    const uint32_t numGroups = r.ReadUInt32();
    RequireBytes(r, numGroups, 12);
    int64_t total = 0;
    for (uint32_t i = 0; i < numGroups; ++i) {
        const int32_t start = r.ReadInt32();
        const int32_t end = r.ReadInt32();
        const int32_t glyph = r.ReadInt32();
        if (end < start || start < 0 || glyph < 0) throw InvalidOperationException("Invalid cmap format 12 group.");
        if (end > kMaxCodePoint) throw InvalidOperationException("A cmap format 12 group exceeds the Unicode range.");
        // Overlapping groups are counted again each time, so the sum bounds the work of the loop
        // below at 2,228,224 codes for the whole subtable.
        total += int64_t{end} - start + 1;
        if (total > kMaxFormat12Codes) throw InvalidOperationException("The cmap format 12 groups map too many codes.");
        for (int64_t c = start; c <= end; ++c) {
            // Glyphs run in step with codes: in a group 0x41 to 0x43 with glyph 36, code 0x42 maps
            // to 37. A later group overrides an earlier one for the same code.
            const int64_t g = int64_t{glyph} + (c - start);
            if (g > INT32_MAX) throw InvalidOperationException("Invalid cmap format 12 group.");
            t.codePoints[static_cast<int32_t>(c)] = static_cast<int32_t>(g);
        }
    }
    // 0xFFFF ends up on glyph 0 even if a group mapped it elsewhere.
    t.codePoints[0xFFFF] = 0;
}

void ReadFormat4(BigEndianReader& r, CmapTable& t, int64_t subtableOffset) {
    r.ReadUInt16();  // format
    const uint16_t length = r.ReadUInt16();
    t.language = r.ReadUInt16();
    const uint16_t segCountX2 = r.ReadUInt16();
    r.Skip(6);  // searchRange, entrySelector, rangeShift
    const int32_t segCount = segCountX2 / 2;
    RequireBytes(r, segCount, 8);
    std::vector<uint16_t> endCode(segCount), startCode(segCount), idRangeOffset(segCount);
    std::vector<int16_t> idDelta(segCount);
    for (auto& v : endCode) v = r.ReadUInt16();
    r.ReadUInt16();  // reservedPad
    for (auto& v : startCode) v = r.ReadUInt16();
    for (auto& v : idDelta) v = r.ReadInt16();
    for (auto& v : idRangeOffset) v = r.ReadUInt16();

    const int64_t end = subtableOffset + length;
    // What the declared length leaves after the arrays is the glyph id array, two bytes per id.
    // Two more ids are taken when the data has at least four bytes past that end, and the total is
    // cut to what remains.
    int64_t count = end > r.Position() ? (end - r.Position()) / 2 : 0;
    if (r.Length() >= end + 4) count += 2;
    count = std::min(count, r.Remaining() / 2);
    std::vector<uint16_t> glyphIds(static_cast<size_t>(count));
    for (auto& v : glyphIds) v = r.ReadUInt16();

    int64_t total = 0;
    for (int32_t i = 0; i < segCount; ++i) {
        const int32_t first = startCode[i];
        const int32_t last = endCode[i];
        if (last >= first) total += last - first + 1;
        if (total > kMaxFormat4Codes) throw InvalidOperationException("The cmap format 4 segments map too many codes.");
        for (int32_t c = first; c <= last; ++c) {
            int32_t glyph;
            // Tested first, so a closing 0xFFFF segment gives glyph 0 whatever its range offset
            // holds and cannot index outside the array.
            if (c == 0xFFFF) {
                glyph = 0;
            } else if (idRangeOffset[i] == 0) {
                // The delta works modulo 65536: code 0x41 with delta -29 gives glyph 36. A result
                // of 0xFFFF is taken as the missing glyph, 0.
                glyph = (c + idDelta[i]) & 0xFFFF;
                if (glyph == 0xFFFF) glyph = 0;
            } else if (idRangeOffset[i] == 0xFFFF) {
                glyph = 0;
            } else {
                // idRangeOffset counts bytes from its own slot in the array, so halving it and
                // taking off the segCount - i slots left before the glyph ids gives an index. With
                // 3 segments, i = 1 and offset 4, the first code reads index 2 + 0 + 1 - 3 = 0.
                const int64_t k = idRangeOffset[i] / 2 + (c - first) + i - segCount;
                if (k < 0 || k >= static_cast<int64_t>(glyphIds.size()))
                    throw IndexOutOfRangeException("A cmap format 4 glyph index lies outside its array.");
                const int32_t g = glyphIds[static_cast<size_t>(k)];
                // An id of 0 means no glyph and must stay 0, so the delta is not added to it.
                glyph = g == 0 ? 0 : (g + idDelta[i]) & 0xFFFF;
            }
            t.codePoints[c] = glyph;
        }
    }
}

}  // namespace

// Picks by preference, not by table order: Windows full Unicode in format 12, then Windows symbol,
// Windows BMP and the Unicode platform in format 4. Among equal matches the first record wins. The
// result points into records, or is null when none fits.
const CmapEncodingRecord* CmapTable::SelectSubtable(const std::vector<CmapEncodingRecord>& records) {
    auto find = [&](auto&& match) -> const CmapEncodingRecord* {
        for (const auto& rec : records)
            if (match(rec)) return &rec;
        return nullptr;
    };
    if (auto* r = find([](const auto& e) { return e.platformId == 3 && e.encodingId == 10 && e.format == 12; })) return r;
    if (auto* r = find([](const auto& e) { return e.platformId == 3 && e.encodingId == 0 && e.format == 4; })) return r;
    if (auto* r = find([](const auto& e) { return e.platformId == 3 && e.encodingId == 1 && e.format == 4; })) return r;
    return find([](const auto& e) { return e.platformId == 0 && e.format == 4; });
}

CmapTable CmapTable::Read(BigEndianReader& r) {
    const int64_t start = r.Position();
    if (r.ReadUInt16() != 0) throw InvalidOperationException("Unsupported cmap table version.");
    const uint16_t numTables = r.ReadUInt16();
    RequireBytes(r, numTables, 8);
    std::vector<CmapEncodingRecord> records(numTables);
    for (auto& rec : records) {
        rec.platformId = r.ReadUInt16();
        rec.encodingId = r.ReadUInt16();
        // Offsets count from the start of the cmap table. The reader then looks ahead at the
        // subtable's format and comes back for the next record.
        rec.offset = start + r.ReadUInt32();
        const int64_t back = r.Position();
        // A record pointing outside the file names no usable subtable.
        if (rec.offset + 2 <= r.Length()) {
            r.Seek(rec.offset);
            rec.format = r.ReadUInt16();
            r.Seek(back);
        } else {
            // 0xFFFF matches no format that SelectSubtable asks for, so the record is passed over.
            rec.format = 0xFFFF;
        }
    }
    const CmapEncodingRecord* chosen = SelectSubtable(records);
    if (chosen == nullptr) throw InvalidOperationException("The font has no usable cmap subtable.");
    CmapTable t;
    t.platformId = chosen->platformId;
    t.encodingId = chosen->encodingId;
    r.Seek(chosen->offset);
    if (chosen->format == 12) {
        t.kind = Kind::Format12;
        ReadFormat12(r, t);
    } else {
        t.kind = Kind::Format4;
        ReadFormat4(r, t, chosen->offset);
    }
    return t;
}

// ---------------------------------------------------------------- writing

std::vector<uint8_t> WriteCmapFormat4(const CodePointMap& codes, uint16_t language) {
    std::vector<std::pair<int32_t, int32_t>> segments;
    for (const auto& [code, glyph] : codes) {
        // Stopping here relies on the map yielding codes in ascending order, which the segment
        // arrays need as well.
        if (code > 0xFFFF) break;
        segments.emplace_back(code, glyph);
    }
    const bool hasFFFF = codes.count(0xFFFF) != 0;
    // Each code becomes its own segment, and a closing 0xFFFF segment is added unless that code is
    // mapped already.
    const size_t n = segments.size() + (hasFFFF ? 0 : 1);
    // 14 header bytes, 2 padding bytes and 8 per segment must fit the 16-bit length field, so 8189
    // segments is the limit.
    if (16 + 8 * n > 0xFFFF) throw InvalidOperationException("Too many codes for a cmap format 4 subtable.");
    const auto segCount = static_cast<uint32_t>(n);
    // For 5 segments floorLog2 is 2, searchRange is 2 << 2 = 8 and the range shift is 10 - 8 = 2.
    const int floorLog2 = std::bit_width(segCount) - 1;
    const uint32_t searchRange = 2u << floorLog2;
    MemoryStream ms;
    BigEndianWriter w(ms);
    w.WriteInt16(4);
    w.WriteInt16(static_cast<int32_t>(16 + 8 * n));
    w.WriteInt16(language);
    w.WriteInt16(static_cast<int32_t>(2 * n));
    w.WriteInt16(static_cast<int32_t>(searchRange));
    w.WriteInt16(floorLog2);
    w.WriteInt16(static_cast<int32_t>(2 * n - searchRange));
    for (const auto& s : segments) w.WriteInt16(s.first);
    if (!hasFFFF) w.WriteInt16(0xFFFF);
    w.WriteInt16(0);
    for (const auto& s : segments) w.WriteInt16(s.first);
    if (!hasFFFF) w.WriteInt16(0xFFFF);
    // Glyph minus code, modulo 65536, which ReadFormat4 adds back: code 0x41 with glyph 36 stores
    // 0xFFE3, that is -29.
    for (const auto& s : segments) w.WriteInt16((s.second - s.first) & 0xFFFF);
    // 0xFFFF + 1 wraps around to glyph 0.
    if (!hasFFFF) w.WriteInt16(1);
    // Zero range offsets let the delta alone decide the glyph, so no glyph id array follows.
    for (size_t i = 0; i < n; ++i) w.WriteInt16(0);
    return ms.ToArray();
}

std::vector<uint8_t> WriteCmapFormat12(const CodePointMap& codes, uint32_t language) {
    MemoryStream ms;
    BigEndianWriter w(ms);
    const uint64_t n = codes.size();
    w.WriteInt16(12);
    w.WriteInt16(0);
    w.WriteUInt32(static_cast<uint32_t>(16 + 12 * n));
    w.WriteUInt32(language);
    w.WriteUInt32(static_cast<uint32_t>(n));
    // Each code is written as a group of one, 12 bytes after a 16-byte header, so two codes take
    // 40 bytes.
    for (const auto& [code, glyph] : codes) {
        w.WriteUInt32(static_cast<uint32_t>(code));
        w.WriteUInt32(static_cast<uint32_t>(code));
        w.WriteUInt32(static_cast<uint32_t>(glyph));
    }
    return ms.ToArray();
}

std::vector<uint8_t> CmapTable::ToBytes() const {
    struct Sub {
        uint16_t platform, encoding;
        std::vector<uint8_t> bytes;
    };
    std::vector<Sub> subs;
    if (kind == Kind::Format4) {
        subs.push_back({platformId, encodingId, WriteCmapFormat4(codePoints, static_cast<uint16_t>(language))});
    } else {
        // This copy leaves out the codes above 0xFFFF; the format 12 subtable next to it carries
        // them all.
        subs.push_back({3, 1, WriteCmapFormat4(codePoints, static_cast<uint16_t>(language))});
        subs.push_back({3, 10, WriteCmapFormat12(codePoints, language)});
    }
    MemoryStream ms;
    BigEndianWriter w(ms);
    w.WriteInt16(0);
    w.WriteInt16(static_cast<int32_t>(subs.size()));
    // Subtables follow the 4-byte header and the 8-byte records: with two of them, the first
    // starts at 20.
    uint32_t offset = 4 + 8 * static_cast<uint32_t>(subs.size());
    for (const auto& s : subs) {
        w.WriteInt16(s.platform);
        w.WriteInt16(s.encoding);
        w.WriteUInt32(offset);
        offset += static_cast<uint32_t>(s.bytes.size());
    }
    for (const auto& s : subs) w.WriteBytes(s.bytes);
    return ms.ToArray();
}

// ---------------------------------------------------------------- character map

std::shared_ptr<CharacterMap> CharacterMap::Build(const CmapTable& cmap, const HmtxTable& hmtx, const VmtxTable* vmtx,
                                                  int32_t numGlyphs) {
    auto map = std::make_shared<CharacterMap>();
    map->glyphs_.resize(static_cast<size_t>(std::max(numGlyphs, 0)));
    for (int32_t g = 0; g < numGlyphs; ++g) {
        auto& e = map->glyphs_[static_cast<size_t>(g)];
        e.glyphId = g;
        // A metric packs the advance in the low 16 bits and the bearing in the high 16: 0x003201F4
        // is advance 500, bearing 50.
        const int32_t h = hmtx.GetMetric(g);
        e.advanceWidth = static_cast<int16_t>(h & 0xFFFF);
        e.leftSideBearing = static_cast<int16_t>((h >> 16) & 0xFFFF);
        if (vmtx != nullptr) {
            const int32_t v = vmtx->GetMetric(g);
            e.advanceHeight = static_cast<int16_t>(v & 0xFFFF);
            e.topSideBearing = static_cast<int16_t>((v >> 16) & 0xFFFF);
        } else {
            e.advanceHeight = e.advanceWidth;
            e.topSideBearing = e.leftSideBearing;
        }
    }
    map->codeMap_.reserve(cmap.codePoints.size() + 1);
    // Added first so that a mapping in the cmap can override it. With no glyphs at all this call
    // throws, as glyph 0 does not exist.
    map->AddMapping(0xFFFF, 0);
    for (const auto& [code, glyph] : cmap.codePoints) map->AddMapping(code, glyph);
    return map;
}

void CharacterMap::AddMapping(int32_t codePoint, int32_t glyph) {
    if (glyph < 0 || static_cast<size_t>(glyph) >= glyphs_.size())
        throw InvalidOperationException("The character map refers to a glyph the font does not have.");
    auto& entry = glyphs_[static_cast<size_t>(glyph)];
    const auto [it, inserted] = codeMap_.try_emplace(codePoint, &entry);
    if (inserted) {
        // A code never mapped before is in no entry's list.
        entry.codePoints.push_back(codePoint);
        return;
    }
    if (it->second == &entry) return;
    // The former entry keeps the code in its codePoints, so codeMap_ alone decides the current
    // glyph. The search below covers a code that comes back to an entry already listing it.
    it->second = &entry;
    if (std::find(entry.codePoints.begin(), entry.codePoints.end(), codePoint) == entry.codePoints.end())
        entry.codePoints.push_back(codePoint);
}

std::vector<int32_t> CharacterMap::GetAlternateCodes(int32_t codePoint) const {
    std::vector<int32_t> codes{codePoint};
    // Each mapper is handed the list as the earlier ones left it, so their order matters.
    for (const auto* mapper : mappers_) mapper->AddAlternates(codes);
    return codes;
}

const GlyphEntry* CharacterMap::FindGlyph(int32_t codePoint) const {
    const auto it = codeMap_.find(codePoint);
    if (it != codeMap_.end()) return it->second;
    if (mappers_.empty()) return nullptr;
    // Reached when the code itself has no mapping; the first alternate in list order that has one
    // wins.
    for (int32_t code : GetAlternateCodes(codePoint)) {
        const auto alt = codeMap_.find(code);
        if (alt != codeMap_.end()) return alt->second;
    }
    return nullptr;
}

const GlyphEntry* CharacterMap::TryGetGlyph(int32_t codePoint, bool useAlternates) const {
    if (useAlternates) return FindGlyph(codePoint);
    const auto it = codeMap_.find(codePoint);
    return it == codeMap_.end() ? nullptr : it->second;
}

const GlyphEntry& CharacterMap::GetDefaultGlyph() const {
    // The front entry is glyph 0, since Build stores entries by glyph number.
    if (!glyphs_.empty()) return glyphs_.front();
    if (const auto* space = TryGetGlyph(0x20, false)) return *space;
    throw InvalidOperationException("The font has neither a default glyph nor a space glyph.");
}

const GlyphEntry* CharacterMap::GlyphById(int32_t glyph) const {
    if (glyph < 0 || static_cast<size_t>(glyph) >= glyphs_.size()) return nullptr;
    return &glyphs_[static_cast<size_t>(glyph)];
}

}  // namespace zelkar::fonts
