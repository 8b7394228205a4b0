/*
 * Holds the parsed form of GSUB lookups: one small data class for each subtable layout, all under
 * a common base so that a lookup can keep different kinds in one list. The inherited table reader
 * walks the header and the script, feature and lookup lists, then hands each lookup to the
 * override declared at the end. Coverage and class tables are shared pointers, since the reader
 * returns the same object for the same table position.
 */
#pragma once
// The glyph substitution table: its subtables are read and kept with the
// face; no substitution is applied.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fonts/opentype_layout.hpp"

namespace zelkar::fonts {

class GsubSubtable : public LayoutSubtable {};

class UnsupportedSubstSubtable final : public GsubSubtable {
public:
    explicit UnsupportedSubstSubtable(std::string what) : text(std::move(what)) {}
    std::string ToString() const override { return text; }
    std::string text;
};

class SingleSubstFormat1 final : public GsubSubtable {
public:
    std::string ToString() const override { return "SingleSubstFormat1"; }
    std::shared_ptr<CoverageTable> coverage;
    // Signed distance from a covered glyph to its substitute: with a delta of -3, glyph 10 maps to
    // glyph 7.
    int16_t deltaGlyphId = 0;
};

class SingleSubstFormat2 final : public GsubSubtable {
public:
    std::string ToString() const override { return "SingleSubstFormat2"; }
    std::shared_ptr<CoverageTable> coverage;
    // Indexed by coverage index: the glyph that coverage puts at index 2 is replaced by
    // substitutes[2].
    std::vector<uint16_t> substitutes;
};

class MultipleSubst final : public GsubSubtable {
public:
    std::string ToString() const override { return "MultipleSubst"; }
    std::shared_ptr<CoverageTable> coverage;
    std::vector<std::vector<uint16_t>> sequences;
};

class AlternateSubst final : public GsubSubtable {
public:
    std::string ToString() const override { return "AlternateSubst"; }
    std::shared_ptr<CoverageTable> coverage;
    std::vector<std::vector<uint16_t>> alternateSets;
};

struct Ligature {
    uint16_t ligatureGlyph = 0;
    // Components after the first (the first is the covered glyph).
    std::vector<uint16_t> components;
};

class LigatureSubst final : public GsubSubtable {
public:
    std::string ToString() const override { return "LigatureSubst"; }
    std::shared_ptr<CoverageTable> coverage;
    std::vector<std::vector<Ligature>> ligatureSets;
};

class ContextSubstFormat1 final : public GsubSubtable {
public:
    std::string ToString() const override { return "ContextSubstFormat1"; }
    std::shared_ptr<CoverageTable> coverage;
    std::vector<SequenceRuleSet> ruleSets;
};

class ContextSubstFormat2 final : public GsubSubtable {
public:
    std::string ToString() const override { return "ContextSubstFormat2"; }
    std::shared_ptr<CoverageTable> coverage;
    std::shared_ptr<ClassDefTable> classDef;
    // Indexed by class. An entry is nullopt where the stored set offset is 0, so classes without
    // rules keep their place and later indices do not shift.
    std::vector<std::optional<SequenceRuleSet>> classRuleSets;
};

class ChainContextSubstFormat1 final : public GsubSubtable {
public:
    std::string ToString() const override { return "ChainContextSubstFormat1"; }
    std::shared_ptr<CoverageTable> coverage;
    std::vector<ChainedSequenceRuleSet> ruleSets;
};

class ChainContextSubstFormat2 final : public GsubSubtable {
public:
    std::string ToString() const override { return "ChainContextSubstFormat2"; }
    std::shared_ptr<CoverageTable> coverage;
    // The three definitions number their classes independently; equal offsets in the file put the
    // same object in more than one of these pointers.
    std::shared_ptr<ClassDefTable> backtrackClassDef;
    std::shared_ptr<ClassDefTable> inputClassDef;
    std::shared_ptr<ClassDefTable> lookaheadClassDef;
    std::vector<std::optional<ChainedSequenceRuleSet>> classRuleSets;
};

class ChainContextSubstFormat3 final : public GsubSubtable {
public:
    std::string ToString() const override { return "ChainContextSubstFormat3"; }
    // One coverage table for each sequence position, so this format needs no rule sets and has a
    // single list of records.
    std::vector<std::shared_ptr<CoverageTable>> backtrackCoverages;
    std::vector<std::shared_ptr<CoverageTable>> inputCoverages;
    std::vector<std::shared_ptr<CoverageTable>> lookaheadCoverages;
    std::vector<SequenceLookupRecord> records;
};

class GsubTable final : public LayoutTable {
protected:
    // Called once for each lookup, in file order; subtableOffsets count from lookupStart, not from
    // the start of the table.
    void AddLookup(LayoutReader& reader, int64_t lookupStart, uint16_t lookupType, uint16_t lookupFlag,
                   const std::vector<uint16_t>& subtableOffsets, uint16_t markFilteringSet) override;
};

}  // namespace zelkar::fonts
