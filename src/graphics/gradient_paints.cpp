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

namespace zelkar::graphics {

namespace {

uint32_t ArgbOf(const Color& c) { return static_cast<uint32_t>(c.ToArgb()); }

// The map of a box onto the picture square; identity for a flat box.
raster::Matrix BoxToSquare(const raster::Rect& box) {
    const raster::Rect square{0, 0, PathGradientRaster::kSize, PathGradientRaster::kSize};
    return raster::Matrix::RectToRect(box, square);
}

// Blends a colour (unpremultiplied ARGB) over one stored pixel.
void BlendOver(uint32_t& stored, uint32_t argb) {
    const uint32_t src = raster::Premultiply(argb);
    const uint32_t sa = src >> 24;
    if (sa == 0) return;
    uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        const uint32_t s = (src >> shift) & 0xFF, d = (stored >> shift) & 0xFF;
        const uint32_t v = s + (d * (255 - sa) + 127) / 255;
        out |= std::min<uint32_t>(v, 255) << shift;
    }
    stored = out;
}

}  // namespace

// ---- ColorBlend

ColorBlend::ColorBlend(const std::vector<float>* positions, const std::vector<Color>* colors) {
    if (positions == nullptr) throw ArgumentNullException("The blend positions are required.");
    if (colors == nullptr) throw ArgumentNullException("The blend colours are required.");
    if (positions->size() != colors->size()) ThrowArgument("positions", "Positions and colours differ in count.");
    if (positions->size() < 2) ThrowArgument("positions", "A blend needs at least two stops.");
    for (float p : *positions) {
        if (!(p >= 0 && p <= 1)) ThrowArgument("positions", "A blend position lies outside 0..1: " + std::to_string(p));
    }
    const size_t n = positions->size();
    if ((*positions)[0] != 0) {
        positions_.push_back(0);
        colors_.push_back((*colors)[0]);
    }
    positions_.insert(positions_.end(), positions->begin(), positions->end());
    colors_.insert(colors_.end(), colors->begin(), colors->end());
    if ((*positions)[n - 1] != 1) {
        positions_.push_back(1);
        colors_.push_back((*colors)[n - 1]);
    }
}

// ---- Tile modes

void GradientTileModes::Texture(int32_t wrapMode, raster::TileMode& x, raster::TileMode& y) {
    using raster::TileMode;
    switch (wrapMode) {
        case 0: x = TileMode::Repeat, y = TileMode::Repeat; break;
        case 1: x = TileMode::Mirror, y = TileMode::Repeat; break;
        case 2: x = TileMode::Repeat, y = TileMode::Mirror; break;
        case 3: x = TileMode::Mirror, y = TileMode::Mirror; break;
        default: x = TileMode::Clamp, y = TileMode::Clamp; break;
    }
}

raster::TileMode GradientTileModes::Linear(int32_t wrapMode) {
    return wrapMode == 0 || wrapMode == 4 ? raster::TileMode::Repeat : raster::TileMode::Mirror;
}

raster::TileMode GradientTileModes::Distance(int32_t wrapMode) {
    switch (wrapMode) {
        case 1:
        case 2:
        case 3: return raster::TileMode::Mirror;
        case 4: return raster::TileMode::Clamp;
        default: return raster::TileMode::Repeat;
    }
}

// ---- Linear gradient

