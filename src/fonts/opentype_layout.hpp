#pragma once
// OpenType layout common tables shared by GSUB and GPOS: header, script,
// feature and lookup lists, coverage and class definition tables.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "fonts/big_endian_reader.hpp"

namespace zelkar::fonts {

// Bounds-checked reading of one layout table held in memory. Positions are
// relative to the table start. Every read is charged against a budget of a
// few times the table's size, so offsets that point at the same data again
// and again cannot build an object graph far larger than the table.
class LayoutReader {
public:
    explicit LayoutReader(std::vector<uint8_t> table);

    int64_t Position() const { return reader_.Position(); }
    int64_t Length() const { return reader_.Length(); }
    int64_t Remaining() const { return reader_.Remaining(); }
    void Seek(int64_t position);
    uint16_t ReadUInt16();
    int16_t ReadInt16();
    uint32_t ReadUInt32();
    // n values read one after another; n is checked against the bytes left first.
    std::vector<uint16_t> ReadUInt16Array(uint32_t n);
    // Fails unless count records of recordSize bytes can follow.
    void Require(uint64_t count, uint64_t recordSize);
    // Charges objects that are built without reading bytes for them.
    void Charge(uint64_t bytes);

    BigEndianReader& Raw() { return reader_; }

    // Coverage and class tables already read, by position (fonts share them).
    std::unordered_map<int64_t, std::shared_ptr<class CoverageTable>> coverages;
    std::unordered_map<int64_t, std::shared_ptr<class ClassDefTable>> classDefs;

private:
    BigEndianReader reader_;
    uint64_t budget_;
};

// Base of tables loaded from their directory record.
class LoadableTable {
public:
    virtual ~LoadableTable() = default;
    // Seeks to offset (from the start of the file), takes the table's bytes
    // (at most length, as far as the file goes) and reads them.
    void Load(BigEndianReader& reader, uint32_t offset, uint32_t length);

    uint32_t offset = 0;
    uint32_t length = 0;

protected:
    virtual void Read(LayoutReader& reader) = 0;
};

struct LangSysTable {
    uint32_t tag = 0;  // 0 for the default language system
    uint16_t offset = 0;
    uint16_t requiredFeatureIndex = 0;
    std::vector<uint16_t> featureIndices;
};

struct ScriptTable {
    uint32_t tag = 0;
    std::unique_ptr<LangSysTable> defaultLangSys;
    std::vector<LangSysTable> langSys;
};

struct FeatureTable {
    uint32_t tag = 0;
    std::vector<uint16_t> lookupIndices;
};

struct FeatureList {
    std::vector<FeatureTable> features;
};

// Base of every GSUB and GPOS subtable object.
class LayoutSubtable {
public:
    virtual ~LayoutSubtable() = default;
    virtual std::string ToString() const = 0;
};

struct Lookup {
    std::vector<std::shared_ptr<LayoutSubtable>> subtables;
    uint16_t lookupFlag = 0;
    uint16_t markFilteringSet = 0;
};

class CoverageTable {
public:
    virtual ~CoverageTable() = default;
    // Coverage index of the glyph (taken as unsigned 16-bit), -1 when not covered.
    virtual int32_t IndexOf(int32_t glyph) const = 0;
    // Reads one coverage table at position; an unknown format is NotSupportedException.
    static std::shared_ptr<CoverageTable> Read(LayoutReader& reader, int64_t position);
    static std::vector<std::shared_ptr<CoverageTable>> ReadArray(LayoutReader& reader, int64_t base,
                                                                 const std::vector<uint16_t>& offsets);
};

class CoverageFormat1 final : public CoverageTable {
public:
    int32_t IndexOf(int32_t glyph) const override;
    std::vector<uint16_t> glyphs;
};

class CoverageFormat2 final : public CoverageTable {
public:
    int32_t IndexOf(int32_t glyph) const override;
    std::vector<uint16_t> start;
    std::vector<uint16_t> end;
    std::vector<uint16_t> startCoverageIndex;
};

class ClassDefTable {
public:
    struct Range {
        uint16_t start = 0;
        uint16_t end = 0;
        uint16_t classValue = 0;
    };
    // Reads one class definition at position; an unknown format is NotSupportedException.
    static std::shared_ptr<ClassDefTable> Read(LayoutReader& reader, int64_t position);
    // Class of the glyph (taken as unsigned 16-bit), -1 when no range holds it.
    int32_t GetClass(int32_t glyph) const;

    uint16_t format = 0;
    uint16_t startGlyph = 0;
    std::vector<uint16_t> classValues;
    std::vector<Range> ranges;
};

// Records of the contextual subtables, shared by GSUB and GPOS.
struct SequenceLookupRecord {
    uint16_t sequenceIndex = 0;
    uint16_t lookupListIndex = 0;
};

// Contextual rule: input glyphs or classes after the first, and lookup records.
struct SequenceRule {
    std::vector<uint16_t> input;
    std::vector<SequenceLookupRecord> records;
};

struct ChainedSequenceRule {
    std::vector<uint16_t> backtrack;
    std::vector<uint16_t> input;
    std::vector<uint16_t> lookahead;
    std::vector<SequenceLookupRecord> records;
};

using SequenceRuleSet = std::vector<SequenceRule>;
using ChainedSequenceRuleSet = std::vector<ChainedSequenceRule>;

// Readers of the contextual structures (positions relative to the table start).
struct ContextReaders {
    static std::vector<SequenceLookupRecord> ReadLookupRecords(LayoutReader& reader, uint16_t count);
    static SequenceRuleSet ReadRuleSet(LayoutReader& reader, int64_t position);
    static ChainedSequenceRuleSet ReadChainedRuleSet(LayoutReader& reader, int64_t position);

