/*
 * Parses what GSUB and GPOS have in common from an in-memory copy of the table. Load copies the
 * bytes and starts Read, which takes the header and then the script, feature and lookup lists;
 * each lookup goes to the derived class through AddLookup. The integer reads pass through
 * LayoutReader, which draws down one budget for the whole table and holds the caches of coverage
 * and class tables. The readers move one shared position, so a list of offsets is read in full
 * before any of them is followed. Failures surface as exceptions, and what was stored in the table
 * by then stays.
 */
#include "fonts/opentype_layout.hpp"

#include <algorithm>

#include "util/errors.hpp"

namespace zelkar::fonts {

namespace {

// Bytes that may be read from a table: a few passes over it, plus slack for
// small tables whose structures are legitimately shared.
constexpr uint64_t kBudgetFactor = 8;
constexpr uint64_t kBudgetSlack = 1 << 20;

}  // namespace

// Takes the highest byte first, so 0x47535542 gives "GSUB". A byte outside printable ASCII becomes
// '?', which keeps the result at four characters.
std::string LayoutTagText(uint32_t tag) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((tag >> shift) & 0xff);
        s.push_back(c >= 0x20 && c < 0x7f ? c : '?');
    }
    return s;
}

// reader_ is declared before budget_, so its length is known when the budget is computed: a table
// of 1,000 bytes gets 8 * 1,000 + 1,048,576 = 1,056,576.
LayoutReader::LayoutReader(std::vector<uint8_t> table)
    : reader_(std::make_shared<MemoryStream>(std::move(table), false, false)),
      budget_(static_cast<uint64_t>(reader_.Length()) * kBudgetFactor + kBudgetSlack) {}

// Compares before subtracting, because budget_ is unsigned and would wrap to a huge allowance. A
// request equal to what is left passes and leaves 0.
void LayoutReader::Charge(uint64_t bytes) {
    if (bytes > budget_) throw InvalidOperationException("Layout table refers to the same data too many times.");
    budget_ -= bytes;
}

void LayoutReader::Seek(int64_t position) { reader_.Seek(position); }

uint16_t LayoutReader::ReadUInt16() {
    Charge(2);
    return reader_.ReadUInt16();
}

int16_t LayoutReader::ReadInt16() {
    Charge(2);
    return reader_.ReadInt16();
}

uint32_t LayoutReader::ReadUInt32() {
    Charge(4);
    return reader_.ReadUInt32();
}

// Checks only that the bytes are there; the reads that follow do the charging. Callers run it
// before sizing their containers, so a count of 65,535 in a short table fails before memory is
// taken for it.
void LayoutReader::Require(uint64_t count, uint64_t recordSize) {
    if (count * recordSize > static_cast<uint64_t>(Remaining())) {
        throw EndOfDataException("Layout table array runs past the end of the table.");
    }
}

std::vector<uint16_t> LayoutReader::ReadUInt16Array(uint32_t n) {
    Require(n, 2);
    std::vector<uint16_t> values(n);
    for (auto& v : values) v = ReadUInt16();
    return values;
}

// Gives the table a reader of its own, so positions inside Read start at 0 and cannot reach
// neighbouring tables. The length member keeps the directory's value even when the file ends
// sooner: a length of 500 with 300 bytes left reads 300.
void LoadableTable::Load(BigEndianReader& reader, uint32_t tableOffset, uint32_t tableLength) {
    offset = tableOffset;
    length = tableLength;
    reader.Seek(tableOffset);
    const int64_t available = std::min<int64_t>(tableLength, reader.Remaining());
    LayoutReader tableReader(reader.ReadBytes(available));
    Read(tableReader);
}

// ---- Coverage and class definitions ----

