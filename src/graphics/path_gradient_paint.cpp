// The path gradient paint, and its triangle method: the outline's points and
// the centre as triangles of blended vertex colours.
#include "graphics/gradient_paints.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/bitmap_codec.hpp"
#include "graphics/bmp_headers.hpp"
#include "graphics/clip_region.hpp"
#include "graphics/image.hpp"
#include "graphics/image_attributes.hpp"
#include "graphics/image_decoder.hpp"
#include "platform/raster/canvas.hpp"
#include "platform/raster/codec.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"
#include "util/stream.hpp"

#include "graphics/gradient_paints_internal.hpp"

namespace zelkar::graphics {

using detail::BoxToSquare;

// ---- Path gradient, triangle method

namespace {

// Blends a colour (unpremultiplied ARGB) over one stored pixel.
void BlendOver(uint32_t& stored, uint32_t argb) {
    // The stored pixel is premultiplied, so the colour must be premultiplied too before the two
    // are mixed.
    const uint32_t src = raster::Premultiply(argb);
    const uint32_t sa = src >> 24;
    if (sa == 0) return;
    uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        const uint32_t s = (src >> shift) & 0xFF, d = (stored >> shift) & 0xFF;
        // The source is added in full and the old value is scaled by 255 - sa; 127 rounds the
        // division to the nearest. With s and sa 128 over d 255: 128 + (255 * 127 + 127) / 255 =
        // 128 + 127 = 255.
        const uint32_t v = s + (d * (255 - sa) + 127) / 255;
        out |= std::min<uint32_t>(v, 255) << shift;
    }
    stored = out;
}

struct Vertex {
    int32_t x, y;
    uint32_t color;
};

// In double precision: vertices far outside the picture must not overflow.
double Edge(const Vertex& a, const Vertex& b, double px, double py) {
    // Twice the signed area of the triangle a, b, p: the sign tells the side of the line a-b, and
    // zero means p is on it. For (0,0), (10,0) and (0,10) it is 10 * 10 - 0 = 100.
    return (static_cast<double>(b.x) - a.x) * (py - a.y) - (static_cast<double>(b.y) - a.y) * (px - a.x);
}

// Fills the pixels whose edge functions are all non-negative with the
// barycentric mix of the vertex colours, blended over the picture.
void FillTriangle(raster::Bitmap& bitmap, const Vertex& v0, const Vertex& v1, const Vertex& v2) {
    // The three edge values of a pixel add up to this area. With a negative area at least one of
    // them is below zero everywhere and nothing is painted, so the caller must pass the corners in
    // the positive winding.
    const double area = Edge(v0, v1, v2.x, v2.y);
    if (area == 0) return;
    // Pixels outside the picture take no paint: the box is cut to it.
    const int32_t minX = std::max(std::min({v0.x, v1.x, v2.x}), 0);
    const int32_t maxX = std::min(std::max({v0.x, v1.x, v2.x}), bitmap.Width() - 1);
    const int32_t minY = std::max(std::min({v0.y, v1.y, v2.y}), 0);
    const int32_t maxY = std::min(std::max({v0.y, v1.y, v2.y}), bitmap.Height() - 1);
    const Vertex* v[3] = {&v0, &v1, &v2};
    for (int32_t y = minY; y <= maxY; ++y) {
        bool inside = false;
        for (int32_t x = minX; x <= maxX; ++x) {
            const double e0 = Edge(v1, v2, x, y), e1 = Edge(v2, v0, x, y), e2 = Edge(v0, v1, x, y);
            if (e0 < 0 || e1 < 0 || e2 < 0) {
                // A triangle is convex: its pixels in a row form one run, and once that run has
                // ended the rest of the row can be skipped.
                if (inside) break;
                continue;
            }
            inside = true;
            // Each weight belongs to the corner opposite its edge, and the three add up to 1. In
            // the triangle (0,0), (10,0), (0,10) the pixel (5,0) has edge values 50, 50 and 0, so
            // it takes half of v0 and half of v1.
            const double w[3] = {e0 / area, e1 / area, e2 / area};
            uint32_t color = 0;
            for (int shift = 0; shift <= 24; shift += 8) {
                double sum = 0;
                for (int k = 0; k < 3; ++k) sum += w[k] * ((v[k]->color >> shift) & 0xFF);
                color |= (static_cast<uint32_t>(std::clamp(sum, 0.0, 255.0)) & 0xFF) << shift;
            }
            BlendOver(bitmap.Row(y)[x], color);
        }
    }
}

// Every polyline point and every Bezier's four points; a closed figure
// repeats its first point.
class PointCollector final : public GeometryVisitor {
public:
    std::vector<PointF> points;
    bool BeginFigure(PathFigure&) override {
        figureStart_ = points.size();
        return true;
    }
    bool EndFigure(PathFigure& figure) override {
        // The size check keeps a closed figure without points from reading an element that is not
        // there.
        if (figure.closed && points.size() > figureStart_) points.push_back(points[figureStart_]);
        return true;
    }
    bool VisitPolyline(PolylineSegment& s) override {
        points.insert(points.end(), s.points.begin(), s.points.end());
        return true;
    }
    bool VisitBezier(BezierSegment& s) override {
        // Curves are not flattened: the control points become corners of the outline. If p0
        // repeats the point before it, the triangle between them has no area and is skipped, but
        // it still uses up a colour index.
        points.insert(points.end(), {s.p0, s.p1, s.p2, s.p3});
        return true;
    }

private:
    size_t figureStart_ = 0;
};

}  // namespace

