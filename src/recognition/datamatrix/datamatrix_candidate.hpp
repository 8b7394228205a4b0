#pragma once
// A dark region that may be a Data Matrix symbol: its box (extreme pixel
// coordinates), the share of its pixels in dominant gray-level pairs, and the
// corner of the box where the solid L of the finder meets.

#include <cstdint>
#include <cstdlib>

#include "util/value_types.hpp"

namespace zelkar::recognition {

struct DataMatrixCandidate {
    // Corner codes of the solid L.
    static constexpr uint32_t kBottomLeft = 1;
    static constexpr uint32_t kTopLeft = 2;
    static constexpr uint32_t kTopRight = 4;
    static constexpr uint32_t kBottomRight = 8;

    float DominantShare = 0;
    // A fresh box: the first included point sets all four sides.
    int32_t Left = 2147483647;
    int32_t Right = -1;
    int32_t Top = 2147483647;
    int32_t Bottom = -1;
    uint32_t Orientation = 0;
    // Its corner passed only as a symbol in perspective shows it.
    bool Perspective = false;

    int64_t BoxWidth() const { return std::llabs(int64_t{Right} - Left); }
    int64_t BoxHeight() const { return std::llabs(int64_t{Bottom} - Top); }
    // |Right - Left| x |Bottom - Top| (no +1 of a pixel count).
    int64_t AreaValue() const { return BoxWidth() * BoxHeight(); }
    float Area() const { return static_cast<float>(AreaValue()); }
    void Include(int32_t x, int32_t y) {
        if (x < Left) Left = x;
        if (y < Top) Top = y;
        if (x > Right) Right = x;
        if (y > Bottom) Bottom = y;
    }
};

}  // namespace zelkar::recognition
