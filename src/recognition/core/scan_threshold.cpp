#include "recognition/core/scan_threshold.hpp"

#include <algorithm>
#include <array>

namespace zelkar::recognition {

int32_t OtsuThresholdOfHistogram(const std::array<int64_t, 256>& h, int64_t n) { return OtsuThresholdOfHistogram(h, n, 0, 255); }

int32_t OtsuThresholdOfHistogram(const std::array<int64_t, 256>& h, int64_t n, int32_t lowest, int32_t highest) {
    lowest = std::clamp(lowest, 0, 255);
    highest = std::clamp(highest, lowest, 255);
    // Empty levels add nothing to either sum: the range leaves the result as
    // it is. The occupied levels of the split loop are listed on the way,
    // without a branch per level (noisy lines mispredict every other one).
    const int32_t lastSplit = std::min(highest, 254);
    std::array<uint8_t, 256> occupied;
    size_t count = 0;
    // The level sums are whole numbers: while they stay below 2^53 (counts
    // below 2^44) every double sum is exact in any order, so they are summed
    // in integers (no chain of floating additions) and converted once.
    const bool whole = n >= 0 && n < (int64_t{1} << 44);
    int64_t wholeTotal = 0;
    double total = 0;
    for (int i = lowest; i <= highest; ++i) {
        const int64_t c = h[static_cast<size_t>(i)];
        if (whole) {
            wholeTotal += i * c;
        } else {
            total += static_cast<double>(i) * static_cast<double>(c);
        }
        occupied[count] = static_cast<uint8_t>(i);
        count += (c != 0 && i <= lastSplit) ? 1 : 0;
    }
    if (whole) total = static_cast<double>(wholeTotal);
    // The class sums at each occupied level in order (until one class holds
    // every pixel), then the between-class terms, which no longer depend on
    // each other: their divisions run side by side (and vectorise), each
    // term the same operations on the same values as one at a time.
    std::array<double, 256> weight, sum, term;
    size_t splits = 0;
    int64_t w = 0, wholeSum = 0;
    double s = 0;
    for (; splits < count; ++splits) {
        const int t = occupied[splits];
        w += h[static_cast<size_t>(t)];
        if (whole) {
            wholeSum += t * h[static_cast<size_t>(t)];
            s = static_cast<double>(wholeSum);
        } else {
            s += static_cast<double>(t) * static_cast<double>(h[static_cast<size_t>(t)]);
        }
        if (w == n) break;
        weight[splits] = static_cast<double>(w);
        sum[splits] = s;
    }
    const double all = static_cast<double>(n);
    for (size_t k = 0; k < splits; ++k) {
        const double dw = weight[k], rest = all - weight[k];
        const double diff = sum[k] / dw - (total - sum[k]) / rest;
        term[k] = dw * rest * diff * diff;
    }
    double best = -1;
    int32_t level = 1;
    for (size_t k = 0; k < splits; ++k) {
        if (term[k] > best) {
            best = term[k];
            level = occupied[k];
        }
    }
    return level + 1;
}

int32_t OtsuThresholdOfValues(std::span<const uint8_t> pixels) {
    std::array<int64_t, 256> h{};
    if (pixels.empty()) return OtsuThresholdOfHistogram(h, 0);
    // The darkest and lightest value first (a loop of its own vectorises),
    // then four histograms of every fourth value, added: a run of equal
    // values no longer waits on its own count. The same counts, so the same
    // level.
    uint8_t lowest = 255, highest = 0;
    for (uint8_t p : pixels) {
        lowest = std::min(lowest, p);
        highest = std::max(highest, p);
    }
    if (pixels.size() < (size_t{1} << 31)) {
        std::array<std::array<uint32_t, 256>, 4> part;
        for (auto& q : part) std::fill(q.begin() + lowest, q.begin() + highest + 1, 0u);
        const uint8_t* p = pixels.data();
        const size_t n = pixels.size();
        size_t k = 0;
        for (; k + 4 <= n; k += 4) {
            ++part[0][p[k]];
            ++part[1][p[k + 1]];
            ++part[2][p[k + 2]];
            ++part[3][p[k + 3]];
        }
        for (; k < n; ++k) ++part[0][p[k]];
        for (int32_t i = lowest; i <= highest; ++i) {
            const auto at = static_cast<size_t>(i);
            h[at] = int64_t{part[0][at]} + part[1][at] + part[2][at] + part[3][at];
        }
    } else {
        for (uint8_t p : pixels) ++h[p];
    }
    // The empty levels outside the occupied range change nothing.
    return OtsuThresholdOfHistogram(h, static_cast<int64_t>(pixels.size()), lowest, highest);
}

void LineLevels::Bind(const GrayImage& image) {
    if (image_ == &image && width_ == image.Width && height_ == image.Height) return;
    image_ = &image;
    width_ = image.Width;
    height_ = image.Height;
    rows_.assign(static_cast<size_t>(std::max(height_, 0)), -1);
    columns_.assign(static_cast<size_t>(std::max(width_, 0)), -1);
}

int32_t LineLevels::Row(const GrayImage& image, int32_t y) {
    Bind(image);
    int16_t& level = rows_.at(static_cast<size_t>(y));
    if (level >= 0) return level;
    const auto w = static_cast<size_t>(std::max(width_, 0));
    if (image.Pixels.size() >= w * (static_cast<size_t>(y) + 1)) {
        level = static_cast<int16_t>(OtsuThresholdOfValues(std::span<const uint8_t>(image.Pixels).subspan(w * static_cast<size_t>(y), w)));
    } else {
        values_.resize(w);
        for (size_t x = 0; x < w; ++x) values_[x] = GrayPixelAccess::GetPixel(image, static_cast<int32_t>(x), y);
        level = static_cast<int16_t>(OtsuThresholdOfValues(values_));
    }
    return level;
}

int32_t LineLevels::Column(const GrayImage& image, int32_t x) {
    Bind(image);
    int16_t& level = columns_.at(static_cast<size_t>(x));
    if (level >= 0) return level;
    const auto w = static_cast<size_t>(std::max(width_, 0)), h = static_cast<size_t>(std::max(height_, 0));
    values_.resize(h);
    if (image.Pixels.size() >= w * h) {
        const uint8_t* at = image.Pixels.data() + static_cast<size_t>(x);
        for (size_t y = 0; y < h; ++y) values_[y] = at[y * w];
    } else {
        for (size_t y = 0; y < h; ++y) values_[y] = GrayPixelAccess::GetPixel(image, x, static_cast<int32_t>(y));
    }
    level = static_cast<int16_t>(OtsuThresholdOfValues(values_));
    return level;
}

}  // namespace zelkar::recognition
