// Fonts: a typeface at a size with its style, their metrics, glyph paths,
// text measuring and drawing.
#include "platform/raster/typeface.hpp"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "platform/raster/canvas.hpp"
#include "platform/raster/glyph_cache.hpp"

#include "platform/raster/typeface_internal.hpp"

namespace zelkar::raster {

std::shared_ptr<Typeface> Font::EffectiveTypeface() const { return typeface_ != nullptr ? typeface_ : Typeface::Default(); }

// The pointer is borrowed. For a set typeface it stays valid while this font holds it, so it must
// not be kept past SetTypeface or the font's end.
const Typeface* Font::Effective() const { return typeface_ != nullptr ? typeface_.get() : Typeface::Default().get(); }

// Without any typeface every metric stays 0. Horizontal scale, skew and synthetic bold have no
// effect here.
FontMetrics Font::GetMetrics() const {
    FontMetrics m;
    const Typeface* t = Effective();
    if (t == nullptr) return m;
    const Typeface::Impl& f = t->Internal();
    // Pixels per font unit. With 1000 units per em and size 20 it is 0.02: ascender 800 gives
    // ascent -16, descender -200 gives descent 4, and height 1200 gives leading (1200 - 1000) *
    // 0.02 = 4, so LineSpacing is 24, the whole height scaled.
    const float k = size_ / static_cast<float>(t->UnitsPerEm());
    m.ascent = -static_cast<float>(f.ascender) * k;
    m.descent = -static_cast<float>(f.descender) * k;
    m.leading = static_cast<float>(f.height - (f.ascender - f.descender)) * k;
    m.top = -static_cast<float>(f.yMax) * k;
    m.bottom = -static_cast<float>(f.yMin) * k;
    return m;
}

namespace {

template <typename F>
void ForEachCodePoint(std::u16string_view text, F&& f) {
    for (size_t i = 0; i < text.size(); ++i) {
        int32_t c = text[i];
        // The length test comes before text[i + 1] is read, so a high surrogate at the end of the
        // text passes through as itself. The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        f(c);
    }
}

}  // namespace

uint16_t Font::CharToGlyph(int32_t codePoint) const {
    const Typeface* t = Effective();
    return t != nullptr ? t->CharToGlyph(codePoint) : 0;
}

std::vector<uint16_t> Font::TextToGlyphs(std::u16string_view text) const {
    std::vector<uint16_t> out;
    const Typeface* t = Effective();
    // Without a typeface each code point still yields an id, 0, so the result's length is the
    // number of code points either way.
    ForEachCodePoint(text, [&](int32_t c) { out.push_back(t != nullptr ? t->CharToGlyph(c) : 0); });
    return out;
}

float Font::GlyphAdvance(uint16_t glyph) const {
    const Typeface* t = Effective();
    if (t == nullptr) return 0;
    // The plain glyph is asked for even when the font is emboldened, so synthetic bold does not
    // widen the advance and no bold outline is built just to measure.
    const auto& g = t->Internal().Load(glyph, false, size_);
    return static_cast<float>(g.advance) * size_ / static_cast<float>(t->UnitsPerEm()) * scaleX_;
}

Matrix Font::GlyphMatrix(const Typeface& t, float x, float y) const {
    const float k = size_ / static_cast<float>(t.UnitsPerEm());
    // Font units (y up) to pixels (y down), horizontal scale and skew.
    return Matrix::Make(k * scaleX_, -k * skewX_, x, 0, -k, y);
}

Path Font::GlyphPath(uint16_t glyph, float x, float y) const {
    Path out;
    const Typeface* t = Effective();
    if (t == nullptr) return out;
    // A bold glyph lives only until this thread's next bold load, so the outline is transformed
    // into a path of its own before returning.
    const auto& g = t->Internal().Load(glyph, embolden_, size_);
    out = g.outline.Transformed(GlyphMatrix(*t, x, y));
    return out;
}

Path Font::TextPath(std::u16string_view text, float x, float y) const {
    Path out;
    const Typeface* t = Effective();
    if (t == nullptr) return out;
    float pen = x;
    // One glyph (text is drawn a code point at a time) is its own path: the
    // copy below walks to the same segments.
    if (text.size() == 1) return GlyphPath(t->CharToGlyph(text[0]), x, y);
    ForEachCodePoint(text, [&](int32_t c) {
        const uint16_t gid = t->CharToGlyph(c);
        out.AddPath(GlyphPath(gid, pen, y));
        pen += GlyphAdvance(gid);
    });
    return out;
}

Rect Font::GlyphBounds(const Typeface& t, uint16_t glyph, float x, int* points) const {
    const Matrix m = GlyphMatrix(t, x, 0);
    // Skew makes x depend on y and bold changes the outline itself, so in either case the stored
    // box cannot be mapped and the real path is built below.
    if (!embolden_ && m.skewX == 0 && m.skewY == 0) {
        // Mapping each coordinate alone is monotonic, so the mapped extremes
        // are the extremes of the mapped points (as the path would give).
        const auto& g = t.Internal().Load(glyph, false, size_);
        *points = g.outline.CountPoints();
        if (*points == 0) return {};
        const Rect& b = g.bounds;
        const Point lo = m.Map({b.left, b.top}), hi = m.Map({b.right, b.bottom});
        // The y flip swaps top and bottom, and a negative horizontal scale would swap left and
        // right, so the edges are sorted again. At 0.02 pixels per unit, y from 0 to 700 becomes
        // top -14 and bottom 0.
        return {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::max(lo.x, hi.x), std::max(lo.y, hi.y)};
    }
    const Path p = GlyphPath(glyph, x, 0);
    *points = p.CountPoints();
    return p.Bounds();
}

float Font::MeasureText(std::u16string_view text, Rect* bounds) const {
    const Typeface* t = Effective();
    float pen = 0;
    Rect box{0, 0, 0, 0};
    bool any = false;
    if (t != nullptr) {
        ForEachCodePoint(text, [&](int32_t c) {
            const uint16_t gid = t->CharToGlyph(c);
            if (bounds != nullptr) {
                int points = 0;
                const Rect r = GlyphBounds(*t, gid, pen, &points);
                if (points > 1) {
                    // A box with neither width nor height is no ink, but one with either still
                    // counts.
                    if (r.right > r.left || r.bottom > r.top) {
                        // The first inked glyph replaces the box instead of being joined to it;
                        // otherwise the initial zeros would pull the pen origin into the bounds,
                        // and ink starting at x = 3 would report left 0.
                        if (!any) {
                            box = r;
                            any = true;
                        } else {
                            box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                                   std::max(box.bottom, r.bottom)};
                        }
                    }
                }
            }
            pen += GlyphAdvance(gid);
        });
    }
    if (bounds != nullptr) *bounds = box;
    return pen;
}

void DrawText(Canvas& canvas, std::u16string_view text, float x, float y, const Font& font, const Paint& paint) {
    Path path = font.TextPath(text, x, y);
    if (path.IsEmpty()) return;
    Paint fill = paint;
    // The changes go to a copy of the paint. Glyphs are filled whatever the paint's style, without
    // its path effect, and anti-aliasing follows the font instead of the paint.
    fill.style = PaintStyle::Fill;
    fill.antiAlias = font.AntiAlias();
    fill.pathEffect = nullptr;
    // A true result ends the drawing here; otherwise the canvas fills the path itself.
    if (FillGlyphFromCache(canvas, path, fill)) return;
    canvas.DrawPath(path, fill);
}

}  // namespace zelkar::raster
