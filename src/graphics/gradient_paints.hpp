#pragma once
// The fills that are neither a colour nor a hatch: texture brushes (a
// decoded picture as a bitmap shader), linear gradients (a linear gradient
// shader) and path gradients, rasterised in software into a 100 x 100
// picture laid over the boundary's bounds. Also the gradient stop list.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/brushes.hpp"
#include "graphics/paints.hpp"
#include "platform/raster/bitmap.hpp"
#include "platform/raster/path.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics {

// Stop positions (0 first, 1 last, at least 2) and their colours.
class ColorBlend {
public:
    // Absent arrays: argument-null; lengths that differ, fewer than 2
    // entries, or a position outside 0..1: invalid argument. A first position
    // other than 0 and a last other than 1 get an end stop of the end colour.
    ColorBlend(const std::vector<float>* positions, const std::vector<Color>* colors);

    const std::vector<float>& Positions() const { return positions_; }
    const std::vector<Color>& Colors() const { return colors_; }

private:
    std::vector<float> positions_;
    std::vector<Color> colors_;
};

// Wrap modes (0 tile, 1 flip x, 2 flip y, 3 flip both, 4 clamp) as tile modes.
struct GradientTileModes {
    // Texture and triangle path gradient, per axis.
    static void Texture(int32_t wrapMode, raster::TileMode& x, raster::TileMode& y);
    static raster::TileMode Linear(int32_t wrapMode);
    static raster::TileMode Distance(int32_t wrapMode);
};

class LinearGradientPaint final : public BrushPaint {
public:
    // The gradient runs along x across the brush rectangle. Start equal to
    // end, or no stops: invalid argument.
    explicit LinearGradientPaint(LinearGradientBrush& brush);

    std::vector<float> positions;
    std::vector<uint32_t> colors;
    RectangleF rectangle{};
    PointF start{}, end{};
};

// The picture of a texture brush: decoded, cropped to the source rectangle,
// colours remapped and opacity applied. Failures propagate.
struct TexturePicture {
    static std::unique_ptr<raster::Bitmap> Build(const TextureBrush& brush);
};

class TexturePaint final : public BrushPaint {
public:
    // A picture that cannot be built becomes the placeholder picture.
    explicit TexturePaint(TextureBrush& brush);
};

// The distance method of a path gradient: each pixel coloured by its
// distance from the centre relative to the boundary along the same ray.
class PathGradientRaster {
public:
    static constexpr int32_t kSize = 100;

    PathGradientRaster(raster::Path path, const ColorBlend& blend, PointF center, uint32_t outerColor);
    // The 100 x 100 picture of the gradient.
    std::unique_ptr<raster::Bitmap> Render() const;
    // The colour at relative distance d (0 centre, 1 boundary).
    uint32_t ColorAt(double d) const;
    const raster::Rect& Bounds() const { return bounds_; }

private:
    raster::Path path_;
    std::vector<float> positions_;
    std::vector<uint32_t> colors_;
    raster::Rect bounds_;
    raster::Point center_;
    uint32_t outerColor_;
};

class PathGradientPaint final : public BrushPaint {
public:
    explicit PathGradientPaint(PathGradientBrush& brush);

    // The method used: 0 placeholder, 1 distance, 2 triangle.
    int32_t method = 0;
    // The triangle method's 100 x 100 picture.
    static std::unique_ptr<raster::Bitmap> RenderTriangles(PathGradientBrush& brush, raster::Rect& bounds);

private:
    void UsePicture(std::unique_ptr<raster::Bitmap> picture, const raster::Rect& bounds, raster::TileMode x,
                    raster::TileMode y, PathGradientBrush& brush);
};

}  // namespace zelkar::graphics
