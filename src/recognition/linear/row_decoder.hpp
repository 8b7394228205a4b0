#pragma once
// The row decoder every linear reader calls: the run lengths of a scan line
// decoded by an engine with a definition, and on located lines (while the
// caller asks for them) the candidates of the width matcher decoded too.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/linear/candidate_segment.hpp"
#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/symbology_definition.hpp"

namespace zelkar::recognition {

class ScanLine;

struct LinearRowDecoder {
    // Whether a reading passes the reader's own text and check steps (run on
    // a scratch copy of the reading). Only a check that a wrong reading
    // passes rarely (Code 128's modulo 103) may be given: among a few
    // readings of a row one passes a modulo 10 check by chance too often.
    using ReadingCheck = std::function<bool(DecodedResult&)>;
    // Most distinct candidate readings of a row among which the one that
    // passes the check is still taken.
    static constexpr size_t kMaxCandidateTexts = 6;

    // The whole-row result first, then the candidate results in candidate
    // order; only results with a non-empty text. Empty when the line has
    // fewer runs than the definition's minimum element count. The candidate
    // results count when they all read the same, or (given a check) when the
    // row has at most kMaxCandidateTexts readings and exactly one of them
    // passes the check: then only that one's results are kept.
    static ResultLog DecodeRow(const LinearDecodingEngine& engine, ScanLine& line,
                               const LinearSymbologyDefinition& definition, bool collectCandidates,
                               const ReadingCheck& check = {});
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
