// Composing affine matrices: scaling, translation, multiplication and
// rotation, appended or prepended.
#include "graphics/affine_matrix.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::graphics {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

// Kind after a prepended quarter turn.
constexpr int32_t kQuarterTurnKind[8] = {4, 5, 4, 5, 2, 3, 6, 7};
}  // namespace

// The scale acts after the existing transform, so it multiplies the columns, offset included.
void AffineMatrix::AppendScale(float sx, float sy) {
    m11 *= sx;
    m21 *= sx;
    dx *= sx;
    m12 *= sy;
    m22 *= sy;
    dy *= sy;
    // The bit is set even for factors of 1, which costs a longer path but maps the same. Kinds
    // from 2 up already cover the scaled elements, since a zero element stays zero.
    if (kind <= 1) kind |= kScale;
}

void AffineMatrix::AppendTranslate(float tx, float ty) {
    dx += tx;
    dy += ty;
    // The bit stays set even if the offsets cancel out; TranslatePrepend clears it in that case.
    kind |= kTranslation;
}

void AffineMatrix::Scale(MatrixOrder order, float sx, float sy) {
    if (order == MatrixOrder::Append) {
        AppendScale(sx, sy);
    } else {
        ScalePrepend(sx, sy);
    }
}

// The scale acts before the existing transform, so it multiplies the rows and leaves dx and dy
// alone.
void AffineMatrix::ScalePrepend(float sx, float sy) {
    m11 *= sx;
    m12 *= sx;
    m21 *= sy;
    m22 *= sy;
    if (kind <= 1) {
        if (sx != 1 || sy != 1) kind |= kScale;
    } else if (kind <= 3) {
        // Scales can cancel out: 2 followed by 0.5 brings the diagonal back to 1, and the scale
        // bit goes.
        if (m11 == 1 && m22 == 1) kind &= ~kScale;
    } else if (m12 == 0 && m21 == 0) {
        // The swap is gone; the diagonal decides the scale bit.
        kind &= ~(kSwap | kScale);
        if (m11 != 1 || m22 != 1) kind |= kScale;
    }
}

void AffineMatrix::Translate(MatrixOrder order, float tx, float ty) {
    if (order == MatrixOrder::Append) {
        AppendTranslate(tx, ty);
    } else {
        TranslatePrepend(tx, ty);
    }
}

// The step is measured in the coordinates before this transform, so it passes through the linear
// part: under a scale of 2, a tx of 3 adds 6 to dx.
void AffineMatrix::TranslatePrepend(float tx, float ty) {
    dx += tx * m11 + ty * m21;
    dy += tx * m12 + ty * m22;
    if (dx != 0 || dy != 0) {
        kind |= kTranslation;
    } else {
        kind &= ~kTranslation;
    }
}

void AffineMatrix::Multiply(const AffineMatrix& n, MatrixOrder order) {
    if (order != MatrixOrder::Append) {
        MultiplyPrepend(n);
        return;
    }
    // Only plain kinds of the other matrix have shortcuts; 3, 5, 6 and 7 go on to the full
    // product.
    switch (n.kind) {
        case 0: return;
        case 1: AppendTranslate(n.dx, n.dy); return;
        case 2: AppendScale(n.m11, n.m22); return;
        case 4: {
            // The other matrix has only m12 and m21, so each new element comes from its neighbour
            // in the same row; the copies keep old values that are overwritten before they are
            // read.
            const float a11 = m11, a12 = m12, a21 = m21, a22 = m22, tx = dx, ty = dy;
            m11 = a12 * n.m21;
            m12 = a11 * n.m12;
            m21 = a22 * n.m21;
            m22 = a21 * n.m12;
            dx = ty * n.m21;
            dy = tx * n.m12;
            // Kinds 0 to 3 gain the swap bit, so 2 becomes 6, which is wider than needed but
            // valid. Two swaps make a diagonal, so 4 becomes 2 and 5 becomes 3; 6 and 7 stay.
            if (kind <= 3) {
                kind += 4;
            } else if (kind <= 5) {
                kind -= 2;
            }
            return;
        }
        default: break;
    }
    // Both paths below need the offset worked out from the old dx and dy.
    const float tx = dx * n.m11 + dy * n.m21 + n.dx;
    const float ty = dx * n.m12 + dy * n.m22 + n.dy;
    if (kind <= 1) {
        // An identity or a pure translation takes the other's linear part.
        m11 = n.m11;
        m12 = n.m12;
        m21 = n.m21;
        m22 = n.m22;
        dx = tx;
        dy = ty;
        kind = n.kind | (kind & kTranslation);
        return;
    }
    const float a11 = m11 * n.m11 + m12 * n.m21;
    const float a12 = m11 * n.m12 + m12 * n.m22;
    const float a21 = m21 * n.m11 + m22 * n.m21;
    const float a22 = m21 * n.m12 + m22 * n.m22;
    m11 = a11;
    m12 = a12;
    m21 = a21;
    m22 = a22;
    dx = tx;
    dy = ty;
    // Recomputing the kind from the elements lets it shrink again, for example when a rotation and
    // its inverse cancel exactly.
    UpdateKind();
}

