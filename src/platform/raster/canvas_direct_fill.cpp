// Rectangles that a canvas fills straight into the pixels: opaque solid fills
// under matrices without turn or with quarter turns, clipped box by box.
#include "platform/raster/canvas.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace zelkar::raster {

namespace {

// ceil(v - 0.5) clamped to [lo, hi]: the centre rule's first pixel at or
// after v. ceil(clamp(t)) is clamp(ceil(t)) for whole bounds; the truncation
// rounds up by hand (std::ceil is a library call on baseline x86-64).
int32_t FirstPixel(double v, int32_t lo, int32_t hi) {
    const double t = std::clamp(v - 0.5, static_cast<double>(lo), static_cast<double>(hi));
    const auto i = static_cast<int32_t>(t);
    return static_cast<double>(i) < t ? i + 1 : i;
}

}  // namespace

void Canvas::DrawRect(const Rect& rect, const Paint& paint) {
    if (rect.IsEmpty() && paint.style == PaintStyle::Fill) return;  // empty or inverted: nothing
    if (FillRectDirect(rect, paint)) return;
    Path p;
    p.AddRect(rect);
    DrawPath(p, paint);
}

bool Canvas::FillsDirect(const Paint& paint) const {
    if (paint.style != PaintStyle::Fill || paint.antiAlias || paint.shader || paint.colorFilter ||
        paint.Alpha() != 0xFF || (paint.blendMode != BlendMode::SrcOver && paint.blendMode != BlendMode::Src)) {
        return false;
    }
    const Matrix& m = matrix_;
    const bool scaled = m.skewX == 0 && m.skewY == 0;
    const bool turned = m.scaleX == 0 && m.scaleY == 0;
    return scaled || turned;
}

std::optional<IRect> Canvas::DirectArea(const Rect& rect) const {
    // Two opposite corners mapped as the path's points are: under these
    // matrices they give every edge of the mapped rectangle.
    const Matrix& m = matrix_;
    const Point a = m.Map({rect.left, rect.top});
    const Point b = m.Map({rect.right, rect.bottom});
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return std::nullopt;
    // Centre rule: columns [ceil(left - 0.5), ceil(right - 0.5)), rows alike.
    const IRect bounds = DeviceBounds();
    auto first = [](double v, int32_t lo, int32_t hi) { return FirstPixel(v, lo, hi); };
    return IRect{first(std::min(a.x, b.x), bounds.left, bounds.right),
                 first(std::min(a.y, b.y), bounds.top, bounds.bottom),
                 first(std::max(a.x, b.x), bounds.left, bounds.right),
                 first(std::max(a.y, b.y), bounds.top, bounds.bottom)};
}

bool Canvas::FillRectDirect(const Rect& rect, const Paint& paint) {
    if (!FillsDirect(paint)) return false;
    const std::optional<IRect> area = DirectArea(rect);
    if (!area) return false;
    if (clip_.IsEmpty() || !matrix_.Invert(nullptr)) return true;  // nothing drawable
    FillClipped(*area, paint.color);
    return true;
}

void Canvas::FillRects(std::span<const Rect> rects, const Paint& paint) {
    if (!FillsDirect(paint)) {
        for (const Rect& r : rects) DrawRect(r, paint);
        return;
    }
    const bool drawable = !clip_.IsEmpty() && matrix_.Invert(nullptr);
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(clip_.Native()), &n);
    if (drawable && n == 1 && matrix_.skewX == 0 && matrix_.skewY == 0) {
        FillRowsOfRects(rects, paint, boxes[0]);
        return;
    }
    bool changed = false;
    for (const Rect& rect : rects) {
        if (rect.IsEmpty()) continue;  // empty or inverted: nothing
        const std::optional<IRect> area = DirectArea(rect);
        if (!area) {
            // The general path reads the pixels: hand it what was written.
            if (changed) target_.NotifyPixelsChanged();
            changed = false;
            DrawRect(rect, paint);
            continue;
        }
        if (drawable) changed = FillBoxes(*area, paint.color, boxes, n) || changed;
    }
    if (changed) target_.NotifyPixelsChanged();
}

