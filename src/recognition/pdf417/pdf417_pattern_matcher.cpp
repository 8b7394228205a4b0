#include "recognition/pdf417/pdf417_pattern_matcher.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "recognition/core/fixed_divisor.hpp"

namespace zelkar::recognition {

namespace {

constexpr size_t kMaxElements = 16;

struct MatchCandidate {
    int32_t value;
    int64_t error;
    int32_t votes;
};

// The widths scaled by the module count, rounded in integers of type T
// (32-bit where every sum fits: the same quotients and remainders, quicker
// divisions).
template <class T>
struct Rounding {
    std::array<T, kMaxElements> scaled{};
    int32_t n;
    T total;
    std::array<T, kMaxElements> remainders{};

    FixedDivisor divisor;

    Rounding(const std::array<int64_t, kMaxElements>& widths, int32_t count, int64_t sum)
        : n(count), total(static_cast<T>(sum)), divisor(static_cast<int32_t>(std::max<int64_t>(2, std::min<int64_t>(sum, INT32_MAX)))) {
        for (int32_t i = 0; i < n; ++i) scaled[static_cast<size_t>(i)] = static_cast<T>(widths[static_cast<size_t>(i)]);
    }

    // Rounds the scaled widths to modules in the given direction; element
    // `flip` (or none for -1) takes the inverted rounding rule. Returns the
    // summed absolute carries and the width key.
    std::pair<int64_t, int32_t> Run(bool forward, int32_t flip) {
        std::array<int32_t, kMaxElements> widths{};
        T carry = 0;
        int64_t error = 0;
        for (int32_t step = 0; step < n; ++step) {
            const int32_t i = forward ? step : n - 1 - step;
            const T v = scaled[static_cast<size_t>(i)] + carry;
            T q;
            if constexpr (std::is_same_v<T, int32_t>) {
                q = total > 1 ? divisor.Quotient(v) : v;
            } else {
                q = v / total;
            }
            T rem = v - q * total;
            const bool up = i == flip ? (q == 0 || rem <= total / 2) : (q == 0 || rem > total / 2);
            if (up) {
                ++q;
                rem -= total;
            }
            widths[static_cast<size_t>(i)] = static_cast<int32_t>(q);
            remainders[static_cast<size_t>(i)] = rem;
            carry = rem;
            error += std::llabs(static_cast<int64_t>(rem));
        }
        return {error, Pdf417WidthKey::FromWidths(std::span<const int32_t>(widths.data(), static_cast<size_t>(n)))};
    }

    // The element with the largest recorded |remainder| among those that
    // pass their carry on; ties keep the first in processing order.
    int32_t FlipElement(bool forward) const {
        int32_t best = forward ? 0 : n - 1;
        for (int32_t step = 1; step < n - 1; ++step) {
            const int32_t i = forward ? step : n - 1 - step;
            if (std::llabs(static_cast<int64_t>(remainders[static_cast<size_t>(i)])) >
                std::llabs(static_cast<int64_t>(remainders[static_cast<size_t>(best)])))
                best = i;
        }
        return best;
    }
};

}  // namespace

int32_t Pdf417PatternMatcher::Match(Pdf417MatchKind kind) const {
    const int32_t n = descriptor_.ElementCount;
    const int64_t m = descriptor_.ModuleCount;
    if (n <= 0 || static_cast<size_t>(n) > kMaxElements || startIndex_ < 0) return -1;
    std::array<int64_t, kMaxElements> r{};
    std::array<int64_t, kMaxElements> s{};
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

    std::array<MatchCandidate, 4> candidates{};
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
    const auto roundAll = [&](auto rounding) {
        consider(rounding.Run(true, -1));
        consider(rounding.Run(true, rounding.FlipElement(true)));
        consider(rounding.Run(false, -1));
        consider(rounding.Run(false, rounding.FlipElement(false)));
    };
    // Every value met lies within (m + 1) * total of zero.
    if (m > 0 && total > 0 && total <= (int64_t{INT32_MAX} - 1) / (m + 2)) {
        roundAll(Rounding<int32_t>(s, n, total));
    } else {
        roundAll(Rounding<int64_t>(s, n, total));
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