std::shared_ptr<CoverageTable> CoverageTable::Read(LayoutReader& reader, int64_t position) {
    // A table reached from many subtables is parsed and charged once. On a hit the reader does not
    // move, so callers must seek before reading on and not rely on the position after this call.
    if (auto it = reader.coverages.find(position); it != reader.coverages.end()) return it->second;
    reader.Seek(position);
    const uint16_t format = reader.ReadUInt16();
    std::shared_ptr<CoverageTable> result;
    if (format == 1) {
        auto table = std::make_shared<CoverageFormat1>();
        table->glyphs = reader.ReadUInt16Array(reader.ReadUInt16());
        result = table;
    } else if (format == 2) {
        auto table = std::make_shared<CoverageFormat2>();
        const uint16_t rangeCount = reader.ReadUInt16();
        reader.Require(rangeCount, 6);
        table->start.resize(rangeCount);
        table->end.resize(rangeCount);
        table->startCoverageIndex.resize(rangeCount);
        for (size_t i = 0; i < rangeCount; ++i) {
            table->start[i] = reader.ReadUInt16();
            table->end[i] = reader.ReadUInt16();
            table->startCoverageIndex[i] = reader.ReadUInt16();
        }
        result = table;
    } else {
        throw NotSupportedException("Unknown coverage table format " + std::to_string(format) + ".");
    }
    // Reached only after a complete read, so a table that failed midway never enters the cache.
    reader.coverages.emplace(position, result);
    return result;
}

// Keeps the order of the offsets, one entry for each; a repeated offset yields the same pointer
// again.
std::vector<std::shared_ptr<CoverageTable>> CoverageTable::ReadArray(LayoutReader& reader, int64_t base,
                                                                     const std::vector<uint16_t>& offsets) {
    std::vector<std::shared_ptr<CoverageTable>> tables;
    tables.reserve(offsets.size());
    for (const uint16_t o : offsets) tables.push_back(Read(reader, base + o));
    return tables;
}

// The glyph is narrowed to 16 bits first, so -1 is looked up as 65,535. The binary search relies
// on ascending glyphs, and the position found is itself the coverage index: in {5, 9, 12}, glyph 9
// gives 1 and glyph 10 gives -1.
int32_t CoverageFormat1::IndexOf(int32_t glyph) const {
    const uint16_t g = static_cast<uint16_t>(glyph);
    const auto it = std::lower_bound(glyphs.begin(), glyphs.end(), g);
    if (it == glyphs.end() || *it != g) return -1;
    return static_cast<int32_t>(it - glyphs.begin());
}

int32_t CoverageFormat2::IndexOf(int32_t glyph) const {
    const uint16_t g = static_cast<uint16_t>(glyph);
    // Finds the first range whose end is not below the glyph, the only candidate when ranges are
    // sorted and disjoint. With ranges 10-20 (index 0) and 30-35 (index 11), glyph 32 gives 11 +
    // 32 - 30 = 13, while glyph 25 lands on the second range, lies below its start and gives -1.
    const size_t i = static_cast<size_t>(std::lower_bound(end.begin(), end.end(), g) - end.begin());
    if (i == end.size()) return -1;
    if (g < start[i]) return -1;
    return int32_t{startCoverageIndex[i]} + g - start[i];
}

std::shared_ptr<ClassDefTable> ClassDefTable::Read(LayoutReader& reader, int64_t position) {
    if (auto it = reader.classDefs.find(position); it != reader.classDefs.end()) return it->second;
    reader.Seek(position);
    auto table = std::make_shared<ClassDefTable>();
    table->format = reader.ReadUInt16();
    if (table->format == 1) {
        table->startGlyph = reader.ReadUInt16();
        table->classValues = reader.ReadUInt16Array(reader.ReadUInt16());
    } else if (table->format == 2) {
        const uint16_t rangeCount = reader.ReadUInt16();
        reader.Require(rangeCount, 6);
        table->ranges.resize(rangeCount);
        for (auto& r : table->ranges) {
            r.start = reader.ReadUInt16();
            r.end = reader.ReadUInt16();
            r.classValue = reader.ReadUInt16();
        }
    } else {
        throw NotSupportedException("Unknown class definition format " + std::to_string(table->format) + ".");
    }
    reader.classDefs.emplace(position, table);
    return table;
}

