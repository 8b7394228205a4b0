// The number of false alarms of a rectangle: -log10 of the number of tests
// times the binomial tail of its aligned pixels, with the tails already
// worked out by the thread kept for the next rectangles.
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "recognition/datamatrix/rectangle_validator.hpp"

namespace zelkar::recognition {

namespace {

// LogGamma::Evaluate(n + 1) of a pixel count, computed once per count and thread.
double LogGammaOfCount(int32_t n) {
    constexpr int32_t kKept = 1 << 15;
    if (n < 0 || n >= kKept) return LogGamma::Evaluate(n + 1.0);
    thread_local std::vector<double> known;
    if (known.empty()) known.assign(kKept, std::numeric_limits<double>::quiet_NaN());
    double& value = known[static_cast<size_t>(n)];
    if (std::isnan(value)) value = LogGamma::Evaluate(n + 1.0);
    return value;
}

struct NfaEntry {
    int32_t N = -1, K = -1;
    double P = 0, LogNT = 0;
    float Value = 0;
};

constexpr size_t kCacheSlots = 4096;

std::array<NfaEntry, kCacheSlots>& ThreadNfaCache() {
    thread_local std::array<NfaEntry, kCacheSlots> cache;
    return cache;
}

size_t CacheSlot(int32_t n, int32_t k, double p) {
    uint64_t h = static_cast<uint64_t>(static_cast<uint32_t>(n)) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(static_cast<uint32_t>(k)) * 0xC2B2AE3D27D4EB4Full;
    h ^= std::bit_cast<uint64_t>(p) * 0x165667B19E3779F9ull;
    return static_cast<size_t>(h >> 52) & (kCacheSlots - 1);
}

}  // namespace

float RectangleValidator::Nfa(int32_t n, int32_t k, double p) const {
    // Rectangles of one search test the same few (n, k, p) again and again.
    NfaEntry& entry = ThreadNfaCache()[CacheSlot(n, k, p)];
    if (entry.N == n && entry.K == k && entry.P == p && entry.LogNT == logNT_) return entry.Value;
    const float value = TailNfa(n, k, p);
    entry = {n, k, p, logNT_, value};
    return value;
}

float RectangleValidator::TailNfa(int32_t n, int32_t k, double p) const {
    if (n == 0 || k == 0) return static_cast<float>(-logNT_);
    if (n == k) return static_cast<float>(-logNT_ - n * std::log10(p));
    const double log1term = LogGammaOfCount(n) - LogGammaOfCount(k) - LogGammaOfCount(n - k) + k * std::log(p) +
                            (n - k) * std::log(1.0 - p);
    double term = std::exp(log1term);
    if (term == 0) {
        if (k > n * p) return static_cast<float>(-log1term / std::log(10.0) - logNT_);
        return static_cast<float>(-logNT_);
    }
    double tail = term;
    for (int32_t i = k + 1; i <= n; ++i) {
        const double binTerm = (n - i + 1) * (1.0 / i);
        const double multTerm = binTerm * p / (1.0 - p);
        term *= multTerm;
        tail += term;
        if (binTerm < 1) {
            const double err = term * ((1 - std::pow(multTerm, n - i + 1)) / (1 - multTerm) - 1);
            if (err < 0.1 * std::fabs(-std::log10(tail) - logNT_) * tail) break;
        }
    }
    return static_cast<float>(-std::log10(tail) - logNT_);
}

}  // namespace zelkar::recognition
