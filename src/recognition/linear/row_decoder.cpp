#include "recognition/linear/row_decoder.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <typeinfo>

#include "recognition/linear/candidate_extractor.hpp"
#include "recognition/linear/code128_definition.hpp"
#include "recognition/linear/code39_codabar_definitions.hpp"
#include "recognition/linear/ean_upc_definitions.hpp"
#include "recognition/linear/line_memo.hpp"
#include "recognition/linear/result_collector.hpp"
#include "recognition/linear/scan_line.hpp"
#include "recognition/linear/two_of_five_definitions.hpp"
#include "recognition/pipeline/scan_context.hpp"

namespace zelkar::recognition {

namespace {

// The definition whose candidate decodes another's equal but for the read
// type they carry: the ISBN, ISMN and ISSN definitions are EAN-13's under
// their own read types, the GS1-128 definition Code 128's, the full-ASCII
// Code 39 definition Code 39's.
// The definitions the forms name, looked up once (every reader of every
// line asks).
struct FormDefinitions {
    const LinearSymbologyDefinition* isbn = &EanUpcDefinition::Isbn();
    const LinearSymbologyDefinition* ismn = &EanUpcDefinition::Ismn();
    const LinearSymbologyDefinition* issn = &EanUpcDefinition::Issn();
    const LinearSymbologyDefinition* ean13 = &EanUpcDefinition::Ean13();
    const LinearSymbologyDefinition* gs1 = &Code128Definition::Gs1();
    const LinearSymbologyDefinition* code128 = &Code128Definition::Instance();
    const LinearSymbologyDefinition* code39Extended = &Code39Definition::Extended();
    const LinearSymbologyDefinition* code39 = &Code39Definition::Instance();
    const LinearSymbologyDefinition* itf14 = &Itf14Definition::Instance();
    const LinearSymbologyDefinition* itf6 = &Itf6Definition::Instance();
    const LinearSymbologyDefinition* interleaved = &Interleaved2of5Definition::Instance();
    const LinearSymbologyDefinition* iata = &Iata2of5Definition::Instance();
    const LinearSymbologyDefinition* ean8 = &EanUpcDefinition::Ean8();
    const LinearSymbologyDefinition* upce = &UpceDefinition::Instance();
    const TwoWidthEngine* twoWidth = &TwoWidthEngine::Instance();
    const EanUpcEngine* eanUpc = &EanUpcEngine::Instance();
    const MultiWidthEngine* multiWidth = &MultiWidthEngine::Instance();
};

const FormDefinitions& Forms() {
    static const FormDefinitions forms;
    return forms;
}

const LinearSymbologyDefinition* CandidateForm(const LinearSymbologyDefinition& definition) {
    const FormDefinitions& f = Forms();
    if (&definition == f.isbn || &definition == f.ismn || &definition == f.issn) return f.ean13;
    if (&definition == f.gs1) return f.code128;
    if (&definition == f.code39Extended) return f.code39;
    return &definition;
}

// The search whose starts another definition's search meets: its engine
// and definition, and the least element count of the definitions sharing it.
struct StartShare {
    const LinearDecodingEngine* Engine = nullptr;
    const LinearSymbologyDefinition* Form = nullptr;
    int64_t Fewest = 0;
};

// The EAN/UPC definitions read one guard with one set of bounds (they differ
// in their characters and lengths only); the multi-width search for the
// UPC-E guard, whose bounds are the same, rounds and matches its windows as
// the EAN/UPC search does (a width it would count as the widest rounds to
// more modules than the guard holds, where that search refuses it). The
// Interleaved and IATA 2 of 5 starts are the same four narrow elements, read
// with the same wide-to-narrow floor (the ceiling, where the two differ,
// bounds no start without wide elements) and the same table. Either group's
// searches meet the same starts. asked: the scan's read types (the list
// reaches as far as the shortest of their definitions needs).
std::optional<StartShare> StartShareOf(const LinearDecodingEngine& engine, const LinearSymbologyDefinition& definition,
                                       uint64_t asked) {
    const FormDefinitions& f = Forms();
    if ((&engine == f.eanUpc && definition.AsEanUpc()) || (&engine == f.multiWidth && &definition == f.upce)) {
        int64_t fewest = f.ean13->GetMinElementCount();
        for (const LinearSymbologyDefinition* shorter : {f.ean8, f.upce})
            if ((asked & shorter->GetReadType()) != 0) fewest = std::min<int64_t>(fewest, shorter->GetMinElementCount());
        return StartShare{f.eanUpc, f.ean13, fewest};
    }
    if (&engine == f.twoWidth && (&definition == f.interleaved || &definition == f.iata))
        return StartShare{f.twoWidth, f.interleaved,
                          std::min(f.interleaved->GetMinElementCount(), f.iata->GetMinElementCount())};
    return std::nullopt;
}

// The runs DecodeRow searches for starts under a definition of fewest
// elements at least: the starts a whole symbol can follow.
std::span<const int32_t> StartWindow(std::span<const int32_t> runs, const LinearSymbologyDefinition& form,
                                     int64_t fewest) {
    const auto count = static_cast<int64_t>(runs.size());
    const int64_t searched = std::clamp<int64_t>(count - fewest + form.GetStartElementCount() + 1, 0, count);
    return runs.first(static_cast<size_t>(searched));
}

uint64_t WidthsHash(const std::vector<int32_t>& widths) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the widths
    for (const int32_t w : widths) h = (h ^ static_cast<uint32_t>(w)) * 1099511628211ull;
    return h;
}

// The engine's decode of the line's own runs, its start search shared with
// the definitions of its start form.
std::shared_ptr<const DecodedResult> DecodeOwnRuns(const LinearDecodingEngine& engine, const ScanLine& line,
                                                   LineMemo& memo, const LinearSymbologyDefinition& definition,
                                                   const std::vector<int32_t>& runs) {
    const std::optional<StartShare> share = StartShareOf(engine, definition, line.Context().ReadTypes);
    if (!share || definition.GetMinElementCount() < share->Fewest) return engine.DecodeRow(line, definition, runs, 0);
    LineMemo::Starts* starts = memo.FindStarts(share->Engine, share->Form);
    if (!starts) {
        memo.StartLists.push_back({share->Engine, share->Form, false, {}});
        starts = &memo.StartLists.back();
        starts->Found = share->Engine->CollectStarts(StartWindow(runs, *share->Form, share->Fewest), *share->Form,
                                                     starts->Hits);
    }
    return starts->Found ? engine.DecodeRowWithStarts(line, definition, runs, 0, starts->Hits)
                         : engine.DecodeRow(line, definition, runs, 0);
}

// The engine's decode of the line's own runs, kept in the line's memo.
// memo: the line's (the engine's decode leaves the line's runs as they are).
inline std::shared_ptr<const DecodedResult> OwnDecode(const LinearDecodingEngine& engine, const ScanLine& line,
                                                      LineMemo& memo, const LinearSymbologyDefinition& definition,
                                                      const std::vector<int32_t>& runs, uint64_t& keptType) {
    const LinearSymbologyDefinition* form = LinearRowDecoder::DecodeForm(definition);
    if (const LineMemo::Decode* kept = LineMemo::Find(memo.Decodes, &engine, form)) {
        keptType = kept->ReadType;
        return kept->Result;
    }
    std::shared_ptr<const DecodedResult> own = DecodeOwnRuns(engine, line, memo, definition, runs);
    keptType = definition.GetReadType();
    memo.Decodes.push_back({&engine, form, keptType, own});
    return own;
}

}  // namespace

