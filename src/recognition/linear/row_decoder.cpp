#include "recognition/linear/row_decoder.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>

#include "recognition/linear/candidate_extractor.hpp"
#include "recognition/linear/result_collector.hpp"
#include "recognition/linear/scan_line.hpp"

namespace zelkar::recognition {

ResultLog LinearRowDecoder::DecodeRow(const LinearDecodingEngine& engine, ScanLine& line,
                                      const LinearSymbologyDefinition& definition, bool collectCandidates,
                                      const ReadingCheck& check, size_t maxTexts, float leastFit) {
    ResultLog log;
    const std::vector<int32_t> runs = line.GetRunLengths(line.GetThreshold());
    // Every decode of a located row goes to the row log, whether or not it
    // passes the reader's steps: the region rules of the merge weigh them.
    RowLog* rows = line.Observer() ? &line.Observer()->Results()->Rows() : nullptr;
    const size_t row = rows ? rows->RowOf(line) : RowLog::kNone;
    auto record = [&](const DecodedResult& result, bool guessed) {
        if (row != RowLog::kNone) rows->AddDecode(row, definition.GetReadType(), result.Text, result.Quality, guessed);
    };
    if (static_cast<int64_t>(runs.size()) < definition.GetMinElementCount()) return log;
    std::vector<CandidateSegment> candidates;
    if (collectCandidates) candidates = CollectSegments(engine, line, definition, runs);
    auto keep = [&](std::shared_ptr<DecodedResult> result) {
        if (result && !result->GetText().empty()) log.push_back(std::move(result));
    };
    if (auto own = engine.DecodeRow(line, definition, runs, 0)) {
        record(*own, false);
        keep(std::move(own));
    }
    // The idealised candidates are guesses at what the row holds. Rows of
    // texture give many readings, and among many some pass any check: a row
    // with more readings than allowed, or with more than one that passes,
    // gives none of them.
    ResultLog guessed;
    std::vector<std::u16string> texts;
    for (const CandidateSegment& candidate : candidates) {
        auto result = engine.DecodeRow(line, definition, candidate.Widths, candidate.Score);
        if (!result || result->GetText().empty()) continue;
        record(*result, true);
        // Its elements are the candidate's, which begins at the row's first bar.
        result->LastElement = result->LastElement - result->FirstElement + 1;
        result->FirstElement = -1;
        const std::u16string text = result->GetText();
        if (std::find(texts.begin(), texts.end(), text) == texts.end()) {
            texts.push_back(text);
            if (texts.size() > std::max<size_t>(maxTexts, 1)) return log;
        }
        guessed.push_back(std::move(result));
    }
    if (texts.size() > 1) {
        if (!check) return log;
        std::optional<std::u16string> passed;
        for (const std::u16string& text : texts) {
            const auto& first = *std::find_if(guessed.begin(), guessed.end(),
                                              [&](const auto& r) { return r->GetText() == text; });
            auto scratch = DecodedResult::FromText(text, first->ReadType);
            scratch->StartValue = first->StartValue;
            scratch->StopValue = first->StopValue;
            scratch->Clean = first->Clean;
            if (!check(*scratch)) continue;
            if (passed) return log;
            passed = text;
        }
        if (!passed) return log;
        std::erase_if(guessed, [&](const auto& r) { return r->GetText() != *passed; });
        const bool fits = std::any_of(guessed.begin(), guessed.end(),
                                      [](const auto& r) { return r->Quality >= kGuessFit; });
        if (!fits) return log;
    }
    if (leastFit > 0 &&
        std::none_of(guessed.begin(), guessed.end(), [&](const auto& r) { return r->Quality >= leastFit; }))
        return log;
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
