/*
 * Measures a picture by widening one running rectangle, bounds_, instead of drawing. The drawing
 * calls reduce their shape to a few points, IncludePoints maps these through the state's current
 * transform, and IncludePoint widens the extremes by each result. Text and single pixels go to
 * IncludePoint directly, without that transform. The pen and transform are read from the device
 * state during the call, so the state must be set up before the shape is played. Nothing here
 * narrows or resets the extremes.
 */
#include "graphics/metafile/bounds_device.hpp"

#include <cmath>

#include "util/errors.hpp"

namespace zelkar::graphics::metafile {

namespace {

// The platform's float minimum and maximum: a NaN operand gives NaN.
float Min(float a, float b) { return std::isnan(a) || std::isnan(b) ? std::nanf("") : (b < a ? b : a); }
// The NaN test is needed because b > a is false for a NaN: without it a NaN in b would be lost
// while one in a would be kept.
float Max(float a, float b) { return std::isnan(a) || std::isnan(b) ? std::nanf("") : (b > a ? b : a); }

// 1 right of and on the centre's row below, 2 left and below, 3 left and
// above, 4 right and above (dy counted downwards in logical units).
int32_t Quadrant(PointF p, float cx, float cy) {
    // The half-open tests give each axis direction to one quadrant: right to 1, below to 2, left
    // to 3, above to 4. With centre (5, 5), the point (5, 9) has dx 0 and dy 4 and falls in 2. The
    // centre itself falls through to 4.
    const float dx = p.X - cx, dy = p.Y - cy;
    if (dx > 0 && dy >= 0) return 1;
    if (dx <= 0 && dy > 0) return 2;
    if (dx < 0 && dy <= 0) return 3;
    return 4;
}

// With both points in one quadrant, the second on the near side of the first:
// the walk passes no axis point.
bool NearSide(int32_t quadrant, PointF p1, PointF p2) {
    switch (quadrant) {
        case 1: return p1.X > p2.X && p2.Y < p1.Y;
        case 2: return p1.X > p2.X && p1.Y < p2.Y;
        case 3: return p1.X < p2.X && p1.Y < p2.Y;
        default: return p1.X < p2.X && p2.Y < p1.Y;
    }
}

}  // namespace

// Every point is tested against all four extremes, so the first one replaces the start values:
// (10, 20) with h 1 gives 9, 19, 11 and 21.
void BoundsDevice::IncludePoint(float x, float y, float h) {
    bounds_.minX = Min(bounds_.minX, x - h);
    bounds_.minY = Min(bounds_.minY, y - h);
    bounds_.maxX = Max(bounds_.maxX, x + h);
    bounds_.maxY = Max(bounds_.maxY, y + h);
}

// The points come by value, so mapping them in place leaves the caller's data alone. The half
// width h is added after the mapping and is not transformed itself.
void BoundsDevice::IncludePoints(std::vector<PointF> points, float h) {
    const AffineMatrix transform = State().CurrentTransform();
    transform.TransformPoints(points);
    for (const PointF& p : points) IncludePoint(p.X, p.Y, h);
}

void BoundsDevice::IncludeTransformedPoint(float x, float y, float h) {
    const PointF p = State().CurrentTransform().TransformPoint(x, y);
    IncludePoint(p.X, p.Y, h);
}

// A negative width or height does no harm, as both corners are tested as minimum and as maximum.
void BoundsDevice::IncludeRect(RectangleF b) {
    IncludePoints({{b.X, b.Y}, {b.X + b.Width, b.Y + b.Height}}, HalfPenWidth());
}

void BoundsDevice::IncludePointArrays(const PointArrays& arrays) {
    const float h = HalfPenWidth();
    for (const auto& points : arrays) IncludePoints(points, h);
}

void BoundsDevice::IncludeArc(RectangleF b, PointF p1, PointF p2) {
    const float right = b.X + b.Width, bottom = b.Y + b.Height;
    const float cx = (b.X + right) / 2, cy = (b.Y + bottom) / 2;
    const float hp = HalfPenWidth();
    IncludePoints({p1, p2}, hp);
    // The axis point after each quadrant of the cycle 1, 2, 3, 4.
    const PointF after[] = {{cx, b.Y}, {b.X, cy}, {cx, bottom}, {right, cy}};
    // The steps count the quadrant changes from p1 to p2 in cycle order: from 3 to 2 it is (2 - 3
    // + 4) % 4 = 3, and q runs through 3, 4 and 1. Adding 4 keeps the remainder from being
    // negative.
    const int32_t t = Quadrant(p1, cx, cy), u = Quadrant(p2, cx, cy);
    int32_t steps = (u - t + 4) % 4;
    // Equal points fail the strict comparisons of NearSide, so they count as a full round and all
    // four axis points are included.
    if (steps == 0 && !NearSide(t, p1, p2)) steps = 4;
    for (int32_t i = 0, q = t; i < steps; ++i, q = q % 4 + 1) {
        const PointF& p = after[q - 1];
        IncludeTransformedPoint(p.X, p.Y, hp);
    }
}

float BoundsDevice::HalfPenWidth() {
    const std::shared_ptr<Pen> pen = State().GetPen();
    return pen ? pen->width / 2 : 0.0f;
}

void BoundsDevice::DrawText(const std::u16string& text, const std::vector<PointF>* advances, int32_t graphicsMode,
                            std::unique_ptr<PathGeometry>, float x, float y, float xScale, float yScale) {
    DeviceContextState& state = State();
    SizeF extent;
    // Given advances set the extent: with a cell height of 12, the advances (6, 0) and (8, 0) make
    // it 14 wide and 12 high. Otherwise the state measures the text.
    if (advances) {
        extent.Height = state.GetFont()->GetMetrics().GetCellHeight();
        for (const PointF& a : *advances) {
            extent.Width += a.X;
            extent.Height += a.Y;
        }
    } else {
        extent = state.MeasureText(text);
    }
    const AffineMatrix m = state.TextPlacementMatrix(graphicsMode, x, y, extent.Width, xScale, yScale);
    std::vector<PointF> corners = {{0, 0}, {extent.Width, 0}, {0, extent.Height}, {extent.Width, extent.Height}};
    m.TransformPoints(corners);
    // The corners have been through the placement matrix, so IncludePoint takes them directly;
    // IncludePoints would apply the current transform on top. All four are needed because a turned
    // text box can have its extremes at any corner.
    for (const PointF& c : corners) IncludePoint(c.X, c.Y, 0);
}

void BoundsDevice::LineTo(float x, float y) { IncludePoints({State().currentPosition, {x, y}}, HalfPenWidth()); }
void BoundsDevice::PolyPolygon(const PointArrays& polygons) { IncludePointArrays(polygons); }
void BoundsDevice::PolyPolyline(const PointArrays& polylines) { IncludePointArrays(polylines); }
void BoundsDevice::Rectangle(RectangleF box) { IncludeRect(box); }
void BoundsDevice::BlendImage(const ImageBytes&, int32_t, RectangleF, RectangleF destination) {
    IncludeRect(destination);
}

void BoundsDevice::DrawImage(const AffineMatrix&, const ImageBytes&, RectangleF, RectangleF) {
    throw InvalidOperationException("A measuring device draws no images.");
}

void BoundsDevice::SelectClipPath(int32_t) { throw InvalidOperationException("A measuring device has no path clip."); }

void BoundsDevice::FillRectangle(RectangleF box, bool) { IncludeRect(box); }
void BoundsDevice::SetPixel(ArgbColor, float x, float y) { IncludePoint(x, y, 0); }
void BoundsDevice::Polyline(Points points) { IncludePoints({points.begin(), points.end()}, HalfPenWidth()); }
// A Bézier curve stays within the hull of its control points, so the bounds may be larger than the
// curve but do not cut it.
void BoundsDevice::PolyBezier(Points points) { IncludePoints({points.begin(), points.end()}, HalfPenWidth()); }
void BoundsDevice::Polygon(Points points) { IncludePoints({points.begin(), points.end()}, HalfPenWidth()); }

// The pen and brush passed in are ignored; the growth comes from the state's current pen.
void BoundsDevice::FillRegionRects(const std::vector<RectangleF>& rectangles, std::shared_ptr<Pen>,
                                   std::shared_ptr<Brush>) {
    for (const RectangleF& r : rectangles) IncludeRect(r);
}

void BoundsDevice::Arc(RectangleF box, PointF start, PointF end) { IncludeArc(box, end, start); }
void BoundsDevice::Ellipse(RectangleF box) { IncludeRect(box); }
void BoundsDevice::Pie(RectangleF box, PointF start, PointF end) { IncludeArc(box, start, end); }
void BoundsDevice::Chord(RectangleF box, PointF start, PointF end) { IncludeArc(box, start, end); }
void BoundsDevice::RoundRect(RectangleF box, float, float) { IncludeRect(box); }

}  // namespace zelkar::graphics::metafile
