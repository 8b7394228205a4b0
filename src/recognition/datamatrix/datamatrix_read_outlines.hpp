#pragma once
// The outlines of the symbols the Data Matrix stage has read: the test of a
// point against them, and the mask of their interiors on a reduced copy of
// the image, where the L-finder looks for no edges (it could only propose
// the symbols read already).

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

// Four corners in turn around their centre.
using OutlineRing = std::array<PointF, 4>;

struct DataMatrixReadOutlines {
    // The rings of the results from index `from` on that have four corners.
    static std::vector<OutlineRing> Rings(const ResultLog& results, size_t from);
    // Inside the ring or on its boundary.
    static bool Contains(const OutlineRing& ring, PointF p);
    // True when p lies inside one of the results from index `from` on.
    static bool InsideResult(PointF p, const ResultLog& results, size_t from);
    // One byte a pixel of a width x height grid at `scale` of the image: 1
    // where the pixel's centre lies inside a ring shrunk to `keep` of its
    // size about its centre (so that the symbol's outer edges stay outside).
    static std::vector<uint8_t> InteriorMask(const std::vector<OutlineRing>& rings, int32_t width, int32_t height,
                                             double scale, double keep);
};

}  // namespace zelkar::recognition
