#pragma once
// Cuts the picture inside an oriented box into an upright picture whose
// columns run across the bars and whose rows run along them, so that the
// bars appear as vertical stripes.

#include <cstdint>

#include "recognition/core/gray_image.hpp"
#include "recognition/linear/oriented_box.hpp"

namespace zelkar::recognition {

struct OrientedCrop {
    // Columns = rounded side across the bars + margin + 1, rows = rounded
    // side along them (ties to even). Points outside the picture read as
    // `fill`. The result carries the box angle and its corners (top-left,
    // top-right, bottom-left, bottom-right).
    static GrayImageRegion Cut(const OrientedBox& box, const GrayImage& picture, int32_t margin, uint8_t fill);
    // The same rows, each moved along itself so that lines at `barAngle` run
    // down the columns (bars that lean against the box's sides stand
    // upright); wider by the lean over the rows. The corners are those of
    // the parallelogram cut, in the box's order; the angle stays the box's.
    static GrayImageRegion CutAlongBars(const OrientedBox& box, const GrayImage& picture, int32_t margin,
                                        uint8_t fill, double barAngle);
};

}  // namespace zelkar::recognition