int32_t ClassDefTable::GetClass(int32_t glyph) const {
    const uint16_t g = static_cast<uint16_t>(glyph);
    if (format == 1) {
        // Format 1 is a run of consecutive glyphs: with startGlyph 100 and three values, glyph 102
        // takes classValues[2] and glyph 103 is outside.
        if (g >= startGlyph && int64_t{g} < int64_t{startGlyph} + static_cast<int64_t>(classValues.size())) {
            return classValues[g - startGlyph];
        }
        return -1;
    }
    // Relies on ranges in ascending order of start, which lets the loop stop at the first one that
    // begins after the glyph.
    for (const Range& r : ranges) {
        if (r.start > g) return -1;
        if (g <= r.end) return r.classValue;
    }
    return -1;
}

// ---- Contextual records ----

std::vector<SequenceLookupRecord> ContextReaders::ReadLookupRecords(LayoutReader& reader, uint16_t count) {
    reader.Require(count, 4);
    std::vector<SequenceLookupRecord> records(count);
    for (auto& r : records) {
        r.sequenceIndex = reader.ReadUInt16();
        r.lookupListIndex = reader.ReadUInt16();
    }
    return records;
}

SequenceRuleSet ContextReaders::ReadRuleSet(LayoutReader& reader, int64_t position) {
    reader.Seek(position);
    const std::vector<uint16_t> ruleOffsets = reader.ReadUInt16Array(reader.ReadUInt16());
    SequenceRuleSet rules;
    rules.reserve(ruleOffsets.size());
    for (const uint16_t o : ruleOffsets) {
        // Rule offsets count from the start of the rule set, not from the subtable.
        reader.Seek(position + o);
        SequenceRule rule;
        const uint16_t glyphCount = reader.ReadUInt16();
        const uint16_t recordCount = reader.ReadUInt16();
        // glyphCount includes the first glyph, which is not stored in the rule: a count of 3 reads
        // 2 values. A count of 0 is handled apart, since 0 - 1u would ask for 4,294,967,295
        // values.
        rule.input = reader.ReadUInt16Array(glyphCount > 0 ? glyphCount - 1u : 0u);
        rule.records = ReadLookupRecords(reader, recordCount);
        rules.push_back(std::move(rule));
    }
    return rules;
}

ChainedSequenceRuleSet ContextReaders::ReadChainedRuleSet(LayoutReader& reader, int64_t position) {
    reader.Seek(position);
    const std::vector<uint16_t> ruleOffsets = reader.ReadUInt16Array(reader.ReadUInt16());
    ChainedSequenceRuleSet rules;
    rules.reserve(ruleOffsets.size());
    for (const uint16_t o : ruleOffsets) {
        reader.Seek(position + o);
        ChainedSequenceRule rule;
        // Unlike in a plain rule, each array directly follows its own count, so the order of these
        // statements is the order in the file. Only the input count includes an unstored first
        // glyph.
        rule.backtrack = reader.ReadUInt16Array(reader.ReadUInt16());
        const uint16_t inputCount = reader.ReadUInt16();
        rule.input = reader.ReadUInt16Array(inputCount > 0 ? inputCount - 1u : 0u);
        rule.lookahead = reader.ReadUInt16Array(reader.ReadUInt16());
        rule.records = ReadLookupRecords(reader, reader.ReadUInt16());
        rules.push_back(std::move(rule));
    }
    return rules;
}

// ---- The common header and lists ----

void LayoutTable::Read(LayoutReader& reader) {
    // The header's offsets count from this position, which is 0 when the call comes through Load.
    const int64_t a = reader.Position();
    majorVersion = reader.ReadUInt16();
    minorVersion = reader.ReadUInt16();
    const uint16_t scriptListOffset = reader.ReadUInt16();
    const uint16_t featureListOffset = reader.ReadUInt16();
    const uint16_t lookupListOffset = reader.ReadUInt16();
    // Read only for minor version 1; in a 1.0 header these four bytes belong to whatever follows.
    // An offset of 0 means there are no feature variations.
    const uint32_t featureVariationsOffset = minorVersion == 1 ? reader.ReadUInt32() : 0;
    // Each list is stored as it is parsed, so a failure in one leaves the earlier lists filled and
    // the later ones empty.
    ReadScriptList(reader, a + scriptListOffset);
    ReadFeatureList(reader, a + featureListOffset);
    ReadLookupList(reader, a + lookupListOffset);
    if (featureVariationsOffset != 0) ReadFeatureVariations(reader, a + featureVariationsOffset);
}

