/*
 * Rebuilds quadratic glyph contours as closed figures of one-point polylines and Bezier segments.
 * The points are copied into a Walk, and a single loop steps through positions, where the position
 * after a contour's last point stands for its first point again. That closing position ends the
 * figure and is at the same time the index where the next contour starts.
 */
#include "graphics/glyph_outline_converter.hpp"

#include <cmath>
#include <vector>

#include "util/numeric.hpp"

namespace zelkar::graphics {

namespace {

struct Walk {
    std::vector<GlyphOutlinePoint> pts;
    // Set for contour starts, which are then reached by a straight line when handled, even if they
    // are off the curve.
    std::vector<bool> marked;
    size_t contourStart = 0;

    size_t Count() const { return pts.size(); }
    // A handled position closes the contour when the point before it ends
    // one: it then stands for the contour's first point.
    bool IsClosing(size_t k) const { return k > 0 && k <= pts.size() && pts[k - 1].endOfContour; }
    // The point at a position (the contour's first point for a closing one)
    // and whether it is marked.
    GlyphOutlinePoint At(size_t k, bool& mark) {
        if (IsClosing(k)) {
            mark = true;
            return pts[contourStart];
        }
        mark = marked[k];
        return pts[k];
    }
};

PointF ToPoint(const GlyphOutlinePoint& p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

}  // namespace

std::shared_ptr<PathItem> GlyphOutlineConverter::ToPathItem(std::span<const GlyphOutlinePoint> points, bool flip) {
    auto geometry = std::make_shared<PathGeometry>();
    auto item = std::make_shared<PathItem>(geometry, nullptr, nullptr);
    if (points.empty()) return item;
    Walk w;
    w.pts.assign(points.begin(), points.end());
    if (flip) {
        for (auto& p : w.pts) p.y = -p.y;
    }
    w.marked.assign(w.pts.size(), false);
    w.marked[0] = true;

    auto figure = std::make_unique<PathFigure>();
    figure->AddSegment(std::make_unique<PolylineSegment>(std::vector<PointF>{ToPoint(w.pts[0])}));
    GlyphOutlinePoint prev = w.pts[0];
    // Moving the figure into the geometry leaves the pointer empty, so a new figure is made each
    // time.
    auto closeFigure = [&] {
        if (figure->SegmentCount() > 0) {
            figure->closed = true;
            geometry->AddFigure(std::move(figure));
        }
        figure = std::make_unique<PathFigure>();
    };
    // After a closing position the next real point starts the next contour.
    auto startNext = [&](size_t k) -> bool {
        if (k >= w.Count()) return false;
        w.contourStart = k;
        w.marked[k] = true;
        prev = w.pts[k];
        return true;
    };

    const size_t n = w.Count();
    size_t k = 1;
    // For three on-curve points with the end flag on the last, positions 1 and 2 add lines,
    // position 3 adds the line back to point 0 and closes the figure.
    while (k < n || (k == n && w.IsClosing(n))) {
        bool hMark = false;
        const GlyphOutlinePoint h = w.At(k, hMark);
        size_t last = k;
        if (h.onCurve || hMark) {
            figure->AddSegment(std::make_unique<PolylineSegment>(std::vector<PointF>{ToPoint(h)}));
            prev = h;
        } else {
            const size_t fk = k + 1;
            const bool haveF = fk < n || (fk == n && w.IsClosing(n));
            bool fMark = false;
            // When no point follows an off-curve one, the curve ends at the contour's start.
            const GlyphOutlinePoint f = haveF ? w.At(fk, fMark) : w.pts[w.contourStart];
            if (f.onCurve) {
                figure->AddSegment(BezierSegment::FromQuadratic(ToPoint(prev), ToPoint(h), ToPoint(f)));
                prev = f;
                last = fk;
            } else {
                // Two off-curve points in a row imply an on-curve point halfway: x = 10 and x = 20
                // give 15. last stays at k, so the second control point is handled in the next
                // round.
                GlyphOutlinePoint m = h;
                m.x = h.x + RoundToInt32((static_cast<double>(f.x) - h.x) * 0.5);
                m.y = h.y + RoundToInt32((static_cast<double>(f.y) - h.y) * 0.5);
                m.onCurve = true;
                figure->AddSegment(BezierSegment::FromQuadratic(ToPoint(prev), ToPoint(h), ToPoint(m)));
                prev = m;
            }
        }
        k = last + 1;
        if (w.IsClosing(last)) {
            closeFigure();
            if (!startNext(last)) break;
            k = last + 1;
        }
    }
    if (figure->SegmentCount() > 0) {
        // Reached when the last contour has no end flag: it gets the line back to its start here.
        if (!w.pts.back().endOfContour) {
            figure->AddSegment(std::make_unique<PolylineSegment>(std::vector<PointF>{ToPoint(w.pts[w.contourStart])}));
        }
        closeFigure();
    }
    return item;
}

}  // namespace zelkar::graphics
