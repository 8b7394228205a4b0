#pragma once
// The layout of a written PNG: the smallest colour type that holds every
// pixel exactly, and the picture's distinct colours.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/raster/bitmap.hpp"

namespace zelkar::raster::detail {

// IHDR colour types.
constexpr int kGray = 0, kRgb = 2, kPalette = 3, kGrayAlpha = 4, kRgba = 6;

// The smallest PNG colour type that holds every pixel exactly: a palette of
// 1, 2, 4 or 8 bits a pixel for up to 16 colours (and up to 256 colours that
// are not all gray), 1-bit gray for black and white, else gray when red,
// green and blue are equal everywhere, no alpha when all are opaque.
struct PngLayout {
    bool gray = true;
    bool alpha = false;
    std::vector<uint32_t> palette;  // unpremultiplied ARGB; empty: no palette
    int depth = 8;
    bool blackWhite = false;  // 1-bit gray
    int ColorType() const {
        if (blackWhite) return kGray;
        if (!palette.empty()) return kPalette;
        if (gray) return alpha ? kGrayAlpha : kGray;
        return alpha ? kRgba : kRgb;
    }
    int Channels() const { return (gray ? 1 : 3) + (alpha ? 1 : 0); }
};

// The distinct stored words of a picture, up to 256 (then it stops counting),
// with their order of first appearance as palette index. Pictures are mostly
// long runs of one word, so the last one is checked first.
class ColourSet {
public:
    static constexpr size_t kLimit = 256;
    // False once more than kLimit colours were seen.
    bool Add(uint32_t stored) {
        if (!words_.empty() && stored == last_) return true;
        last_ = stored;
        size_t slot = Slot(stored);
        while (index_[slot] != 0) {
            if (words_[index_[slot] - 1] == stored) return true;
            slot = (slot + 1) % kSlots;
        }
        if (words_.size() == kLimit) return false;
        words_.push_back(stored);
        index_[slot] = static_cast<uint16_t>(words_.size());
        return true;
    }
    // The index of a word that was added.
    int Find(uint32_t stored) const {
        for (size_t slot = Slot(stored); index_[slot] != 0; slot = (slot + 1) % kSlots) {
            if (words_[index_[slot] - 1] == stored) return index_[slot] - 1;
        }
        return -1;
    }
    const std::vector<uint32_t>& Words() const { return words_; }

private:
    static constexpr size_t kSlots = 1024;  // at most a quarter full
    static size_t Slot(uint32_t w) { return ((w * 2654435761u) >> 22) % kSlots; }
    std::vector<uint32_t> words_;
    std::array<uint16_t, kSlots> index_{};  // word index + 1, 0 for a free slot
    uint32_t last_ = 0;
};

// Marks each row that repeats the row above (most rows of bar pictures).
std::vector<uint8_t> RepeatedRows(const Bitmap& bitmap);
// The layout of the picture; colours collects its distinct words.
PngLayout LayoutOf(const Bitmap& bitmap, const std::vector<uint8_t>& repeated, ColourSet& colours);

}  // namespace zelkar::raster::detail
