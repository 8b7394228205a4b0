#pragma once
// The narrow/wide pattern match that the narrow/wide engine's pattern
// matches and its start search share.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>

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
