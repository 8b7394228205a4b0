#include "recognition/core/scan_threshold.hpp"

#include <algorithm>

namespace zelkar::recognition {

int32_t OtsuThresholdOfHistogram(const std::array<int64_t, 256>& h, int64_t n) { return OtsuThresholdOfHistogram(h, n, 0, 255); }

int32_t OtsuThresholdOfHistogram(const std::array<int64_t, 256>& h, int64_t n, int32_t lowest, int32_t highest) {
    lowest = std::clamp(lowest, 0, 255);
    highest = std::clamp(highest, lowest, 255);
    // Empty levels add nothing to either sum: the range leaves the result as it is.
    double total = 0;
    for (int i = lowest; i <= highest; ++i) total += static_cast<double>(i) * static_cast<double>(h[static_cast<size_t>(i)]);
    double best = -1;
    int32_t level = 1;
    int64_t w = 0;
    double s = 0;
    for (int t = lowest; t <= std::min(highest, 254); ++t) {
        // An empty level changes neither sum: its split equals the one before.
        if (h[static_cast<size_t>(t)] == 0) continue;
        w += h[static_cast<size_t>(t)];
        s += static_cast<double>(t) * static_cast<double>(h[static_cast<size_t>(t)]);
        if (w == 0) continue;
        if (w == n) break;
        const double dw = static_cast<double>(w), rest = static_cast<double>(n - w);
        const double diff = s / dw - (total - s) / rest;
        const double v = dw * rest * diff * diff;
        if (v > best) {
            best = v;
            level = t;
        }
    }
    return level + 1;
}

int32_t OtsuThresholdOfValues(std::span<const uint8_t> pixels) {
    std::array<int64_t, 256> h{};
    for (uint8_t p : pixels) ++h[p];
    return OtsuThresholdOfHistogram(h, static_cast<int64_t>(pixels.size()));
}

}  // namespace zelkar::recognition
