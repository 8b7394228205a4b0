/*
 * Computes projective mappings between two quadrilaterals and resamples gray images through them.
 * A mapping runs backwards, from an output pixel to a source position, so each output pixel gets
 * one value and no holes appear. The rectifying warps first solve for the mapping from the output
 * rectangle to the quadrilateral, then pass it to the nearest or the interpolating warp. No state
 * is kept between calls.
 */
#include "recognition/core/quadrilateral_warp.hpp"

#include <algorithm>

#include "recognition/core/corner_points.hpp"
#include "recognition/core/interpolated_warp.hpp"
#include "util/grids.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

// Applies to zeros as well as negatives: a corner at (-3, 5) becomes (1e-5, 5), and the
// rectangle's own origin becomes (1e-5, 1e-5).
constexpr float kMinCoordinate = 1e-5f;

// The source position of output pixel (x, y), truncated toward zero.
struct SourcePosition {
    // The unrounded values are kept beside the integers because only they can still show a
    // not-a-number result, which compares unequal to itself.
    float sx, sy;
    int32_t col, row;
    // Inside the source; a position that is not a number (the mapping's
    // line at infinity) lies outside.
    bool Inside(int32_t width, int32_t height) const {
        return row >= 0 && row < height && col >= 0 && col < width && sx == sx && sy == sy;
    }
};

// The nine coefficients lie row by row: x numerator, y numerator, shared denominator. With h =
// {1,0,0, 0,1,0, 0.5,0,1}, pixel (2, 4) has w = 2 and maps to (1, 2).
inline SourcePosition MapPixel(const std::array<float, 9>& h, int32_t x, int32_t y) {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    const float w = h[6] * fx + h[7] * fy + h[8];
    const float sy = (h[3] * fx + h[4] * fy + h[5]) / w;
    const float sx = (h[0] * fx + h[1] * fy + h[2]) / w;
    return {sx, sy, SaturatingCast<int32_t>(sx), SaturatingCast<int32_t>(sy)};
}

// The corners are the centres of the outermost pixels, hence the minus one: a width of 5 puts the
// right edge at 4. A width or height of 1 makes corners coincide, which leaves the system
// degenerate.
QuadrilateralF RectangleCorners(int32_t width, int32_t height) {
    const float right = static_cast<float>(width - 1);
    const float bottom = static_cast<float>(height - 1);
    return {{0, 0}, {right, 0}, {right, bottom}, {0, bottom}};
}

// Solved from rectangle to quadrilateral, the direction in which the warps look pixels up, so no
// inverse is needed.
HomographyMatrix RectangleToQuad(int32_t width, int32_t height, const QuadrilateralF& quad) {
    const std::array<double, 8> h = QuadrilateralWarp::SolveHomography(RectangleCorners(width, height), quad);
    HomographyMatrix m;
    m.SetCoefficients(h);
    return m;
}

}  // namespace

QuadrilateralF QuadrilateralF::FromQuadrilateral(const Quadrilateral& q) {
    auto f = [](const Point& p) { return PointF{static_cast<float>(p.X), static_cast<float>(p.Y)}; };
    return {f(q.P1), f(q.P2), f(q.P3), f(q.P4)};
}

// There is no upper limit, and a coordinate that is not a number fails the comparison and passes
// through unchanged.
PointF QuadrilateralWarp::ClampCoordinates(float x, float y) {
    return {x < kMinCoordinate ? kMinCoordinate : x, y < kMinCoordinate ? kMinCoordinate : y};
}

QuadrilateralF QuadrilateralWarp::ClampQuadrilateral(const QuadrilateralF& q) {
    return {ClampCoordinates(q.First.X, q.First.Y), ClampCoordinates(q.Second.X, q.Second.Y),
            ClampCoordinates(q.Third.X, q.Third.Y), ClampCoordinates(q.Fourth.X, q.Fourth.Y)};
}

std::array<double, 8> QuadrilateralWarp::SolveHomography(const QuadrilateralF& fromQuad, const QuadrilateralF& toQuad) {
    return SolveHomographyExact(ClampQuadrilateral(fromQuad), ClampQuadrilateral(toQuad));
}

