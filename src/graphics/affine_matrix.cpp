// Affine matrices: construction, the kind, mapping points and bounds, the
// inverse, rectangle maps, equality, hash and text.
#include "graphics/affine_matrix.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::graphics {

namespace {


// Hashing follows float equality: 0 and -0 compare equal, so both give 0, and NaNs share one value
// whatever their payload. Other values use their bit pattern, sign-extended to 64 bits.
int64_t HashBits(float v) {
    if (v == 0.0f) return 0;
    if (std::isnan(v)) return 0x7F800000;
    return static_cast<int64_t>(std::bit_cast<int32_t>(v));
}

// Without a format, to_chars writes the shortest digits that read back as the same float, whatever
// the locale; 32 characters are enough for that.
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

// Tests the elements, not the kind: appending translations of 5 and then -5 leaves kind 1 on an
// identity.
bool AffineMatrix::IsIdentity() const {
    return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0;
}

// Must run after elements are written directly, since TransformPoint trusts the kind. For example,
// (0, 1, -1, 0) has no diagonal and gets 4, or 5 with an offset; an all-zero matrix gets 2.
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

// Each case leaves out the terms its kind declares to be 0 or factors declared to be 1. A kind
// that claims more than the elements need still maps correctly, while one that claims less drops
// terms.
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
    // The sum is taken in 64 bits so that a large count cannot overflow, then cut to the span's
    // size. A negative count or a start past the end changes nothing.
    const int64_t end = std::min<int64_t>(int64_t{start} + count, static_cast<int64_t>(points.size()));
    for (int64_t i = start; i < end; ++i) points[static_cast<size_t>(i)] = TransformPoint(points[static_cast<size_t>(i)]);
}

RectangleF AffineMatrix::TransformBounds(float x, float y, float width, float height) const {
    const PointF a = TransformPoint(x, y);
    const PointF b = TransformPoint(x + width, y + height);
    // A negative scale or a turn can swap the mapped corners, so they are put back in order. With
    // m11 = -2, x 1 and width 3 map to -2 and -8, giving left -8 and width 6.
    const float left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
    return {left, top, std::max(a.X, b.X) - left, std::max(a.Y, b.Y) - top};
}

double AffineMatrix::GetDeterminant() const {
    // The result is rounded to float before it is widened, so two scales of 1e-23 give exactly 0
    // and Inverted throws.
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
    // The new offset is the old one, negated and sent through the inverse linear part. With scale
    // 2 and dx 6, d is 4 and nx is -12, so dx becomes -3.
    const float nx = m21 * dy - dx * m22;
    const float ny = m12 * dx - m11 * dy;
    r.dx = static_cast<float>(nx / d);
    r.dy = static_cast<float>(ny / d);
    r.UpdateKind();
    return r;
}

AffineMatrix AffineMatrix::FromRectToRect(float sx, float sy, float sw, float sh, float dx, float dy, float dw,
                                          float dh) {
    // The scale below divides by both sides.
    if (sw == 0 || sh == 0) ThrowArgument("source", "The source rectangle has no area.");
    AffineMatrix m;
    // The order matters: the source centre goes to the origin, is scaled there, then goes to the
    // target centre. From (0, 0, 10, 10) to (100, 0, 20, 20), the corner (0, 0) passes through
    // (-5, -5) and (-10, -10) to (100, 0).
    m.Translate(MatrixOrder::Append, -(sx + sw / 2), -(sy + sh / 2));
    m.Scale(MatrixOrder::Append, dw / sw, dh / sh);
    m.Translate(MatrixOrder::Append, dx + dw / 2, dy + dh / 2);
    return m;
}

AffineMatrix AffineMatrix::FromRectToParallelogram(const std::vector<PointF>* points, float x, float y, float width,
                                                   float height) {
    if (points == nullptr) ThrowArgumentNull("points");
    if (points->size() != 3) ThrowArgument("points", "Exactly three points are required.");
    // The points are the images of the corners (x, y), (x + width, y) and (x, y + height); the
    // fourth corner follows from them.
    const PointF p0 = (*points)[0], p1 = (*points)[1], p2 = (*points)[2];
    AffineMatrix m;
    m.m11 = (p1.X - p0.X) / width;
    m.m12 = (p1.Y - p0.Y) / width;
    m.m21 = (p2.X - p0.X) / height;
    m.m22 = (p2.Y - p0.Y) / height;
    // Solved last, from the finished linear part, so that (x, y) lands on p0.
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
    // Two nulls are equal, and a matrix equals itself here even if it holds a NaN, which Equals
    // would reject.
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return a->Equals(b);
}

int32_t AffineMatrix::GetHashCode() const {
    int64_t g = HashBits(m11);
    // Elements enter column by column, unlike in ToString; changing the order changes the hashes.
    // The kind stays out, as equal matrices may differ in it.
    for (float v : {m21, dx, m12, m22, dy}) g = WrappingAdd64(WrappingMul64(g, 31), HashBits(v));
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(g ^ (g >> 32))));
}

// The identity reads "[1, 0, 0, 1, 0, 0]".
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