LinearGradientPaint::LinearGradientPaint(LinearGradientBrush& brush) {
    rectangle = brush.GetRectangle();
    const float x = rectangle.X, w = rectangle.Width, h = rectangle.Height;
    start = {x, h / 2};
    end = {x + w, h / 2};
    if (start == end) ThrowArgument("brush", "The gradient starts where it ends.");

    const ArgbColor sc = brush.GetStartColor(), ec = brush.GetEndColor();
    if (brush.colorStops && !brush.colorStops->empty()) {
        for (const ColorStop& s : *brush.colorStops) {
            positions.push_back(s.position);
            colors.push_back(s.color.Value());
        }
    } else if (brush.blendPositions) {
        static const std::vector<float> kDefaultFactors = {0, 1};
        const std::vector<float>& factors = brush.blendFactors ? *brush.blendFactors : kDefaultFactors;
        for (size_t j = 0; j < brush.blendPositions->size(); ++j) {
            if (j >= factors.size()) throw IndexOutOfRangeException();
            const float f = factors[j];
            auto mix = [f](uint8_t a, uint8_t b) {
                return static_cast<uint32_t>(SaturatingCast<int32_t>(f * b + (1 - f) * a)) & 0xFF;
            };
            colors.push_back(0xFF000000u | (mix(sc.R(), ec.R()) << 16) | (mix(sc.G(), ec.G()) << 8) |
                             mix(sc.B(), ec.B()));
            positions.push_back((*brush.blendPositions)[j]);
        }
    } else {
        positions = {0, 1};
        colors = {sc.Value(), ec.Value()};
    }
    if (positions.empty()) ThrowArgument("brush", "The gradient has no stops.");
    if (positions.front() != 0) {
        positions.insert(positions.begin(), 0.0f);
        colors.insert(colors.begin(), colors.front());
    }
    if (positions.back() != 1) {
        positions.push_back(1);
        colors.push_back(colors.back());
    }
    const raster::Matrix local = MatrixConverter::ToRasterMatrix(brush.GetTransform());
    shader_ = raster::MakeLinearGradient({start.X, start.Y}, {end.X, end.Y}, colors, positions,
                                         GradientTileModes::Linear(brush.GetWrapMode()), &local);
    paint_.shader = shader_;
}

// ---- Texture

std::unique_ptr<raster::Bitmap> TexturePicture::Build(const TextureBrush& brush) {
    if (brush.Kind() != BrushKind::kTexture) ThrowArgument("brush", "The brush is not a texture brush.");
    if (!brush.imageBytes) ThrowArgumentNull("imageBytes");
    const std::vector<uint8_t>& bytes = *brush.imageBytes;
    const int32_t code = ImageFormatSniffer::DetectFormat(std::span<const uint8_t>(bytes));
    if (!ImageFormatSniffer::IsLoadable(code)) {
        ThrowArgument("brush", "The texture picture cannot be loaded: " + ImageDecoder::CodeName(code));
    }
    const ImageHeaderInfo header =
        ImageFormatSniffer::ReadHeaderInfo(std::make_shared<MemoryStream>(bytes, false, false), code);
    std::unique_ptr<raster::Bitmap> bitmap =
        ImageDecoder::DecodeUnreduced(std::make_shared<MemoryStream>(bytes, false, false), code);
    if (!bitmap) throw InvalidOperationException("The texture picture cannot be decoded.");
    if ((code == ImageFormatCode::kEmf || code == ImageFormatCode::kWmf) &&
        (bitmap->Width() != header.Width() || bitmap->Height() != header.Height())) {
        bitmap = ImageDecoder::Resize(std::move(bitmap), header.Width(), header.Height());
    }
    const RectangleF src = brush.sourceRectangle;
    if (src.X != 0 || src.Y != 0 || src.Width != 0 || src.Height != 0) {
        const Rectangle r{RoundToInt32(src.X), RoundToInt32(src.Y), RoundToInt32(src.Width), RoundToInt32(src.Height)};
        auto target = raster::Bitmap::Make(
            raster::ImageInfo::Make(r.Width, r.Height, raster::ColorType::Rgba8888, raster::AlphaType::Premul));
        if (!target) ThrowArgument("brush", "The texture source rectangle is not a picture size.");
        bitmap = ImageDecoder::CopyRegion(*bitmap, r, std::move(target), Rectangle{0, 0, r.Width, r.Height},
                                          std::nullopt);
    }
    if (brush.colorRemap) {
        bitmap = ImageAttributesRenderer::RemapColors(*brush.colorRemap, std::move(bitmap));
    } else {
        bitmap = ImageAttributesRenderer::RemapColors({}, std::move(bitmap));
    }
    return ImageAttributesRenderer::ApplyOpacity(std::move(bitmap), brush.opacity);
}

TexturePaint::TexturePaint(TextureBrush& brush) {
    std::vector<uint8_t> bytes;
    try {
        auto picture = TexturePicture::Build(brush);
        if (!picture) throw InvalidOperationException("The texture picture is empty.");
        bytes = BitmapEncoder::ToPngBytes(*picture);
    } catch (const std::exception&) {
        bytes = PlaceholderPicture::Bytes();
    }
    bitmap_ = raster::DecodeBitmap(bytes);
    if (!bitmap_) ThrowArgumentNull("bitmap");
    raster::TileMode tx, ty;
    GradientTileModes::Texture(brush.GetWrapMode(), tx, ty);
    const raster::Matrix local = MatrixConverter::ToRasterMatrix(brush.GetTransform());
    shader_ = raster::MakeBitmapShader(bitmap_.get(), tx, ty, raster::Sampling{}, &local);
    paint_.shader = shader_;
}

