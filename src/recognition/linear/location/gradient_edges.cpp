#include "recognition/linear/location/gradient_edges.hpp"

#include <algorithm>
#include <cmath>

namespace zelkar::recognition {

namespace {

struct Edge {
    size_t at;      // the last position before the edge
    bool darkens;  // light to dark
    float slope;   // magnitude
};

// Peaks of the central slope, strong enough beside their neighbourhood.
std::vector<Edge> StrongPeaks(std::span<const float> d) {
    const size_t n = d.size();
    std::vector<float> g(n, 0.0f);
    for (size_t i = 1; i + 1 < n; ++i) g[i] = (d[i + 1] - d[i - 1]) / 2;
    float strongest = 0;
    for (float v : g) strongest = std::max(strongest, std::fabs(v));
    const float floor = std::max(GradientEdges::kLeastSlope, GradientEdges::kGlobalShare * strongest);
    std::vector<Edge> peaks;
    for (size_t i = 1; i + 1 < n; ++i) {
        const float v = g[i], a = std::fabs(v);
        if (a < floor) continue;
        // The first position of a flat peak: a sharp step between i and
        // i + 1 gives two equal slopes, at i and i + 1.
        const bool peak = v > 0 ? v > g[i - 1] && v >= g[i + 1] : v < g[i - 1] && v <= g[i + 1];
        if (!peak) continue;
        const size_t w = static_cast<size_t>(GradientEdges::kNeighbourhood);
        const size_t from = i > w ? i - w : 0, to = std::min(n, i + w + 1);
        float local = 0;
        for (size_t j = from; j < to; ++j) local = std::max(local, std::fabs(g[j]));
        if (a >= GradientEdges::kLocalShare * local) peaks.push_back({i, v > 0, a});
    }
    return peaks;
}

}  // namespace

std::vector<int32_t> GradientEdges::Threshold(std::span<const float> darkness) {
    std::vector<int32_t> values(darkness.size(), 255);
    if (darkness.size() < 3) return values;
    // Edges alternate: of two in a row that turn the same way, the stronger.
    std::vector<Edge> edges;
    for (const Edge& e : StrongPeaks(darkness)) {
        if (!edges.empty() && edges.back().darkens == e.darkens) {
            if (e.slope > edges.back().slope) edges.back() = e;
        } else {
            edges.push_back(e);
        }
    }
    if (edges.empty()) return values;
    bool dark = !edges.front().darkens;
    size_t position = 0;
    for (const Edge& e : edges) {
        std::fill(values.begin() + static_cast<std::ptrdiff_t>(position),
                  values.begin() + static_cast<std::ptrdiff_t>(e.at + 1), dark ? 0 : 255);
        position = e.at + 1;
        dark = e.darkens;
    }
    std::fill(values.begin() + static_cast<std::ptrdiff_t>(position), values.end(), dark ? 0 : 255);
    return values;
}

}  // namespace zelkar::recognition
