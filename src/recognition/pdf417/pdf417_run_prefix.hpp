#pragma once
// Sums of consecutive runs of one line from its prefix sums, worked out
// once per line: the start and stop pattern searches test a window of
// eight or nine runs at every run of a row.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace zelkar::recognition {

class Pdf417RunPrefix {
public:
    void Assign(std::span<const int32_t> runs) {
        sums_.resize(runs.size() + 1);
        sums_[0] = 0;
        for (size_t k = 0; k < runs.size(); ++k) sums_[k + 1] = sums_[k] + runs[k];
    }
    size_t size() const { return sums_.empty() ? 0 : sums_.size() - 1; }
    // The runs from .. to - 1 that exist summed; 0 for none.
    int64_t Sum(size_t from, size_t to) const {
        to = std::min(to, size());
        return from < to ? sums_[to] - sums_[from] : 0;
    }

private:
    std::vector<int64_t> sums_;
};

}  // namespace zelkar::recognition