void AffineMatrix::MultiplyPrepend(const AffineMatrix& n) {
    // With an identity on the right, the product is the other matrix itself, and its kind is
    // copied along.
    if (kind == 0) {
        *this = n;
        return;
    }
    switch (n.kind) {
        case 0: return;
        case 1: TranslatePrepend(n.dx, n.dy); return;
        case 2: ScalePrepend(n.m11, n.m22); return;
        default: break;
    }
    const float a11 = n.m11 * m11 + n.m12 * m21;
    const float a12 = n.m11 * m12 + n.m12 * m22;
    const float a21 = n.m21 * m11 + n.m22 * m21;
    const float a22 = n.m21 * m12 + n.m22 * m22;
    // The other's offset is mapped by this linear part before this offset is added, so the old
    // elements must still be in place here.
    const float tx = n.dx * m11 + n.dy * m21 + dx;
    const float ty = n.dx * m12 + n.dy * m22 + dy;
    m11 = a11;
    m12 = a12;
    m21 = a21;
    m22 = a22;
    dx = tx;
    dy = ty;
    UpdateKind();
}

void AffineMatrix::Rotate(MatrixOrder order, float degrees) {
    if (degrees == 0) return;
    const bool append = order == MatrixOrder::Append;
    // Quarter and half turns only move and negate elements. The cosine of 90 degrees computed in
    // double is not exactly 0, and would leave tiny diagonal values and a general kind.
    const bool quarter = degrees == 90 || degrees == -270;
    const bool negQuarter = degrees == -90 || degrees == 270;
    const bool half = degrees == 180 || degrees == -180;
    if (append && (quarter || negQuarter || half)) {
        // An appended turn also rotates the offset, so dx and dy are handled as a third row. A
        // quarter turn takes (1, 0) to (0, 1).
        float* rows[3][2] = {{&m11, &m12}, {&m21, &m22}, {&dx, &dy}};
        for (auto& row : rows) {
            const float a = *row[0], b = *row[1];
            if (quarter) {
                *row[0] = -b;
                *row[1] = a;
            } else if (negQuarter) {
                *row[0] = b;
                *row[1] = -a;
            } else {
                *row[0] = -a;
                *row[1] = -b;
            }
        }
        UpdateKind();
        return;
    }
    if (quarter || negQuarter) {
        // A prepended turn swaps the two rows of the linear part, negating one, and leaves the
        // offset as it is.
        const float a11 = m11, a12 = m12, a21 = m21, a22 = m22;
        if (quarter) {
            m11 = a21;
            m12 = a22;
            m21 = -a11;
            m22 = -a12;
        } else {
            m11 = -a21;
            m12 = -a22;
            m21 = a11;
            m22 = a12;
        }
        // Swapping the rows trades diagonal for off-diagonal: kind 3 becomes 5 and 4 becomes 2,
        // while 6 and 7 stay general. If the new diagonal is all 1, the scale bit is dropped next.
        kind = kQuarterTurnKind[kind & 7];
        if ((kind == 2 || kind == 3) && m11 == 1 && m22 == 1) kind &= ~kScale;
        return;
    }
    if (half) {
        m11 = -m11;
        m22 = -m22;
        // Without the swap bit m12 and m21 are 0, so only the diagonal decides the kind: a scale
        // of -1 on both axes turns back into 1 and loses the scale bit.
        if (kind & kSwap) {
            m12 = -m12;
            m21 = -m21;
        } else if (m11 != 1 || m22 != 1) {
            kind |= kScale;
        } else {
            kind &= ~kScale;
        }
        return;
    }
    const double theta = static_cast<double>(degrees) * kDegreesToRadians;
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    // Whole turns such as 360 end here, as do angles too small to move the cosine off 1, so the
    // matrix is not disturbed by a leftover sine.
    if (c == 1) return;
    if (append) {
        float* rows[3][2] = {{&m11, &m12}, {&m21, &m22}, {&dx, &dy}};
        for (auto& row : rows) {
            const double a = *row[0], b = *row[1];
            *row[0] = static_cast<float>(c * a - s * b);
            *row[1] = static_cast<float>(s * a + c * b);
        }
    } else {
        // The copies hold the old rows, and working in double means each element is rounded to
        // float only once, at the end.
        const double a11 = m11, a12 = m12, a21 = m21, a22 = m22;
        m11 = static_cast<float>(c * a11 + s * a21);
        m21 = static_cast<float>(-s * a11 + c * a21);
        m12 = static_cast<float>(c * a12 + s * a22);
        m22 = static_cast<float>(-s * a12 + c * a22);
    }
    UpdateKind();
}

void AffineMatrix::RotateAt(float degrees, float cx, float cy) {
    // Prepended steps act on a point in reverse order: it moves by (-cx, -cy), turns, then moves
    // back, so the centre keeps its image. On an identity, 90 degrees about (10, 0) gives the
    // offset (10, -10), which maps (10, 0) to itself.
    TranslatePrepend(cx, cy);
    RotatePrepend(degrees);
    TranslatePrepend(-cx, -cy);
}

}  // namespace zelkar::graphics
