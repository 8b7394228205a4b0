// The path gradient by the distance method: colours by the distance from the
// outline, drawn once on the picture square.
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

namespace detail {

// Scales the two axes separately, so a box that is not square is stretched to fill the picture;
// UsePicture applies the opposite mapping.
raster::Matrix BoxToSquare(const raster::Rect& box) {
    const raster::Rect square{0, 0, PathGradientRaster::kSize, PathGradientRaster::kSize};
    return raster::Matrix::RectToRect(box, square);
}

}  // namespace detail

using detail::BoxToSquare;

namespace {

uint32_t ArgbOf(const Color& c) { return static_cast<uint32_t>(c.ToArgb()); }

}  // namespace

// ---- Path gradient, distance method

PathGradientRaster::PathGradientRaster(raster::Path path, const ColorBlend& blend, PointF center,
                                       uint32_t outerColor)
    : path_(std::move(path)), positions_(blend.Positions()), outerColor_(outerColor) {
    for (const Color& c : blend.Colors()) colors_.push_back(ArgbOf(c));
    bounds_ = path_.Bounds();
    center_ = {center.X, center.Y};
}

// Takes 0 at the centre and 1 at the outline, while the stops count from the outline inwards,
// hence b = 1 - d. With stops at 0, 0.5 and 1, d = 0.75 gives b = 0.25, halfway between the first
// two colours.
uint32_t PathGradientRaster::ColorAt(double d) const {
    d = std::clamp(d, 0.0, 1.0);
    const double b = 1 - d;
    const size_t n = positions_.size();
    if (b == 0) return colors_.front();
    if (b == 1) return colors_.back();
    // Finds the first stop beyond b; starting at 1 leaves a stop before it to blend from. The
    // tolerance lets a b that rounding left just under a stop count as having reached it.
    size_t i = 1;
    while (i < n && !(positions_[i] > b + 1e-10)) ++i;
    if (i >= n) i = n - 1;
    const double span = double{positions_[i]} - positions_[i - 1];
    // Two stops at one position have no span to divide by, so the later colour is taken whole.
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
            // Pixels less than 1.5 from the centre, its eight neighbours included, keep d = 0 and
            // so the centre colour. This also avoids a ray without direction at the centre itself.
            if (dist >= 1.5) {
                bool hit = false;
                double bx = 0, by = 0, best = -1;
                for (int32_t e = 0; e < count; ++e) {
                    const PointF a = boundary[e], f = boundary[(e + 1) % count];
                    const double gx = double{f.X} - a.X, gy = double{f.Y} - a.Y;
                    const double denom = dx * gy - dy * gx;
                    if (denom == 0) continue;
                    const double ex = a.X - cx, ey = a.Y - cy;
                    // Solves centre + t * (dx, dy) = a + u * (gx, gy): t is the distance along the
                    // ray, where 1 is the pixel itself, and u is the place on the edge from 0 to
                    // 1.
                    const double t = (ex * gy - ey * gx) / denom;
                    const double u = (ex * dy - ey * dx) / denom;
                    if (!(t >= 0 || std::fabs(t) < 1e-10)) continue;
                    // The small margin keeps a ray through a corner from slipping between the two
                    // edges that meet there.
                    if (u < -1e-10 || u > 1 + 1e-10) continue;
                    const double hx = cx + t * dx, hy = cy + t * dy;
                    const double r = std::hypot(hx - cx, hy - cy);
                    // The farthest crossing wins, so where a ray meets the outline several times
                    // the colours run on to the outermost one.
                    if (!hit || r >= best) {
                        hit = true;
                        best = r;
                        bx = hx;
                        by = hy;
                    }
                }
                const double reach = std::hypot(bx - cx, by - cy);
                // A pixel 30 from the centre, with the outline at 40 in the same direction, gets d
                // = 0.75.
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
        // The inverse rule paints everything but the inside. Pixels beyond the outline had d
        // clamped to 1, and the outer colour now goes over them with a smooth edge.
        outside.SetFillType(raster::FillType::InverseEvenOdd);
        raster::Paint paint;
        paint.color = outerColor_;
        paint.antiAlias = true;
        canvas.DrawPath(outside, paint);
    }
    return bitmap;
}

}  // namespace zelkar::graphics
