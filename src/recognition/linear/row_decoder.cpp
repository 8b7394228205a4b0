#include "recognition/linear/row_decoder.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>

#include "recognition/linear/candidate_extractor.hpp"
#include "recognition/linear/code128_definition.hpp"
#include "recognition/linear/ean_upc_definitions.hpp"
#include "recognition/linear/result_collector.hpp"
#include "recognition/linear/scan_line.hpp"

namespace zelkar::recognition {

namespace {

// A decode that went to the row log.
struct RowDecode {
    std::u16string Values;
    float Fit = 0;
    bool Guessed = false;
};

// A fresh copy of an engine candidate (which carries no vote).
std::shared_ptr<DecodedResult> Copy(const DecodedResult& from) {
    auto to = std::make_shared<DecodedResult>(from.Text, from.FirstElement, from.LastElement, from.StartValue,
                                              from.StopValue, from.ReadType);
    to->CheckText = from.CheckText;
    to->RawData = from.RawData;
    to->Angle = from.Angle;
    std::copy(std::begin(from.MacroPdf417), std::end(from.MacroPdf417), std::begin(to->MacroPdf417));
    std::copy(std::begin(from.StructuredAppend), std::end(from.StructuredAppend), std::begin(to->StructuredAppend));
    to->RowNumber = from.RowNumber;
    to->GroupNumber = from.GroupNumber;
    to->Quality = from.Quality;
    to->Height = from.Height;
    to->Clean = from.Clean;
    to->Located = from.Located;
    to->Origin = from.Origin;
    to->GetPoints() = from.Points();
    return to;
}

// Readers that share a definition (the Interleaved 2 of 5 forms, the Code 39
// forms) or a decode form decode a line alike: the decodes of the line the
// thread reads are kept and handed out as copies, their row log entries made
// again. A line is the same while its address, kind, index, placement and
// runs are.
struct LineDecodes {
    struct Entry {
        const LinearDecodingEngine* Engine = nullptr;
        const LinearSymbologyDefinition* Form = nullptr;
        uint64_t ReadType = 0;  // of the definition it was decoded with
        bool Collect = false;
        const void* CheckKey = nullptr;
        size_t MaxTexts = 0;
        float LeastFit = 0;
        ResultLog Results;
        std::vector<RowDecode> Decodes;
    };
    const ScanLine* Line = nullptr;
    const std::type_info* Type = nullptr;
    int32_t Index = 0;
    float Height = 0;
    Point Origin;
    std::vector<int32_t> Runs;
    std::vector<Entry> Entries;