// ---- Path gradient, distance method

PathGradientRaster::PathGradientRaster(raster::Path path, const ColorBlend& blend, PointF center,
                                       uint32_t outerColor)
    : path_(std::move(path)), positions_(blend.Positions()), outerColor_(outerColor) {
    for (const Color& c : blend.Colors()) colors_.push_back(ArgbOf(c));
    bounds_ = path_.Bounds();
    center_ = {center.X, center.Y};
}

uint32_t PathGradientRaster::ColorAt(double d) const {
    d = std::clamp(d, 0.0, 1.0);
    const double b = 1 - d;
    const size_t n = positions_.size();
    if (b == 0) return colors_.front();
    if (b == 1) return colors_.back();
    size_t i = 1;
    while (i < n && !(positions_[i] > b + 1e-10)) ++i;
    if (i >= n) i = n - 1;
    const double span = double{positions_[i]} - positions_[i - 1];
    double f = span > 0 ? (b - positions_[i - 1]) / span : 1;
    f = std::min(f, 1.0);
    uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        const double c0 = (colors_[i - 1] >> shift) & 0xFF, c1 = (colors_[i] >> shift) & 0xFF;
        const double v = std::min(c0 + (c1 - c0) * f, 255.0);
        out |= (static_cast<uint32_t>(std::max(v, 0.0)) & 0xFF) << shift;
    }
    return out;
}

std::unique_ptr<raster::Bitmap> PathGradientRaster::Render() const {
    const raster::Matrix m = BoxToSquare(bounds_);
    const raster::Point cm = m.Map(center_);
    const double cx = std::trunc(double{cm.x}), cy = std::trunc(double{cm.y});
    const raster::Path p = path_.Transformed(m);
    const PointFList boundary = RasterPathConverter::FlattenToPoints(p, false);
    const int32_t count = boundary.Count();

    std::vector<uint32_t> pixels(static_cast<size_t>(kSize) * kSize);
    for (int32_t y = 0; y < kSize; ++y) {
        for (int32_t x = 0; x < kSize; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double dist = std::sqrt(dx * dx + dy * dy);
            double d = 0;
            if (dist >= 1.5) {
                bool hit = false;
                double bx = 0, by = 0, best = -1;
                for (int32_t e = 0; e < count; ++e) {
                    const PointF a = boundary[e], f = boundary[(e + 1) % count];
                    const double gx = double{f.X} - a.X, gy = double{f.Y} - a.Y;
                    const double denom = dx * gy - dy * gx;
                    if (denom == 0) continue;
                    const double ex = a.X - cx, ey = a.Y - cy;
                    const double t = (ex * gy - ey * gx) / denom;
                    const double u = (ex * dy - ey * dx) / denom;
                    if (!(t >= 0 || std::fabs(t) < 1e-10)) continue;
                    if (u < -1e-10 || u > 1 + 1e-10) continue;
                    const double hx = cx + t * dx, hy = cy + t * dy;
                    const double r = std::hypot(hx - cx, hy - cy);
                    if (!hit || r >= best) {
                        hit = true;
                        best = r;
                        bx = hx;
                        by = hy;
                    }
                }
                const double reach = std::hypot(bx - cx, by - cy);
                d = reach > 0 ? dist / reach : 0;
            }
            pixels[static_cast<size_t>(y) * kSize + x] = ColorAt(d);
        }
    }
    auto bitmap = raster::Bitmap::Make(
        raster::ImageInfo::Make(kSize, kSize, raster::ColorType::Rgba8888, raster::AlphaType::Premul));
    if (!bitmap) throw InvalidOperationException("The gradient picture cannot be created.");
    bitmap->WritePixels(pixels);
    {
        raster::Canvas canvas(*bitmap);
        raster::Path outside = p;
        outside.SetFillType(raster::FillType::InverseEvenOdd);
        raster::Paint paint;
        paint.color = outerColor_;
        paint.antiAlias = true;
        canvas.DrawPath(outside, paint);
    }
    return bitmap;
}

