/*
 * Results are merged by read type and text, and the rows of located, observed lines they were read
 * on are logged beside them. A result first finds its type's list and is folded into an equal
 * entry or appended; the entry kept is then logged with the line's row and element span. Readings
 * refer to entries by address and to rows by index, so merging must come before logging. Both
 * stores belong to one shared results object.
 */
#include "recognition/linear/result_collector.hpp"

#include <algorithm>

#include "recognition/linear/scan_line.hpp"
#include "recognition/pipeline/scan_context.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

size_t RowLog::RowOf(ScanLine& line) {
    LocatedScanLine* located = line.AsLocated();
    if (!located || !line.Observer()) return kNone;
    const std::vector<int32_t>& runs = located->GetRunLengths(located->GetThreshold());
    // A line of the same address is the same row only with the same runs
    // (a line read and dropped may leave its address to another).
    if (const auto it = index_.find(&line); it != index_.end()) {
        const Row& known = rows_[it->second];
        if (known.Group == line.Index && known.Runs == runs) return it->second;
    }
    // The picture is taken from the first line logged and kept for the later ones.
    if (!picture_) picture_ = line.Context().Gray;
    Row row;
    row.Group = line.Index;
    row.Box = {located->TopLeft, located->TopRight, located->BottomRight, located->BottomLeft};
    row.Runs = runs;
    row.Edges = located->RunEdges();
    rows_.push_back(std::move(row));
    // Assignment, not insertion, so a reused address leads to its newest row; the older row stays
    // in place and indexes already handed out remain valid.
    index_[&line] = rows_.size() - 1;
    return rows_.size() - 1;
}

PointF RowLog::Row::Middle(int32_t first, int32_t last) const {
    // Element k lies between edges k and k + 1, so the last element needs one more edge after it.
    if (first < 0 || last < first || static_cast<size_t>(last) + 1 >= Edges.size()) return {};
    const PointF a = Edges[static_cast<size_t>(first)], b = Edges[static_cast<size_t>(last) + 1];
    return {(a.X + b.X) / 2, (a.Y + b.Y) / 2};
}

std::map<const DecodedResult*, std::vector<const RowLog::Reading*>> RowLog::ReadingsByEntry() const {
    std::map<const DecodedResult*, std::map<size_t, const Reading*>> byRow;
    // The first reading of an entry on a row wins, as emplace ignores repeats; the inner map then
    // yields rows in index order.
    for (const Reading& r : readings_) byRow[r.Entry].emplace(r.Row, &r);
    std::map<const DecodedResult*, std::vector<const Reading*>> byEntry;
    for (const auto& [entry, rows] : byRow)
        for (const auto& [row, reading] : rows) byEntry[entry].push_back(reading);
    return byEntry;
}

void RowLog::AddDecode(size_t row, uint64_t definition, std::u16string values, float fit, bool guessed) {
    if (row >= rows_.size()) return;
    decodes_.push_back({row, definition, std::move(values), fit, guessed});
}

void RowLog::AddReading(const DecodedResult& entry, size_t row, int32_t first, int32_t last) {
    if (row >= rows_.size() || last < 0) return;
    if (first >= 0) {
        readings_.push_back({&entry, row, first, last, last - first + 1, false});
        return;
    }
    // With a negative first, last serves as an element count whose place is unknown. The span
    // starts after the leading run and is capped before the final one: with 61 runs, a last of 70
    // gives elements 1 to 59, while the count stays 70.
    const auto bars = static_cast<int32_t>(std::max<size_t>(rows_[row].Runs.size(), 2) - 2);
    readings_.push_back({&entry, row, 1, std::min(last, bars), last, true});
}

ResultLog& ResultsByType::GetOrAdd(uint64_t readType) {
    if (ResultLog* list = Find(readType)) return *list;
    entries_.emplace_back(readType, ResultLog{});
    return entries_.back().second;
}

ResultLog* ResultsByType::Find(uint64_t readType) {
    for (auto& [type, list] : entries_)
        if (type == readType) return &list;
    return nullptr;
}

ResultCollector::ResultCollector(std::shared_ptr<ResultsByType> results) : results_(std::move(results)) {
    if (!results_) ThrowArgumentNull("results");
}

void ResultCollector::Add(const std::shared_ptr<DecodedResult>& result, ScanLine* line) {
    if (!result) ThrowArgumentNull("result");
    // The span is that of the new result, since the entry returned by the merge may come from an
    // earlier line.
    const int32_t first = result->FirstElement, last = result->LastElement;
    const DecodedResult& entry = MergeInto(results_->GetOrAdd(result->ReadType), result);
    if (!line) return;
    RowLog& rows = results_->Rows();
    const size_t row = rows.RowOf(*line);
    if (row != RowLog::kNone) rows.AddReading(entry, row, first, last);
}

DecodedResult& ResultCollector::MergeInto(ResultLog& list, const std::shared_ptr<DecodedResult>& result) {
    if (!result) ThrowArgumentNull("result");
    const DecodedResult& added = *result;
    for (const auto& entryPtr : list) {
        DecodedResult& entry = *entryPtr;
        if (entry.Text != added.Text || entry.ReadType != added.ReadType) continue;
        // Groups part two readings only when both are positive and differ.
        if (entry.GroupNumber > 0 && added.GroupNumber > 0 && entry.GroupNumber != added.GroupNumber) continue;
        // Equal values in two rows of a stacked symbol are two rows.
        if (entry.RowNumber != added.RowNumber) continue;
        // The vote starts at the second equal reading, so the entry's own text goes in first to be
        // counted too.
        if (!entry.Vote) {
            entry.Vote = std::make_unique<TextVote>();
            entry.Vote->Add(entry.Text);
        }
        entry.Vote->AddWeighted(added.Text, 1);
        // Once adopted, the group binds: an entry that takes group 3 no longer merges a result of
        // group 5.
        if (added.GroupNumber > 0 && entry.GroupNumber <= 0) entry.GroupNumber = added.GroupNumber;
        if (entry.GroupNumber < 0 && added.GroupNumber < 0 && !entry.Located && !added.Located &&
            entry.SpansOverlap(added))
            entry.UniteAlignedBox(added);
        if (!entry.Located && added.Located && entry.SpansOverlap(added)) entry.ExtendBoxWith(added);
        return entry;
    }
    list.push_back(result);
    return *result;
}

}  // namespace zelkar::recognition
