#include "recognition/pdf417/pdf417_pattern_matcher.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "recognition/pdf417/pdf417_pattern_roundings.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

using Pdf417PatternRoundings::kMaxElements;

struct MatchCandidate {
    int32_t value;
    int64_t error;
    int32_t votes;
};

using Outcomes = std::array<std::pair<int64_t, int32_t>, 4>;

// The forward roundings alone where the backward ones mirror them. With F_s
// the scaled running sums (F_-1 = 0, F_last = modules * sum) and U_s each
// rounded (half down), the backward running sums are modules * sum -
// F_s, rounded to modules - U_s wherever no F_s lies exactly half way
// between whole sums. Where U rises by one or more at every step no
// element is pushed up to one module either way: both plain roundings
// place the same widths, with the same |carries| in mirrored order. The
// turned ones turn the boundary of the largest |carry| among F_0 ..
// F_last-1, the first of equals forwards and the last backwards: the same
// boundary where that largest is met once and is not 0 (a whole sum turns
// up both ways, which no longer mirrors), and the same widths where the
// turned boundary leaves both its elements a module or more. Every step
// value then stays above -total, so these are the running-sum roundings'
// answers. Otherwise (or below three widths) answers false.
template <int32_t N>
bool MirroredRoundings(const int32_t* widths, int32_t count, int32_t modules, int32_t sum, Outcomes& out) {
    const int32_t n = N > 0 ? N : count;
    if (n < 3 || static_cast<size_t>(n) > Pdf417PatternRoundings::kMaxElements) return false;
    const auto last = static_cast<size_t>(n) - 1;
    const int32_t total = sum;
    std::array<int32_t, Pdf417PatternRoundings::kMaxElements> rounded{}, scaled{};
    int32_t running = 0, before = 0, largest = -1;
    size_t turn = 0;
    bool tied = false;
    int64_t error = 0;
    uint32_t key = 0;
    for (size_t s = 0; s <= last; ++s) {
        running += modules * widths[s];
        const int32_t whole = running / total, part = running - whole * total;
        if (2 * int64_t{part} == total) return false;
        const int32_t u = whole + (2 * int64_t{part} > total ? 1 : 0);
        if (u <= before) return false;
        const int32_t carry = running - total * u, size = carry < 0 ? -carry : carry;
        if (s < last) {
            if (size > largest) {
                largest = size;
                turn = s;
                tied = false;
            } else if (size == largest) {
                tied = true;
            }
        }
        key += static_cast<uint32_t>(u - before) * Pdf417PatternRoundings::kPowersOfTen[last - s];
        error += size;
        rounded[s] = u;
        scaled[s] = running;
        before = u;
    }
    if (tied || largest <= 0) return false;
    // The turned boundary: up where the plain rounding went down, and back.
    const int32_t plain = rounded[turn];
    const int32_t part = scaled[turn] - (scaled[turn] / total) * total;
    const int32_t turned = 2 * int64_t{part} > total ? plain - 1 : plain + 1;
    const int32_t previous = turn == 0 ? 0 : rounded[turn - 1];
    if (turned <= previous || turned >= rounded[turn + 1]) return false;
    const int32_t carry = scaled[turn] - total * turned;
    const int64_t turnedError = error - largest + (carry < 0 ? -int64_t{carry} : int64_t{carry});
    // One module more (or less) in the element at the boundary, one less
    // (more) in the next.
    const uint32_t shift = Pdf417PatternRoundings::kPowersOfTen[last - turn] -
                           Pdf417PatternRoundings::kPowersOfTen[last - turn - 1];
    const uint32_t turnedKey = key + static_cast<uint32_t>(turned - plain) * shift;
    const std::pair<int64_t, int32_t> forward{error, static_cast<int32_t>(key)};
    const std::pair<int64_t, int32_t> forwardTurned{turnedError, static_cast<int32_t>(turnedKey)};
    out = {forward, forwardTurned, forward, forwardTurned};
    return true;
}

// The four roundings of n widths: mirrored where they mirror, else from
// running sums where they hold and step by step where they do not.
template <int32_t N>
Outcomes RoundAll(const int32_t* widths, int32_t n, int32_t modules, int32_t sum) {
    Outcomes mirrored;
    if (MirroredRoundings<N>(widths, n, modules, sum, mirrored)) return mirrored;
    Pdf417PatternRoundings::RunningSumRounding<N> fast(widths, n, modules, sum);
    const auto outcomes = fast.RunAll();
    if (fast.Valid()) return outcomes;
    return Pdf417PatternRoundings::Rounding32<N>(widths, n, modules, sum).RunAll();
}

Outcomes RoundWidths(const int32_t* widths, int32_t n, int32_t modules, int32_t sum) {
    if (n == 6) return RoundAll<6>(widths, n, modules, sum);
    if (n == 8) return RoundAll<8>(widths, n, modules, sum);
    if (n == 9) return RoundAll<9>(widths, n, modules, sum);
    return RoundAll<0>(widths, n, modules, sum);
}

}  // namespace

std::array<std::pair<int64_t, int32_t>, 4> Pdf417PatternMatcher::Roundings(std::span<const int32_t> widths,
                                                                           int32_t modules) {
    // Outside what Match hands on, the roundings would read past their
    // arrays or overflow: an argument failure instead.
    if (widths.empty() || widths.size() > Pdf417PatternRoundings::kMaxElements || modules < 1)
        ThrowArgumentOutOfRange("widths", "1 to 16 widths and 1 or more modules");
    int64_t sum = 0;
    for (const int32_t w : widths) {
        if (int64_t{w} * modules < 1) ThrowArgumentOutOfRange("widths", "every width times the modules 1 or more");
        sum += w;
    }
    if (sum * (int64_t{modules} + 2) > int64_t{INT32_MAX} - 1)
        ThrowArgumentOutOfRange("widths", "the width sum times the modules plus 2 below 2^31");
    return RoundWidths(widths.data(), static_cast<int32_t>(widths.size()), modules, static_cast<int32_t>(sum));
}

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
        for (const auto& outcome : RoundWidths(widths, n, static_cast<int32_t>(m), static_cast<int32_t>(total)))
            consider(outcome);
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
