#include "recognition/pdf417/micro_pdf417_line_gate.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zelkar::recognition {

MicroPdf417LineGate::MicroPdf417LineGate(const GrayImage& image)
    : columns_((image.Width + kBlock - 1) / kBlock), rows_((image.Height + kBlock - 1) / kBlock) {
    const auto cells = static_cast<size_t>(columns_) * static_cast<size_t>(rows_);
    stepX_.assign(cells, 0);
    stepY_.assign(cells, 0);
    const auto w = static_cast<size_t>(image.Width);
    const uint8_t* p = image.Pixels.data();
    // The largest step to the right neighbour (none after the last pixel)
    // and to the pixel below (none below the last row) of each column over
    // the rows of a block row first, loops that vectorise, then the largest
    // of each block's columns (a maximum in any order).
    std::vector<uint8_t> right(w), down(w);
    for (int32_t by = 0; by < rows_; ++by) {
        std::fill(right.begin(), right.end(), uint8_t{0});
        std::fill(down.begin(), down.end(), uint8_t{0});
        const int32_t top = by * kBlock, end = std::min(image.Height, top + kBlock);
        for (int32_t y = top; y < end; ++y) {
            const uint8_t* row = p + static_cast<size_t>(y) * w;
            const uint8_t* below = y + 1 < image.Height ? row + w : row;
            for (size_t x = 0; x + 1 < w; ++x) {
                const auto step = static_cast<uint8_t>(std::max(row[x + 1], row[x]) - std::min(row[x + 1], row[x]));
                right[x] = std::max(right[x], step);
            }
            for (size_t x = 0; x < w; ++x) {
                const auto step = static_cast<uint8_t>(std::max(below[x], row[x]) - std::min(below[x], row[x]));
                down[x] = std::max(down[x], step);
            }
        }
        uint8_t* sx = stepX_.data() + static_cast<size_t>(by) * static_cast<size_t>(columns_);
        uint8_t* sy = stepY_.data() + static_cast<size_t>(by) * static_cast<size_t>(columns_);
        for (int32_t bx = 0; bx < columns_; ++bx) {
            const auto from = static_cast<size_t>(bx) * kBlock, to = std::min(w, from + kBlock);
            for (size_t x = from; x < to; ++x) {
                sx[bx] = std::max(sx[bx], right[x]);
                sy[bx] = std::max(sy[bx], down[x]);
            }
        }
    }
}

bool MicroPdf417LineGate::Crosses(double x0, double y0, double dx, double dy, double t0, double t1) const {
    if (columns_ == 0 || rows_ == 0) return false;
    // A step along the line mixes both neighbour steps by the direction.
    const double ax = std::abs(dx), ay = std::abs(dy);
    // Blocks visited every half block, each with its neighbours across the
    // line: the line's samples near a block edge take their steps from either side.
    const double stride = kBlock / 2.0;
    const int32_t reachX = ax < 0.5 ? 1 : 0, reachY = ax < 0.5 ? 0 : 1;
    int32_t lastColumn = -1, lastRow = -1;
    for (double t = t0;; t += stride) {
        const double at = std::min(t, t1);
        const auto column = static_cast<int32_t>(std::floor((x0 + at * dx) / kBlock));
        const auto row = static_cast<int32_t>(std::floor((y0 + at * dy) / kBlock));
        if (column != lastColumn || row != lastRow) {
            lastColumn = column;
            lastRow = row;
            for (int32_t r = std::max(0, row - reachY); r <= std::min(rows_ - 1, row + reachY); ++r)
                for (int32_t c = std::max(0, column - reachX); c <= std::min(columns_ - 1, column + reachX); ++c) {
                    const size_t k = static_cast<size_t>(c) + static_cast<size_t>(r) * static_cast<size_t>(columns_);
                    if (ax * stepX_[k] + ay * stepY_[k] >= kEdge) return true;
                }
        }
        if (at >= t1) return false;
    }
}

}  // namespace zelkar::recognition
