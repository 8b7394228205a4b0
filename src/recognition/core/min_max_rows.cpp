#include "recognition/core/min_max_rows.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "recognition/core/image_ops.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

MinMaxRows::MinMaxRows(const GrayImage& image, int32_t side)
    : pixels_(image.Pixels.data()), width_(0), height_(0), rx_(0), ry_(0), block_(1) {
    ImageOps::CheckedPixelCount(image);
    if (side < 1) ThrowArgumentOutOfRange("side", "The window side must be at least 1.");
    // A picture without pixels has rows of no pixels.
    height_ = std::max(image.Height, 0);
    if (image.Width <= 0 || image.Height <= 0) return;
    width_ = static_cast<size_t>(image.Width);
    // A window reaching past both ends of a line is the whole line, so the
    // radius is capped at the line length in each direction.
    rx_ = std::min(side / 2, image.Width - 1);
    ry_ = std::min(side / 2, image.Height - 1);
    block_ = 2 * ry_ + 1;
    const size_t rows = static_cast<size_t>(block_) * 2 * width_;
    const size_t padded = width_ + 2 * static_cast<size_t>(rx_);
    current_ = buffer_.Take<uint8_t>(2 * rows + 4 * width_ + 4 * padded);
    following_ = current_ + rows;
    prefix_ = following_ + rows;
    out_ = prefix_ + 2 * width_;
    line_ = out_ + 2 * width_;
    for (int32_t j = 0; j < block_; ++j) RowPass(j, Lo(current_, j), Hi(current_, j));
    Suffixes(current_);
}

void MinMaxRows::RowPass(int32_t p, uint8_t* lo, uint8_t* hi) {
    const int32_t y = std::clamp(p - ry_, 0, height_ - 1);
    const uint8_t* row = pixels_ + static_cast<size_t>(y) * width_;
    const size_t r = static_cast<size_t>(rx_), w = width_, length = w + 2 * r;
    uint8_t* a = line_;
    std::memset(a, row[0], r);
    std::memcpy(a + r, row, w);
    std::memset(a + r + w, row[w - 1], r);
    // Minima (maxima) over 2^k values of the padded line, doubled while the
    // window holds twice as many.
    uint8_t* srcLo = a;
    uint8_t* srcHi = a;
    uint8_t* spare[2][2] = {{a + length, a + 2 * length}, {a, a + 3 * length}};
    size_t span = 1, valid = length;
    const size_t side = 2 * r + 1;
    for (int turn = 0; 2 * span <= side; turn ^= 1) {
        uint8_t* __restrict dstLo = spare[turn][0];
        uint8_t* __restrict dstHi = spare[turn][1];
        const uint8_t* __restrict sLo = srcLo;
        const uint8_t* __restrict sHi = srcHi;
        const size_t n = valid - span;
        for (size_t i = 0; i < n; ++i) dstLo[i] = std::min(sLo[i], sLo[i + span]);
        for (size_t i = 0; i < n; ++i) dstHi[i] = std::max(sHi[i], sHi[i + span]);
        srcLo = dstLo;
        srcHi = dstHi;
        valid = n;
        span *= 2;
    }
    // The window [x, x + side - 1] of the padded line: two spans overlapping.
    const size_t d = side - span;
    const uint8_t* __restrict sLo = srcLo;
    const uint8_t* __restrict sHi = srcHi;
    for (size_t x = 0; x < w; ++x) lo[x] = std::min(sLo[x], sLo[x + d]);
    for (size_t x = 0; x < w; ++x) hi[x] = std::max(sHi[x], sHi[x + d]);
}

void MinMaxRows::Suffixes(uint8_t* block) {
    const size_t w = width_;  // a local: the byte stores could alias the member
    for (int32_t j = block_ - 2; j >= 0; --j) {
        uint8_t* __restrict lo = Lo(block, j);
        uint8_t* __restrict hi = Hi(block, j);
        const uint8_t* __restrict lo1 = Lo(block, j + 1);
        const uint8_t* __restrict hi1 = Hi(block, j + 1);
        for (size_t x = 0; x < w; ++x) lo[x] = std::min(lo[x], lo1[x]);
        for (size_t x = 0; x < w; ++x) hi[x] = std::max(hi[x], hi1[x]);
    }
}

MinMaxRows::Extremes MinMaxRows::Next() {
    if (next_ >= height_) throw InvalidOperationException("Every row of the window extremes was taken.");
    // Row i covers padded rows [i, i + block - 1]: the suffix of its block
    // from i on and the prefix of the next block up to i + block - 1.
    const int32_t i = next_++;
    if (width_ == 0) return {nullptr, nullptr};
    const int32_t k = i / block_, j = i % block_;
    if (j == 0) {
        if (i > 0) {
            // The following block's rows but its last were made for the
            // prefixes of the block before.
            std::swap(current_, following_);
            RowPass((k + 1) * block_ - 1, Lo(current_, block_ - 1), Hi(current_, block_ - 1));
            Suffixes(current_);
        }
        return {Lo(current_, 0), Hi(current_, 0)};
    }
    const int32_t m = j - 1;
    const size_t w = width_;
    uint8_t* const rowLo = Lo(following_, m);
    uint8_t* const rowHi = Hi(following_, m);
    RowPass((k + 1) * block_ + m, rowLo, rowHi);
    uint8_t* __restrict pLo = prefix_;
    uint8_t* __restrict pHi = prefix_ + w;
    uint8_t* __restrict oLo = out_;
    uint8_t* __restrict oHi = out_ + w;
    const uint8_t* __restrict sLo = Lo(current_, j);
    const uint8_t* __restrict sHi = Hi(current_, j);
    const uint8_t* __restrict fLo = rowLo;
    const uint8_t* __restrict fHi = rowHi;
    if (m == 0) {
        std::memcpy(pLo, fLo, w);
        std::memcpy(pHi, fHi, w);
    } else {
        for (size_t x = 0; x < w; ++x) pLo[x] = std::min(pLo[x], fLo[x]);
        for (size_t x = 0; x < w; ++x) pHi[x] = std::max(pHi[x], fHi[x]);
    }
    for (size_t x = 0; x < w; ++x) oLo[x] = std::min(sLo[x], pLo[x]);
    for (size_t x = 0; x < w; ++x) oHi[x] = std::max(sHi[x], pHi[x]);
    return {out_, out_ + w};
}

}  // namespace zelkar::recognition
