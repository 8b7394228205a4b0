#pragma once
// The result lists of a scan-source set by read type, and the collector
// through which every scan line of the set reports its results: repeated
// readings of one symbol fold into one entry with a vote count.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "recognition/core/decoded_result.hpp"

namespace zelkar::recognition {

// A map from read-type flag to result list that keeps its keys in insertion
// order (the order in which each type produced its first result).
class ResultsByType {
public:
    // The list of the type, created empty under that key when missing.
    ResultLog& GetOrAdd(uint64_t readType);
    // The list of the type, or none.
    ResultLog* Find(uint64_t readType);
    size_t Count() const { return entries_.size(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<std::pair<uint64_t, ResultLog>> entries_;
};

class ResultCollector {
public:
    explicit ResultCollector(std::shared_ptr<ResultsByType> results);

    // Merges the result into the list of its read type.
    void Add(const std::shared_ptr<DecodedResult>& result);
    // Appends the result, or folds it into the first entry of equal text,
    // equal read type and a compatible group number.
    static void MergeInto(ResultLog& list, const std::shared_ptr<DecodedResult>& result);

    const std::shared_ptr<ResultsByType>& Results() const { return results_; }

private:
    std::shared_ptr<ResultsByType> results_;
};

}  // namespace zelkar::recognition
