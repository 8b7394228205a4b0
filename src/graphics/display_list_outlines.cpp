// Outlines for the display list renderer: path geometry walked into raster
// paths, and the glyph outlines of faces cached as path items.
#include "graphics/display_list_renderer.hpp"

#include <cmath>

#include "graphics/bmp_headers.hpp"
#include "graphics/clip_region.hpp"
#include "graphics/image.hpp"
#include "graphics/paints.hpp"
#include "platform/raster/typeface.hpp"
#include "util/errors.hpp"
#include "util/stream.hpp"
#include "util/text.hpp"
#include "util/unicode.hpp"

#include "graphics/display_list_renderer_internal.hpp"

namespace zelkar::graphics {

namespace detail {

// Joins surrogate pairs into single code points: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
// 0x1F600. A surrogate without its partner is passed on as its own value, so no input fails.
std::vector<int32_t> CodePoints(std::u16string_view text) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            out.push_back(0x10000 + ((int32_t{c} - 0xD800) << 10) + (int32_t{text[i + 1]} - 0xDC00));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace detail

using detail::CodePoints;

// ---- RasterPathWalker

raster::Path RasterPathWalker::ToPath(PathGeometry& geometry) {
    raster::Path path;
    RasterPathWalker walker(path);
    geometry.Accept(walker);
    return path;
}

// The raster move is put off until the first point arrives, because a figure has no start point
// apart from its segments.
bool RasterPathWalker::BeginFigure(PathFigure&) {
    figurePending_ = true;
    drawn_ = false;
    return true;
}

void RasterPathWalker::To(PointF p) {
    if (figurePending_) {
        path_.MoveTo(p.X, p.Y);
        figurePending_ = false;
    } else {
        path_.LineTo(p.X, p.Y);
    }
    drawn_ = true;
}

bool RasterPathWalker::VisitPolyline(PolylineSegment& segment) {
    for (const PointF& p : segment.points) To(p);
    return true;
}

bool RasterPathWalker::VisitBezier(BezierSegment& s) {
    // Brings the current point to p0, which CubicTo takes as its implied start. At the start of a
    // figure this is the move; later it is a line that bridges any gap to the previous segment.
    To(s.p0);
    path_.CubicTo(s.p1.X, s.p1.Y, s.p2.X, s.p2.Y, s.p3.X, s.p3.Y);
    return true;
}

bool RasterPathWalker::EndFigure(PathFigure& figure) {
    // Without the drawn_ test, a closed figure without points would issue a close that belongs to
    // no contour of its own.
    if (figure.closed && drawn_) path_.Close();
    return true;
}

// ---- GlyphOutlineCache

std::u16string GlyphOutlineCache::Key(const fonts::FontFace& face, int32_t codePoint) {
    // The decimal code point follows the face's outline key, so 'A' ends in "#65". Text size is
    // not part of the key.
    return face.GetOutlineKey() + u"#" + Utf8ToUtf16(std::to_string(codePoint));
}

std::unique_ptr<PathGeometry> GlyphOutlineCache::ToGeometry(const raster::Path& path) {
    auto geometry = std::make_unique<PathGeometry>();
    std::unique_ptr<PathFigure> figure;
    // Hands the finished figure to the geometry and leaves none current, so drawing verbs are
    // ignored until the next move. Figures without segments are dropped.
    auto flush = [&] {
        if (figure && figure->SegmentCount() > 0) geometry->AddFigure(std::move(figure));
        figure.reset();
    };
    path.Iterate(false, [&](const raster::Path::Segment& s) {
        const raster::Point* p = s.pts;
        switch (s.verb) {
            case raster::PathVerb::Move:
                flush();
                figure = std::make_unique<PathFigure>();
                // The start is kept as a polyline of one point, which RasterPathWalker turns back
                // into a move.
                figure->AddSegment(std::make_unique<PolylineSegment>(std::vector<PointF>{{p[0].x, p[0].y}}));
                break;
            case raster::PathVerb::Line:
                // Only the end point is added, since p[0] is the point where the previous segment
                // stopped.
                if (figure) figure->AddSegment(std::make_unique<PolylineSegment>(std::vector<PointF>{{p[1].x, p[1].y}}));
                break;
            case raster::PathVerb::Quad:
                if (figure) {
                    figure->AddSegment(BezierSegment::FromQuadratic({p[0].x, p[0].y}, {p[1].x, p[1].y},
                                                                    {p[2].x, p[2].y}));
                }
                break;
            case raster::PathVerb::Cubic:
                if (figure) {
                    figure->AddSegment(std::make_unique<BezierSegment>(PointF{p[0].x, p[0].y}, PointF{p[1].x, p[1].y},
                                                                       PointF{p[2].x, p[2].y}, PointF{p[3].x, p[3].y}));
                }
                break;
            case raster::PathVerb::Close:
                if (figure) figure->closed = true;
                flush();
                break;
        }
    });
    // A last contour that is left open has no close verb to flush it, so it is added here.
    flush();
    return geometry;
}

void GlyphOutlineCache::Fill(const fonts::FontFace& face, std::shared_ptr<raster::Typeface> typeface,
                             std::u16string_view text) {
    if (typeface == nullptr) return;
    // Outlines are taken at the fixed size kEm, which lets one cached item serve every text size.
    raster::Font em(std::move(typeface), kEm);
    for (int32_t c : CodePoints(text)) {
        const std::u16string key = Key(face, c);
        // Repeated characters, within this text or from earlier calls, reuse the stored outline.
        if (items_.count(key)) continue;
        const uint16_t glyph = em.CharToGlyph(c);
        if (glyph == 0) continue;  // no outline: drawn as nothing, still advancing
        auto geometry = std::shared_ptr<PathGeometry>(ToGeometry(em.GlyphPath(glyph, 0, 0)));
        // The item has neither pen nor brush: it carries only the shape, and the caller has to
        // supply the colour.
        items_[key] = std::make_shared<PathItem>(std::move(geometry), nullptr, nullptr);
    }
}

// Null means that Fill stored nothing for this character, for example because the face has no
// glyph for it. The item returned is shared with the cache, so changing it would change every
// later use.
std::shared_ptr<PathItem> GlyphOutlineCache::Find(const fonts::FontFace& face, int32_t codePoint) const {
    auto found = items_.find(Key(face, codePoint));
    return found == items_.end() ? nullptr : found->second;
}

}  // namespace zelkar::graphics
