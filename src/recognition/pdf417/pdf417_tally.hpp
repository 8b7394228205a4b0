#pragma once
// Votes by key in first-seen order: the most counted key wins, the key
// seen first on equal counts.

#include <cstdint>
#include <utility>
#include <vector>

namespace zelkar::recognition {

class Pdf417Tally {
public:
    void Count(int32_t key, int32_t weight = 1) {
        for (auto& [k, n] : counts_)
            if (k == key) {
                n += weight;
                return;
            }
        counts_.emplace_back(key, weight);
    }
    // The winning key, or `none` without votes.
    int32_t Winner(int32_t none) const {
        int32_t best = none, bestCount = 0;
        for (const auto& [k, n] : counts_)
            if (n > bestCount) {
                best = k;
                bestCount = n;
            }
        return best;
    }
    bool Empty() const { return counts_.empty(); }

private:
    std::vector<std::pair<int32_t, int32_t>> counts_;
};

}  // namespace zelkar::recognition
