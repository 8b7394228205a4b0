// Reading the subtables of GPOS lookups: single and pair adjustment, mark
// attachment, contextual positioning and extensions.
#include "fonts/gpos_subtables.hpp"

#include "util/errors.hpp"

namespace zelkar::fonts::detail {

namespace {

// Each pass clears the lowest set bit, so the loop runs once per set bit. For v = 0x0005 it goes
// 5, 4, 0 and returns 2, which ValueRecordSize turns into 4 bytes.
int CountBits(uint16_t v) {
    int n = 0;
    for (; v != 0; v &= static_cast<uint16_t>(v - 1)) ++n;
    return n;
}

// Bytes of a value record of this format (only the eight defined bits read anything).
uint64_t ValueRecordSize(uint16_t format) { return 2u * static_cast<uint64_t>(CountBits(format & 0x00ff)); }

// Fields are packed in the order of their bits from low to high, so the reads below must keep that
// order or later fields get the wrong bytes. Format 0 gives nullopt, which the kerning lookups
// take as no value. A format with bits above 0x0080 alone gives a record that consumed no bytes
// and holds zeros.
std::optional<ValueRecord> ReadValueRecord(LayoutReader& reader, uint16_t format) {
    if (format == 0) return std::nullopt;
    ValueRecord v;
    v.valueFormat = format;
    if (format & 0x0001) v.xPlacement = reader.ReadInt16();
    if (format & 0x0002) v.yPlacement = reader.ReadInt16();
    if (format & 0x0004) v.xAdvance = reader.ReadInt16();
    if (format & 0x0008) v.yAdvance = reader.ReadInt16();
    // The four device entries are kept as raw 16-bit numbers and are not followed here.
    if (format & 0x0010) v.xPlaDevice = reader.ReadUInt16();
    if (format & 0x0020) v.yPlaDevice = reader.ReadUInt16();
    if (format & 0x0040) v.xAdvDevice = reader.ReadUInt16();
    if (format & 0x0080) v.yAdvDevice = reader.ReadUInt16();
    return v;
}

// Moves the reader to an absolute position and leaves it just after the anchor, so callers finish
// reading their own offset lists before they call this.
AnchorTable ReadAnchor(LayoutReader& reader, int64_t position) {
    reader.Seek(position);
    AnchorTable a;
    a.anchorFormat = reader.ReadUInt16();
    // An unknown anchor format throws and so ends the read of the whole subtable, whereas an
    // unknown pair or mark format yields an UnsupportedPosSubtable.
    if (a.anchorFormat < 1 || a.anchorFormat > 3) {
        throw NotSupportedException("Unknown anchor table format " + std::to_string(a.anchorFormat) + ".");
    }
    a.xCoordinate = reader.ReadInt16();
    a.yCoordinate = reader.ReadInt16();
    if (a.anchorFormat == 2) a.anchorPoint = reader.ReadUInt16();
    if (a.anchorFormat == 3) {
        a.xDeviceOffset = reader.ReadUInt16();
        a.yDeviceOffset = reader.ReadUInt16();
    }
    return a;
}

// Anchor offsets count from the start of the mark array, not from the subtable: with position 200
// and anchorOffset 10 the anchor is read at 210. The result keeps the order of the records in the
// font.
std::vector<MarkRecord> ReadMarkArray(LayoutReader& reader, int64_t position) {
    reader.Seek(position);
    const uint16_t markCount = reader.ReadUInt16();
    reader.Require(markCount, 4);
    // All class and offset pairs are collected first because ReadAnchor seeks away. Reading an
    // anchor inside this loop would make the next pair come from the wrong place.
    std::vector<std::pair<uint16_t, uint16_t>> records(markCount);
    for (auto& r : records) {
        r.first = reader.ReadUInt16();
        r.second = reader.ReadUInt16();
    }
    std::vector<MarkRecord> marks;
    marks.reserve(records.size());
    for (const auto& [markClass, anchorOffset] : records) {
        marks.push_back(MarkRecord{markClass, ReadAnchor(reader, position + anchorOffset)});
    }
    return marks;
}

// rows x columns anchor offsets at position (after the row count), each
// followed from position; a zero offset is none.
std::vector<std::optional<AnchorTable>> ReadAnchorMatrix(LayoutReader& reader, int64_t position, uint64_t cells) {
    // Comes before the vector is sized, since cells is a product of two 16-bit counts from the
    // font and can reach about 4.3 billion. The 2 is the size of one offset.
    reader.Require(cells, 2);
    std::vector<uint16_t> offsets(static_cast<size_t>(cells));
    for (auto& o : offsets) o = reader.ReadUInt16();
    std::vector<std::optional<AnchorTable>> anchors;
    anchors.reserve(offsets.size());
    for (const uint16_t o : offsets) {
        if (o == 0) anchors.emplace_back(std::nullopt);
        else anchors.emplace_back(ReadAnchor(reader, position + o));
    }
    return anchors;
}

std::string Unsupported(const char* what, unsigned number) {
    return std::string(what) + " " + std::to_string(number) + " is not supported";
}

// Expects the reader at s, where ReadSubtable has just put it; the coverage offset counts from s.
// An unknown format throws here instead of returning an UnsupportedPosSubtable.
std::shared_ptr<GposSubtable> ReadSinglePos(LayoutReader& reader, int64_t s) {
    const uint16_t format = reader.ReadUInt16();
    if (format != 1 && format != 2) {
        throw NotSupportedException("Single adjustment format " + std::to_string(format) + " is not supported.");
    }
    auto t = std::make_shared<SinglePos>();
    t->format = format;
    const uint16_t coverageOffset = reader.ReadUInt16();
    t->valueFormat = reader.ReadUInt16();
    // Format 1 has no count field and holds one record shared by the covered glyphs. Reading a
    // count there would swallow the first field of that record.
    const uint32_t count = format == 1 ? 1u : reader.ReadUInt16();
    reader.Require(count, ValueRecordSize(t->valueFormat));
    if (t->valueFormat == 0) reader.Charge(2 * uint64_t{count});  // records of no bytes still cost
    t->values.reserve(count);
    for (uint32_t i = 0; i < count; ++i) t->values.push_back(ReadValueRecord(reader, t->valueFormat));
    // Read after the values because they follow the header directly and are taken from the
    // reader's current position.
    t->coverage = CoverageTable::Read(reader, s + coverageOffset);
    return t;
}

// Format 1 lists second glyphs one by one for each first glyph; format 2 sorts both glyphs into
// classes and stores a grid of values. Either way the sequential part is read first and the tables
// behind offsets from s come after it.
std::shared_ptr<GposSubtable> ReadPairPos(LayoutReader& reader, int64_t s) {
    const uint16_t format = reader.ReadUInt16();
    if (format == 1) {
        auto t = std::make_shared<PairPosFormat1>();
        const uint16_t coverageOffset = reader.ReadUInt16();
        t->valueFormat1 = reader.ReadUInt16();
        t->valueFormat2 = reader.ReadUInt16();
        // The inner call reads the count and the outer one then reads that many offsets, so the
        // two have to stay in this nesting.
        const std::vector<uint16_t> setOffsets = reader.ReadUInt16Array(reader.ReadUInt16());
        // The leading 2 is secondGlyph, so a record is never empty. With valueFormat1 0x0004 and
        // valueFormat2 0 it takes 2 + 2 + 0 = 4 bytes.
        const uint64_t recordSize = 2 + ValueRecordSize(t->valueFormat1) + ValueRecordSize(t->valueFormat2);
        t->pairSets.reserve(setOffsets.size());
        for (const uint16_t o : setOffsets) {
            reader.Seek(s + o);
            const uint16_t pairValueCount = reader.ReadUInt16();
            reader.Require(pairValueCount, recordSize);
            std::vector<PairValueRecord> set(pairValueCount);
            for (auto& r : set) {
                r.secondGlyph = reader.ReadUInt16();
                r.value1 = ReadValueRecord(reader, t->valueFormat1);
                r.value2 = ReadValueRecord(reader, t->valueFormat2);
            }
            // One set is pushed per offset, even an empty one, because the coverage index of the
            // first glyph is later used as the index into pairSets.
            t->pairSets.push_back(std::move(set));
        }
        t->coverage = CoverageTable::Read(reader, s + coverageOffset);
        return t;
    }
    if (format == 2) {
        auto t = std::make_shared<PairPosFormat2>();
        const uint16_t coverageOffset = reader.ReadUInt16();
        t->valueFormat1 = reader.ReadUInt16();
        t->valueFormat2 = reader.ReadUInt16();
        const uint16_t classDef1Offset = reader.ReadUInt16();
        const uint16_t classDef2Offset = reader.ReadUInt16();
        t->class1Count = reader.ReadUInt16();
        t->class2Count = reader.ReadUInt16();
        const uint64_t recordSize = ValueRecordSize(t->valueFormat1) + ValueRecordSize(t->valueFormat2);
        // Widened before multiplying: 65535 x 65535 is 4294836225, which does not fit the int that
        // two 16-bit operands would be promoted to.
        const uint64_t cells = uint64_t{t->class1Count} * t->class2Count;
        // Records without any field occupy no bytes and answer 0: none are kept.
        if (recordSize != 0) {
            reader.Require(cells, recordSize);
            t->records.resize(static_cast<size_t>(cells));
            // The second class varies fastest, and PairPosFormat2::GetPairKerning computes its
            // index from this order.
            for (auto& r : t->records) {
                r.value1 = ReadValueRecord(reader, t->valueFormat1);
                r.value2 = ReadValueRecord(reader, t->valueFormat2);
            }
        }
        t->classDef1 = ClassDefTable::Read(reader, s + classDef1Offset);
        t->classDef2 = ClassDefTable::Read(reader, s + classDef2Offset);
        t->coverage = CoverageTable::Read(reader, s + coverageOffset);
        return t;
    }
    return std::make_shared<UnsupportedPosSubtable>(Unsupported("Pair adjustment format", format));
}

// Lookup types 4, 5 and 6 share one header and a mark array, and differ in what follows the row
// count of the second array. lookupType must be 4, 5 or 6, as names is indexed by lookupType - 4.
std::shared_ptr<GposSubtable> ReadMarkBasePos(LayoutReader& reader, int64_t s, uint16_t lookupType) {
    const uint16_t format = reader.ReadUInt16();
    const char* names[] = {"Mark-to-base format", "Mark-to-ligature format", "Mark-to-mark format"};
    if (format != 1) return std::make_shared<UnsupportedPosSubtable>(Unsupported(names[lookupType - 4], format));
    const uint16_t markCoverageOffset = reader.ReadUInt16();
    const uint16_t baseCoverageOffset = reader.ReadUInt16();
    const uint16_t markClassCount = reader.ReadUInt16();
    const uint16_t markArrayOffset = reader.ReadUInt16();
    const uint16_t baseArrayOffset = reader.ReadUInt16();
    auto markCoverage = CoverageTable::Read(reader, s + markCoverageOffset);
    auto baseCoverage = CoverageTable::Read(reader, s + baseCoverageOffset);
    auto markArray = ReadMarkArray(reader, s + markArrayOffset);
    // Offsets inside the second array count from b, not from s. The seek has to follow the
    // coverage and mark array reads, since ReadMarkArray leaves the reader elsewhere.
    const int64_t b = s + baseArrayOffset;
    reader.Seek(b);
    const uint16_t rowCount = reader.ReadUInt16();
    if (lookupType == 4) {
        auto t = std::make_shared<MarkBasePos>();
        t->markCoverage = std::move(markCoverage);
        t->baseCoverage = std::move(baseCoverage);
        t->markClassCount = markClassCount;
        t->markArray = std::move(markArray);
        auto cells = ReadAnchorMatrix(reader, b, uint64_t{rowCount} * markClassCount);
        t->baseArray.resize(rowCount);
        for (size_t row = 0; row < rowCount; ++row) {
            // Cuts the flat list into rows of markClassCount cells: with 3 classes, row 2 takes
            // cells 6 to 8.
            auto first = cells.begin() + static_cast<std::ptrdiff_t>(row * markClassCount);
            t->baseArray[row].assign(first, first + markClassCount);
        }
        return t;
    }
    if (lookupType == 6) {
        auto t = std::make_shared<MarkMarkPos>();
        t->mark1Coverage = std::move(markCoverage);
        t->mark2Coverage = std::move(baseCoverage);
        t->markClassCount = markClassCount;
        t->mark1Array = std::move(markArray);
        // Left flat, unlike baseArray: the anchor for row r and class c is at r * markClassCount +
        // c.
        t->mark2Array = ReadAnchorMatrix(reader, b, uint64_t{rowCount} * markClassCount);
        return t;
    }
    auto t = std::make_shared<MarkLigPos>();
    t->markCoverage = std::move(markCoverage);
    t->ligatureCoverage = std::move(baseCoverage);
    t->markClassCount = markClassCount;
    t->markArray = std::move(markArray);
    // For ligatures the numbers after the count lead to one table per ligature, not to anchors, so
    // ReadAnchorMatrix does not fit here. The full list is read before the loop starts seeking.
    const std::vector<uint16_t> ligatureOffsets = reader.ReadUInt16Array(rowCount);
    t->ligatureArray.reserve(ligatureOffsets.size());
    for (const uint16_t o : ligatureOffsets) {
        reader.Seek(b + o);
        const uint16_t componentCount = reader.ReadUInt16();
        reader.Require(uint64_t{componentCount} * markClassCount, 2);
        std::vector<std::vector<uint16_t>> components(componentCount);
        // Each component takes one row of markClassCount offsets, read back to back from the
        // ligature's table.
        for (auto& c : components) c = reader.ReadUInt16Array(markClassCount);
        t->ligatureArray.push_back(std::move(components));
    }
    return t;
}

// The format field is consumed here, so the ContextReaders templates start with the reader just
// after it, while s still marks the subtable start for their offsets.
std::shared_ptr<GposSubtable> ReadContextPos(LayoutReader& reader, int64_t s) {
    const uint16_t format = reader.ReadUInt16();
    if (format == 1) return ContextReaders::ReadContextFormat1<ContextPosFormat1>(reader, s);
    if (format == 2) return ContextReaders::ReadContextFormat2<ContextPosFormat2>(reader, s);
    if (format == 3) {
        auto t = std::make_shared<ContextPosFormat3>();
        const uint16_t glyphCount = reader.ReadUInt16();
        const uint16_t recordCount = reader.ReadUInt16();
        const std::vector<uint16_t> coverageOffsets = reader.ReadUInt16Array(glyphCount);
        // The lookup records directly follow the coverage offsets, so they are read before the
        // coverage tables, which are found through offsets from s.
        t->records = ContextReaders::ReadLookupRecords(reader, recordCount);
        t->coverages = CoverageTable::ReadArray(reader, s, coverageOffsets);
        return t;
    }
    return std::make_shared<UnsupportedPosSubtable>(Unsupported("Contextual positioning format", format));
}

// Passes formats 1 to 3 to shared templates, again with the format already consumed; another
// format becomes an UnsupportedPosSubtable.
std::shared_ptr<GposSubtable> ReadChainContextPos(LayoutReader& reader, int64_t s) {
    const uint16_t format = reader.ReadUInt16();
    if (format == 1) return ContextReaders::ReadChainFormat1<ChainContextPosFormat1>(reader, s);
    if (format == 2) return ContextReaders::ReadChainFormat2<ChainContextPosFormat2>(reader, s);
    if (format == 3) return ContextReaders::ReadChainFormat3<ChainContextPosFormat3>(reader, s);
    return std::make_shared<UnsupportedPosSubtable>(Unsupported("Chained contextual positioning format", format));
}

}  // namespace

// Every reader called from here relies on this seek, as it begins by reading the format at the
// current position. The result is never null: an unsupported type yields an
// UnsupportedPosSubtable, and some failures throw.
std::shared_ptr<GposSubtable> ReadSubtable(LayoutReader& reader, int64_t s, uint16_t lookupType) {
    reader.Seek(s);
    switch (lookupType) {
        case 1: return ReadSinglePos(reader, s);
        case 2: return ReadPairPos(reader, s);
        // Returned without reading a byte, so the data of such a subtable cannot make the load
        // fail.
        case 3: return std::make_shared<UnsupportedPosSubtable>("Cursive attachment is not supported");
        case 4:
        case 5:
        case 6: return ReadMarkBasePos(reader, s, lookupType);
        case 7: return ReadContextPos(reader, s);
        case 8: return ReadChainContextPos(reader, s);
        case 9: {
            reader.ReadUInt16();  // format, not examined
            const uint16_t extensionType = reader.ReadUInt16();
            const uint32_t extensionOffset = reader.ReadUInt32();
            // Refusing a nested extension limits the recursion below to one level, so a font
            // cannot build a chain or loop of extensions.
            if (extensionType == 9) throw NotSupportedException("GPOS extension points to another extension.");
            // The 32-bit offset counts from the extension subtable itself: s = 1000 and
            // extensionOffset = 70000 read the real subtable at 71000, beyond the reach of a
            // 16-bit offset.
            return ReadSubtable(reader, s + extensionOffset, extensionType);
        }
        default: return std::make_shared<UnsupportedPosSubtable>(Unsupported("GPOS lookup type", lookupType));
    }
}

}  // namespace zelkar::fonts::detail
