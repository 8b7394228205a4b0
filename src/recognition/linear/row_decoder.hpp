#pragma once
// The row decoder every linear reader calls: the run lengths of a scan line
// decoded by an engine with a definition, and on located lines (while the
// caller asks for them) the candidates of the width matcher decoded too.

#include <cstdint>
#include <span>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/linear/candidate_segment.hpp"
#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/symbology_definition.hpp"

namespace zelkar::recognition {

class ScanLine;

struct LinearRowDecoder {
    // The whole-row result first, then the candidate results in candidate
    // order; only results with a non-empty text. Empty when the line has
    // fewer runs than the definition's minimum element count.
    static ResultLog DecodeRow(const LinearDecodingEngine& engine, ScanLine& line,
                               const LinearSymbologyDefinition& definition, bool collectCandidates);
    // The candidates of a located line (quantised, then tolerant), repeats
    // removed; none for another line or a read type outside the engine's mask.
    static std::vector<CandidateSegment> CollectSegments(const LinearDecodingEngine& engine, const ScanLine& line,
                                                         const LinearSymbologyDefinition& definition,
                                                         const std::vector<int32_t>& runs);
    static int64_t FindStart(const LinearDecodingEngine& engine, std::span<const int32_t> runs, int64_t from,
                             const LinearSymbologyDefinition& definition) {
        return engine.FindStart(runs, from, definition);
    }
};

}  // namespace zelkar::recognition
