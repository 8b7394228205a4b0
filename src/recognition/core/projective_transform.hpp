#pragma once
// Point transforms of the module samplers: the closed-form unit-square to
// quadrilateral projective transform (with adjoint and product), and a
// wrapper that nudges points landing one pixel outside the image back in.
// Points travel as interleaved single-precision arrays x0, y0, x1, y1, ...
// and are mapped in place. Transforms are immutable.

#include <memory>
#include <span>

#include "util/value_types.hpp"

namespace zelkar::recognition {

class PointTransform {
public:
    virtual ~PointTransform() = default;
    // Maps each (x, y) pair in place; an odd length is an out-of-range
    // failure, raised before any point is changed.
    virtual void TransformPoints(std::span<float> points) const = 0;
};

// (x, y) maps to ((a11 x + a21 y + a31) / d, (a12 x + a22 y + a32) / d) with
// d = a13 x + a23 y + a33.
class PerspectiveTransform : public PointTransform {
public:
    PerspectiveTransform(float a11, float a12, float a13, float a21, float a22, float a23, float a31, float a32,
                         float a33)
        : a11(a11), a12(a12), a13(a13), a21(a21), a22(a22), a23(a23), a31(a31), a32(a32), a33(a33) {}

    // Maps (0,0), (1,0), (1,1), (0,1) onto the four points in that order.
    static PerspectiveTransform SquareToQuadrilateral(float x0, float y0, float x1, float y1, float x2, float y2,
                                                      float x3, float y3);
    // The adjoint: the inverse up to a scale that the division removes.
    PerspectiveTransform BuildAdjoint() const;
    // Applies other first, then this transform.
    PerspectiveTransform Times(const PerspectiveTransform& other) const;

    void TransformPoints(std::span<float> points) const override;

    const float a11, a12, a13, a21, a22, a23, a31, a32, a33;
};

// Applies the inner transform, then moves points that land one pixel outside
// the image onto its border; a point further out is an invalid-operation
// failure. Only the runs of such points at the two ends of the array are
// examined.
class ClampingPointTransform : public PointTransform {
public:
    ClampingPointTransform(std::shared_ptr<const PointTransform> inner, float width, float height);

    void TransformPoints(std::span<float> points) const override;
    void CheckAndNudge(std::span<float> points) const;

    const std::shared_ptr<const PointTransform> Inner;
    const float Width;
    const float Height;
};

struct PointTransformHelper {
    static PointF TransformPoint(const PointTransform& transform, float x, float y);
};

}  // namespace zelkar::recognition
