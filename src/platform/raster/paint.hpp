#pragma once
// Paint state of one draw: colour, style, stroke settings, anti-aliasing,
// shader, path effect, colour filter and blend mode.

#include <cairo.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/raster/bitmap.hpp"
#include "platform/raster/geometry.hpp"

namespace zelkar::raster {

// Porter-Duff and separable/non-separable blend modes (source over by default).
enum class BlendMode : uint8_t {
    Clear, Src, Dst, SrcOver, DstOver, SrcIn, DstIn, SrcOut, DstOut, SrcATop, DstATop, Xor, Plus,
    Screen, Overlay, Darken, Lighten, ColorDodge, ColorBurn, HardLight, SoftLight, Difference, Exclusion,
    Multiply, Hue, Saturation, Color, Luminosity,
};

enum class PaintStyle : uint8_t { Fill, Stroke, StrokeAndFill };
enum class StrokeCap : uint8_t { Butt, Round, Square };
enum class StrokeJoin : uint8_t { Miter, Round, Bevel };

// How a shader continues outside its tile: clamp (edge colour), repeat,
// mirror (repeat flipping every other tile), decal (transparent).
enum class TileMode : uint8_t { Clamp, Repeat, Mirror, Decal };

// Source of colour for a draw in place of the paint colour.
class Shader {
public:
    virtual ~Shader() = default;
    // A cairo pattern in the shader's space (the caller's user space); the
    // local matrix is already applied. Null when nothing can be drawn (a
    // singular local matrix). The caller destroys it.
    virtual cairo_pattern_t* MakePattern() const = 0;
};

// A linear gradient from p0 to p1 through colours (unpremultiplied ARGB) at
// positions in [0, 1] (evenly spread when positions is empty). Colours
// blend in premultiplied form. Null when fewer than 2 colours, positions of
// another count, or non-finite points.
std::shared_ptr<Shader> MakeLinearGradient(Point p0, Point p1, const std::vector<uint32_t>& colors,
                                           const std::vector<float>& positions, TileMode mode,
                                           const Matrix* localMatrix = nullptr);

// The bitmap's pixels tiled over the plane (pixel (0, 0) at the origin of the
// local matrix). The shader keeps the pixels alive. Tile modes may differ by
// axis when both are Repeat or Mirror; a mix of Clamp or Decal with another
// mode uses the x mode on both axes. Null for a null bitmap.
std::shared_ptr<Shader> MakeBitmapShader(const Bitmap* bitmap, TileMode tileX, TileMode tileY,
                                         const Sampling& sampling, const Matrix* localMatrix = nullptr);

// Changes the geometry of a stroke.
class PathEffect {
public:
    virtual ~PathEffect() = default;
    // Every dash pattern the effect strokes with, one stroke each: a plain
    // stroke is an empty interval list.
    struct Dash {
        std::vector<double> intervals;
        double phase = 0;
    };
    virtual void Collect(std::vector<Dash>& out) const = 0;
};
// Dashes: intervals alternate on and off lengths (an even count of at
// least 2, none negative, positive sum); phase is the distance into the
// pattern where the contour starts. Null for invalid intervals.
std::shared_ptr<PathEffect> MakeDashEffect(const std::vector<float>& intervals, float phase);
// Both effects applied separately, the results drawn together.
std::shared_ptr<PathEffect> MakeSumEffect(std::shared_ptr<PathEffect> first, std::shared_ptr<PathEffect> second);

// Transforms the colours of the source before blending.
class ColorFilter {
public:
    virtual ~ColorFilter() = default;
    // Filters every pixel of a cairo ARGB32 image surface in place.
    virtual void Apply(cairo_surface_t* surface) const = 0;
};
// Row-major 4 x 5 matrix on unpremultiplied (R, G, B, A) in 0..1: row k gives
// output channel k (R, G, B, A) as m[5k]*R + m[5k+1]*G + m[5k+2]*B +
// m[5k+3]*A + m[5k+4]; results clamp to 0..1.
std::shared_ptr<ColorFilter> MakeColorMatrixFilter(const std::array<float, 20>& rowMajor);
// mode(source = color, destination = the pixel) for every pixel.
std::shared_ptr<ColorFilter> MakeBlendFilter(uint32_t argb, BlendMode mode);

struct Paint {
    uint32_t color = 0xFF000000u;  // unpremultiplied ARGB; its alpha also scales shader output
    PaintStyle style = PaintStyle::Fill;
    float strokeWidth = 0;  // 0: a one-pixel hairline whatever the matrix
    StrokeJoin join = StrokeJoin::Miter;
    float miterLimit = 4;
    StrokeCap cap = StrokeCap::Butt;
    bool antiAlias = false;
    std::shared_ptr<Shader> shader;
    std::shared_ptr<PathEffect> pathEffect;
    std::shared_ptr<ColorFilter> colorFilter;
    BlendMode blendMode = BlendMode::SrcOver;
    // Text alignment and fonts arrive with text drawing.

    uint8_t Alpha() const { return static_cast<uint8_t>(color >> 24); }
};

cairo_operator_t ToCairoOperator(BlendMode mode);
// Modes that cairo applies to the whole clip rather than the drawn shape
// (they change the destination where the source is transparent); the canvas
// limits them to the shape itself.
bool IsUnboundedInCairo(BlendMode mode);
cairo_filter_t ToCairoFilter(const Sampling& sampling);

}  // namespace zelkar::raster
