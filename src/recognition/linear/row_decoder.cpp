#include "recognition/linear/row_decoder.hpp"

#include <set>
#include <typeinfo>

#include "recognition/linear/candidate_extractor.hpp"
#include "recognition/linear/scan_line.hpp"

namespace zelkar::recognition {

ResultLog LinearRowDecoder::DecodeRow(const LinearDecodingEngine& engine, ScanLine& line,
                                      const LinearSymbologyDefinition& definition, bool collectCandidates) {
    ResultLog log;
    const std::vector<int32_t> runs = line.GetRunLengths(line.GetThreshold());
    if (static_cast<int64_t>(runs.size()) < definition.GetMinElementCount()) return log;
    std::vector<CandidateSegment> candidates;
    if (collectCandidates) candidates = CollectSegments(engine, line, definition, runs);
    auto keep = [&](std::shared_ptr<DecodedResult> result) {
        if (result && !result->GetText().empty()) log.push_back(std::move(result));
    };
    keep(engine.DecodeRow(line, definition, runs, 0));
    // The idealised candidates are guesses at what the row holds: they count
    // only when every one that decodes reads the same characters. Rows of
    // texture give many readings, and among many some pass any check.
    ResultLog guessed;
    for (const CandidateSegment& candidate : candidates) {
        auto result = engine.DecodeRow(line, definition, candidate.Widths, candidate.Score);
        if (!result || result->GetText().empty()) continue;
        if (!guessed.empty() && result->GetText() != guessed.front()->GetText()) return log;
        guessed.push_back(std::move(result));
    }
    for (auto& result : guessed) log.push_back(std::move(result));
    return log;
}

std::vector<CandidateSegment> LinearRowDecoder::CollectSegments(const LinearDecodingEngine& engine,
                                                                const ScanLine& line,
                                                                const LinearSymbologyDefinition& definition,
                                                                const std::vector<int32_t>& runs) {
    std::vector<CandidateSegment> all;
    if (typeid(line) != typeid(LocatedScanLine)) return all;
    if ((definition.GetReadType() & ~engine.CandidateMask()) != 0) return all;
    const CandidateSegment row(runs);
    for (int32_t mode : {0, 1}) {
        if (auto list = CandidateExtractor::Extract(row, mode, definition))
            for (CandidateSegment& c : *list) all.push_back(std::move(c));
    }
    std::vector<CandidateSegment> unique;
    unique.reserve(all.size());
    std::set<std::vector<int32_t>> seen;
    for (CandidateSegment& c : all)
        if (seen.insert(c.Widths).second) unique.push_back(std::move(c));
    return unique;
}

}  // namespace zelkar::recognition
