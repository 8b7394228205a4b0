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

int64_t HashBits(float v) {
    if (v == 0.0f) return 0;
    if (std::isnan(v)) return 0x7F800000;
    return static_cast<int64_t>(std::bit_cast<int32_t>(v));
}

void AppendNumber(std::u16string& out, float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    for (const char* p = buf; p != r.ptr; ++p) out.push_back(static_cast<char16_t>(*p));
}

}  // namespace

AffineMatrix::AffineMatrix(float m11_, float m12_, float m21_, float m22_, float dx_, float dy_)
    : m11(m11_), m12(m12_), m21(m21_), m22(m22_), dx(dx_), dy(dy_) {
    UpdateKind();
}

bool AffineMatrix::IsIdentity() const {
    return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0;
}

void AffineMatrix::UpdateKind() {
    int32_t k;
    if (m21 != 0 || m12 != 0) {
        k = (m11 != 0 || m22 != 0) ? 6 : 4;
    } else {
        k = (m11 == 1 && m22 == 1) ? 0 : 2;
    }
    if (dx != 0 || dy != 0) k |= kTranslation;
    kind = k;
}

PointF AffineMatrix::TransformPoint(float x, float y) const {
    switch (kind) {
        case 0: return {x, y};
        case 1: return {x + dx, y + dy};
        case 2: return {x * m11, y * m22};
        case 3: return {x * m11 + dx, y * m22 + dy};
        case 4: return {y * m21, x * m12};
        case 5: return {y * m21 + dx, x * m12 + dy};
        case 6: return {x * m11 + y * m21, x * m12 + y * m22};
        case 7: return {x * m11 + y * m21 + dx, x * m12 + y * m22 + dy};
        default: throw InvalidOperationException("The matrix kind is not valid.");
    }
}

void AffineMatrix::TransformPoints(std::vector<PointF>& points) const {
    for (PointF& p : points) p = TransformPoint(p);
}

void AffineMatrix::TransformPointRange(std::span<PointF> points, int32_t start, int32_t count) const {
    if (start < 0) throw IndexOutOfRangeException();
    const int64_t end = std::min<int64_t>(int64_t{start} + count, static_cast<int64_t>(points.size()));
    for (int64_t i = start; i < end; ++i) points[static_cast<size_t>(i)] = TransformPoint(points[static_cast<size_t>(i)]);
}

RectangleF AffineMatrix::TransformBounds(float x, float y, float width, float height) const {
    const PointF a = TransformPoint(x, y);
    const PointF b = TransformPoint(x + width, y + height);
    const float left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
    return {left, top, std::max(a.X, b.X) - left, std::max(a.Y, b.Y) - top};
}

double AffineMatrix::GetDeterminant() const {
    const float d = m11 * m22 - m21 * m12;
    return d;
}

AffineMatrix AffineMatrix::Inverted() const {
    const double d = GetDeterminant();
    if (d == 0) throw InvalidOperationException("The matrix is not invertible.");
    AffineMatrix r;
    r.m11 = static_cast<float>(m22 / d);
    r.m12 = static_cast<float>(-m12 / d);
    r.m21 = static_cast<float>(-m21 / d);
    r.m22 = static_cast<float>(m11 / d);
    const float nx = m21 * dy - dx * m22;
    const float ny = m12 * dx - m11 * dy;
    r.dx = static_cast<float>(nx / d);
    r.dy = static_cast<float>(ny / d);
    r.UpdateKind();
    return r;
}

void AffineMatrix::AppendScale(float sx, float sy) {
    m11 *= sx;
    m21 *= sx;
    dx *= sx;
    m12 *= sy;
    m22 *= sy;
    dy *= sy;
    if (kind <= 1) kind |= kScale;
}

void AffineMatrix::AppendTranslate(float tx, float ty) {
    dx += tx;
    dy += ty;
    kind |= kTranslation;
}

void AffineMatrix::Scale(MatrixOrder order, float sx, float sy) {
    if (order == MatrixOrder::Append) {
        AppendScale(sx, sy);
    } else {
        ScalePrepend(sx, sy);
    }
}

