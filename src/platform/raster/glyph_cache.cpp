#include "platform/raster/glyph_cache.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/raster/cairo_path.hpp"

namespace zelkar::raster {

namespace {

// A key element: a verb, a colour word or a coordinate.
using Key = std::u32string;

char32_t Word(int32_t v) { return static_cast<char32_t>(static_cast<uint32_t>(v)); }

// The rendered outline: its pixels over the background, in a box relative
// to the pixel of the path's first point.
struct Entry {
    int32_t left = 0, top = 0, width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // 0: not covered; 1: covered, value unchanged; 2: covered and changed.
    std::vector<uint8_t> covered;
};

struct Cache {
    static constexpr size_t kMaxBytes = size_t{6} << 20;
    std::unordered_map<Key, Entry> entries;
    size_t bytes = 0;
};

thread_local Cache cache;

// The largest side of a cached glyph box, in pixels.
constexpr int32_t kMaxSide = 256;

// The device path in 24.8 fixed point, as cairo makes it from the user
// points under a translation; false when a point is out of its range.
struct FixedPath {
    std::vector<int32_t> verbs;   // CairoVerb per element
    std::vector<int32_t> coords;  // x, y per point
};

bool ToFixed(const Path& path, double tx, double ty, FixedPath& out) {
    bool ok = true;
    ForEachCairoElement(path, [&](CairoVerb verb, const double* q, int count) {
        out.verbs.push_back(static_cast<int32_t>(verb));
        for (int i = 0; i < count; ++i) {
            // cairo maps a point by (xx x + xy y) + x0, with xx = 1, xy = 0 here.
            const double x = (1.0 * q[2 * i] + 0.0 * q[2 * i + 1]) + tx;
            const double y = (0.0 * q[2 * i] + 1.0 * q[2 * i + 1]) + ty;
            if (!(std::fabs(x) < 1 << 20) || !(std::fabs(y) < 1 << 20)) {
                ok = false;
                return;
            }
            out.coords.push_back(static_cast<int32_t>(std::nearbyint(x * 256.0)));
            out.coords.push_back(static_cast<int32_t>(std::nearbyint(y * 256.0)));
        }
    });
    return ok && !out.coords.empty();
}

// Fills the outline (fixed coordinates, the surface's top left at
// (baseX, baseY) pixels) on the surface as the canvas fills a path: a clip
// of whole pixels, a solid source over, winding or even-odd, anti-aliased.
void FillOn(cairo_surface_t* s, const FixedPath& p, int32_t baseX, int32_t baseY, int32_t width, int32_t height,
            uint32_t argb, bool evenOdd) {
    cairo_t* cr = cairo_create(s);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    SetCairoSolid(cr, argb);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_new_path(cr);
    size_t c = 0;
    for (const int32_t v : p.verbs) {
        const auto verb = static_cast<CairoVerb>(v);
        const int n = verb == CairoVerb::Curve ? 3 : verb == CairoVerb::Close ? 0 : 1;
        double q[6] = {};
        for (int i = 0; i < n; ++i, c += 2) {
            // Whole multiples of 1/256: cairo takes back the same fixed values.
            q[2 * i] = (p.coords[c] - baseX * 256) / 256.0;
            q[2 * i + 1] = (p.coords[c + 1] - baseY * 256) / 256.0;
        }
        AppendCairoElement(cr, verb, q);
    }
    cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
}

// The pixel box an entry covers: the points' box rounded out to pixels, one
// pixel more on each side.
Entry BoxOf(const FixedPath& p) {
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (size_t i = 0; i < p.coords.size(); i += 2) {
        minX = std::min(minX, p.coords[i]);
        maxX = std::max(maxX, p.coords[i]);
        minY = std::min(minY, p.coords[i + 1]);
        maxY = std::max(maxY, p.coords[i + 1]);
    }
    Entry e;
    e.left = (minX >> 8) - 1;
    e.top = (minY >> 8) - 1;
    e.width = ((maxX + 255) >> 8) + 1 - e.left;
    e.height = ((maxY + 255) >> 8) + 1 - e.top;
    return e;
}

// Renders the outline (fixed coordinates relative to its origin pixel) over
// the background word into the box and notes the pixels it covers.
Entry Render(const FixedPath& p, Entry e, uint32_t argb, uint32_t background, bool evenOdd) {

    e.pixels.assign(size_t(e.width) * size_t(e.height), background);
    cairo_surface_t* picture = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(e.pixels.data()), CAIRO_FORMAT_ARGB32, e.width, e.height, e.width * 4);
    FillOn(picture, p, e.left, e.top, e.width, e.height, argb, evenOdd);
    cairo_surface_destroy(picture);