std::array<double, 8> QuadrilateralWarp::SolveHomographyExact(const QuadrilateralF& from, const QuadrilateralF& to) {
    const PointF src[4] = {from.First, from.Second, from.Third, from.Fourth};
    const PointF dst[4] = {to.First, to.Second, to.Third, to.Fourth};

    // Each corner pair gives two rows, the projective equations multiplied out by their
    // denominator with the ninth coefficient fixed at 1. The pair (2, 3) to (10, 20) gives 2, 3,
    // 1, 0, 0, 0, -20, -30 = 10 and 0, 0, 0, 2, 3, 1, -40, -60 = 20. Cells not assigned here are
    // relied on to be zero.
    DoubleMatrix a(8, 8);
    DoubleMatrix b(8, 1);
    for (int32_t i = 0; i < 4; ++i) {
        const float x = src[i].X, y = src[i].Y, X = dst[i].X, Y = dst[i].Y;
        a(i, 0) = x;
        a(i, 1) = y;
        a(i, 2) = 1;
        a(i, 6) = -(x * X);
        a(i, 7) = -(y * X);
        b(i, 0) = X;
        a(4 + i, 3) = x;
        a(4 + i, 4) = y;
        a(4 + i, 5) = 1;
        a(4 + i, 6) = -(x * Y);
        a(4 + i, 7) = -(y * Y);
        b(4 + i, 0) = Y;
    }
    const DoubleMatrix h = SolveLeastSquares(a, b);
    std::array<double, 8> result{};
    for (int32_t i = 0; i < 8; ++i) result[static_cast<size_t>(i)] = h(i, 0);
    return result;
}

// Solves the normal equations, so a may have more rows than columns. For the square system of four
// corners this equals a^-1 b, and the corners are met up to rounding.
DoubleMatrix QuadrilateralWarp::SolveLeastSquares(const DoubleMatrix& a, const DoubleMatrix& b) {
    const DoubleMatrix at = DenseMatrix::Transpose(a);
    return DenseMatrix::Multiply(DenseMatrix::Multiply(DenseMatrix::Inverse(DenseMatrix::Multiply(at, a)), at), b);
}

GrayImage QuadrilateralWarp::WarpNearest(const GrayImage& source, int32_t width, int32_t height,
                                         const HomographyMatrix& mapping, uint8_t fill) {
    GrayImage out(width, height, fill);
    const std::array<float, 9>& h = mapping.Coefficients();
    const int32_t sw = source.Width, sh = source.Height;
    size_t index = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x, ++index) {
            const SourcePosition s = MapPixel(h, x, y);
            // A skipped pixel keeps the fill value set at construction; index advances in the loop
            // header, so the output position stays in step.
            if (!s.Inside(sw, sh)) continue;
            out.Pixels[index] = GrayPixelAccess::GetPixel(source, s.col, s.row);
        }
    }
    return out;
}

GrayImage QuadrilateralWarp::WarpInterpolated(const GrayImage& source, int32_t width, int32_t height,
                                              const HomographyMatrix& mapping, uint8_t fill) {
    GrayImage out;
    InterpolatedWarp::Into(source, width, height, mapping, fill, out);
    return out;
}

// The solver clamps the corners, so one left of or above the source is pulled to its border, while
// one beyond the right or bottom edge stays and the pixels mapped out there get the fill value.
GrayImage QuadrilateralWarp::WarpQuadToRectangle(const GrayImage& source, int32_t width, int32_t height,
                                                 const QuadrilateralF& quad, uint8_t fill) {
    return WarpNearest(source, width, height, RectangleToQuad(width, height, quad), fill);
}

GrayImage QuadrilateralWarp::WarpQuadToRectangleSmooth(const GrayImage& source, int32_t width, int32_t height,
                                                       const QuadrilateralF& quad, uint8_t fill) {
    return WarpInterpolated(source, width, height, RectangleToQuad(width, height, quad), fill);
}

}  // namespace zelkar::recognition
