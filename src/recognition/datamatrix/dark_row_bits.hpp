#pragma once
// The dark pixels of an image (level below a threshold) as bits, one row of
// whole 64-bit words after another, so that the region finder tests 64
// pixels of a row at a time; positions outside the image read light. Beside
// them, made from them, the places where a dark run starts after two light
// pixels and the places that are light with the next one.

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
        : width_(std::max(0, image.Width)),
          height_(std::max(0, image.Height)),
          words_((static_cast<size_t>(width_) + 63) / 64),
          stride_(words_ + 2 * kGuard) {
        plane_ = stride_ * static_cast<size_t>(height_);
        bits_ = buffer_.Take<uint64_t>(3 * plane_);
        const size_t w = static_cast<size_t>(width_);
        for (int32_t y = 0; y < height_; ++y) {
            uint64_t* guarded = bits_ + static_cast<size_t>(y) * stride_;
            std::fill(guarded, guarded + stride_, uint64_t{0});
            uint64_t* row = guarded + kGuard;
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
            MakeDerivedRow(guarded, bits_ + plane_ + static_cast<size_t>(y) * stride_,
                           bits_ + 2 * plane_ + static_cast<size_t>(y) * stride_);
        }
    }

    bool Dark(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
        return ((bits_[static_cast<size_t>(y) * stride_ + kGuard + static_cast<size_t>(x) / 64] >> (x % 64)) & 1u) != 0;
    }

    // Bit i: pixel (start + i, y) is dark; row y inside the image, start
    // from -128 to width + 64 (the guard words on both sides read light).
    uint64_t Window(int64_t start, int32_t y) const { return WindowOf(bits_, start, y); }
    // As Window, bit i: pixel start + i is dark and the two before it light.
    uint64_t SeedWindow(int64_t start, int32_t y) const { return WindowOf(bits_ + plane_, start, y); }
    // As Window, bit i: pixels start + i and start + i + 1 are both light.
    uint64_t LightPairWindow(int64_t start, int32_t y) const { return WindowOf(bits_ + 2 * plane_, start, y); }

private:
    uint64_t WindowOf(const uint64_t* plane, int64_t start, int32_t y) const {
        const uint64_t* row = plane + static_cast<size_t>(y) * stride_ + kGuard;
        const int64_t k = start >> 6;
        const auto shift = static_cast<uint32_t>(start & 63);
        // The upper word shifted in two steps: no shift by 64 when shift is 0.
        return (row[k] >> shift) | ((row[k + 1] << 1) << (63 - shift));
    }

    // The seed and light-pair words of one guarded row of dark words (the
    // guards included: outside the image every place is light).
    void MakeDerivedRow(const uint64_t* dark, uint64_t* seeds, uint64_t* lightPairs) const {
        for (size_t k = 0; k < stride_; ++k) {
            const uint64_t before = k > 0 ? dark[k - 1] : 0, after = k + 1 < stride_ ? dark[k + 1] : 0;
            const uint64_t d = dark[k];
            const uint64_t previous = (d << 1) | (before >> 63), second = (d << 2) | (before >> 62);
            seeds[k] = d & ~previous & ~second;
            lightPairs[k] = ~d & ~((d >> 1) | (after << 63));
        }
    }

    static constexpr size_t kGuard = 2;
    int32_t width_, height_;
    size_t words_, stride_, plane_ = 0;
    ScratchBuffer buffer_;
    uint64_t* bits_ = nullptr;
};

}  // namespace zelkar::recognition