void Canvas::FillRowsOfRects(std::span<const Rect> rects, const Paint& paint, const pixman_box32_t& clip) {
    // Under a matrix without skew a rectangle's columns depend on its left
    // and right only and its rows on its top and bottom only: rectangles of
    // one row of bars share their rows, which are then filled left to right
    // one pixel row after another. Mapped as DirectArea maps them.
    const Matrix& m = matrix_;
    const IRect bounds = DeviceBounds();
    // Rows known alike need no comparison: each takes the first one's
    // pixels. They stay alike while every group fills all of them.
    // Deferred rows stay so while every group covers all rows: only the
    // first row is filled.
    bool alike = target_.RowsAlike();
    bool deferred = target_.RowsDeferred();
    unsigned char* data = deferred ? reinterpret_cast<unsigned char*>(target_.FirstRowKeepingDeferral())
                                   : cairo_image_surface_get_data(target_.Surface());
    auto writeDeferred = [&] {
        if (deferred) target_.WriteDeferredRows();
        deferred = false;
    };
    const size_t stride = static_cast<size_t>(target_.Stride());
    std::array<std::pair<int32_t, int32_t>, 64> spans;
    bool changed = false;
    size_t i = 0;
    while (i < rects.size()) {
        const Rect& first = rects[i];
        if (first.IsEmpty()) {
            ++i;
            continue;
        }
        // The rows of the group: every rectangle with this top and bottom next in line.
        const float top = first.top, bottom = first.bottom;
        const float ya = m.skewY * first.left + m.scaleY * top + m.transY;
        const float yb = m.skewY * first.right + m.scaleY * bottom + m.transY;
        if (!std::isfinite(ya) || !std::isfinite(yb)) {
            if (changed) target_.NotifyPixelsChanged();
            changed = false;
            alike = false;
            writeDeferred();
            DrawRect(first, paint);  // not finite: the general path
            ++i;
            continue;
        }
        const int32_t y0 = std::max(FirstPixel(std::min(ya, yb), bounds.top, bounds.bottom), clip.y1);
        const int32_t y1 = std::min(FirstPixel(std::max(ya, yb), bounds.top, bounds.bottom), clip.y2);
        size_t count = 0;
        size_t j = i;
        for (; j < rects.size() && count < spans.size(); ++j) {
            const Rect& r = rects[j];
            if (r.top != top || r.bottom != bottom || r.IsEmpty()) break;
            const float xa = m.scaleX * r.left + m.skewX * r.top + m.transX;
            const float xb = m.scaleX * r.right + m.skewX * r.bottom + m.transX;
            const float yr = m.skewY * r.left + m.scaleY * r.top + m.transY;
            const float ys = m.skewY * r.right + m.scaleY * r.bottom + m.transY;
            if (!std::isfinite(xa) || !std::isfinite(xb) || !std::isfinite(yr) || !std::isfinite(ys)) break;
            const int32_t x0 = std::max(FirstPixel(std::min(xa, xb), bounds.left, bounds.right), clip.x1);
            const int32_t x1 = std::min(FirstPixel(std::max(xa, xb), bounds.left, bounds.right), clip.x2);
            if (x0 < x1) spans[count++] = {x0, x1};
        }
        if (j == i) {
            // The first rectangle itself stopped the group: not finite.
            if (changed) target_.NotifyPixelsChanged();
            changed = false;
            alike = false;
            writeDeferred();
            DrawRect(first, paint);
            ++i;
            continue;
        }
        if (count > 0 && y0 < y1) {
            auto fillRow = [&](uint32_t* row) {
                for (size_t k = 0; k < count; ++k) std::fill(row + spans[k].first, row + spans[k].second, paint.color);
            };
            int32_t from = spans[0].first, to = spans[0].second;
            for (size_t k = 1; k < count; ++k) {
                from = std::min(from, spans[k].first);
                to = std::max(to, spans[k].second);
            }
            // A row that held what the first row held across the spans'
            // extent ends as the filled first row there: copied, not refilled.
            const bool allRows = y0 == bounds.top && y1 == bounds.bottom;
            if (deferred && allRows) {
                fillRow(reinterpret_cast<uint32_t*>(data));
                changed = true;
                i = j;
                continue;
            }
            writeDeferred();
            uint32_t* first = reinterpret_cast<uint32_t*>(data + size_t(y0) * stride);
            const size_t extent = static_cast<size_t>(to - from);
            thread_local std::vector<uint32_t> before;
            if (y1 - y0 > 1 && !alike) before.assign(first + from, first + to);
            fillRow(first);
            for (int32_t y = y0 + 1; y < y1; ++y) {
                uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
                if (alike || std::memcmp(row + from, before.data(), extent * 4) == 0) {
                    std::memcpy(row + from, first + from, extent * 4);
                } else {
                    fillRow(row);
                }
            }
            changed = true;
            if (!allRows) alike = false;
        }
        i = j;
    }
    if (changed) target_.NotifyPixelsChanged();
    if (alike) target_.SetRowsAlike();
}

void Canvas::FillClipped(const IRect& area, uint32_t stored) {
    if (area.IsEmpty() || clip_.IsEmpty()) return;
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(clip_.Native()), &n);
    if (FillBoxes(area, stored, boxes, n)) target_.NotifyPixelsChanged();
}

bool Canvas::FillBoxes(const IRect& area, uint32_t stored, const pixman_box32_t* boxes, int count) {
    if (area.IsEmpty()) return false;
    bool changed = false;
    unsigned char* data = cairo_image_surface_get_data(target_.Surface());
    const size_t stride = static_cast<size_t>(target_.Stride());
    for (int i = 0; i < count; ++i) {
        const int32_t x0 = std::max(area.left, boxes[i].x1), x1 = std::min(area.right, boxes[i].x2);
        const int32_t y0 = std::max(area.top, boxes[i].y1), y1 = std::min(area.bottom, boxes[i].y2);
        if (x0 >= x1 || y0 >= y1) continue;
        for (int32_t y = y0; y < y1; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
            std::fill(row + x0, row + x1, stored);
        }
        changed = true;
    }
    return changed;
}

}  // namespace zelkar::raster