    // The contextual and chained contextual subtable formats, shared by GSUB
    // and GPOS; the reader stands after the format field of the subtable at s.
    template <class T>
    static std::shared_ptr<T> ReadContextFormat1(LayoutReader& reader, int64_t s) {
        auto t = std::make_shared<T>();
        const uint16_t coverageOffset = reader.ReadUInt16();
        const std::vector<uint16_t> setOffsets = reader.ReadUInt16Array(reader.ReadUInt16());
        t->coverage = CoverageTable::Read(reader, s + coverageOffset);
        for (const uint16_t o : setOffsets) t->ruleSets.push_back(ReadRuleSet(reader, s + o));
        return t;
    }
    template <class T>
    static std::shared_ptr<T> ReadContextFormat2(LayoutReader& reader, int64_t s) {
        auto t = std::make_shared<T>();
        const uint16_t coverageOffset = reader.ReadUInt16();
        const uint16_t classDefOffset = reader.ReadUInt16();
        const std::vector<uint16_t> setOffsets = reader.ReadUInt16Array(reader.ReadUInt16());
        t->coverage = CoverageTable::Read(reader, s + coverageOffset);
        t->classDef = ClassDefTable::Read(reader, s + classDefOffset);
        for (const uint16_t o : setOffsets) {
            if (o == 0) t->classRuleSets.emplace_back(std::nullopt);
            else t->classRuleSets.emplace_back(ReadRuleSet(reader, s + o));
        }
        return t;
    }
    template <class T>
    static std::shared_ptr<T> ReadChainFormat1(LayoutReader& reader, int64_t s) {
        auto t = std::make_shared<T>();
        const uint16_t coverageOffset = reader.ReadUInt16();
        const std::vector<uint16_t> setOffsets = reader.ReadUInt16Array(reader.ReadUInt16());
        t->coverage = CoverageTable::Read(reader, s + coverageOffset);
        for (const uint16_t o : setOffsets) t->ruleSets.push_back(ReadChainedRuleSet(reader, s + o));
        return t;
    }
    template <class T>
    static std::shared_ptr<T> ReadChainFormat2(LayoutReader& reader, int64_t s) {
        auto t = std::make_shared<T>();
        const uint16_t coverageOffset = reader.ReadUInt16();
        const uint16_t backtrackOffset = reader.ReadUInt16();
        const uint16_t inputOffset = reader.ReadUInt16();
        const uint16_t lookaheadOffset = reader.ReadUInt16();
        const std::vector<uint16_t> setOffsets = reader.ReadUInt16Array(reader.ReadUInt16());
        t->coverage = CoverageTable::Read(reader, s + coverageOffset);
        t->backtrackClassDef = ClassDefTable::Read(reader, s + backtrackOffset);
        t->inputClassDef = ClassDefTable::Read(reader, s + inputOffset);
        t->lookaheadClassDef = ClassDefTable::Read(reader, s + lookaheadOffset);
        for (const uint16_t o : setOffsets) {
            if (o == 0) t->classRuleSets.emplace_back(std::nullopt);
            else t->classRuleSets.emplace_back(ReadChainedRuleSet(reader, s + o));
        }
        return t;
    }
    template <class T>
    static std::shared_ptr<T> ReadChainFormat3(LayoutReader& reader, int64_t s) {
        auto t = std::make_shared<T>();
        const std::vector<uint16_t> backtrack = reader.ReadUInt16Array(reader.ReadUInt16());
        const std::vector<uint16_t> input = reader.ReadUInt16Array(reader.ReadUInt16());
        const std::vector<uint16_t> lookahead = reader.ReadUInt16Array(reader.ReadUInt16());
        t->records = ReadLookupRecords(reader, reader.ReadUInt16());
        t->backtrackCoverages = CoverageTable::ReadArray(reader, s, backtrack);
        t->inputCoverages = CoverageTable::ReadArray(reader, s, input);
        t->lookaheadCoverages = CoverageTable::ReadArray(reader, s, lookahead);
        return t;
    }
};

class LayoutTable : public LoadableTable {
public:
    std::map<uint32_t, ScriptTable> scripts;
    FeatureList features;
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    std::vector<Lookup> lookups;

protected:
    void Read(LayoutReader& reader) override;
    // Builds one lookup from its subtables and appends it to lookups.
    virtual void AddLookup(LayoutReader& reader, int64_t lookupStart, uint16_t lookupType, uint16_t lookupFlag,
                           const std::vector<uint16_t>& subtableOffsets, uint16_t markFilteringSet) = 0;
    // Feature variations are not read; the step changes nothing.
    virtual void ReadFeatureVariations(LayoutReader& reader, int64_t position);

private:
    void ReadScriptList(LayoutReader& reader, int64_t position);
    void ReadFeatureList(LayoutReader& reader, int64_t position);
    void ReadLookupList(LayoutReader& reader, int64_t position);
};

// Text form of a tag, for messages.
std::string LayoutTagText(uint32_t tag);

}  // namespace zelkar::fonts
