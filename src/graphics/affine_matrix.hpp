#pragma once
// A 2D affine transform in the row-vector convention:
//   x' = x*m11 + y*m21 + dx,  y' = x*m12 + y*m22 + dy.
// The kind code classifies the elements so that common transforms take
// short paths; the elements always satisfy what the kind relies on.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "util/value_types.hpp"

namespace zelkar::graphics {

// Order of a composing operation: append applies the new transform after
// the existing one (M := M x N), prepend before it (M := N x M).
enum class MatrixOrder : int32_t { Prepend = 0, Append = 1 };

class AffineMatrix {
public:
    // Kind bits.
    static constexpr int32_t kTranslation = 1;
    static constexpr int32_t kScale = 2;
    static constexpr int32_t kSwap = 4;

    float m11 = 1, m12 = 0, m21 = 0, m22 = 1;
    float dx = 0, dy = 0;
    int32_t kind = 0;

    AffineMatrix() = default;
    // Sets the six elements and computes the kind.
    AffineMatrix(float m11_, float m12_, float m21_, float m22_, float dx_, float dy_);

    bool IsIdentity() const;
    static bool IsIdentityOrNull(const AffineMatrix* matrix) { return matrix == nullptr || matrix->IsIdentity(); }

    PointF TransformPoint(float x, float y) const;
    PointF TransformPoint(PointF p) const { return TransformPoint(p.X, p.Y); }
    void TransformPoints(std::vector<PointF>& points) const;
    void TransformPointRange(std::span<PointF> points, int32_t start, int32_t count) const;
    RectangleF TransformBounds(float x, float y, float width, float height) const;

    double GetDeterminant() const;
    AffineMatrix Inverted() const;

    void Scale(MatrixOrder order, float sx, float sy);
    void ScalePrepend(float sx, float sy);
    void Translate(MatrixOrder order, float tx, float ty);
    void TranslatePrepend(float tx, float ty);
    void Multiply(const AffineMatrix& other, MatrixOrder order);
    void MultiplyPrepend(const AffineMatrix& other);
    void Rotate(MatrixOrder order, float degrees);
    void RotatePrepend(float degrees) { Rotate(MatrixOrder::Prepend, degrees); }
    void RotateAt(float degrees, float cx, float cy);

    static AffineMatrix FromRectToRect(float sx, float sy, float sw, float sh, float dx, float dy, float dw,
                                       float dh);
    static AffineMatrix FromRectToParallelogram(const std::vector<PointF>* points, float x, float y, float width,
                                                float height);

    void UpdateKind();
    AffineMatrix Clone() const { return *this; }

    // Element equality; the kind is not compared.
    bool Equals(const AffineMatrix* other) const;
    static bool AreEqual(const AffineMatrix* a, const AffineMatrix* b);
    int32_t GetHashCode() const;
    std::u16string ToString() const;

private:
    void AppendScale(float sx, float sy);
    void AppendTranslate(float tx, float ty);
};

}  // namespace zelkar::graphics
