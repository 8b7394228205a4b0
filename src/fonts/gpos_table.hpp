/*
 * Holds the parsed form of GPOS lookups and answers kerning queries from it. AddLookup turns each
 * lookup into a list of GposSubtable objects, one per subtable offset. GetPairKerning then walks a
 * flat list of the pair-adjustment subtables, in lookup order, and leaves the arithmetic to their
 * virtual GetPairKerning. That list is built on the first query and published through an atomic
 * pointer, so later queries need no lock. It is never rebuilt, so all lookups must be added before
 * the first query.
 */
#pragma once
// The glyph positioning table: every GPOS subtable is read and kept; only
// pair adjustment is ever applied (horizontal kerning of two glyphs).

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fonts/opentype_layout.hpp"

namespace zelkar::fonts {

// A zero field may be stored as zero or be absent from the font; the bits of valueFormat tell
// which.
struct ValueRecord {
    uint16_t valueFormat = 0;
    int16_t xPlacement = 0;
    int16_t yPlacement = 0;
    int16_t xAdvance = 0;
    int16_t yAdvance = 0;
    uint16_t xPlaDevice = 0;
    uint16_t yPlaDevice = 0;
    uint16_t xAdvDevice = 0;
    uint16_t yAdvDevice = 0;
};

// Fields that do not belong to the anchor's format stay 0, so look at anchorFormat before using
// them.
struct AnchorTable {
    uint16_t anchorFormat = 0;
    int16_t xCoordinate = 0;
    int16_t yCoordinate = 0;
    uint16_t anchorPoint = 0;     // format 2
    uint16_t xDeviceOffset = 0;   // format 3
    uint16_t yDeviceOffset = 0;   // format 3
};

// A mark's position in its array matters as well as its class, so the order must be kept.
// ReadMarkArray gives each record an anchor.
struct MarkRecord {
    uint16_t markClass = 0;
    std::optional<AnchorTable> anchor;
};

// value1 and value2 are empty when the subtable's matching value format is 0, not when the
// adjustment itself is zero.
struct PairValueRecord {
    uint16_t secondGlyph = 0;
    std::optional<ValueRecord> value1;
    std::optional<ValueRecord> value2;
};

// Carries no class numbers; the position in PairPosFormat2::records implies both classes.
struct Class2Record {
    std::optional<ValueRecord> value1;
    std::optional<ValueRecord> value2;
};

// Lets GposTable query both pair formats through one virtual call. The default is not pure, so
// subtable types without kerning need no override.
class GposSubtable : public LayoutSubtable {
public:
    // XAdvance adjustment of first before second; 0 unless a subclass answers.
    virtual int32_t GetPairKerning(int32_t first, int32_t second) const;
};

// Fills the slot of a subtable that is not parsed, so the others keep their order and index in the
// lookup. It inherits the kerning answer 0.
class UnsupportedPosSubtable final : public GposSubtable {
public:
    explicit UnsupportedPosSubtable(std::string what) : text(std::move(what)) {}
    std::string ToString() const override { return text; }
    std::string text;
};

class SinglePos final : public GposSubtable {
public:
    std::string ToString() const override { return "SinglePos"; }
    uint16_t format = 0;
    std::shared_ptr<CoverageTable> coverage;
    uint16_t valueFormat = 0;
    // Format 1: one record; format 2: valueCount records.
    std::vector<std::optional<ValueRecord>> values;
};

// pairSets runs parallel to the coverage: the coverage index of the first glyph selects the set,
// and an index past the end means no adjustment.
class PairPosFormat1 final : public GposSubtable {
public:
    std::string ToString() const override { return "PairPosFormat1"; }
    int32_t GetPairKerning(int32_t first, int32_t second) const override;
    std::shared_ptr<CoverageTable> coverage;
    uint16_t valueFormat1 = 0;
    uint16_t valueFormat2 = 0;
    std::vector<std::vector<PairValueRecord>> pairSets;
};

// The coverage decides whether a first glyph takes part at all; the class definitions then pick
// the row and the column of records.
class PairPosFormat2 final : public GposSubtable {
public:
    std::string ToString() const override { return "PairPosFormat2"; }
    int32_t GetPairKerning(int32_t first, int32_t second) const override;
    std::shared_ptr<CoverageTable> coverage;
    uint16_t valueFormat1 = 0;
    uint16_t valueFormat2 = 0;
    std::shared_ptr<ClassDefTable> classDef1;
    std::shared_ptr<ClassDefTable> classDef2;
    // Both counts also bound the classes accepted at lookup. Without that, a class2 that is too
    // large would land in the next row.
    uint16_t class1Count = 0;
    uint16_t class2Count = 0;
    // class1Count x class2Count records, row by row; empty when neither value
    // format has a field (every record would be empty).
    std::vector<Class2Record> records;
};

// The class of a mark selects the column of baseArray, so markClassCount is the length of each
// row.
class MarkBasePos final : public GposSubtable {
public:
    std::string ToString() const override { return "MarkBasePos"; }
    std::shared_ptr<CoverageTable> markCoverage;
    std::shared_ptr<CoverageTable> baseCoverage;
    uint16_t markClassCount = 0;
    std::vector<MarkRecord> markArray;
    // baseCount rows of markClassCount anchors; none for a zero offset.
    std::vector<std::vector<std::optional<AnchorTable>>> baseArray;
};

class MarkLigPos final : public GposSubtable {
public:
    std::string ToString() const override { return "MarkLigPos"; }
    std::shared_ptr<CoverageTable> markCoverage;
    std::shared_ptr<CoverageTable> ligatureCoverage;
    uint16_t markClassCount = 0;
    std::vector<MarkRecord> markArray;
    // Per ligature, per component, markClassCount anchor offsets (not followed).
    std::vector<std::vector<std::vector<uint16_t>>> ligatureArray;
};

// Parsed by the same reader as MarkBasePos, with mark2 in the place of the base glyphs.
class MarkMarkPos final : public GposSubtable {
public:
    std::string ToString() const override { return "MarkMarkPos"; }
    std::shared_ptr<CoverageTable> mark1Coverage;
    std::shared_ptr<CoverageTable> mark2Coverage;
    uint16_t markClassCount = 0;
    std::vector<MarkRecord> mark1Array;
    // mark2Count x markClassCount anchors, row by row; none for a zero offset.
    std::vector<std::optional<AnchorTable>> mark2Array;
};

// Filled by the template ContextReaders::ReadContextFormat1, which is also used for the GSUB type
// ContextSubstFormat1.
class ContextPosFormat1 final : public GposSubtable {
public:
    std::string ToString() const override { return "ContextPosFormat1"; }
    std::shared_ptr<CoverageTable> coverage;
    std::vector<SequenceRuleSet> ruleSets;
};

class ContextPosFormat2 final : public GposSubtable {
public:
    std::string ToString() const override { return "ContextPosFormat2"; }
    std::shared_ptr<CoverageTable> coverage;
    std::shared_ptr<ClassDefTable> classDef;
    // An entry can be empty, so test it before use.
    std::vector<std::optional<SequenceRuleSet>> classRuleSets;
};

// One coverage table per input glyph, in sequence order; ReadContextPos fills it directly, without
// a ContextReaders format template.
class ContextPosFormat3 final : public GposSubtable {
public:
    std::string ToString() const override { return "ContextPosFormat3"; }
    std::vector<std::shared_ptr<CoverageTable>> coverages;
    std::vector<SequenceLookupRecord> records;
};

class ChainContextPosFormat1 final : public GposSubtable {
public:
    std::string ToString() const override { return "ChainContextPosFormat1"; }
    std::shared_ptr<CoverageTable> coverage;
    std::vector<ChainedSequenceRuleSet> ruleSets;
};

// Backtrack, input and lookahead have separate class definitions, so the same glyph may have a
// different class in each part.
class ChainContextPosFormat2 final : public GposSubtable {
public:
    std::string ToString() const override { return "ChainContextPosFormat2"; }
    std::shared_ptr<CoverageTable> coverage;
    std::shared_ptr<ClassDefTable> backtrackClassDef;
    std::shared_ptr<ClassDefTable> inputClassDef;
    std::shared_ptr<ClassDefTable> lookaheadClassDef;
    std::vector<std::optional<ChainedSequenceRuleSet>> classRuleSets;
};

class ChainContextPosFormat3 final : public GposSubtable {
public:
    std::string ToString() const override { return "ChainContextPosFormat3"; }
    std::vector<std::shared_ptr<CoverageTable>> backtrackCoverages;
    std::vector<std::shared_ptr<CoverageTable>> inputCoverages;
    std::vector<std::shared_ptr<CoverageTable>> lookaheadCoverages;
    std::vector<SequenceLookupRecord> records;
};

class GposTable final : public LayoutTable {
public:
    GposTable() = default;
    ~GposTable() override;
    // Copying is ruled out because the raw pointer in pairAdjustments_ is owned, and two copies
    // would delete the same list.
    GposTable(const GposTable&) = delete;
    GposTable& operator=(const GposTable&) = delete;

    // XAdvance adjustment of first before second in design units, from the
    // first pair-adjustment subtable (any lookup) that gives a non-zero value.
    int32_t GetPairKerning(int32_t first, int32_t second) const;
    // The gathered pair-adjustment subtables, none before the first query.
    const std::vector<const GposSubtable*>* PairAdjustments() const { return pairAdjustments_.load(std::memory_order_acquire); }

protected:
    void AddLookup(LayoutReader& reader, int64_t lookupStart, uint16_t lookupType, uint16_t lookupFlag,
                   const std::vector<uint16_t>& subtableOffsets, uint16_t markFilteringSet) override;

private:
    const std::vector<const GposSubtable*>& GatherPairAdjustments() const;
    // Owned by the table and set at most once, from null to a finished list. It is mutable because
    // the const query fills it on first use.
    mutable std::atomic<const std::vector<const GposSubtable*>*> pairAdjustments_{nullptr};
};

}  // namespace zelkar::fonts
