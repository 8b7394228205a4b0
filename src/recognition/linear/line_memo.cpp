/*
 * Stores and looks up what was already worked out for one scan line. Entries are keyed by the
 * engine and definition pointers, so identity and not content decides a match, and verdicts are
 * keyed by the reading as well. A lookup that finds nothing returns null or an empty optional,
 * meaning not worked out yet. EndVisit empties the data of one visit, while Decodes,
 * CandidateLists and Verdicts stay.
 */
#include "recognition/linear/line_memo.hpp"

#include <algorithm>

namespace zelkar::recognition {

namespace {

bool SameReading(const LineMemo::Verdict& v, const DecodedResult& r) {
    return v.First == r.FirstElement && v.Last == r.LastElement && v.Start == r.StartValue && v.Stop == r.StopValue &&
           v.Text == r.Text;
}

}  // namespace

void LineMemo::EndVisit() {
    // clear alone keeps a vector's capacity, so shrink_to_fit asks for the memory to be given back
    // too.
    DataBarSamples.clear();
    DataBarSamples.shrink_to_fit();
    DataBarRows.clear();
    DataBarRows.shrink_to_fit();
    DataBarLocatedLevel.reset();
    StartLists.clear();
    StartLists.shrink_to_fit();
    Balanced.clear();
    Balanced.shrink_to_fit();
    // An empty outer optional means not made yet; an empty inner one would mean there was nothing
    // to balance.
    BalancedRuns.reset();
}

const LineMemo::Decode* LineMemo::Find(const std::vector<Decode>& list, const LinearDecodingEngine* engine,
                                       const LinearSymbologyDefinition* form) {
    // The result points into the list and is good only until the list grows or is cleared. Null
    // differs from an entry whose Result is null, which records a decode without a symbol.
    for (const Decode& d : list)
        if (d.Engine == engine && d.Form == form) return &d;
    return nullptr;
}

LineMemo::Starts* LineMemo::FindStarts(const LinearDecodingEngine* engine, const LinearSymbologyDefinition* form) {
    for (Starts& s : StartLists)
        if (s.Engine == engine && s.Form == form) return &s;
    return nullptr;
}

LineMemo::Candidates* LineMemo::FindCandidates(const LinearDecodingEngine* engine,
                                               const LinearSymbologyDefinition* form) {
    for (Candidates& c : CandidateLists)
        if (c.Engine == engine && c.Form == form) return &c;
    return nullptr;
}

std::optional<bool> LineMemo::FindVerdict(int32_t test, const LinearSymbologyDefinition* form,
                                          const DecodedResult& reading) const {
    for (const Verdict& v : Verdicts)
        if (v.Test == test && v.Form == form && SameReading(v, reading)) return v.Passed;
    return std::nullopt;
}

void LineMemo::KeepVerdict(int32_t test, const LinearSymbologyDefinition* form, const DecodedResult& reading,
                           bool passed) {
    // No earlier entry with the same key is looked for, and FindVerdict returns the first match,
    // so Judged looks before it keeps.
    Verdicts.push_back({test, form, reading.FirstElement, reading.LastElement, reading.StartValue, reading.StopValue,
                        reading.Text, passed});
}

// Kept decodes are shared as const, so a reader that changes the text or type needs its own
// object.
std::shared_ptr<DecodedResult> CopyDecode(const DecodedResult& from) {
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

std::shared_ptr<DecodedResult> CopyDecode(const DecodedResult& from, uint64_t keptType, uint64_t readType) {
    auto to = CopyDecode(from);
    if (to->ReadType == keptType) to->ReadType = readType;
    return to;
}

}  // namespace zelkar::recognition