    bool Holds(const ScanLine& line, const std::vector<int32_t>& runs) const {
        if (Line != &line || Type != &typeid(line) || Index != line.Index || Runs != runs) return false;
        if (const auto* located = dynamic_cast<const LocatedScanLine*>(&line))
            return located->Height == Height && located->Origin == Origin;
        return true;
    }
    void Reset(const ScanLine& line, const std::vector<int32_t>& runs) {
        Line = &line;
        Type = &typeid(line);
        Index = line.Index;
        Height = 0;
        Origin = Point();
        if (const auto* located = dynamic_cast<const LocatedScanLine*>(&line)) {
            Height = located->Height;
            Origin = located->Origin;
        }
        Runs = runs;
        Entries.clear();
    }
};

thread_local LineDecodes tDecodes;

// The definition whose decodes another's equal but for the read type they
// carry: the ISBN, ISMN and ISSN definitions are EAN-13's under their own
// read types, the GS1-128 definition Code 128's.
const LinearSymbologyDefinition* DecodeForm(const LinearSymbologyDefinition& definition) {
    if (&definition == &EanUpcDefinition::Isbn() || &definition == &EanUpcDefinition::Ismn() ||
        &definition == &EanUpcDefinition::Issn())
        return &EanUpcDefinition::Ean13();
    if (&definition == &Code128Definition::Gs1()) return &Code128Definition::Instance();
    return &definition;
}

// The decode of the runs; every decode also goes to decodes when given.
ResultLog DecodeRuns(const LinearDecodingEngine& engine, ScanLine& line, const LinearSymbologyDefinition& definition,
                     const std::vector<int32_t>& runs, bool collectCandidates,
                     const LinearRowDecoder::ReadingCheck& check, size_t maxTexts, float leastFit, RowLog* rows,
                     size_t row, std::vector<RowDecode>* decodes) {
    ResultLog log;
    auto record = [&](const DecodedResult& result, bool guessed) {
        if (row != RowLog::kNone) rows->AddDecode(row, definition.GetReadType(), result.Text, result.Quality, guessed);
        if (decodes) decodes->push_back({result.Text, result.Quality, guessed});
    };
    if (static_cast<int64_t>(runs.size()) < definition.GetMinElementCount()) return log;
    std::vector<CandidateSegment> candidates;
    if (collectCandidates) candidates = LinearRowDecoder::CollectSegments(engine, line, definition, runs);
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
                                      [](const auto& r) { return r->Quality >= LinearRowDecoder::kGuessFit; });
        if (!fits) return log;
    }
    if (leastFit > 0 &&
        std::none_of(guessed.begin(), guessed.end(), [&](const auto& r) { return r->Quality >= leastFit; }))
        return log;
    for (auto& result : guessed) log.push_back(std::move(result));
    return log;
}

}  // namespace

ResultLog LinearRowDecoder::DecodeRow(const LinearDecodingEngine& engine, ScanLine& line,
                                      const LinearSymbologyDefinition& definition, bool collectCandidates,
                                      const ReadingCheck& check, size_t maxTexts, float leastFit,
                                      const void* checkKey) {
    const std::vector<int32_t>& runs = line.GetRunLengths(line.GetThreshold());
    // Every decode of a located row goes to the row log, whether or not it
    // passes the reader's steps: the region rules of the merge weigh them.
    RowLog* rows = line.Observer() ? &line.Observer()->Results()->Rows() : nullptr;
    const size_t row = rows ? rows->RowOf(line) : RowLog::kNone;
    // A reading check without a key is the caller's own: its decodes are not kept.
    if (check && !checkKey) {
        const std::vector<int32_t> own = runs;
        return DecodeRuns(engine, line, definition, own, collectCandidates, check, maxTexts, leastFit, rows, row,
                          nullptr);
    }
    if (!check) checkKey = nullptr;
    LineDecodes& kept = tDecodes;
    if (!kept.Holds(line, runs)) kept.Reset(line, runs);
    const LinearSymbologyDefinition* form = DecodeForm(definition);
    const uint64_t readType = definition.GetReadType();
    for (const LineDecodes::Entry& e : kept.Entries) {
        if (e.Engine != &engine || e.Form != form || e.Collect != collectCandidates || e.CheckKey != checkKey ||
            e.MaxTexts != maxTexts || e.LeastFit != leastFit)
            continue;
        if (row != RowLog::kNone)
            for (const auto& d : e.Decodes) rows->AddDecode(row, readType, d.Values, d.Fit, d.Guessed);
        ResultLog log;
        log.reserve(e.Results.size());
        for (const auto& r : e.Results) {
            log.push_back(Copy(*r));
            if (log.back()->ReadType == e.ReadType) log.back()->ReadType = readType;
        }
        return log;
    }
    LineDecodes::Entry entry{&engine, form, readType, collectCandidates, checkKey, maxTexts, leastFit, {}, {}};
    // The runs are kept beside the entry: the line's own list may change.
    ResultLog log = DecodeRuns(engine, line, definition, kept.Runs, collectCandidates, check, maxTexts, leastFit, rows,
                               row, &entry.Decodes);
    entry.Results.reserve(log.size());
    for (const auto& r : log) {
        if (r->Vote) return log;
        entry.Results.push_back(Copy(*r));
    }
    kept.Entries.push_back(std::move(entry));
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
