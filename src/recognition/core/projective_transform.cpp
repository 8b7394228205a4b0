/*
 * Maps points through 3 by 3 projective matrices, treating a point as the row vector (x, y, 1) and
 * dividing by the third component. Matrices are built from the unit square to a quadrilateral,
 * turned round by the adjoint and chained by Times. A separate wrapper runs another transform and
 * then pulls points just past the image border back inside.
 */
#include "recognition/core/projective_transform.hpp"

#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

void CheckPairs(std::span<float> points) {
    if (points.size() % 2 != 0) ThrowArgumentOutOfRange("points", "Coordinates must come in (x, y) pairs.");
}

}  // namespace

// Sends (0,0), (1,0), (1,1) and (0,1) to corners 0 to 3 in that order.
PerspectiveTransform PerspectiveTransform::SquareToQuadrilateral(float x0, float y0, float x1, float y1, float x2,
                                                                 float y2, float x3, float y3) {
    const float dx3 = x0 - x1 + x2 - x3;
    const float dy3 = y0 - y1 + y2 - y3;
    if (dx3 == 0 && dy3 == 0) {
        // A parallelogram: affine.
        return PerspectiveTransform(x1 - x0, y1 - y0, 0.0f, x2 - x1, y2 - y1, 0.0f, x0, y0, 1.0f);
    }
    const float dx1 = x1 - x2;
    const float dx2 = x3 - x2;
    const float dy1 = y1 - y2;
    const float dy2 = y3 - y2;
    const float den = dx1 * dy2 - dx2 * dy1;
    // a13 and a23 carry the perspective. Corners (0,0), (4,0), (3,2), (1,2) give den = -4, a13 = 0
    // and a23 = 1, so (0,1) maps to (2 / 2, 4 / 2) = (1,2).
    const float a13 = (dx3 * dy2 - dx2 * dy3) / den;
    const float a23 = (dx1 * dy3 - dx3 * dy1) / den;
    return PerspectiveTransform(x1 - x0 + a13 * x1, y1 - y0 + a13 * y1, a13, x3 - x0 + a23 * x3, y3 - y0 + a23 * y3,
                                a23, x0, y0, 1.0f);
}

// The adjoint is the inverse up to a factor, and that factor cancels in the division by d in
// TransformPoints, so no determinant is needed.
PerspectiveTransform PerspectiveTransform::BuildAdjoint() const {
    return PerspectiveTransform(a22 * a33 - a23 * a32, a13 * a32 - a12 * a33, a12 * a23 - a13 * a22,
                                a23 * a31 - a21 * a33, a11 * a33 - a13 * a31, a13 * a21 - a11 * a23,
                                a21 * a32 - a22 * a31, a12 * a31 - a11 * a32, a11 * a22 - a12 * a21);
}

// The result applies o first and then this transform; swapping the two gives a different mapping.
PerspectiveTransform PerspectiveTransform::Times(const PerspectiveTransform& o) const {
    return PerspectiveTransform(
        a11 * o.a11 + a21 * o.a12 + a31 * o.a13, a12 * o.a11 + a22 * o.a12 + a32 * o.a13,
        a13 * o.a11 + a23 * o.a12 + a33 * o.a13, a11 * o.a21 + a21 * o.a22 + a31 * o.a23,
        a12 * o.a21 + a22 * o.a22 + a32 * o.a23, a13 * o.a21 + a23 * o.a22 + a33 * o.a23,
        a11 * o.a31 + a21 * o.a32 + a31 * o.a33, a12 * o.a31 + a22 * o.a32 + a32 * o.a33,
        a13 * o.a31 + a23 * o.a32 + a33 * o.a33);
}

void PerspectiveTransform::TransformPoints(std::span<float> points) const {
    CheckPairs(points);
    for (size_t i = 0; i < points.size(); i += 2) {
        // Both coordinates are copied first, since points[i] is overwritten before the new y is
        // computed.
        const float x = points[i];
        const float y = points[i + 1];
        const float d = a13 * x + a23 * y + a33;
        points[i] = (a11 * x + a21 * y + a31) / d;
        points[i + 1] = (a12 * x + a22 * y + a32) / d;
    }
}

ClampingPointTransform::ClampingPointTransform(std::shared_ptr<const PointTransform> inner, float width, float height)
    : Inner(std::move(inner)), Width(width), Height(height) {
    if (!Inner) ThrowArgumentNull("inner");
}

void ClampingPointTransform::TransformPoints(std::span<float> points) const {
    Inner->TransformPoints(points);
    CheckAndNudge(points);
}

// Works inwards from both ends of the list, and each pass stops after the first pair it did not
// have to move. Pairs beyond that point are not examined.
void ClampingPointTransform::CheckAndNudge(std::span<float> points) const {
    CheckPairs(points);
    const int32_t w = SaturatingCast<int32_t>(Width);
    const int32_t h = SaturatingCast<int32_t>(Height);
    // Returns whether the pair at i was moved onto the border.
    auto nudge = [&](size_t i, bool lowerBeyond) {
        int32_t x = SaturatingCast<int32_t>(points[i]);
        int32_t y = SaturatingCast<int32_t>(points[i + 1]);
        // Only the forward pass accepts one step more: with w = 100, an x of 101 counts as 100 and
        // becomes 99.
        if (lowerBeyond) {
            if (x > w) --x;
            if (y > h) --y;
        }
        if (x < -1 || x > w || y < -1 || y > h) {
            // Pairs handled before the throw keep their new values, as the list is changed in
            // place.
            throw InvalidOperationException("A transformed point lies outside the image.");
        }
        bool nudged = false;
        if (x == -1) {
            points[i] = 0.0f;
            nudged = true;
        } else if (x == w) {
            points[i] = static_cast<float>(w - 1);
            nudged = true;
        }
        if (y == -1) {
            points[i + 1] = 0.0f;
            nudged = true;
        } else if (y == h) {
            points[i + 1] = static_cast<float>(h - 1);
            nudged = true;
        }
        return nudged;
    };
    bool nudged = true;
    for (size_t i = 0; i < points.size() && nudged; i += 2) nudged = nudge(i, true);
    nudged = true;
    // Checking i >= 2 before using i - 2 keeps the unsigned index from wrapping, also for an empty
    // list.
    for (size_t i = points.size(); i >= 2 && nudged; i -= 2) nudged = nudge(i - 2, false);
}

PointF PointTransformHelper::TransformPoint(const PointTransform& transform, float x, float y) {
    float p[2] = {x, y};
    transform.TransformPoints(p);
    return {p[0], p[1]};
}

}  // namespace zelkar::recognition