const LinearSymbologyDefinition* LinearRowDecoder::DecodeForm(const LinearSymbologyDefinition& definition) {
    // ITF-14 and ITF-6 are the Interleaved 2 of 5 patterns under their own
    // flag: the engine reads their rows alike (their candidates differ).
    const FormDefinitions& f = Forms();
    if (&definition == f.itf14 || &definition == f.itf6) return f.interleaved;
    return CandidateForm(definition);
}

ResultLog LinearRowDecoder::DecodeRow(const LinearDecodingEngine& engine, ScanLine& line,
                                      const LinearSymbologyDefinition& definition, bool collectCandidates,
                                      const ReadingCheck& check, size_t maxTexts, float leastFit, const void*) {
    const std::vector<int32_t>& runs = line.GetRunLengths(line.GetThreshold());
    // Every decode of a located row goes to the row log, whether or not it
    // passes the reader's steps: the region rules of the merge weigh them.
    // A located line has its row there once read, decoded or not.
    RowLog* rows = line.Observer() ? &line.Observer()->Results()->Rows() : nullptr;
    // The runs are read: the memo stays the line's for the whole call (the
    // engine's decodes read the line and the runs only).
    LineMemo& memo = line.Memo();
    size_t row = RowLog::kNone;
    if (rows) {
        if (!memo.Row) memo.Row = rows->RowOf(line);
        row = *memo.Row;
    }
    ResultLog log;
    if (static_cast<int64_t>(runs.size()) < definition.GetMinElementCount()) return log;
    const uint64_t readType = definition.GetReadType();
    auto record = [&](const DecodedResult& result, bool guessed) {
        if (row != RowLog::kNone) rows->AddDecode(row, readType, result.Text, result.Quality, guessed);
    };

    // The decodes depend on the engine, the definition's form, the line and
    // its runs only: they are kept in the line's memo, whatever the caller's
    // check, and handed out as copies.
    uint64_t ownType = 0;
    if (const auto own = OwnDecode(engine, line, memo, definition, runs, ownType)) {
        record(*own, false);
        if (!own->Text.empty()) log.push_back(CopyDecode(*own, ownType, readType));
    }
    if (!collectCandidates) return log;
    const LinearSymbologyDefinition* form = CandidateForm(definition);
    LineMemo::Candidates* kept = memo.FindCandidates(&engine, form);
    if (!kept) {
        LineMemo::Candidates made{&engine, form, readType, CollectSegments(engine, line, definition, runs), {}};
        memo.CandidateLists.push_back(std::move(made));
        kept = &memo.CandidateLists.back();
    }

    // The idealised candidates are guesses at what the row holds. Rows of
    // texture give many readings, and among many some pass any check: a row
    // with more readings than allowed, or with more than one that passes,
    // gives none of them.
    ResultLog guessed;
    std::vector<std::u16string> texts;
    for (size_t i = 0; i < kept->Segments.size(); ++i) {
        if (i == kept->Results.size()) {
            const CandidateSegment& candidate = kept->Segments[i];
            kept->Results.push_back(engine.DecodeRow(line, definition, candidate.Widths, candidate.Score));
        }
        const std::shared_ptr<const DecodedResult>& decoded = kept->Results[i];
        if (!decoded || decoded->Text.empty()) continue;
        record(*decoded, true);
        auto result = CopyDecode(*decoded, kept->ReadType, readType);
        // Its elements are the candidate's, which begins at the row's first bar.
        result->LastElement = result->LastElement - result->FirstElement + 1;
        result->FirstElement = -1;
        const std::u16string& text = result->Text;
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
            const auto& first =
                *std::find_if(guessed.begin(), guessed.end(), [&](const auto& r) { return r->Text == text; });
            auto scratch = DecodedResult::FromText(text, first->ReadType);
            scratch->StartValue = first->StartValue;
            scratch->StopValue = first->StopValue;
            scratch->Clean = first->Clean;
            if (!check(*scratch)) continue;
            if (passed) return log;
            passed = text;
        }
        if (!passed) return log;
        std::erase_if(guessed, [&](const auto& r) { return r->Text != *passed; });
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
    // Each width list once, at its first place: the lists sorted by a hash
    // of their widths (then their place), equal lists met within one hash.
    std::vector<std::pair<uint64_t, size_t>> keys(all.size());
    for (size_t i = 0; i < all.size(); ++i) keys[i] = {WidthsHash(all[i].Widths), i};
    std::sort(keys.begin(), keys.end());
    std::vector<bool> dropped(all.size(), false);
    for (size_t a = 0, b = 0; a < keys.size(); a = b) {
        while (b < keys.size() && keys[b].first == keys[a].first) ++b;
        for (size_t x = a; x < b; ++x) {
            if (dropped[keys[x].second]) continue;
            for (size_t y = x + 1; y < b; ++y)
                if (all[keys[y].second].Widths == all[keys[x].second].Widths) dropped[keys[y].second] = true;
        }
    }
    std::vector<CandidateSegment> unique;
    unique.reserve(all.size());
    for (size_t i = 0; i < all.size(); ++i)
        if (!dropped[i]) unique.push_back(std::move(all[i]));
    return unique;
}

}  // namespace zelkar::recognition
