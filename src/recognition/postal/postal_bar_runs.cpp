// Run widths along a postal scan line: the chains of similar bars that start
// a symbol, and the light run that ends it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "recognition/postal/postal_walk.hpp"

namespace zelkar::recognition::postal {

int32_t CountSimilarBars(std::span<const int32_t> runs, size_t s, int32_t need) {
    const size_t count = runs.size();
    if (s + 2 * static_cast<size_t>(need) - 1 > count) return 0;
    int32_t similar = 1;
    double sum = runs[s];
    float mean = static_cast<float>(runs[s]);
    while (s + 2 < count) {
        const int32_t prev = runs[s], next = runs[s + 2];
        const float tolerance = std::min(0.5f * static_cast<float>(std::min(prev, next)), 0.5f * mean);
        if (static_cast<float>(std::abs(int64_t{prev} - next)) > tolerance) break;
        ++similar;
        sum += next;
        mean = static_cast<float>(sum / similar);
        s += 2;
    }
    return similar;
}

bool MayHoldSimilarBars(std::span<const int32_t> runs, int32_t need) {
    // CountSimilarBars steps from a run to the one two on only within its
    // tolerance, at most half the smaller of the two: runs further apart
    // break every chain through them, in either direction. Chains of even
    // and of odd runs are counted apart.
    if (need <= 1) return !runs.empty();
    int32_t chain[2] = {0, 0};
    for (size_t j = 0; j + 2 < runs.size(); ++j) {
        const int32_t a = runs[j], b = runs[j + 2];
        const bool apart = static_cast<float>(std::abs(int64_t{a} - b)) > 0.5f * static_cast<float>(std::min(a, b));
        int32_t& c = chain[j % 2];
        c = apart ? 0 : c + 1;
        if (c >= need - 1) return true;
    }
    return false;
}

int32_t FindSymbolEnd(std::span<const int32_t> runs) {
    const int32_t count = static_cast<int32_t>(runs.size());
    if (count < 2) return 1;
    float mean = static_cast<float>(runs[1]);
    double sum = 0;
    int32_t accepted = 0;
    int32_t i = 1;
    while (i < count - 2) {
        const float w = static_cast<float>(runs[static_cast<size_t>(i)]);
        if (std::fabs(w - mean) > 1.25f * 0.5f * std::min(w, mean)) break;
        sum += w;
        ++accepted;
        mean = static_cast<float>(sum / accepted);
        i += 2;
    }
    return i;
}

}  // namespace zelkar::recognition::postal
