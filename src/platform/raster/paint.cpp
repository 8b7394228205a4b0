/*
 * Turns paint settings into cairo objects: enum values become cairo constants, while shaders, path
 * effects and colour filters are small classes hidden behind factory functions. The gradient,
 * bitmap and dash factories turn unusable input away with null, so the classes rely on facts such
 * as two or more colours or a positive dash sum. A shader builds a new pattern from its stored
 * data on each MakePattern call, a path effect appends dash patterns to the caller's list, and a
 * colour filter rewrites an image surface in place. None of these objects changes its own fields
 * after construction, so one object can serve many draws.
 */
#include "platform/raster/paint.hpp"

#include <algorithm>
#include <cmath>

namespace zelkar::raster {

// The names differ between the two sets: Dst modes map to DEST operators, Plus to ADD, and the
// last four modes to the HSL family. There is no default label, which lets compilers warn when a
// new BlendMode has no case here.
cairo_operator_t ToCairoOperator(BlendMode mode) {
    switch (mode) {
        case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
        case BlendMode::Src: return CAIRO_OPERATOR_SOURCE;
        case BlendMode::Dst: return CAIRO_OPERATOR_DEST;
        case BlendMode::SrcOver: return CAIRO_OPERATOR_OVER;
        case BlendMode::DstOver: return CAIRO_OPERATOR_DEST_OVER;
        case BlendMode::SrcIn: return CAIRO_OPERATOR_IN;
        case BlendMode::DstIn: return CAIRO_OPERATOR_DEST_IN;
        case BlendMode::SrcOut: return CAIRO_OPERATOR_OUT;
        case BlendMode::DstOut: return CAIRO_OPERATOR_DEST_OUT;
        case BlendMode::SrcATop: return CAIRO_OPERATOR_ATOP;
        case BlendMode::DstATop: return CAIRO_OPERATOR_DEST_ATOP;
        case BlendMode::Xor: return CAIRO_OPERATOR_XOR;
        case BlendMode::Plus: return CAIRO_OPERATOR_ADD;
        case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
        case BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
        case BlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
        case BlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
        case BlendMode::ColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
        case BlendMode::ColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
        case BlendMode::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
        case BlendMode::SoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
        case BlendMode::Difference: return CAIRO_OPERATOR_DIFFERENCE;
        case BlendMode::Exclusion: return CAIRO_OPERATOR_EXCLUSION;
        case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
        case BlendMode::Hue: return CAIRO_OPERATOR_HSL_HUE;
        case BlendMode::Saturation: return CAIRO_OPERATOR_HSL_SATURATION;
        case BlendMode::Color: return CAIRO_OPERATOR_HSL_COLOR;
        case BlendMode::Luminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    }
    // Reached only by a value that matches no case; it then draws as source over.
    return CAIRO_OPERATOR_OVER;
}

// These are the modes that ToCairoOperator maps to IN, OUT, DEST_IN and DEST_ATOP. Clear and Src
// are absent because cairo keeps CLEAR and SOURCE within the drawn shape. Keep this list in step
// with the mapping above.
bool IsUnboundedInCairo(BlendMode mode) {
    return mode == BlendMode::SrcIn || mode == BlendMode::SrcOut || mode == BlendMode::DstIn ||
           mode == BlendMode::DstATop;
}

// Any mipmap mode wins over the filter field, since a cairo pattern has no mipmap setting and GOOD
// is the nearest choice for scaling down. Nearest with mipmaps therefore still gives GOOD.
cairo_filter_t ToCairoFilter(const Sampling& sampling) {
    if (sampling.mipmap != MipmapMode::None) return CAIRO_FILTER_GOOD;
    return sampling.filter == FilterMode::Linear ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST;
}

namespace {

cairo_extend_t ToExtend(TileMode mode) {
    switch (mode) {
        case TileMode::Clamp: return CAIRO_EXTEND_PAD;
        case TileMode::Repeat: return CAIRO_EXTEND_REPEAT;
        case TileMode::Mirror: return CAIRO_EXTEND_REFLECT;
        case TileMode::Decal: return CAIRO_EXTEND_NONE;
    }
    return CAIRO_EXTEND_PAD;
}

// Applies the inverse of the local matrix (cairo maps user space to pattern space).
bool SetLocalMatrix(cairo_pattern_t* p, const Matrix* local, double preScaleX = 1, double preScaleY = 1) {
    Matrix inv;
    if (local) {
        // A singular matrix has no inverse. The pattern is still untouched at this point, and the
        // caller has to destroy it.
        if (!local->Invert(&inv)) return false;
    }
    // cairo_matrix_t lists its fields as xx, yx, xy, yy, x0, y0, so skewY comes before skewX. The
    // scale factors act after the inverse: the x factor multiplies everything that feeds the
    // pattern's x, including the translation, and the y factor does the same for y.
    cairo_matrix_t m{inv.scaleX * preScaleX, inv.skewY * preScaleY, inv.skewX * preScaleX,
                     inv.scaleY * preScaleY, inv.transX * preScaleX, inv.transY * preScaleY};
    cairo_pattern_set_matrix(p, &m);
    return true;
}

// cairo takes stop colours unpremultiplied, as argb holds them, so the channels are only divided
// by 255. For example, 0x80FF0000 becomes red 1, green 0, blue 0 and alpha 128/255, about 0.502.
void AddStop(cairo_pattern_t* p, double offset, uint32_t argb) {
    cairo_pattern_add_color_stop_rgba(p, offset, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                                      (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
}

// Keeps copies of the colours, the positions and the local matrix, so the caller's arguments may
// go away once the factory returns.
class LinearGradient final : public Shader {
public:
    LinearGradient(Point p0, Point p1, std::vector<uint32_t> colors, std::vector<float> pos, TileMode mode,
                   const Matrix* local)
        : p0_(p0), p1_(p1), colors_(std::move(colors)), pos_(std::move(pos)), mode_(mode),
          hasLocal_(local != nullptr), local_(local ? *local : Matrix{}) {}

    cairo_pattern_t* MakePattern() const override {
        cairo_pattern_t* p = cairo_pattern_create_linear(p0_.x, p0_.y, p1_.x, p1_.y);
        const size_t n = colors_.size();
        // Positions are clamped into [0, 1] and made non-decreasing; the
        // end colours extend to 0 and 1.
        double prev = 0;
        for (size_t i = 0; i < n; ++i) {
            // Without positions the colours are spread evenly, three of them at 0, 0.5 and 1.
            // MakeLinearGradient guarantees at least two colours, which keeps the divisor above
            // zero, and a non-empty pos_ has one entry for each colour.
            double t = pos_.empty() ? double(i) / double(n - 1) : std::clamp(double{pos_[i]}, 0.0, 1.0);
            // std::clamp passes NaN through, so a NaN position takes the place of the stop before
            // it, or 0 for the first one.
            if (std::isnan(t)) t = prev;
            // A position that goes backwards is pulled up to the previous one, which makes a hard
            // edge. Positions 0.2, 0.7, 0.5 become 0.2, 0.7, 0.7, and with the added end stops the
            // pattern holds 0, 0.2, 0.7, 0.7 and 1.
            t = std::max(t, prev);
            if (i == 0 && t > 0) AddStop(p, 0, colors_[0]);
            AddStop(p, t, colors_[i]);
            if (i + 1 == n && t < 1) AddStop(p, 1, colors_[i]);
            prev = t;
        }
        cairo_pattern_set_extend(p, ToExtend(mode_));
        if (!SetLocalMatrix(p, hasLocal_ ? &local_ : nullptr)) {
            // The pattern is not handed out on failure, so it has to be released here.
            cairo_pattern_destroy(p);
            return nullptr;
        }
        return p;
    }

private:
    Point p0_, p1_;
    std::vector<uint32_t> colors_;
    std::vector<float> pos_;
    TileMode mode_;
    bool hasLocal_;
    Matrix local_;
};

// Draws from a surface on which it owns one reference: either the bitmap's own surface or a tile
// built in the constructor.
class BitmapShader final : public Shader {
public:
    BitmapShader(cairo_surface_t* surface, int w, int h, TileMode tx, TileMode ty, Sampling sampling,
                 const Matrix* local)
        : sampling_(sampling), hasLocal_(local != nullptr), local_(local ? *local : Matrix{}) {
        const bool mixed = tx != ty;
        const bool tileable = (tx == TileMode::Repeat || tx == TileMode::Mirror) &&
                              (ty == TileMode::Repeat || ty == TileMode::Mirror);
        // A cairo pattern has a single extend mode for both axes, so differing Repeat and Mirror
        // modes are baked into a larger tile. An 8 x 4 bitmap with Mirror in x and Repeat in y
        // gives a 16 x 4 tile.
        if (mixed && tileable) {
            // One tile holding the mirrored copies, repeated on both axes.
            const int fx = tx == TileMode::Mirror ? 2 : 1, fy = ty == TileMode::Mirror ? 2 : 1;
            surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * fx, h * fy);
            cairo_t* cr = cairo_create(surface_);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            for (int iy = 0; iy < fy; ++iy) {
                for (int ix = 0; ix < fx; ++ix) {
                    cairo_save(cr);
                    // The flipped copy is moved by two tile widths and then scaled by -1, so it
                    // lands right beside the first. With w = 8, source x 0..8 maps to 16..8, which
                    // puts column 0 at the far edge, where the next repeat begins with column 0
                    // again.
                    cairo_translate(cr, ix ? 2.0 * w : 0.0, iy ? 2.0 * h : 0.0);
                    cairo_scale(cr, ix ? -1 : 1, iy ? -1 : 1);
                    cairo_set_source_surface(cr, surface, 0, 0);
                    cairo_rectangle(cr, 0, 0, w, h);
                    cairo_fill(cr);
                    cairo_restore(cr);
                }
            }
            cairo_destroy(cr);
            // Mirroring is already in the tile's pixels, so plain repetition is right on both
            // axes.
            extend_ = CAIRO_EXTEND_REPEAT;
        } else {
            // The extra reference balances the destroy in the destructor. Later changes to this
            // surface's pixels show through the shader, whereas the tile above is a copy taken at
            // construction.
            surface_ = cairo_surface_reference(surface);
            extend_ = ToExtend(tx);
        }
    }
    ~BitmapShader() override { cairo_surface_destroy(surface_); }

    cairo_pattern_t* MakePattern() const override {
        // The pattern takes its own reference on the surface, so it stays valid even if the shader
        // is destroyed first.
        cairo_pattern_t* p = cairo_pattern_create_for_surface(surface_);
        cairo_pattern_set_extend(p, extend_);
        cairo_pattern_set_filter(p, ToCairoFilter(sampling_));
        if (!SetLocalMatrix(p, hasLocal_ ? &local_ : nullptr)) {
            cairo_pattern_destroy(p);
            return nullptr;
        }
        return p;
    }

private:
    cairo_surface_t* surface_ = nullptr;
    cairo_extend_t extend_ = CAIRO_EXTEND_PAD;
    Sampling sampling_;
    bool hasLocal_;
    Matrix local_;
};

class DashEffect final : public PathEffect {
public:
    DashEffect(std::vector<double> intervals, double phase) : dash_{std::move(intervals), phase} {}
    // Appends without clearing the list; SumEffect depends on this to gather the patterns of both
    // sides.
    void Collect(std::vector<Dash>& out) const override { out.push_back(dash_); }

private:
    Dash dash_;
};

class SumEffect final : public PathEffect {
public:
    SumEffect(std::shared_ptr<PathEffect> a, std::shared_ptr<PathEffect> b) : a_(std::move(a)), b_(std::move(b)) {}
    // Collects the first effect's patterns and then the second's, so nested sums flatten into one
    // list in order. A null side counts as a plain stroke, an empty Dash.
    void Collect(std::vector<Dash>& out) const override {
        if (a_) a_->Collect(out); else out.push_back({});
        if (b_) b_->Collect(out); else out.push_back({});
    }

private:
    std::shared_ptr<PathEffect> a_, b_;
};

// Clamps first, so out-of-range results saturate instead of wrapping: -0.2 gives 0 and 1.3 gives
// 255. Halves round away from zero, so 0.5 becomes 127.5 and then 128.
inline uint8_t ToByte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

class ColorMatrixFilter final : public ColorFilter {
public:
    explicit ColorMatrixFilter(const std::array<float, 20>& m) : m_(m) {}
    void Apply(cairo_surface_t* surface) const override {
        // Finishes pending cairo drawing before the pixels are read directly; the mark_dirty at
        // the end tells cairo that they changed behind its back.
        cairo_surface_flush(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < h; ++y) {
            // Rows are stepped by the stride, which may be larger than four bytes times the width.
            auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
            for (int x = 0; x < w; ++x) {
                // ARGB32 stores premultiplied colour but the matrix works on plain colour, hence
                // this conversion and the reverse one when the pixel is written back.
                const uint32_t u = Unpremultiply(row[x]);
                const double in[4] = {((u >> 16) & 0xFF) / 255.0, ((u >> 8) & 0xFF) / 255.0, (u & 0xFF) / 255.0,
                                      (u >> 24) / 255.0};
                uint8_t out[4];
                for (int k = 0; k < 4; ++k) {
                    const float* r = &m_[size_t(k) * 5];
                    // All four outputs read the unchanged in values, so their order does not
                    // matter. The fifth entry is an offset on the 0..1 scale, not 0..255: with red
                    // 0.4 and a row of 0.5, 0, 0, 0, 0.25 the result is 0.45, stored as 115.
                    out[k] = ToByte(r[0] * in[0] + r[1] * in[1] + r[2] * in[2] + r[3] * in[3] + r[4]);
                }
                row[x] = Premultiply((uint32_t{out[3]} << 24) | (uint32_t{out[0]} << 16) | (uint32_t{out[1]} << 8) |
                                     out[2]);
            }
        }
        cairo_surface_mark_dirty(surface);
    }

private:
    std::array<float, 20> m_;
};

class BlendFilter final : public ColorFilter {
public:
    BlendFilter(uint32_t argb, BlendMode mode) : argb_(argb), mode_(mode) {}
    void Apply(cairo_surface_t* surface) const override {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgba(cr, ((argb_ >> 16) & 0xFF) / 255.0, ((argb_ >> 8) & 0xFF) / 255.0,
                              (argb_ & 0xFF) / 255.0, (argb_ >> 24) / 255.0);
        cairo_set_operator(cr, ToCairoOperator(mode_));
        // Painting without a path or clip reaches every pixel, transparent ones included. An
        // opaque colour with SrcOver therefore fills the whole surface, while SrcIn scales the
        // colour by each pixel's alpha and so keeps the shape.
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }

private:
    uint32_t argb_;
    BlendMode mode_;
};

}  // namespace

std::shared_ptr<Shader> MakeLinearGradient(Point p0, Point p1, const std::vector<uint32_t>& colors,
                                           const std::vector<float>& positions, TileMode mode,
                                           const Matrix* localMatrix) {
    if (colors.size() < 2 || (!positions.empty() && positions.size() != colors.size())) return nullptr;
    if (!std::isfinite(p0.x) || !std::isfinite(p0.y) || !std::isfinite(p1.x) || !std::isfinite(p1.y)) return nullptr;
    return std::make_shared<LinearGradient>(p0, p1, colors, positions, mode, localMatrix);
}

std::shared_ptr<Shader> MakeBitmapShader(const Bitmap* bitmap, TileMode tileX, TileMode tileY,
                                         const Sampling& sampling, const Matrix* localMatrix) {
    if (!bitmap) return nullptr;
    return std::make_shared<BitmapShader>(bitmap->Surface(), bitmap->Width(), bitmap->Height(), tileX, tileY,
                                          sampling, localMatrix);
}

std::shared_ptr<PathEffect> MakeDashEffect(const std::vector<float>& intervals, float phase) {
    if (intervals.size() < 2 || intervals.size() % 2 != 0 || !std::isfinite(phase)) return nullptr;
    double sum = 0;
    std::vector<double> d;
    for (float v : intervals) {
        // Written as a negated comparison so that NaN is rejected along with negative lengths.
        if (!(v >= 0) || !std::isfinite(v)) return nullptr;
        sum += v;
        d.push_back(v);
    }
    // An all-zero pattern would never advance along the contour, and the fmod below needs a
    // non-zero divisor.
    if (!(sum > 0)) return nullptr;
    // Phase taken modulo the pattern length, made non-negative.
    double ph = std::fmod(double{phase}, sum);
    // fmod keeps the sign of the phase. With intervals 6 and 4, a phase of -3 stays -3 and becomes
    // 7 here, the same place in the pattern.
    if (ph < 0) ph += sum;
    return std::make_shared<DashEffect>(std::move(d), ph);
}

std::shared_ptr<PathEffect> MakeSumEffect(std::shared_ptr<PathEffect> first, std::shared_ptr<PathEffect> second) {
    // With one effect missing the other is returned unwrapped, so no plain stroke is added for the
    // missing one; two nulls give null.
    if (!first) return second;
    if (!second) return first;
    return std::make_shared<SumEffect>(std::move(first), std::move(second));
}

std::shared_ptr<ColorFilter> MakeColorMatrixFilter(const std::array<float, 20>& rowMajor) {
    return std::make_shared<ColorMatrixFilter>(rowMajor);
}

std::shared_ptr<ColorFilter> MakeBlendFilter(uint32_t argb, BlendMode mode) {
    return std::make_shared<BlendFilter>(argb, mode);
}

}  // namespace zelkar::raster
