#pragma once
// The roundings of measured element widths to whole modules behind
// Pdf417PatternMatcher: each scaled width (width times the module count) is
// divided by the width sum with the remainder carried on, forward and
// backward, each plain and with one element's rounding turned round. Every
// rounding answers its summed |carries| and its width key.

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <utility>

#include "recognition/pdf417/pdf417_cluster_tables.hpp"

namespace zelkar::recognition::Pdf417PatternRoundings {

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

// The four roundings of Rounding32 from running sums: after a step the
// rounding has placed W modules and carries P - total * W (P the scaled
// widths so far), so a step's value (scaled width plus carry) is P - total *
// W before it. While that value stays above -total, a plain step places
// max(W + 1, U) modules in all, U the running sum rounded (the quotient, plus
// one for a remainder above half), and a turned step max(W + 1, U'), U' with
// the other choice of the remainder: an addition and a maximum an element
// over sums rounded once. Valid() is false where a value reaches -total (runs
// far below a module after others as small); Rounding32 answers those.
template <int32_t N>
class RunningSumRounding {
public:
    RunningSumRounding(const int32_t* runs, int32_t count, int32_t modules, int32_t sum)
        : n_(N > 0 ? N : count), total_(sum) {
        const auto n = static_cast<size_t>(n_);
        int32_t ahead = 0, behind = 0;  // at most modules * sum, which fits
        for (size_t s = 0; s < n; ++s) {
            ahead += modules * runs[s];
            behind += modules * runs[n - 1 - s];
            forward_[s] = Round(ahead);
            backward_[s] = Round(behind);
        }
    }

    // forward, forward turned, backward, backward turned (Rounding32's order).
    std::array<std::pair<int64_t, int32_t>, 4> RunAll() {
        std::array<std::pair<int64_t, int32_t>, 4> out;
        Direction(forward_, true, out[0], out[1]);
        Direction(backward_, false, out[2], out[3]);
        return out;
    }

    // Whether every step of RunAll's roundings stayed above -total.
    bool Valid() const { return low_ > -int64_t{total_}; }

private:
    // A running sum with its plain and turned rounding to modules.
    struct Sum {
        int64_t value, plain, turned;
    };

    Sum Round(int32_t s) const {
        const int32_t whole = s / total_, part = s - whole * total_;
        const int32_t up = 2 * int64_t{part} > total_ ? 1 : 0;
        return {s, whole + up, whole + 1 - up};
    }

    // One direction over its sums in processing order: the plain rounding,
    // and the one turned at the step of the largest |carry| among steps 0 ..
    // last - 1 (the first of equals; step 0 for one element).
    void Direction(const std::array<Sum, kMaxElements>& sums, bool forward, std::pair<int64_t, int32_t>& plain,
                   std::pair<int64_t, int32_t>& turned) {
        const auto last = static_cast<size_t>(n_) - 1;
        const int64_t t = total_;
        int64_t low = low_, placed = 0, error = 0, largest = -1;
        uint32_t key = 0;
        size_t turn = 0;
        int64_t turnPlaced = 0, turnError = 0;
        uint32_t turnKey = 0;
        for (size_t s = 0; s <= last; ++s) {
            const Sum& sum = sums[s];
            low = std::min(low, sum.value - t * placed);
            const int64_t next = std::max(placed + 1, sum.plain);
            const int64_t carry = sum.value - t * next, size = carry < 0 ? -carry : carry;
            if (s == 0 || (s < last && size > largest)) {
                largest = size;
                turn = s;
                turnPlaced = placed;
                turnError = error;
                turnKey = key;
            }
            key += static_cast<uint32_t>(next - placed) * kPowersOfTen[forward ? last - s : s];
            error += size;
            placed = next;
        }
        plain = {error, static_cast<int32_t>(key)};
        placed = turnPlaced;
        error = turnError;
        key = turnKey;
        for (size_t s = turn; s <= last; ++s) {
            const Sum& sum = sums[s];
            low = std::min(low, sum.value - t * placed);
            const int64_t next = std::max(placed + 1, s == turn ? sum.turned : sum.plain);
            const int64_t carry = sum.value - t * next;
            key += static_cast<uint32_t>(next - placed) * kPowersOfTen[forward ? last - s : s];
            error += carry < 0 ? -carry : carry;
            placed = next;
        }
        turned = {error, static_cast<int32_t>(key)};
        low_ = low;
    }

    std::array<Sum, kMaxElements> forward_, backward_;
    int32_t n_, total_;
    int64_t low_ = INT64_MAX;  // the lowest step value met
};

}  // namespace zelkar::recognition::Pdf417PatternRoundings
