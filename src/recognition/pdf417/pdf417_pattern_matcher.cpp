#include "recognition/pdf417/pdf417_pattern_matcher.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>


namespace zelkar::recognition {

namespace {

constexpr size_t kMaxElements = 16;

// 10^k modulo 2^32.
constexpr std::array<uint32_t, kMaxElements> kPowersOfTen = [] {
    std::array<uint32_t, kMaxElements> p{};
    uint32_t v = 1;
    for (auto& x : p) {
        x = v;
        v *= 10u;
    }
    return p;
}();

struct MatchCandidate {
    int32_t value;
    int64_t error;
    int32_t votes;
};

// The widths scaled by the module count, rounded in 64-bit integers (sums
// that do not fit 32 bits).
struct Rounding64 {
    std::array<int64_t, kMaxElements> scaled{};
    int32_t n;
    int64_t total;
    std::array<int64_t, kMaxElements> remainders{};

    Rounding64(const std::array<int64_t, kMaxElements>& widths, int32_t count, int64_t sum)
        : scaled(widths), n(count), total(sum) {}

    // Rounds the scaled widths to modules in the given direction; element
    // `flip` (or none for -1) takes the inverted rounding rule. Returns the
    // summed absolute carries and the width key.
    std::pair<int64_t, int32_t> Run(bool forward, int32_t flip) {
        std::array<int32_t, kMaxElements> widths{};
        int64_t carry = 0;
        int64_t error = 0;
        for (int32_t step = 0; step < n; ++step) {
            const int32_t i = forward ? step : n - 1 - step;
            const int64_t v = scaled[static_cast<size_t>(i)] + carry;
            int64_t q = v / total;
            int64_t rem = v - q * total;
            const bool up = i == flip ? (q == 0 || rem <= total / 2) : (q == 0 || rem > total / 2);
            if (up) {
                ++q;
                rem -= total;
            }
            widths[static_cast<size_t>(i)] = static_cast<int32_t>(q);
            remainders[static_cast<size_t>(i)] = rem;
            carry = rem;
            error += std::llabs(rem);
        }
        return {error, Pdf417WidthKey::FromWidths(std::span<const int32_t>(widths.data(), static_cast<size_t>(n)))};
    }

    int32_t FlipElement(bool forward) const {
        int32_t best = forward ? 0 : n - 1;
        for (int32_t step = 1; step < n - 1; ++step) {
            const int32_t i = forward ? step : n - 1 - step;
            if (std::llabs(remainders[static_cast<size_t>(i)]) > std::llabs(remainders[static_cast<size_t>(best)]))
                best = i;
        }
        return best;
    }
};

// The same roundings in 32-bit integers, where every value met fits: each
// scaled width is divided once into whole totals and a remainder, and a step
// adds the carry to the remainder, which moves the quotient by at most one
// (the quotient and remainder of (width + carry) / total, truncated as `/`
// does); a carry outside that reach takes the division. The width key is
// summed in the same wrapping arithmetic as Pdf417WidthKey::FromWidths
// (digit times a power of ten, modulo 2^32), in either direction. N fixes
// the element count (0: any), so the usual counts unroll.
template <int32_t N>
class Rounding32 {
public:
    Rounding32(const int32_t* runs, int32_t count, int32_t modules, int32_t sum)
        : n_(N > 0 ? N : count), total_(sum), half_(sum / 2) {
        for (size_t i = 0; i < static_cast<size_t>(n_); ++i) {
            scaled_[i] = modules * runs[i];
            whole_[i] = scaled_[i] / total_;
            part_[i] = scaled_[i] - whole_[i] * total_;
        }
    }