void LayoutTable::ReadFeatureVariations(LayoutReader&, int64_t) {}

void LayoutTable::ReadScriptList(LayoutReader& reader, int64_t s) {
    reader.Seek(s);
    const uint16_t scriptCount = reader.ReadUInt16();
    reader.Require(scriptCount, 6);
    std::vector<std::pair<uint32_t, uint16_t>> records(scriptCount);
    for (auto& r : records) {
        r.first = reader.ReadUInt32();
        r.second = reader.ReadUInt16();
    }
    for (const auto& [tag, offset] : records) {
        // Script offsets count from the script list, but language system offsets count from their
        // own script table, hence the separate base t.
        const int64_t t = s + offset;
        reader.Seek(t);
        ScriptTable script;
        script.tag = tag;
        const uint16_t defaultLangSysOffset = reader.ReadUInt16();
        const uint16_t langSysCount = reader.ReadUInt16();
        reader.Require(langSysCount, 6);
        std::vector<std::pair<uint32_t, uint16_t>> langRecords(langSysCount);
        for (auto& r : langRecords) {
            r.first = reader.ReadUInt32();
            r.second = reader.ReadUInt16();
        }
        auto readLangSys = [&](uint32_t langTag, uint16_t langOffset) {
            LangSysTable lang;
            lang.tag = langTag;
            lang.offset = langOffset;
            reader.Seek(t + langOffset);
            reader.ReadUInt16();  // lookupOrderOffset
            lang.requiredFeatureIndex = reader.ReadUInt16();
            lang.featureIndices = reader.ReadUInt16Array(reader.ReadUInt16());
            return lang;
        };
        // A zero offset means that the script has no default language system, and the pointer
        // stays null.
        if (defaultLangSysOffset > 0) {
            script.defaultLangSys = std::make_unique<LangSysTable>(readLangSys(0, defaultLangSysOffset));
        }
        script.langSys.reserve(langRecords.size());
        for (const auto& [langTag, langOffset] : langRecords) script.langSys.push_back(readLangSys(langTag, langOffset));
        // A repeated tag ends the read with an exception; the scripts inserted before it remain.
        if (!scripts.emplace(tag, std::move(script)).second) {
            throw ArgumentException("Layout script list repeats the tag '" + LayoutTagText(tag) + "'.");
        }
    }
}

void LayoutTable::ReadFeatureList(LayoutReader& reader, int64_t f) {
    reader.Seek(f);
    const uint16_t featureCount = reader.ReadUInt16();
    reader.Require(featureCount, 6);
    std::vector<std::pair<uint32_t, uint16_t>> records(featureCount);
    for (auto& r : records) {
        r.first = reader.ReadUInt32();
        r.second = reader.ReadUInt16();
    }
    features.features.reserve(records.size());
    // Order and repeated tags are kept, because language systems refer to features by their index
    // in this list.
    for (const auto& [tag, offset] : records) {
        reader.Seek(f + offset);
        FeatureTable feature;
        feature.tag = tag;
        reader.ReadUInt16();  // featureParamsOffset
        feature.lookupIndices = reader.ReadUInt16Array(reader.ReadUInt16());
        features.features.push_back(std::move(feature));
    }
}

void LayoutTable::ReadLookupList(LayoutReader& reader, int64_t l) {
    reader.Seek(l);
    const std::vector<uint16_t> lookupOffsets = reader.ReadUInt16Array(reader.ReadUInt16());
    for (const uint16_t offset : lookupOffsets) {
        const int64_t p = l + offset;
        reader.Seek(p);
        const uint16_t lookupType = reader.ReadUInt16();
        const uint16_t lookupFlag = reader.ReadUInt16();
        const std::vector<uint16_t> subtableOffsets = reader.ReadUInt16Array(reader.ReadUInt16());
        // This field exists only when flag bit 0x0010 is set, and it follows the subtable offsets,
        // so it must be read after that array and before AddLookup moves the reader.
        const uint16_t markFilteringSet = (lookupFlag & 0x0010) ? reader.ReadUInt16() : 0;
        AddLookup(reader, p, lookupType, lookupFlag, subtableOffsets, markFilteringSet);
    }
}

}  // namespace zelkar::fonts