    // Coverage alone, on an alpha surface (created clear).
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, e.width, e.height);
    FillOn(mask, p, e.left, e.top, e.width, e.height, 0xFF000000u, evenOdd);
    const unsigned char* m = cairo_image_surface_get_data(mask);
    const size_t maskStride = static_cast<size_t>(cairo_image_surface_get_stride(mask));
    e.covered.assign(e.pixels.size(), 0);
    for (int32_t y = 0; y < e.height; ++y) {
        for (int32_t x = 0; x < e.width; ++x) {
            const size_t i = size_t(y) * size_t(e.width) + size_t(x);
            if (e.pixels[i] != background) {
                e.covered[i] = 2;
            } else if (m != nullptr && m[size_t(y) * maskStride + size_t(x)] != 0) {
                e.covered[i] = 1;
            }
        }
    }
    cairo_surface_destroy(mask);
    return e;
}

}  // namespace

bool FillGlyphFromCache(Canvas& canvas, const Path& path, const Paint& paint) {
    if (paint.style != PaintStyle::Fill || !paint.antiAlias || paint.shader || paint.colorFilter || paint.pathEffect ||
        paint.blendMode != BlendMode::SrcOver) {
        return false;
    }
    const Matrix& m = canvas.TotalMatrix();
    if (m.scaleX != 1 || m.scaleY != 1 || m.skewX != 0 || m.skewY != 0 || !std::isfinite(m.transX) ||
        !std::isfinite(m.transY)) {
        return false;
    }
    const Region& clip = canvas.DeviceClip();
    if (path.IsEmpty() || !path.IsFinite() || IsInverse(path.GetFillType()) || !clip.IsRect()) return false;

    // Scratch kept per thread: the path and key of every glyph reuse it.
    static thread_local FixedPath fixed;
    static thread_local Key key;
    fixed.verbs.clear();
    fixed.coords.clear();
    if (!ToFixed(path, m.transX, m.transY, fixed) || fixed.verbs.front() != static_cast<int32_t>(CairoVerb::Move)) {
        return false;
    }
    const int32_t ox = fixed.coords[0] >> 8, oy = fixed.coords[1] >> 8;
    for (size_t i = 0; i < fixed.coords.size(); i += 2) {
        fixed.coords[i] -= ox * 256;
        fixed.coords[i + 1] -= oy * 256;
    }
    // The background: the word at the first point's pixel.
    Bitmap& target = canvas.Target();
    const IRect clipBox = clip.Bounds();
    if (!clipBox.Contains(ox, oy)) return false;
    const uint32_t background = target.Row(oy)[ox];
    const bool evenOdd = IsEvenOdd(path.GetFillType());

    key.resize(4 + fixed.verbs.size() + fixed.coords.size());
    char32_t* k = key.data();
    *k++ = Word(static_cast<int32_t>(paint.color));
    *k++ = Word(static_cast<int32_t>(background));
    *k++ = evenOdd ? 1 : 0;
    *k++ = Word(static_cast<int32_t>(fixed.verbs.size()));
    for (const int32_t v : fixed.verbs) *k++ = Word(v);
    for (const int32_t c : fixed.coords) *k++ = Word(c);

    auto it = cache.entries.find(key);
    if (it == cache.entries.end()) {
        // Glyphs of caption sizes only: a large outline is filled as it is.
        const Entry box = BoxOf(fixed);
        if (box.width > kMaxSide || box.height > kMaxSide) return false;
        Entry e = Render(fixed, box, paint.color, background, evenOdd);
        const size_t size = e.pixels.size() * 5 + key.size() * 4 + 64;
        if (cache.bytes + size > Cache::kMaxBytes) {
            cache.entries.clear();
            cache.bytes = 0;
        }
        cache.bytes += size;
        it = cache.entries.emplace(key, std::move(e)).first;
    }
    const Entry& e = it->second;
    const int32_t left = ox + e.left, top = oy + e.top;
    if (left < clipBox.left || top < clipBox.top || left + e.width > clipBox.right || top + e.height > clipBox.bottom) {
        return false;
    }
    // Every covered pixel must hold the background the entry was drawn on.
    for (int32_t y = 0; y < e.height; ++y) {
        const uint32_t* row = target.Row(top + y) + left;
        const size_t base = size_t(y) * size_t(e.width);
        for (int32_t x = 0; x < e.width; ++x) {
            if (e.covered[base + size_t(x)] != 0 && row[x] != background) return false;
        }
    }
    for (int32_t y = 0; y < e.height; ++y) {
        uint32_t* row = target.Row(top + y) + left;
        const size_t base = size_t(y) * size_t(e.width);
        for (int32_t x = 0; x < e.width; ++x) {
            if (e.covered[base + size_t(x)] == 2) row[x] = e.pixels[base + size_t(x)];
        }
    }
    target.NotifyPixelsChanged();
    return true;
}

}  // namespace zelkar::raster
