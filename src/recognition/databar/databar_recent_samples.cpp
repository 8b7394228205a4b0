/*
 * Keeps samplings with the run counts, rows and empty searches found at each threshold, so that
 * lines along the same axis need not repeat the work. A request tries the line's memo, then the
 * kept entries, and only then samples anew. The other calls find an entry by the pointer Sample
 * returned, not by its contents; for one no longer kept they compute directly or know of no
 * earlier search. Sampled values and rows count towards a byte bound that drops old entries.
 */
#include "recognition/databar/databar_recent_samples.hpp"

#include <algorithm>

#include "recognition/linear/line_memo.hpp"
#include "recognition/linear/scan_line.hpp"

namespace zelkar::recognition::databar {

namespace {

// Filled by position, so the order must follow SampleSpan's members; swapped flags or sample
// indices would still compile.
SampleSpan Spans(const SampledLine& s) {
    return {s.From, s.To, s.StartsAtEdge, s.EndsAtEdge, s.LocatedFirst, s.LocatedLast};
}

}  // namespace

std::shared_ptr<const SampledLine> RecentSamples::Sample(LocatedScanLine& line, const SampleSpan& span) {
    for (const auto& kept : line.Memo().DataBarSamples)
        if (Spans(*kept) == span) return kept;
    Point p = line.GetStart(), q = line.GetEnd();
    // Entries hold their ends in reading direction, so a reversed line must swap its own before
    // comparing.
    if (line.Reversed) std::swap(p, q);
    const GrayImage* image = &line.Image();
    // Newest first: a line asks again for what it or its neighbours sampled
    // last (the entries are distinct, so the order changes nothing else).
    for (auto e = entries_.rbegin(); e != entries_.rend(); ++e)
        if (e->Image == image && e->From == p && e->To == q && Spans(*e->Sampled) == span) {
            // With the sampling in the memo, the line's next request ends in the first loop, even
            // after Trim drops the entry.
            line.Memo().DataBarSamples.push_back(e->Sampled);
            return e->Sampled;
        }
    auto sampled = DataBarLineSearch::SharedSample(line, span);
    const size_t bytes = sampled->Values.size() + sampled->Thresholds.size() * sizeof(int32_t);
    entries_.push_back({image, p, q, sampled, {}, bytes});
    bytes_ += bytes;
    Trim();
    return sampled;
}

size_t RecentSamples::RunCount(const std::shared_ptr<const SampledLine>& sampled, int32_t threshold) {
    Entry* e = Find(sampled);
    return e ? Slot(*e, threshold).Count : DataBarLineSearch::RowRunCount(*sampled, threshold);
}

const SampledRow& RecentSamples::RowOf(LocatedScanLine& line, const std::shared_ptr<const SampledLine>& sampled,
                                       int32_t threshold) {
    auto& rows = line.Memo().DataBarRows;
    for (const auto& kept : rows)
        if (kept.Sampled == sampled && kept.Threshold == threshold) return *kept.Row;
    Entry* e = Find(sampled);
    if (!e) return DataBarLineSearch::SharedRow(line, sampled, threshold);
    Row& slot = Slot(*e, threshold);
    if (!slot.Made) {
        slot.Made = std::make_shared<const SampledRow>(DataBarLineSearch::RowAt(*sampled, threshold));
        const size_t bytes = slot.Made->Runs.size() * sizeof(int32_t);
        e->Bytes += bytes;
        bytes_ += bytes;
    }
    // Held by the line's memo, so the entry may go now.
    rows.push_back({sampled, threshold, slot.Made});
    // Refers to the row itself, which the memo's shared pointer keeps alive, so Trim may drop the
    // entry.
    const SampledRow& row = *rows.back().Row;
    Trim();
    return row;
}

bool RecentSamples::FoundNothing(const std::shared_ptr<const SampledLine>& sampled, int32_t threshold,
                                 const DataBarDecoder& decoder, int32_t checkMode) {
    Entry* e = Find(sampled);
    if (!e) return false;
    const Row& slot = Slot(*e, threshold);
    return std::find(slot.Empty.begin(), slot.Empty.end(), std::pair{&decoder, checkMode}) != slot.Empty.end();
}

void RecentSamples::KeepNothing(const std::shared_ptr<const SampledLine>& sampled, int32_t threshold,
                                const DataBarDecoder& decoder, int32_t checkMode) {
    // If the entry is gone the note is lost, which costs only a repeated search.
    if (Entry* e = Find(sampled)) Slot(*e, threshold).Empty.emplace_back(&decoder, checkMode);
}

// The reference holds until another threshold is added to the entry, as that may move its rows.
RecentSamples::Row& RecentSamples::Slot(Entry& e, int32_t threshold) {
    for (Row& r : e.Rows)
        if (r.Threshold == threshold) return r;
    e.Rows.push_back({threshold, DataBarLineSearch::RowRunCount(*e.Sampled, threshold), nullptr, {}});
    return e.Rows.back();
}

RecentSamples::Entry* RecentSamples::Find(const std::shared_ptr<const SampledLine>& sampled) {
    for (auto e = entries_.rbegin(); e != entries_.rend(); ++e)
        if (e->Sampled == sampled) return &*e;
    return nullptr;
}

void RecentSamples::Trim() {
    // A single sampling above the byte bound stays, so the entry just added survives.
    while (entries_.size() > 1 && (entries_.size() > kKept || bytes_ > kKeptBytes)) {
        bytes_ -= entries_.front().Bytes;
        entries_.pop_front();
    }
}

}  // namespace zelkar::recognition::databar
