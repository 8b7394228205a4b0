#pragma once
// The bilinear warp (QuadrilateralWarp::WarpInterpolated returns it as a new
// image) written into an image the caller keeps, so that a search cutting
// many sub-images reuses one pixel array; four target pixels are mapped at a
// time with the single-precision operations of the one-pixel rule, so the
// pixels are the same.

#include <cstdint>

#include "recognition/core/gray_image.hpp"
#include "recognition/core/homography_matrix.hpp"

namespace zelkar::recognition {

struct InterpolatedWarp {
    // `out` becomes width x height: each pixel the bilinear value of its
    // source position, the nearest pixel on the last row and column, `fill`
    // outside the source.
    static void Into(const GrayImage& source, int32_t width, int32_t height, const HomographyMatrix& mapping,
                     uint8_t fill, GrayImage& out);
};

}  // namespace zelkar::recognition
