#pragma once
// Plain geometry of the raster layer: float and integer rectangles (left, top,
// right, bottom) and the 2D affine matrix.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zelkar::raster {

struct Point {
    float x = 0;
    float y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Rectangle by its edges; empty when right <= left or bottom <= top.
struct Rect {
    float left = 0, top = 0, right = 0, bottom = 0;

    static Rect FromXYWH(float x, float y, float w, float h) { return {x, y, x + w, y + h}; }
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    bool IsEmpty() const { return !(left < right && top < bottom); }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Integer rectangle, half-open: pixels left <= x < right, top <= y < bottom.
struct IRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    static IRect FromXYWH(int32_t x, int32_t y, int32_t w, int32_t h) { return {x, y, x + w, y + h}; }
    int64_t Width() const { return int64_t{right} - left; }
    int64_t Height() const { return int64_t{bottom} - top; }
    bool IsEmpty() const { return left >= right || top >= bottom; }
    bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    IRect Intersect(const IRect& o) const {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    }
    friend bool operator==(const IRect&, const IRect&) = default;
};

// Affine matrix with the mapping
//   x' = scaleX * x + skewX * y + transX
//   y' = skewY * x + scaleY * y + transY
// A product a * b maps a point through b first, then through a.
struct Matrix {
    float scaleX = 1, skewX = 0, transX = 0;
    float skewY = 0, scaleY = 1, transY = 0;

    static Matrix Identity() { return {}; }
    static Matrix Translate(float dx, float dy) { return {1, 0, dx, 0, 1, dy}; }
    static Matrix Scale(float sx, float sy) { return {sx, 0, 0, 0, sy, 0}; }
    static Matrix Make(float sx, float kx, float tx, float ky, float sy, float ty) { return {sx, kx, tx, ky, sy, ty}; }
    // The matrix that maps src onto dst (scale, then translate); identity when src is empty.
    static Matrix RectToRect(const Rect& src, const Rect& dst) {
        if (src.Width() == 0 || src.Height() == 0) return {};
        const float sx = dst.Width() / src.Width();
        const float sy = dst.Height() / src.Height();
        return {sx, 0, dst.left - src.left * sx, 0, sy, dst.top - src.top * sy};
    }

    bool IsIdentity() const { return *this == Matrix{}; }
    // Only scale and translation (axis-aligned).
    bool IsScaleTranslate() const { return skewX == 0 && skewY == 0; }

    Point Map(Point p) const { return {scaleX * p.x + skewX * p.y + transX, skewY * p.x + scaleY * p.y + transY}; }
    void Map(double x, double y, double& ox, double& oy) const {
        ox = double{scaleX} * x + double{skewX} * y + double{transX};
        oy = double{skewY} * x + double{scaleY} * y + double{transY};
    }
    // Bounds of the four mapped corners.
    Rect MapRect(const Rect& r) const {
        const Point a = Map({r.left, r.top}), b = Map({r.right, r.top}), c = Map({r.left, r.bottom}),
                    d = Map({r.right, r.bottom});
        return {std::min({a.x, b.x, c.x, d.x}), std::min({a.y, b.y, c.y, d.y}), std::max({a.x, b.x, c.x, d.x}),
                std::max({a.y, b.y, c.y, d.y})};
    }

    friend Matrix operator*(const Matrix& a, const Matrix& b) {
        Matrix m;
        m.scaleX = a.scaleX * b.scaleX + a.skewX * b.skewY;
        m.skewX = a.scaleX * b.skewX + a.skewX * b.scaleY;
        m.transX = a.scaleX * b.transX + a.skewX * b.transY + a.transX;
        m.skewY = a.skewY * b.scaleX + a.scaleY * b.skewY;
        m.scaleY = a.skewY * b.skewX + a.scaleY * b.scaleY;
        m.transY = a.skewY * b.transX + a.scaleY * b.transY + a.transY;
        return m;
    }

    // False (and *out untouched) when the matrix is singular or not finite.
    bool Invert(Matrix* out) const {
        const double det = double{scaleX} * scaleY - double{skewX} * skewY;
        if (det == 0 || !std::isfinite(det)) return false;
        const double inv = 1.0 / det;
        Matrix m;
        m.scaleX = static_cast<float>(scaleY * inv);
        m.skewX = static_cast<float>(-skewX * inv);
        m.skewY = static_cast<float>(-skewY * inv);
        m.scaleY = static_cast<float>(scaleX * inv);
        m.transX = static_cast<float>((double{skewX} * transY - double{scaleY} * transX) * inv);
        m.transY = static_cast<float>((double{skewY} * transX - double{scaleX} * transY) * inv);
        if (!std::isfinite(m.scaleX) || !std::isfinite(m.skewX) || !std::isfinite(m.skewY) ||
            !std::isfinite(m.scaleY) || !std::isfinite(m.transX) || !std::isfinite(m.transY)) {
            return false;
        }
        if (out) *out = m;
        return true;
    }

    friend bool operator==(const Matrix&, const Matrix&) = default;
};

}  // namespace zelkar::raster
