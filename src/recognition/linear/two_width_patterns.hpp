#pragma once
// The narrow/wide pattern match that the narrow/wide engine's pattern
// matches and its start search share.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>

#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/symbology_definition.hpp"

namespace zelkar::recognition::two_width {

// Patterns have a handful of elements: classes and modules on the stack.
constexpr size_t kSmallPattern = 32;

// What a match of one kind needs of the definition, read once per search.
struct Shape {
    int32_t n = 0, keyMin = 0, keyMax = 0;
    float rmin = 0, rmax = 0;
    bool slack = false;
};
Shape ShapeOf(const LinearSymbologyDefinition& definition, int32_t kind);

// One attempt at threshold m into modules (as many as widths); false leaves
// the match to the next attempt, a hard failure sets failed.
bool Classify(std::span<const int32_t> w, float m, int32_t keyMin, int32_t keyMax, float rmin, float rmax, bool slack,
              std::span<int32_t> modules, bool& failed);
// Classify with the element count N fixed at compile time (0: w.size()).
template <size_t N>
inline bool ClassifyFixed(std::span<const int32_t> w, float m, int32_t keyMin, int32_t keyMax, float rmin, float rmax,
                          bool slack, std::span<int32_t> modules, bool& failed) {
    const size_t count = N ? N : w.size();
    const auto n = static_cast<int32_t>(count);
    if (keyMin == 0 && keyMax == 0) m = 1.1f * m;
    else if (keyMax == n) m = 0.9f * m;
    // modules holds the wide flags (1) until the widths are assigned.
    std::span<int32_t> wide = modules;
    int32_t k = 0;
    int64_t sum = 0, wideSum = 0;
    for (size_t i = 0; i < count; ++i) {
        sum += w[i];
        wide[i] = static_cast<float>(w[i]) > m ? 1 : 0;
        if (wide[i]) {
            ++k;
            wideSum += w[i];
        }
    }
    if (k < keyMin) return failed = true, false;
    while (keyMax > 0 && k > keyMax) {
        size_t pick = count;
        for (size_t i = 0; i < count; ++i)
            if (wide[i] && (pick == count || w[i] < w[pick])) pick = i;
        int32_t v = INT_MIN;
        for (size_t i = 0; i < count; ++i)
            if (!wide[i]) v = std::max(v, w[i]);
        if (rmin * static_cast<float>(v) < static_cast<float>(w[pick]) && v > 4) return failed = true, false;
        wide[pick] = 0;
        --k;
        wideSum -= w[pick];
    }
    // Without wide or without narrow elements the ratio is undefined and does
    // not refuse the pattern.
    if (keyMax < n && keyMin > 0 && k > 0 && k < n) {
        const float wideMean = static_cast<float>(wideSum) / static_cast<float>(k);
        const float narrowMean = static_cast<float>(sum - wideSum) / static_cast<float>(n - k);
        if (!TwoWidthEngine::RatioWithin(wideMean, narrowMean, rmin, rmax, slack)) return failed = true, false;
    }
    int32_t widest = 0;
    for (size_t i = 0; i < count; ++i)
        if (wide[i]) widest = std::max(widest, w[i]);
    const int32_t u = widest < 5 ? 2 : 3;
    const float narrowMean = k < n ? static_cast<float>(sum - wideSum) / static_cast<float>(n - k) : 0.0f;
    for (size_t i = 0; i < count; ++i) {
        if (wide[i]) {
            modules[i] = u;
        } else {
            if (static_cast<float>(w[i]) - narrowMean >= narrowMean) return failed = true, false;
            modules[i] = 1;
        }
    }
    return true;
}

// Whether the elements of each colour (every other one) lie within the
// ratio of each other.
inline bool AllNarrowApart(std::span<const int32_t> w, float ratio) {
    for (size_t colour = 0; colour < 2; ++colour) {
        int32_t lo = INT_MAX, hi = 0;
        for (size_t i = colour; i < w.size(); i += 2) {
            lo = std::min(lo, w[i]);
            hi = std::max(hi, w[i]);
        }
        if (hi == 0) continue;
        if (lo <= 0 || static_cast<float>(hi) >= ratio * static_cast<float>(lo)) return false;
    }
    return true;
}

// The match of the n widths w into found (n modules) and value.
bool MatchWidths(const Shape& shape, std::span<const int32_t> w, const LinearSymbologyDefinition& definition,
                 int32_t kind, std::span<int32_t> found, int16_t& value);

}  // namespace zelkar::recognition::two_width
