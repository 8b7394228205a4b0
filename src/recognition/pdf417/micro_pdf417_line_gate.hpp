#pragma once
// Where the scan lines of MicroPDF417 rows are worth reading: the picture in
// blocks of 8 by 8 pixels, each with the largest step between horizontal and
// between vertical neighbours. A line along a symbol's row crosses its bars,
// steps of the gray along the line's direction; a line that meets no such
// step in any block it crosses (flat paper, stripes along the line) is
// passed by without sampling it.

#include <cstdint>
#include <vector>

#include "recognition/core/gray_image.hpp"

namespace zelkar::recognition {

class MicroPdf417LineGate {
public:
    static constexpr int32_t kBlock = 8;
    // The smallest step along a line's direction that counts as an edge.
    static constexpr int32_t kEdge = 12;

    explicit MicroPdf417LineGate(const GrayImage& image);

    // Whether the line from (x0, y0) + t0 (dx, dy) to t1 (a unit direction)
    // meets an edge along its direction.
    bool Crosses(double x0, double y0, double dx, double dy, double t0, double t1) const;

private:
    int32_t columns_ = 0, rows_ = 0;
    std::vector<uint8_t> stepX_, stepY_;  // per block, the largest neighbour steps
};

}  // namespace zelkar::recognition
