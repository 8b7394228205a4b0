#pragma once
// The dark pixels of an image (level below a threshold) as bits, one row of
// whole 64-bit words after another, so that the region finder tests 64
// pixels of a row at a time; positions outside the image read light.

#include <algorithm>
#include <cstdint>

#include "recognition/core/gray_image.hpp"
#include "recognition/core/scratch_buffer.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelkar::recognition {

class DarkRowBits {
public:
    // The image's pixels must stay as they are while the bits are used.
    DarkRowBits(const GrayImage& image, int32_t threshold)
        : width_(std::max(0, image.Width)), height_(std::max(0, image.Height)), words_((static_cast<size_t>(width_) + 63) / 64) {
        bits_ = buffer_.Take<uint64_t>(words_ * static_cast<size_t>(height_));
        const size_t w = static_cast<size_t>(width_);
        for (int32_t y = 0; y < height_; ++y) {
            uint64_t* row = bits_ + static_cast<size_t>(y) * words_;
            std::fill(row, row + words_, uint64_t{0});
            const size_t first = static_cast<size_t>(y) * w;
            // Pixels past a short array are light (255), as GetPixel reads them.
            const size_t have = image.Pixels.size() > first ? std::min(w, image.Pixels.size() - first) : 0;
            const uint8_t* p = image.Pixels.data() + (have > 0 ? first : 0);
            size_t x = 0;
#if defined(__SSE2__)
            if (threshold == 128) {
                // Below 128: the top bit is clear.
                for (; x + 16 <= have; x += 16) {
                    const auto light = static_cast<uint32_t>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x))));
                    row[x / 64] |= static_cast<uint64_t>(~light & 0xFFFFu) << (x % 64);
                }
            }
#endif
            for (; x < have; ++x)
                if (p[x] < threshold) row[x / 64] |= uint64_t{1} << (x % 64);
        }
    }

    bool Dark(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
        return ((bits_[static_cast<size_t>(y) * words_ + static_cast<size_t>(x) / 64] >> (x % 64)) & 1u) != 0;
    }

    // Bit i: pixel (start + i, y) is dark; row y inside the image.
    uint64_t Window(int64_t start, int32_t y) const {
        const uint64_t* row = bits_ + static_cast<size_t>(y) * words_;
        const auto word = [&](int64_t k) { return k >= 0 && k < static_cast<int64_t>(words_) ? row[k] : uint64_t{0}; };
        const int64_t k = start >= 0 ? start / 64 : (start - 63) / 64;
        const auto shift = static_cast<uint32_t>(start - k * 64);
        if (shift == 0) return word(k);
        return (word(k) >> shift) | (word(k + 1) << (64 - shift));
    }

private:
    int32_t width_, height_;
    size_t words_;
    ScratchBuffer buffer_;
    uint64_t* bits_ = nullptr;
};

}  // namespace zelkar::recognition
