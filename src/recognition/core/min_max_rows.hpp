#pragma once
// The window minimum and maximum of a picture (square window of side
// 2r + 1 about each pixel, clipped to the picture), one row at a time from
// the top: the values of MinMaxFilter in two rows of bytes, from a few
// blocks of working rows instead of full-size grids.
//
// Along a row, the minimum over 2^k values is doubled up to the window;
// down the columns, windows are combined from the suffix of one block of
// 2r + 1 rows and the prefix of the next (van Herk / Gil-Werman).

#include <cstddef>
#include <cstdint>

#include "recognition/core/gray_image.hpp"
#include "recognition/core/scratch_buffer.hpp"

namespace zelkar::recognition {

class MinMaxRows {
public:
    // A side below 1 fails; an even side s works as 2 (s / 2) + 1.
    MinMaxRows(const GrayImage& image, int32_t side);
    MinMaxRows(const MinMaxRows&) = delete;
    MinMaxRows& operator=(const MinMaxRows&) = delete;

    struct Extremes {
        const uint8_t* Lo;
        const uint8_t* Hi;
    };
    // Moves to the next picture row (0 first): its window minima and
    // maxima, valid until the next call.
    Extremes Next();

private:
    // Minima and maxima along padded row p (picture row clamp(p - r, 0, h - 1)).
    void RowPass(int32_t p, uint8_t* lo, uint8_t* hi);
    uint8_t* Lo(uint8_t* block, int32_t j) const { return block + static_cast<size_t>(j) * 2 * width_; }
    uint8_t* Hi(uint8_t* block, int32_t j) const { return Lo(block, j) + width_; }
    // Suffix minima and maxima of a block of row-pass rows, in place.
    void Suffixes(uint8_t* block);

    const uint8_t* pixels_;
    size_t width_;
    int32_t height_, rx_, ry_, block_;
    ScratchBuffer buffer_;
    uint8_t* current_ = nullptr;    // suffixes of the block holding the next output row
    uint8_t* following_ = nullptr;  // row-pass rows of the block after it
    uint8_t* prefix_ = nullptr;     // prefix minima and maxima of the following block
    uint8_t* out_ = nullptr;
    uint8_t* line_ = nullptr;       // padded row, then its doubled minima and maxima
    int32_t next_ = 0;
};

}  // namespace zelkar::recognition