    // The four roundings in the matcher's order: forward, forward with its
    // flip, backward, backward with its flip. A flipped rounding takes the
    // plain one's steps up to its flipped element (the same carries, the
    // same sums), so it goes on from there with the plain carry, summed
    // |carries| and key before that element, kept while the plain rounding
    // meets its largest |carry| (the element FlipElement picks: the ends
    // excepted, ties to the first in processing order).
    std::array<std::pair<int64_t, int32_t>, 4> RunAll() const {
        const auto last = static_cast<size_t>(n_) - 1;
        int32_t cF = 0, cB = 0;
        int64_t eF = 0, eB = 0;
        uint32_t kF = 0, kB = 0;
        size_t flipF = 0, flipB = last;
        int64_t bestF = -1, bestB = -1;
        int32_t carryF = 0, carryB = 0;
        int64_t errorF = 0, errorB = 0;
        uint32_t keyF = 0, keyB = 0;
        // The plain roundings side by side (two independent carry chains).
        for (size_t step = 0; step <= last; ++step) {
            const size_t f = step, b = last - step;
            const int32_t beforeF = cF, beforeB = cB;
            const int64_t errorBeforeF = eF, errorBeforeB = eB;
            const uint32_t keyBeforeF = kF, keyBeforeB = kB;
            kF += static_cast<uint32_t>(Step(f, false, cF)) * kPowersOfTen[last - f];
            kB += static_cast<uint32_t>(Step(b, false, cB)) * kPowersOfTen[last - b];
            const int64_t sizeF = cF < 0 ? -int64_t{cF} : int64_t{cF};
            const int64_t sizeB = cB < 0 ? -int64_t{cB} : int64_t{cB};
            eF += sizeF;
            eB += sizeB;
            if (f == 0 || (f < last && sizeF > bestF)) {
                bestF = sizeF;
                flipF = f;
                carryF = beforeF;
                errorF = errorBeforeF;
                keyF = keyBeforeF;
            }
            if (b == last || (b >= 1 && sizeB > bestB)) {
                bestB = sizeB;
                flipB = b;
                carryB = beforeB;
                errorB = errorBeforeB;
                keyB = keyBeforeB;
            }
        }
        const std::pair<int64_t, int32_t> forward{eF, static_cast<int32_t>(kF)}, backward{eB, static_cast<int32_t>(kB)};
        int32_t c = carryF;
        int64_t e = errorF;
        uint32_t k = keyF;
        for (size_t i = flipF; i <= last; ++i) {
            k += static_cast<uint32_t>(Step(i, i == flipF, c)) * kPowersOfTen[last - i];
            e += c < 0 ? -int64_t{c} : int64_t{c};
        }
        const std::pair<int64_t, int32_t> forwardFlipped{e, static_cast<int32_t>(k)};
        c = carryB;
        e = errorB;
        k = keyB;
        for (size_t i = flipB + 1; i-- > 0;) {
            k += static_cast<uint32_t>(Step(i, i == flipB, c)) * kPowersOfTen[last - i];
            e += c < 0 ? -int64_t{c} : int64_t{c};
        }
        return {forward, forwardFlipped, backward, std::pair<int64_t, int32_t>{e, static_cast<int32_t>(k)}};
    }

private:
    // One step of a rounding of element i with the carry; returns the
    // module count, updates the carry to the remainder.
    int32_t Step(size_t i, bool flipped, int32_t& carry) const {
        const int32_t t = part_[i] + carry;
        int32_t q, rem;
        // Without branches: the roundings go either way at random.
        if (t > -total_ && t < 2 * total_) {
            const int32_t over = t >= total_ ? 1 : 0;
            // Below zero with whole totals to borrow from; without, the
            // value itself is negative and its quotient 0.
            const int32_t borrow = (t < 0 ? 1 : 0) & (whole_[i] > 0 ? 1 : 0);
            q = whole_[i] + over - borrow;
            rem = t - (total_ & -over) + (total_ & -borrow);
        } else {
            const int32_t v = scaled_[i] + carry;
            q = v / total_;
            rem = v - q * total_;
        }
        // Up when the quotient is 0 or the remainder passes half (at or
        // below half for the flipped element).
        const int32_t up = (q == 0 ? 1 : 0) | ((rem > half_ ? 1 : 0) ^ (flipped ? 1 : 0));
        carry = rem - (total_ & -up);
        return q + up;
    }

    std::array<int32_t, kMaxElements> scaled_, whole_, part_;
    int32_t n_, total_, half_;
};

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
            outcomes = Rounding32<6>(widths, n, modules, sum).RunAll();
        } else if (n == 8) {
            outcomes = Rounding32<8>(widths, n, modules, sum).RunAll();
        } else if (n == 9) {
            outcomes = Rounding32<9>(widths, n, modules, sum).RunAll();
        } else {
            outcomes = Rounding32<0>(widths, n, modules, sum).RunAll();
        }
        for (const auto& outcome : outcomes) consider(outcome);
    } else {
        Rounding64 rounding(s, n, total);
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