// Maps the outline and the centre into the picture square, paints the outside, then fans a
// triangle from the centre to each outline edge. The outline's box goes back through bounds, so
// that UsePicture can put the picture in place.
std::unique_ptr<raster::Bitmap> PathGradientPaint::RenderTriangles(PathGradientBrush& brush, raster::Rect& bounds) {
    const RectangleF box = BoundsAccumulator::GetBounds(brush.boundary.get(), false, 0);
    bounds = raster::Rect::FromXYWH(box.X, box.Y, box.Width, box.Height);
    const raster::Matrix m = BoxToSquare(bounds);
    const raster::Point c = m.Map({brush.centerPoint.X, brush.centerPoint.Y});

    PointCollector collector;
    if (brush.boundary) brush.boundary->Accept(collector);
    std::vector<PointF>& pts = collector.points;
    // The fan goes over neighbouring pairs, so the outline must end where it began: four corners
    // become five points and four edges.
    if (!pts.empty() && !(pts.back() == pts.front())) pts.push_back(pts.front());
    std::vector<raster::Point> p;
    for (const PointF& q : pts) p.push_back(m.Map({q.X, q.Y}));

    auto bitmap = raster::Bitmap::Make(
        raster::ImageInfo::Make(PathGradientRaster::kSize, PathGradientRaster::kSize, raster::ColorType::Rgba8888, raster::AlphaType::Premul));
    if (!bitmap) throw InvalidOperationException("The gradient picture cannot be created.");
    if (!brush.surroundColors || brush.surroundColors->empty()) {
        ThrowArgument("brush", "The triangle method needs surround colours.");
    }
    const std::vector<ArgbColor>& s = *brush.surroundColors;
    {
        raster::Canvas canvas(*bitmap);
        canvas.Clear(0);
        raster::Path outside;
        // Under the even-odd rule a spot inside both the square and the outline counts twice and
        // stays unpainted, so the first surround colour lands outside the outline.
        outside.SetFillType(raster::FillType::EvenOdd);
        outside.AddRect({0, 0, float(PathGradientRaster::kSize), float(PathGradientRaster::kSize)});
        for (size_t i = 0; i < p.size(); ++i) {
            if (i == 0) outside.MoveTo(p[i].x, p[i].y);
            else outside.LineTo(p[i].x, p[i].y);
        }
        if (!p.empty()) outside.Close();
        raster::Paint paint;
        paint.antiAlias = true;
        paint.color = s.front().Value();
        canvas.DrawPath(outside, paint);
    }
    const uint32_t centerColor = brush.centerColor ? brush.centerColor->Value() : 0;
    const size_t n = p.size();
    // Fewer than two points make no edge, and p[1] is read below.
    if (n < 2) return bitmap;
    auto trunc = [](float v) { return SaturatingCast<int32_t>(std::trunc(v)); };
    const Vertex vc{trunc(c.x), trunc(c.y), centerColor};
    auto vertexAt = [&](size_t j, uint32_t color) { return Vertex{trunc(p[j].x), trunc(p[j].y), color}; };
    // The first triangle decides the winding for the whole fan. A negative value means that the
    // points run the other way round, and a and b are then swapped to turn the area positive.
    const bool reversed = Edge(vc, vertexAt(0, 0), trunc(p[1].x), trunc(p[1].y)) < 0;
    const size_t m0 = s.size();
    for (size_t j = 1; j < n; ++j) {
        // Edge j runs from colour j - 1 to colour j. With 4 colours and 5 points the pairs are
        // 0-1, 1-2, 2-3 and 3-0, as an index equal to the count wraps to the first colour. Edges
        // after that have the last colour at both ends.
        const uint32_t ca = (j - 1 < m0 ? s[j - 1] : s[m0 - 1]).Value();
        const uint32_t cb = (j < m0 ? s[j] : j == m0 ? s[0] : s[m0 - 1]).Value();
        const Vertex a = vertexAt(j - 1, ca), b = vertexAt(j, cb);
        if (reversed) FillTriangle(*bitmap, vc, b, a);
        else FillTriangle(*bitmap, vc, a, b);
        if (n == 4) FillTriangle(*bitmap, vc, a, b);
    }
    // FillTriangle wrote to the rows directly, not through a canvas, so the bitmap has to be told
    // of the change.
    bitmap->NotifyPixelsChanged();
    return bitmap;
}