// ---- Path gradient, triangle method

namespace {

struct Vertex {
    int32_t x, y;
    uint32_t color;
};

// In double precision: vertices far outside the picture must not overflow.
double Edge(const Vertex& a, const Vertex& b, double px, double py) {
    return (static_cast<double>(b.x) - a.x) * (py - a.y) - (static_cast<double>(b.y) - a.y) * (px - a.x);
}

// Fills the pixels whose edge functions are all non-negative with the
// barycentric mix of the vertex colours, blended over the picture.
void FillTriangle(raster::Bitmap& bitmap, const Vertex& v0, const Vertex& v1, const Vertex& v2) {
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
                if (inside) break;
                continue;
            }
            inside = true;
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
        if (figure.closed && points.size() > figureStart_) points.push_back(points[figureStart_]);
        return true;
    }
    bool VisitPolyline(PolylineSegment& s) override {
        points.insert(points.end(), s.points.begin(), s.points.end());
        return true;
    }
    bool VisitBezier(BezierSegment& s) override {
        points.insert(points.end(), {s.p0, s.p1, s.p2, s.p3});
        return true;
    }

private:
    size_t figureStart_ = 0;
};

}  // namespace

std::unique_ptr<raster::Bitmap> PathGradientPaint::RenderTriangles(PathGradientBrush& brush, raster::Rect& bounds) {
    const RectangleF box = BoundsAccumulator::GetBounds(brush.boundary.get(), false, 0);
    bounds = raster::Rect::FromXYWH(box.X, box.Y, box.Width, box.Height);
    const raster::Matrix m = BoxToSquare(bounds);
    const raster::Point c = m.Map({brush.centerPoint.X, brush.centerPoint.Y});

    PointCollector collector;
    if (brush.boundary) brush.boundary->Accept(collector);
    std::vector<PointF>& pts = collector.points;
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
    if (n < 2) return bitmap;
    auto trunc = [](float v) { return SaturatingCast<int32_t>(std::trunc(v)); };
    const Vertex vc{trunc(c.x), trunc(c.y), centerColor};
    auto vertexAt = [&](size_t j, uint32_t color) { return Vertex{trunc(p[j].x), trunc(p[j].y), color}; };
    const bool reversed = Edge(vc, vertexAt(0, 0), trunc(p[1].x), trunc(p[1].y)) < 0;
    const size_t m0 = s.size();
    for (size_t j = 1; j < n; ++j) {
        const uint32_t ca = (j - 1 < m0 ? s[j - 1] : s[m0 - 1]).Value();
        const uint32_t cb = (j < m0 ? s[j] : j == m0 ? s[0] : s[m0 - 1]).Value();
        const Vertex a = vertexAt(j - 1, ca), b = vertexAt(j, cb);
        if (reversed) FillTriangle(*bitmap, vc, b, a);
        else FillTriangle(*bitmap, vc, a, b);
        if (n == 4) FillTriangle(*bitmap, vc, a, b);
    }
    bitmap->NotifyPixelsChanged();
    return bitmap;
}

PathGradientPaint::PathGradientPaint(PathGradientBrush& brush) {
    if (brush.colorStops) {
        method = 1;
        PathGeometry empty;
        raster::Path path = RasterPathConverter::ToRasterPath(brush.boundary ? *brush.boundary : empty);
        uint32_t outer = 0;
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
        shader_ = raster::MakeBitmapShader(bitmap_.get(), raster::TileMode::Mirror, raster::TileMode::Mirror,
                                           raster::Sampling{});
        paint_.shader = shader_;
    }
}

void PathGradientPaint::UsePicture(std::unique_ptr<raster::Bitmap> picture, const raster::Rect& bounds,
                                   raster::TileMode x, raster::TileMode y, PathGradientBrush& brush) {
    bitmap_ = std::move(picture);
    if (!bitmap_) ThrowArgumentNull("bitmap");
    const raster::Rect square{0, 0, PathGradientRaster::kSize, PathGradientRaster::kSize};
    const raster::Matrix local =
        MatrixConverter::ToRasterMatrix(brush.GetTransform()) * raster::Matrix::RectToRect(square, bounds);
    shader_ = raster::MakeBitmapShader(bitmap_.get(), x, y, raster::Sampling{}, &local);
    paint_.shader = shader_;
}

}  // namespace zelkar::graphics