void AffineMatrix::ScalePrepend(float sx, float sy) {
    m11 *= sx;
    m12 *= sx;
    m21 *= sy;
    m22 *= sy;
    if (kind <= 1) {
        if (sx != 1 || sy != 1) kind |= kScale;
    } else if (kind <= 3) {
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
    switch (n.kind) {
        case 0: return;
        case 1: AppendTranslate(n.dx, n.dy); return;
        case 2: AppendScale(n.m11, n.m22); return;
        case 4: {
            const float a11 = m11, a12 = m12, a21 = m21, a22 = m22, tx = dx, ty = dy;
            m11 = a12 * n.m21;
            m12 = a11 * n.m12;
            m21 = a22 * n.m21;
            m22 = a21 * n.m12;
            dx = ty * n.m21;
            dy = tx * n.m12;
            if (kind <= 3) {
                kind += 4;
            } else if (kind <= 5) {
                kind -= 2;
            }
            return;
        }
        default: break;
    }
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
    UpdateKind();
}

void AffineMatrix::MultiplyPrepend(const AffineMatrix& n) {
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
    const bool quarter = degrees == 90 || degrees == -270;
    const bool negQuarter = degrees == -90 || degrees == 270;
    const bool half = degrees == 180 || degrees == -180;
    if (append && (quarter || negQuarter || half)) {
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
        kind = kQuarterTurnKind[kind & 7];
        if ((kind == 2 || kind == 3) && m11 == 1 && m22 == 1) kind &= ~kScale;
        return;
    }
    if (half) {
        m11 = -m11;
        m22 = -m22;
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
    if (c == 1) return;
    if (append) {
        float* rows[3][2] = {{&m11, &m12}, {&m21, &m22}, {&dx, &dy}};
        for (auto& row : rows) {
            const double a = *row[0], b = *row[1];
            *row[0] = static_cast<float>(c * a - s * b);
            *row[1] = static_cast<float>(s * a + c * b);
        }
    } else {
        const double a11 = m11, a12 = m12, a21 = m21, a22 = m22;
        m11 = static_cast<float>(c * a11 + s * a21);
        m21 = static_cast<float>(-s * a11 + c * a21);
        m12 = static_cast<float>(c * a12 + s * a22);
        m22 = static_cast<float>(-s * a12 + c * a22);
    }
    UpdateKind();
}

void AffineMatrix::RotateAt(float degrees, float cx, float cy) {
    TranslatePrepend(cx, cy);
    RotatePrepend(degrees);
    TranslatePrepend(-cx, -cy);
}

AffineMatrix AffineMatrix::FromRectToRect(float sx, float sy, float sw, float sh, float dx, float dy, float dw,
                                          float dh) {
    if (sw == 0 || sh == 0) ThrowArgument("source", "The source rectangle has no area.");
    AffineMatrix m;
    m.Translate(MatrixOrder::Append, -(sx + sw / 2), -(sy + sh / 2));
    m.Scale(MatrixOrder::Append, dw / sw, dh / sh);
    m.Translate(MatrixOrder::Append, dx + dw / 2, dy + dh / 2);
    return m;
}

AffineMatrix AffineMatrix::FromRectToParallelogram(const std::vector<PointF>* points, float x, float y, float width,
                                                   float height) {
    if (points == nullptr) ThrowArgumentNull("points");
    if (points->size() != 3) ThrowArgument("points", "Exactly three points are required.");
    const PointF p0 = (*points)[0], p1 = (*points)[1], p2 = (*points)[2];
    AffineMatrix m;
    m.m11 = (p1.X - p0.X) / width;
    m.m12 = (p1.Y - p0.Y) / width;
    m.m21 = (p2.X - p0.X) / height;
    m.m22 = (p2.Y - p0.Y) / height;
    m.dx = p0.X - (m.m11 * x + m.m21 * y);
    m.dy = p0.Y - (m.m12 * x + m.m22 * y);
    m.UpdateKind();
    return m;
}

bool AffineMatrix::Equals(const AffineMatrix* other) const {
    return other != nullptr && m11 == other->m11 && m12 == other->m12 && m21 == other->m21 && m22 == other->m22 &&
           dx == other->dx && dy == other->dy;
}

bool AffineMatrix::AreEqual(const AffineMatrix* a, const AffineMatrix* b) {
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return a->Equals(b);
}

int32_t AffineMatrix::GetHashCode() const {
    int64_t g = HashBits(m11);
    for (float v : {m21, dx, m12, m22, dy}) g = WrappingAdd64(WrappingMul64(g, 31), HashBits(v));
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(g ^ (g >> 32))));
}

std::u16string AffineMatrix::ToString() const {
    std::u16string out = u"[";
    const float values[6] = {m11, m12, m21, m22, dx, dy};
    for (int i = 0; i < 6; ++i) {
        if (i) out += u", ";
        AppendNumber(out, values[i]);
    }
    out += u"]";
    return out;
}

}  // namespace zelkar::graphics
