#include "recognition/linear/result_collector.hpp"

#include "util/errors.hpp"

namespace zelkar::recognition {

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

void ResultCollector::Add(const std::shared_ptr<DecodedResult>& result) {
    if (!result) ThrowArgumentNull("result");
    MergeInto(results_->GetOrAdd(result->ReadType), result);
}

void ResultCollector::MergeInto(ResultLog& list, const std::shared_ptr<DecodedResult>& result) {
    if (!result) ThrowArgumentNull("result");
    const DecodedResult& added = *result;
    for (const auto& entryPtr : list) {
        DecodedResult& entry = *entryPtr;
        if (entry.Text != added.Text || entry.ReadType != added.ReadType) continue;
        if (entry.GroupNumber > 0 && added.GroupNumber > 0 && entry.GroupNumber != added.GroupNumber) continue;
        if (!entry.Vote) {
            entry.Vote = std::make_unique<TextVote>();
            entry.Vote->Add(entry.Text);
        }
        entry.Vote->AddWeighted(added.Text, 1);
        if (added.GroupNumber > 0 && entry.GroupNumber <= 0) entry.GroupNumber = added.GroupNumber;
        if (entry.GroupNumber < 0 && added.GroupNumber < 0 && !entry.Located && !added.Located &&
            entry.SpansOverlap(added))
            entry.UniteAlignedBox(added);
        if (!entry.Located && added.Located && entry.SpansOverlap(added)) entry.ExtendBoxWith(added);
        return;
    }
    list.push_back(result);
}

}  // namespace zelkar::recognition
