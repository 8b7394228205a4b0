#pragma once
// Element values of a darkness profile from the edges of its slope: faint
// thin bars beside strong wide ones, which one level for the whole line
// loses, keep their edges when an edge is a peak of the slope that is strong
// beside the edges near it.
#include <cstdint>
#include <span>
#include <vector>

namespace zelkar::recognition {

struct GradientEdges {
    // An edge's slope is at least this share of the strongest slope within
    // kNeighbourhood positions, at least kGlobalShare of the strongest slope
    // of the profile and at least kLeastSlope (darkness per position).
    static constexpr float kLocalShare = 0.2f;
    static constexpr int32_t kNeighbourhood = 15;
    static constexpr float kGlobalShare = 0.08f;
    static constexpr float kLeastSlope = 0.008f;

    // 0 (dark) or 255 (light) per position; all light when the profile holds
    // no edge.
    static std::vector<int32_t> Threshold(std::span<const float> darkness);
};

}  // namespace zelkar::recognition
