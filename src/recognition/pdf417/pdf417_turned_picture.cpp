#include "recognition/pdf417/pdf417_turned_picture.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "recognition/pdf417/pdf417_row_runs.hpp"

namespace zelkar::recognition {

namespace {

// The values in reverse order, eight at a time.
std::vector<uint8_t> Reversed(const std::vector<uint8_t>& values) {
    const size_t n = values.size();
    std::vector<uint8_t> out(n);
    const uint8_t* from = values.data();
    uint8_t* to = out.data() + n;
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        uint64_t block;
        std::memcpy(&block, from + k, 8);
        block = __builtin_bswap64(block);
        std::memcpy(to - k - 8, &block, 8);
    }
    for (; k < n; ++k) to[-1 - static_cast<std::ptrdiff_t>(k)] = from[k];
    return out;
}

}  // namespace

Pdf417TurnedPicture::Pdf417TurnedPicture(GrayImage& source, bool halfTurn, uint8_t threshold)
    : source_(source), halfTurn_(halfTurn), threshold_(threshold) {
    const bool whole = source.Width > 0 && source.Height > 0 &&
                       source.Pixels.size() == static_cast<size_t>(source.Width) * static_cast<size_t>(source.Height);
    if (halfTurn && !whole) Picture();
}

GrayImage& Pdf417TurnedPicture::Picture() {
    if (!halfTurn_) return source_;
    if (!turned_) {
        turned_.emplace(source_.Width, source_.Height, Reversed(source_.Pixels));
        // The same pixels in another order: the same threshold.
        turned_->CachedThreshold = threshold_;
    }
    return *turned_;
}

bool Pdf417TurnedPicture::AtMostRuns(int32_t y, size_t runs) const {
    // The turned row holds the source row's pixels the other way: the same changes.
    const GrayImage& image = turned_ ? *turned_ : source_;
    if (image.Width <= 0 || y < 0 || y >= image.Height) return false;
    const int32_t row = halfTurn_ && !turned_ ? image.Height - 1 - y : y;
    const auto w = static_cast<size_t>(image.Width);
    const size_t begin = static_cast<size_t>(row) * w;
    if (begin + w > image.Pixels.size()) return false;
    const uint8_t* p = image.Pixels.data() + begin;
    // Counted sixteen neighbour pairs at a time, until there are too many.
    size_t changes = 0, j = 1;
#if defined(__SSE2__)
    for (; j + 16 <= w && changes + 1 <= runs; j += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j - 1));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
        const auto same = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
        changes += static_cast<size_t>(__builtin_popcount(~same & 0xFFFFu));
    }
#endif
    for (; j < w && changes + 1 <= runs; ++j) changes += p[j] != p[j - 1] ? 1u : 0u;
    return changes + 1 <= runs;
}

void Pdf417TurnedPicture::Runs(int32_t y, int32_t threshold, std::vector<int32_t>& runs) {
    if (!Lazy()) {
        Pdf417RowRuns::Runs(Picture(), y, threshold, runs);
        return;
    }
    runs.clear();
    if (y < 0 || y >= Height()) return;
    // Row y is source row h - 1 - y read the other way: its runs reversed.
    Pdf417RowRuns::Runs(source_, Height() - 1 - y, threshold, runs);
    std::reverse(runs.begin(), runs.end());
}

}  // namespace zelkar::recognition
