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
    // a scratch copy of the reading).
    using ReadingCheck = std::function<bool(DecodedResult&)>;
    // How many different candidate readings of a row may stand beside the
    // one that passes the check: Code 128 (modulo 103) takes up to 6, UPC-E
    // (check in the parities) 2. The EAN and UPC-A readers give no check:
    // among even two readings one passes a modulo 10 check too often.
    static constexpr size_t kCode128CandidateTexts = 6;
    static constexpr size_t kUpceCandidateTexts = 2;
    // The score (fit to the row, 100 exact) that the reading kept from
    // several different ones must reach through one of its candidates: the
    // bars of another symbology forced into these patterns fit worse, and
    // among a few of their readings one passes a check often enough. Readers
    // whose check is weak or forced also ask it of agreeing candidates.
    static constexpr float kGuessFit = 80;

    // The whole-row result first, then the candidate results in candidate
    // order; only results with a non-empty text. A candidate's elements are
    // idealised, not the row's runs: its results carry FirstElement -1 and
    // their element count as LastElement (a candidate begins at the row's
    // first bar). Every decode of a located row goes to its row log. Empty when the line has
    // fewer runs than the definition's minimum element count. The candidate
    // results count when they all read the same, or (given a check) when the
    // row has at most maxTexts readings and exactly one of them passes the
    // check with a candidate scoring kGuessFit or more: then only that one's
    // results are kept.
    // Given a least fit, the candidate results count only when one of them
    // scores at least that much, however they vote.
    // The decodes themselves do not depend on the check (nor on its key,
    // kept for the callers): they are kept in the line's memo under the
    // definition's decode form and shared by every reader of the line.
    static ResultLog DecodeRow(const LinearDecodingEngine& engine, ScanLine& line,
                               const LinearSymbologyDefinition& definition, bool collectCandidates,
                               const ReadingCheck& check = {}, size_t maxTexts = 1, float leastFit = 0,
                               const void* checkKey = nullptr);
    // The candidates of a located line (quantised, then tolerant), repeats
    // removed; none for another line or a read type outside the engine's mask.
    static std::vector<CandidateSegment> CollectSegments(const LinearDecodingEngine& engine, const ScanLine& line,
                                                         const LinearSymbologyDefinition& definition,
                                                         const std::vector<int32_t>& runs);
    // The definition whose decodes of a row another's equal but for the read
    // type they carry: the ISBN, ISMN and ISSN definitions are EAN-13's, the
    // GS1-128 definition Code 128's, the full-ASCII Code 39 definition Code
    // 39's, and for the row's own runs the ITF-14 and ITF-6 definitions
    // Interleaved 2 of 5's.
    static const LinearSymbologyDefinition* DecodeForm(const LinearSymbologyDefinition& definition);
    static int64_t FindStart(const LinearDecodingEngine& engine, std::span<const int32_t> runs, int64_t from,
                             const LinearSymbologyDefinition& definition) {
        return engine.FindStart(runs, from, definition);
    }
};

}  // namespace zelkar::recognition
