#pragma once
// A rectangular MicroPDF417 candidate in the gray image and its column
// layout: 0 a row address pattern (10 modules), 1 a data codeword (17).

#include <cstdint>
#include <vector>

#include "recognition/core/corner_points.hpp"

namespace zelkar::recognition {

class MicroPdf417Candidate {
public:
    MicroPdf417Candidate(int32_t x, int32_t y, int32_t width, int32_t height, std::vector<int32_t> layout)
        : Layout(std::move(layout)), X(x), Y(y), Width(width), Height(height) {
        Corners.P1 = Point{x, y};
        Corners.P2 = Point{x + width, y};
        Corners.P3 = Point{x, y + height};
        Corners.P4 = Point{x + width, y + height};
    }

    // Top-left, top-right, bottom-left, bottom-right, fixed at construction.
    Quadrilateral Corners{};
    std::vector<int32_t> Layout;
    int32_t X, Y, Width, Height;
};

}  // namespace zelkar::recognition
