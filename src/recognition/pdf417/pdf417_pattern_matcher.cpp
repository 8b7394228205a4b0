#include "recognition/pdf417/pdf417_pattern_matcher.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "recognition/pdf417/pdf417_pattern_roundings.hpp"

namespace zelkar::recognition {

namespace {

using Pdf417PatternRoundings::kMaxElements;

struct MatchCandidate {
    int32_t value;
    int64_t error;
    int32_t votes;
};

// The four roundings of n widths, from running sums where they hold and
// step by step where they do not.
template <int32_t N>
std::array<std::pair<int64_t, int32_t>, 4> RoundAll(const int32_t* widths, int32_t n, int32_t modules, int32_t sum) {
    Pdf417PatternRoundings::RunningSumRounding<N> fast(widths, n, modules, sum);
    const auto outcomes = fast.RunAll();
    if (fast.Valid()) return outcomes;
    return Pdf417PatternRoundings::Rounding32<N>(widths, n, modules, sum).RunAll();
}

}  // namespace

int32_t Pdf417PatternMatcher::Match(Pdf417MatchKind kind) const {
    const int32_t n = descriptor_.ElementCount;
    const int64_t m = descriptor_.ModuleCount;
    if (n <= 0 || static_cast<size_t>(n) > kMaxElements || startIndex_ < 0) return -1;
    // Only the first n entries are used.
    std::array<int64_t, kMaxElements> r;
    std::array<int64_t, kMaxElements> s;
    int64_t total = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t at = int64_t{startIndex_} + i;
        if (at >= static_cast<int64_t>(runs_.size())) return -1;
        r[static_cast<size_t>(i)] = runs_[static_cast<size_t>(at)];
        s[static_cast<size_t>(i)] = m * r[static_cast<size_t>(i)];
        if (s[static_cast<size_t>(i)] < 1) return -1;
        total += r[static_cast<size_t>(i)];
    }

    if (kind == Pdf417MatchKind::Start) {
        bool ok = total / 2 <= r[0] && r[0] <= (10 * total) / 17;
        for (int32_t i = 1; ok && i < n - 1; ++i) ok = r[static_cast<size_t>(i)] < r[static_cast<size_t>(n - 1)];
        if (ok) return descriptor_.StartValue;
    } else if (kind == Pdf417MatchKind::Stop) {
        if (total / 3 <= r[0] && r[0] <= (9 * total) / 17) return descriptor_.StopValue;
    }

    std::array<MatchCandidate, 4> candidates;
    int32_t count = 0;
    const auto consider = [&](std::pair<int64_t, int32_t> outcome) {
        const int32_t value = dictionary_->Find(outcome.second);
        if (value < 0 || value < descriptor_.Lowest || value > descriptor_.Highest) return;
        for (int32_t k = 0; k < count; ++k) {
            auto& c = candidates[static_cast<size_t>(k)];
            if (c.value == value) {
                if (c.votes < 4) ++c.votes;
                c.error += outcome.first;
                return;
            }
        }
        candidates[static_cast<size_t>(count++)] = {value, outcome.first, 1};
    };
    // Every value met lies within (m + 1) * total of zero.
    // (total and m are far below 2^36 and 2^20 in any real row: the product
    // then fits 64 bits and tests the same as the quotient.)
    const bool small = total < (int64_t{1} << 36) && m < (int64_t{1} << 20);
    if (m > 0 && total > 0 &&
        (small ? total * (m + 2) <= int64_t{INT32_MAX} - 1 : total <= (int64_t{INT32_MAX} - 1) / (m + 2))) {
        const int32_t* widths = runs_.data() + startIndex_;
        const auto modules = static_cast<int32_t>(m), sum = static_cast<int32_t>(total);
        std::array<std::pair<int64_t, int32_t>, 4> outcomes;
        if (n == 6) {
            outcomes = RoundAll<6>(widths, n, modules, sum);
        } else if (n == 8) {
            outcomes = RoundAll<8>(widths, n, modules, sum);
        } else if (n == 9) {
            outcomes = RoundAll<9>(widths, n, modules, sum);
        } else {
            outcomes = RoundAll<0>(widths, n, modules, sum);
        }
        for (const auto& outcome : outcomes) consider(outcome);
    } else {
        Pdf417PatternRoundings::Rounding64 rounding(s, n, total);
        consider(rounding.Run(true, -1));
        consider(rounding.Run(true, rounding.FlipElement(true)));
        consider(rounding.Run(false, -1));
        consider(rounding.Run(false, rounding.FlipElement(false)));
    }

    if (count == 0) return -1;
    size_t best = 0;
    for (size_t k = 1; k < static_cast<size_t>(count); ++k) {
        const auto& c = candidates[k];
        const auto& b = candidates[best];
        if (c.votes > b.votes || (c.votes == b.votes && c.error < b.error)) best = k;
    }
    return candidates[best].value;
}

}  // namespace zelkar::recognition