// Picks the method by what the brush holds: colour stops, even an empty list, give the distance
// method; otherwise surround colours give the triangles; with neither, a placeholder picture is
// tiled.
PathGradientPaint::PathGradientPaint(PathGradientBrush& brush) {
    if (brush.colorStops) {
        method = 1;
        PathGeometry empty;
        raster::Path path = RasterPathConverter::ToRasterPath(brush.boundary ? *brush.boundary : empty);
        uint32_t outer = 0;
        // ColorAt gives the outline the first stop's colour, so the same stop is the first choice
        // for the outside; the surround and centre colours only stand in for it.
        if (!brush.colorStops->empty()) outer = brush.colorStops->front().color.Value();
        else if (brush.surroundColors && !brush.surroundColors->empty()) outer = brush.surroundColors->front().Value();
        else if (brush.centerColor) outer = brush.centerColor->Value();
        std::vector<float> positions;
        std::vector<Color> colors;
        for (const ColorStop& s : *brush.colorStops) {
            positions.push_back(s.position);
            colors.push_back(PlatformColorConverter::FromArgbColor(s.color));
        }
        const ColorBlend blend(&positions, &colors);
        const PointF center{static_cast<float>(RoundToInt32(brush.centerPoint.X)),
                            static_cast<float>(RoundToInt32(brush.centerPoint.Y))};
        PathGradientRaster raster(std::move(path), blend, center, outer);
        const raster::TileMode mode = GradientTileModes::Distance(brush.GetWrapMode());
        UsePicture(raster.Render(), raster.Bounds(), mode, mode, brush);
    } else if (brush.surroundColors && !brush.surroundColors->empty()) {
        method = 2;
        raster::Rect bounds;
        auto picture = RenderTriangles(brush, bounds);
        raster::TileMode tx, ty;
        GradientTileModes::Texture(brush.GetWrapMode(), tx, ty);
        UsePicture(std::move(picture), bounds, tx, ty, brush);
    } else {
        bitmap_ = PlaceholderPicture::Decode();
        if (!bitmap_) ThrowArgumentNull("bitmap");
        // No local matrix is passed here, so the brush's transform does not affect the
        // placeholder.
        shader_ = raster::MakeBitmapShader(bitmap_.get(), raster::TileMode::Mirror, raster::TileMode::Mirror,
                                           raster::Sampling{});
        paint_.shader = shader_;
    }
}

void PathGradientPaint::UsePicture(std::unique_ptr<raster::Bitmap> picture, const raster::Rect& bounds,
                                   raster::TileMode x, raster::TileMode y, PathGradientBrush& brush) {
    // The shader is built on a raw pointer, so the paint first takes ownership of the picture and
    // keeps it in bitmap_.
    bitmap_ = std::move(picture);
    if (!bitmap_) ThrowArgumentNull("bitmap");
    const raster::Rect square{0, 0, PathGradientRaster::kSize, PathGradientRaster::kSize};
    // RectToRect undoes BoxToSquare: for a box from 50 to 250 the picture's left edge goes back to
    // 50 and its right edge to 250. The brush's own transform is combined with that.
    const raster::Matrix local =
        MatrixConverter::ToRasterMatrix(brush.GetTransform()) * raster::Matrix::RectToRect(square, bounds);
    shader_ = raster::MakeBitmapShader(bitmap_.get(), x, y, raster::Sampling{}, &local);
    paint_.shader = shader_;
}

}  // namespace zelkar::graphics
