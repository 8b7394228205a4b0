#pragma once
// Candidate extraction: the run lengths of a located row turned into
// idealised element sequences in whole modules, one per plausible reading,
// each scored by its fit to the row. Two paths: the tolerant width matcher
// (every slice compared with every pattern after normalising, near-ties all
// kept, the row also tried with every bar a pixel narrower and wider) and
// the quantised path of the multi-width symbologies (runs rounded to a
// fitted module width, exact halves both ways, one-module repairs).

#include <cstdint>
#include <optional>
#include <vector>

#include "recognition/linear/candidate_segment.hpp"
#include "recognition/linear/symbology_definition.hpp"
#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition {

// Symbology classes of one extraction, from the definition's read type.
struct SymbologyClass {
    bool Interleaved = false;
    bool Gapped = false;
    bool Code93 = false;
    bool EanUpc = false;
    bool FixedEnd = false;

    static SymbologyClass Of(const LinearSymbologyDefinition& definition);
};

struct WidthSequenceMatcher {
    static std::optional<std::vector<CandidateSegment>> MatchWithSpread(const std::vector<int32_t>& runs,
                                                                        const LinearSymbologyDefinition& definition);
    static std::optional<std::vector<CandidateSegment>> Match(const std::vector<int32_t>& runs,
                                                              const LinearSymbologyDefinition& definition);
    // The widths of the patterns within tolerance of the slice, or none.
    static std::optional<std::vector<std::vector<int32_t>>> MatchPatterns(
        const std::optional<std::vector<int32_t>>& slice, const LinearSymbologyDefinition& definition,
        const ElementPatternList& patterns);
    // Every bar d pixels narrower and every space d wider; none when a bar
    // would vanish or a space drop below 1.
    static std::optional<std::vector<int32_t>> ShiftBarWidths(const std::vector<int32_t>& runs, int32_t d);
};

struct CandidateExtractor {
    // Extraction mask: the read types that get candidates.
    static constexpr uint64_t kMask =
        ReadFlagRange(BarCodeReadType::Codabar, BarCodeReadType::EAN13) |
        ReadFlagRange(BarCodeReadType::UPCA, BarCodeReadType::MSI) |
        ReadFlags({BarCodeReadType::ISSN, BarCodeReadType::ISMN});

    // Mode 0 quantised, 1 tolerant. The candidates with their scores, or none.
    static std::optional<std::vector<CandidateSegment>> Extract(const CandidateSegment& row, int32_t mode,
                                                                const LinearSymbologyDefinition& definition);
    static std::optional<std::vector<CandidateSegment>> ExtractCandidates(const std::vector<int32_t>& runs,
                                                                          int32_t mode,
                                                                          const LinearSymbologyDefinition& definition);

    static std::optional<std::vector<CandidateSegment>> AssembleQuantized(const std::vector<int32_t>& runs,
                                                                          const LinearSymbologyDefinition& definition,
                                                                          int32_t module);
    static std::optional<std::vector<std::vector<int32_t>>> QuantizeAndMatch(
        const std::optional<std::vector<int32_t>>& slice, const LinearSymbologyDefinition& definition, int32_t module,
        const ElementPatternList& patterns);
    // The multiple 1..10 of the start pattern that fits the first runs best
    // (error below 11), or -1.
    static int32_t EstimateModuleMultiple(const std::vector<int32_t>& runs,
                                          const LinearSymbologyDefinition& definition);
    static int32_t BearerTrimCount(const std::vector<int32_t>& runs, const LinearSymbologyDefinition& definition);
    static std::optional<std::vector<int32_t>> TrimEnds(const std::vector<int32_t>& runs, int32_t t);
    static void DivideAll(std::vector<std::vector<int32_t>>& lists, int32_t module, int32_t widest);
    static float Score(const std::vector<int32_t>& runs, int32_t t, const std::vector<int32_t>& widths);
};

}  // namespace zelkar::recognition
