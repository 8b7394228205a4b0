#pragma once
// Mapping between two quadrilaterals, solved as an eight-unknown linear
// system, and gray-image warping through such a mapping (nearest or
// bilinear). Output pixel positions are the integer coordinates themselves.

#include <array>
#include <cstdint>

#include "recognition/core/dense_matrix.hpp"
#include "recognition/core/gray_image.hpp"
#include "recognition/core/homography_matrix.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

struct Quadrilateral;

// Four corners in single precision.
struct QuadrilateralF {
    PointF First, Second, Third, Fourth;

    // Corners P1, P2, P3, P4 of the integer quadrilateral, in that order.
    static QuadrilateralF FromQuadrilateral(const Quadrilateral& q);
};

struct QuadrilateralWarp {
    // Coordinates below 1e-5 (negative ones included) become 1e-5.
    static PointF ClampCoordinates(float x, float y);
    static QuadrilateralF ClampQuadrilateral(const QuadrilateralF& q);

    // h0 ... h7 of the mapping that takes each corner of `from` onto the same
    // corner of `to` (both clamped first). A system without a solution
    // (degenerate corners) fails as a singular matrix does.
    static std::array<double, 8> SolveHomography(const QuadrilateralF& from, const QuadrilateralF& to);
    // The same with the coordinates as they are (negative ones included).
    static std::array<double, 8> SolveHomographyExact(const QuadrilateralF& from, const QuadrilateralF& to);
    // (a^T a)^-1 a^T b.
    static DoubleMatrix SolveLeastSquares(const DoubleMatrix& a, const DoubleMatrix& b);

    // A width x height picture whose pixel (x, y) is the source pixel under the
    // mapped point; points outside the source give the fill value.
    static GrayImage WarpNearest(const GrayImage& source, int32_t width, int32_t height, const HomographyMatrix& mapping,
                                 uint8_t fill);
    static GrayImage WarpInterpolated(const GrayImage& source, int32_t width, int32_t height,
                                      const HomographyMatrix& mapping, uint8_t fill);
    // The quadrilateral rectified into a width x height picture: the output's
    // corners (0, 0), (width - 1, 0), (width - 1, height - 1), (0, height - 1)
    // map onto the first, second, third and fourth corners.
    static GrayImage WarpQuadToRectangle(const GrayImage& source, int32_t width, int32_t height,
                                         const QuadrilateralF& quad, uint8_t fill);
    static GrayImage WarpQuadToRectangleSmooth(const GrayImage& source, int32_t width, int32_t height,
                                               const QuadrilateralF& quad, uint8_t fill);
};

}  // namespace zelkar::recognition
