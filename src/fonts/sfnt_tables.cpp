// The sfnt header tables: head, hhea, vhea, maxp, OS/2 and name.
#include "fonts/sfnt_tables.hpp"

#include <algorithm>

#include "fonts/sfnt_tables_internal.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"
#include "util/stream.hpp"

namespace zelkar::fonts {

namespace detail {

// Turns the fixed-layout sfnt header tables into structs and some of them back into bytes, and
// looks up strings in the name table. The Read functions take fields in stored order from the
// reader's current position, so the caller has to seek to the table first. The ToBytes functions
// write the same order into a memory stream and return its content through this helper. Name
// lookups try the Windows, Macintosh and Unicode sets in turn.
std::vector<uint8_t> StreamBytes(MemoryStream& stream) { return stream.ToArray(); }

}  // namespace detail

using detail::StreamBytes;

// ---------------------------------------------------------------- head, hhea, vhea, maxp

HeadTable HeadTable::Read(BigEndianReader& r) {
    // Each read advances the reader, so the order of these statements is the table layout.
    // Swapping two of them would shift values into the wrong fields without an error.
    HeadTable t;
    t.version = r.ReadUInt32();
    if (t.version != 0x00010000) throw NotSupportedException("Unsupported head table version.");
    t.fontRevision = r.ReadUInt32();
    t.checkSumAdjustment = r.ReadUInt32();
    t.magicNumber = r.ReadUInt32();
    // The magic number is a fixed constant of the format, so a mismatch means that the reader is
    // not at a usable head table.
    if (t.magicNumber != 0x5F0F3CF5) throw NotSupportedException("The head table has a wrong magic number.");
    t.flags = r.ReadUInt16();
    t.unitsPerEm = r.ReadUInt16();
    t.created = r.ReadInt64();
    t.modified = r.ReadInt64();
    t.xMin = r.ReadInt16();
    t.yMin = r.ReadInt16();
    t.xMax = r.ReadInt16();
    t.yMax = r.ReadInt16();
    t.macStyle = r.ReadUInt16();
    t.lowestRecPPEM = r.ReadUInt16();
    t.fontDirectionHint = r.ReadInt16();
    t.indexToLocFormat = r.ReadInt16();
    t.glyphDataFormat = r.ReadInt16();
    return t;
}

HheaTable HheaTable::Read(BigEndianReader& r) {
    HheaTable t;
    t.version = r.ReadUInt32();
    if (t.version != 0x00010000) throw NotSupportedException("Unsupported hhea table version.");
    t.ascender = r.ReadInt16();
    t.descender = r.ReadInt16();
    t.lineGap = r.ReadInt16();
    t.advanceWidthMax = r.ReadUInt16();
    t.minLeftSideBearing = r.ReadInt16();
    t.minRightSideBearing = r.ReadInt16();
    t.xMaxExtent = r.ReadInt16();
    t.caretSlopeRise = r.ReadInt16();
    t.caretSlopeRun = r.ReadInt16();
    t.caretOffset = r.ReadInt16();
    // The reserved words are kept rather than skipped, so that ToBytes can write them back
    // unchanged.
    for (auto& v : t.reserved) v = r.ReadInt16();
    t.metricDataFormat = r.ReadInt16();
    t.numberOfHMetrics = r.ReadUInt16();
    return t;
}

std::vector<uint8_t> HheaTable::ToBytes() const {
    MemoryStream ms;
    BigEndianWriter w(ms);
    w.WriteUInt32(version);
    // The fields mix signed and unsigned 16-bit types, and a braced list needs one element type,
    // so all are widened to int32_t, which holds both ranges. The order has to match Read. With
    // the version this makes 4 + 16 * 2 = 36 bytes.
    for (int32_t v : {int32_t{ascender}, int32_t{descender}, int32_t{lineGap}, int32_t{advanceWidthMax},
                      int32_t{minLeftSideBearing}, int32_t{minRightSideBearing}, int32_t{xMaxExtent},
                      int32_t{caretSlopeRise}, int32_t{caretSlopeRun}, int32_t{caretOffset}, int32_t{reserved[0]},
                      int32_t{reserved[1]}, int32_t{reserved[2]}, int32_t{reserved[3]}, int32_t{metricDataFormat},
                      int32_t{numberOfHMetrics}})
        w.WriteInt16(v);
    return StreamBytes(ms);
}

VheaTable VheaTable::Read(BigEndianReader& r) {
    VheaTable t;
    t.version = r.ReadUInt32();
    // The three accepted versions are read with the same layout.
    if (t.version != 0x00010000 && t.version != 0x00011000 && t.version != 0x00010001)
        throw NotSupportedException("Unsupported vhea table version.");
    t.ascent = r.ReadInt16();
    t.descent = r.ReadInt16();
    t.lineGap = r.ReadInt16();
    t.advanceHeightMax = r.ReadUInt16();
    t.minTopSideBearing = r.ReadInt16();
    t.minBottomSideBearing = r.ReadInt16();
    t.yMaxExtent = r.ReadInt16();
    t.caretSlopeRise = r.ReadInt16();
    t.caretSlopeRun = r.ReadInt16();
    t.caretOffset = r.ReadInt16();
    for (auto& v : t.reserved) v = r.ReadInt16();
    t.metricDataFormat = r.ReadInt16();
    t.numOfLongVerMetrics = r.ReadUInt16();
    return t;
}

MaxpTable MaxpTable::Read(BigEndianReader& r) {
    MaxpTable t;
    t.version = r.ReadUInt32();
    t.numGlyphs = r.ReadUInt16();
    // Version 0.5 ends after the glyph count, so the remaining fields stay 0. The count is read
    // before the version check because both versions store it.
    if (t.version == 0x00005000) return t;
    if (t.version != 0x00010000) throw NotSupportedException("Unsupported maxp table version.");
    // The pointers are listed in stored order, and the loop fills the fields through them. A new
    // or moved entry here needs the same change in ToBytes.
    for (uint16_t* f : {&t.maxPoints, &t.maxContours, &t.maxCompositePoints, &t.maxCompositeContours, &t.maxZones,
                        &t.maxTwilightPoints, &t.maxStorage, &t.maxFunctionDefs, &t.maxInstructionDefs,
                        &t.maxStackElements, &t.maxSizeOfInstructions, &t.maxComponentElements,
                        &t.maxComponentDepth})
        *f = r.ReadUInt16();
    return t;
}

std::vector<uint8_t> MaxpTable::ToBytes() const {
    MemoryStream ms;
    BigEndianWriter w(ms);
    w.WriteUInt32(version);
    w.WriteInt16(numGlyphs);
    // Mirrors Read: version 0.5 gives 4 + 2 = 6 bytes, the full form adds 13 words and gives 32.
    if (version != 0x00005000) {
        for (uint16_t f : {maxPoints, maxContours, maxCompositePoints, maxCompositeContours, maxZones,
                           maxTwilightPoints, maxStorage, maxFunctionDefs, maxInstructionDefs, maxStackElements,
                           maxSizeOfInstructions, maxComponentElements, maxComponentDepth})
            w.WriteInt16(f);
    }
    return StreamBytes(ms);
}

// ---------------------------------------------------------------- OS/2

Os2Table Os2Table::Read(BigEndianReader& r) {
    Os2Table t;
    t.version = r.ReadUInt16();
    t.xAvgCharWidth = r.ReadInt16();
    t.usWeightClass = r.ReadUInt16();
    t.usWidthClass = r.ReadUInt16();
    t.fsType = r.ReadUInt16();
    // Eleven consecutive signed words, read through pointers in stored order.
    for (int16_t* f : {&t.ySubscriptXSize, &t.ySubscriptYSize, &t.ySubscriptXOffset, &t.ySubscriptYOffset,
                       &t.ySuperscriptXSize, &t.ySuperscriptYSize, &t.ySuperscriptXOffset, &t.ySuperscriptYOffset,
                       &t.yStrikeoutSize, &t.yStrikeoutPosition, &t.sFamilyClass})
        *f = r.ReadInt16();
    t.panose.bytes = r.ReadBytes(10);
    t.unicodeRange.r1 = r.ReadUInt32();
    t.unicodeRange.r2 = r.ReadUInt32();
    t.unicodeRange.r3 = r.ReadUInt32();
    t.unicodeRange.r4 = r.ReadUInt32();
    for (auto& b : t.achVendID) b = r.ReadByte();
    t.fsSelection = r.ReadUInt16();
    t.usFirstCharIndex = r.ReadUInt16();
    t.usLastCharIndex = r.ReadUInt16();
    t.sTypoAscender = r.ReadInt16();
    t.sTypoDescender = r.ReadInt16();
    t.sTypoLineGap = r.ReadInt16();
    t.usWinAscent = r.ReadInt16();
    t.usWinDescent = r.ReadInt16();
    // Both values are promoted to int, so the sum cannot overflow. Any pair that cancels out is
    // refused, such as 0 and 0.
    if (t.usWinAscent + t.usWinDescent == 0)
        throw InvalidOperationException("The OS/2 table has a zero usWinAscent + usWinDescent.");
    // Later versions only append fields. What an older version lacks keeps its default of 0, so a
    // caller who needs to tell absent from zero has to look at version.
    if (t.version >= 1) {
        t.codePageRange.r1 = r.ReadUInt32();
        t.codePageRange.r2 = r.ReadUInt32();
    }
    if (t.version >= 2) {
        t.sxHeight = r.ReadInt16();
        t.sCapHeight = r.ReadInt16();
        t.usDefaultChar = r.ReadUInt16();
        t.usBreakChar = r.ReadUInt16();
        t.usMaxContext = r.ReadUInt16();
    }
    return t;
}

// Moves the fsSelection flags to the result's own positions: bold 1, italic 2, underline 4,
// strikeout 8. For example, 0x0021 has the italic and bold bits set and gives 2 | 1 = 3. The first
// three match the low macStyle bits that HeadTable::GetStyleBits returns.
int32_t Os2Table::GetStyleBits() const {
    int32_t bits = 0;
    if (fsSelection & 0x0001) bits |= 2;
    if (fsSelection & 0x0002) bits |= 4;
    if (fsSelection & 0x0010) bits |= 8;
    if (fsSelection & 0x0020) bits |= 1;
    return bits;
}

// Makes version and fsSelection agree, and has to run before ToBytes to have an effect on the
// output. Values below 64 use only bits 0 to 5 and need no change.
void Os2Table::PrepareForSubset() {
    if (fsSelection < 64) return;
    // Versions 0 and 1 lose the higher bits, so 0x0060 becomes 0x0020. Later versions keep them
    // and are marked as version 4, the one that defines bits 7 to 9.
    if (version <= 1)
        fsSelection &= 0x3F;
    else
        version = 4;
}

std::vector<uint8_t> Os2Table::ToBytes() const {
    MemoryStream ms;
    BigEndianWriter w(ms);
    w.WriteInt16(version);
    w.WriteInt16(xAvgCharWidth);
    w.WriteInt16(usWeightClass);
    w.WriteInt16(usWidthClass);
    w.WriteInt16(fsType);
    for (int16_t f : {ySubscriptXSize, ySubscriptYSize, ySubscriptXOffset, ySubscriptYOffset, ySuperscriptXSize,
                      ySuperscriptYSize, ySuperscriptXOffset, ySuperscriptYOffset, yStrikeoutSize, yStrikeoutPosition,
                      sFamilyClass})
        w.WriteInt16(f);
    // Padding or cutting a copy to ten bytes keeps the fields after it at their fixed offsets,
    // whatever size the vector has, and leaves this const object untouched.
    std::vector<uint8_t> pan = panose.bytes;
    pan.resize(10, 0);
    w.WriteBytes(pan);
    w.WriteUInt32(unicodeRange.r1);
    w.WriteUInt32(unicodeRange.r2);
    w.WriteUInt32(unicodeRange.r3);
    w.WriteUInt32(unicodeRange.r4);
    w.WriteBytes(achVendID);
    w.WriteInt16(fsSelection);
    w.WriteInt16(usFirstCharIndex);
    w.WriteInt16(usLastCharIndex);
    for (int16_t f : {sTypoAscender, sTypoDescender, sTypoLineGap, usWinAscent, usWinDescent}) w.WriteInt16(f);
    // The same version steps as in Read: version 0 gives 78 bytes, version 1 gives 86 and later
    // ones 96.
    if (version != 0) {
        w.WriteUInt32(codePageRange.r1);
        w.WriteUInt32(codePageRange.r2);
    }
    if (version > 1) {
        w.WriteInt16(sxHeight);
        w.WriteInt16(sCapHeight);
        w.WriteInt16(usDefaultChar);
        w.WriteInt16(usBreakChar);
        w.WriteInt16(usMaxContext);
    }
    return StreamBytes(ms);
}

// ---------------------------------------------------------------- name

void NamePlatformSet::Set(int32_t nameId, int32_t language, std::u16string value) {
    // Creates an empty list for a new name id. A known language is overwritten in place and keeps
    // its position, so after setting 1033, 1031 and 1033 again, First still returns the 1033
    // entry, with the newer string.
    auto& list = names_[nameId];
    for (auto& entry : list) {
        if (entry.first == language) {
            entry.second = std::move(value);
            return;
        }
    }
    list.emplace_back(language, std::move(value));
}

// The returned pointer refers into this set, and a later Set may move or overwrite the string, so
// copy it if it has to last.
const std::u16string* NamePlatformSet::Find(int32_t nameId, int32_t language) const {
    const auto it = names_.find(nameId);
    if (it == names_.end()) return nullptr;
    for (const auto& entry : it->second)
        if (entry.first == language) return &entry.second;
    return nullptr;
}

const std::u16string* NamePlatformSet::First(int32_t nameId) const {
    const auto it = names_.find(nameId);
    if (it == names_.end() || it->second.empty()) return nullptr;
    // The front entry is the language that was added first for this id.
    return &it->second.front().second;
}

std::vector<std::u16string> NamePlatformSet::All(int32_t nameId) const {
    std::vector<std::u16string> out;
    const auto it = names_.find(nameId);
    if (it != names_.end())
        for (const auto& entry : it->second) out.push_back(entry.second);
    return out;
}

// Goes from the most to the least specific match: US English on Windows (1033), any Windows
// language, English on Macintosh (0), any Macintosh language, then the first Unicode entry. An
// empty string that is present counts as found and ends the search.
std::optional<std::u16string> NameTable::GetName(int32_t nameId) const {
    if (const auto* s = windows.Find(nameId, 1033)) return *s;
    if (const auto* s = windows.First(nameId)) return *s;
    if (const auto* s = macintosh.Find(nameId, 0)) return *s;
    if (const auto* s = macintosh.First(nameId)) return *s;
    if (const auto* s = unicode.First(nameId)) return *s;
    return std::nullopt;
}

std::u16string NameTable::GetRequiredName(int32_t nameId) const {
    auto name = GetName(nameId);
    if (!name) throw InvalidOperationException("The font has no name with id " + std::to_string(nameId) + ".");
    // Moves the string out of the local optional instead of copying it.
    return *std::move(name);
}

// The platforms are not merged: the first one that has the id supplies the whole list, and the
// result is empty if none has it.
std::vector<std::u16string> NameTable::GetAllNames(int32_t nameId) const {
    auto names = windows.All(nameId);
    if (names.empty()) names = macintosh.All(nameId);
    if (names.empty()) names = unicode.All(nameId);
    return names;
}

}  // namespace zelkar::fonts
