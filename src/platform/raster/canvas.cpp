#include "platform/raster/canvas.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/raster/cairo_path.hpp"

namespace zelkar::raster {

namespace {

cairo_matrix_t ToCairo(const Matrix& m) { return {m.scaleX, m.skewY, m.skewX, m.scaleY, m.transX, m.transY}; }

void AppendPath(cairo_t* cr, const Path& path) {
    cairo_new_path(cr);
    ForEachCairoElement(path, [cr](CairoVerb verb, const double* q, int) { AppendCairoElement(cr, verb, q); });
}

void SetSolid(cairo_t* cr, uint32_t argb) { SetCairoSolid(cr, argb); }

// Clips cr to the region (device pixels, identity matrix). False when nothing is left.
bool ClipTo(cairo_t* cr, const Region& region) {
    if (region.IsEmpty()) return false;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    for (const IRect& r : region.Rects()) cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
    cairo_restore(cr);
    cairo_clip(cr);
    return true;
}

IRect RoundOut(const Rect& r, const IRect& limit) {
    if (!std::isfinite(r.left) || !std::isfinite(r.top) || !std::isfinite(r.right) || !std::isfinite(r.bottom)) {
        return limit;
    }
    auto lo = [](float v, int32_t a, int32_t b) {
        return static_cast<int32_t>(std::clamp(std::floor(double{v}), static_cast<double>(a), static_cast<double>(b)));
    };
    auto hi = [](float v, int32_t a, int32_t b) {
        return static_cast<int32_t>(std::clamp(std::ceil(double{v}), static_cast<double>(a), static_cast<double>(b)));
    };
    return {lo(r.left, limit.left, limit.right), lo(r.top, limit.top, limit.bottom),
            hi(r.right, limit.left, limit.right), hi(r.bottom, limit.top, limit.bottom)};
}

cairo_line_cap_t ToCairo(StrokeCap c) {
    switch (c) {
        case StrokeCap::Butt: return CAIRO_LINE_CAP_BUTT;
        case StrokeCap::Round: return CAIRO_LINE_CAP_ROUND;
        case StrokeCap::Square: return CAIRO_LINE_CAP_SQUARE;
    }
    return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t ToCairo(StrokeJoin j) {
    switch (j) {
        case StrokeJoin::Miter: return CAIRO_LINE_JOIN_MITER;
        case StrokeJoin::Round: return CAIRO_LINE_JOIN_ROUND;
        case StrokeJoin::Bevel: return CAIRO_LINE_JOIN_BEVEL;
    }
    return CAIRO_LINE_JOIN_MITER;
}

// ceil(v - 0.5) clamped to [lo, hi]: the centre rule's first pixel at or
// after v. ceil(clamp(t)) is clamp(ceil(t)) for whole bounds; the truncation
// rounds up by hand (std::ceil is a library call on baseline x86-64).
int32_t FirstPixel(double v, int32_t lo, int32_t hi) {
    const double t = std::clamp(v - 0.5, static_cast<double>(lo), static_cast<double>(hi));
    const auto i = static_cast<int32_t>(t);
    return static_cast<double>(i) < t ? i + 1 : i;
}

}  // namespace

Canvas::Canvas(Bitmap& target) : target_(target), clip_(IRect{0, 0, target.Width(), target.Height()}) {}

Canvas::~Canvas() { target_.Flush(); }

void Canvas::Clear(uint32_t argb) {
    // Opaque and fully transparent colours are stored as they are (cairo's
    // source copy gives the same words); others go through cairo.
    const uint32_t alpha = argb >> 24;
    if (alpha == 0xFF || alpha == 0) {
        const uint32_t stored = alpha == 0 ? 0u : argb;
        const uint32_t byte = stored & 0xFF;
        const IRect all = DeviceBounds();
        if (stored == byte * 0x01010101u && clip_.IsRect() && clip_.Bounds() == all && !all.IsEmpty()) {
            // White or transparent over the whole picture: a memset of the
            // first row, the others deferred until they are needed (where the
            // bitmap allows it), or of every row (one call when contiguous).
            const bool defer = target_.CanDeferRows();
            unsigned char* data = defer ? reinterpret_cast<unsigned char*>(target_.FirstRowKeepingDeferral())
                                        : cairo_image_surface_get_data(target_.Surface());
            const size_t stride = static_cast<size_t>(target_.Stride());
            const size_t rowBytes = static_cast<size_t>(all.Width()) * 4;
            const size_t rows = defer ? 1 : static_cast<size_t>(all.Height());
            if (stride == rowBytes) {
                std::memset(data, static_cast<int>(byte), rowBytes * rows);
            } else {
                for (size_t y = 0; y < rows; ++y) std::memset(data + y * stride, static_cast<int>(byte), rowBytes);
            }
            target_.NotifyPixelsChanged();
            if (defer) {
                target_.DeferRowsAfterFirst(static_cast<int>(byte));
            } else {
                target_.SetRowsAlike();
            }
            return;
        }
        FillClipped(all, stored);
        if (clip_.IsRect() && clip_.Bounds() == all) target_.SetRowsAlike();
        return;
    }
    cairo_t* cr = cairo_create(target_.Surface());
    if (ClipTo(cr, clip_)) {
        SetSolid(cr, argb);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(target_.Surface());
}

int Canvas::Save() {
    const int before = SaveCount();
    stack_.push_back({matrix_, clip_});
    return before;
}

void Canvas::Restore() {
    if (stack_.empty()) return;
    matrix_ = stack_.back().matrix;
    clip_ = std::move(stack_.back().clip);
    stack_.pop_back();
}

void Canvas::RestoreToCount(int count) {
    while (SaveCount() > std::max(count, 1)) Restore();
}

void Canvas::Translate(float dx, float dy) { matrix_ = matrix_ * Matrix::Translate(dx, dy); }
void Canvas::Scale(float sx, float sy) { matrix_ = matrix_ * Matrix::Scale(sx, sy); }
void Canvas::Concat(const Matrix& m) { matrix_ = matrix_ * m; }
void Canvas::SetMatrix(const Matrix& m) { matrix_ = m; }

void Canvas::ClipPath(const Path& path, ClipOp op, bool /*antiAlias*/) {
    const Region area = Rasterize(path.Transformed(matrix_), DeviceBounds());
    clip_.Op(area, op);
    clip_.Op(DeviceBounds(), RegionOp::Intersect);
}

void Canvas::ClipRect(const Rect& rect, ClipOp op, bool antiAlias) {
    Path p;
    p.AddRect(rect);
    ClipPath(p, op, antiAlias);
}

void Canvas::ClipRegion(const Region& region, ClipOp op) {
    clip_.Op(region, op);
    clip_.Op(DeviceBounds(), RegionOp::Intersect);
}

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

void Canvas::DrawLine(float x0, float y0, float x1, float y1, const Paint& paint) {
    Path p;
    p.MoveTo(x0, y0).LineTo(x1, y1);
    Draw(p, paint, nullptr, Shape::Stroke);
}

void Canvas::DrawPath(const Path& path, const Paint& paint) {
    if (paint.style != PaintStyle::Stroke) Draw(path, paint, nullptr, Shape::Fill);
    if (paint.style != PaintStyle::Fill) Draw(path, paint, nullptr, Shape::Stroke);
}

void Canvas::DrawPaint(const Paint& paint) {
    Path everything;
    everything.SetFillType(FillType::InverseWinding);
    Draw(everything, paint, nullptr, Shape::Fill);
}

void Canvas::DrawImageRect(const Bitmap& image, const Rect& src, const Rect& dst, const Sampling& sampling,
                           const Paint* paint) {
    if (src.IsEmpty() || dst.IsEmpty()) return;
    cairo_surface_t* surface = cairo_surface_reference(image.Surface());
    if (surface == target_.Surface()) {
        // Drawing a bitmap onto itself reads from a snapshot.
        cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.Width(), image.Height());
        cairo_t* cr = cairo_create(copy);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        surface = copy;
    }
    double sx = src.left, sy = src.top;
    const bool whole = src.left >= 0 && src.top >= 0 && src.right <= image.Width() && src.bottom <= image.Height();
    const bool integral = src.left == std::floor(src.left) && src.top == std::floor(src.top) &&
                          src.right == std::floor(src.right) && src.bottom == std::floor(src.bottom);
    if (whole && integral && !(src.left == 0 && src.top == 0 && src.right == image.Width() &&
                               src.bottom == image.Height())) {
        cairo_surface_t* sub = cairo_surface_create_for_rectangle(surface, src.left, src.top, src.Width(), src.Height());
        cairo_surface_destroy(surface);
        surface = sub;
        sx = sy = 0;
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, ToCairoFilter(sampling));
    const double kx = double{src.Width()} / dst.Width(), ky = double{src.Height()} / dst.Height();
    const cairo_matrix_t pm{kx, 0, 0, ky, sx - dst.left * kx, sy - dst.top * ky};
    cairo_pattern_set_matrix(pattern, &pm);

    Paint p = paint ? *paint : Paint{};
    p.shader.reset();
    p.pathEffect.reset();
    p.style = PaintStyle::Fill;
    Path rect;
    rect.AddRect(dst);
    Draw(rect, p, pattern, Shape::Fill);
    cairo_pattern_destroy(pattern);
}

void Canvas::DrawBitmap(const Bitmap& image, float x, float y, const Paint* paint) {
    const Rect src{0, 0, float(image.Width()), float(image.Height())};
    DrawImageRect(image, src, Rect::FromXYWH(x, y, float(image.Width()), float(image.Height())), Sampling{}, paint);
}

void Canvas::Draw(const Path& path, const Paint& paint, cairo_pattern_t* imagePattern, Shape shape) {
    if (clip_.IsEmpty() || !path.IsFinite() || !matrix_.Invert(nullptr)) return;  // nothing drawable
    if (shape == Shape::Stroke && !std::isfinite(paint.strokeWidth)) return;
    DrawOne(path, paint, imagePattern, shape);
    cairo_surface_flush(target_.Surface());
}

void Canvas::DrawOne(const Path& path, const Paint& paint, cairo_pattern_t* imagePattern, Shape shape) {
    const IRect clipBounds = clip_.Bounds();
    // Device area the draw can touch.
    IRect limit = clipBounds;
    if (!(shape == Shape::Fill && IsInverse(path.GetFillType()))) {
        if (path.IsEmpty()) return;
        float margin = 1;
        if (shape == Shape::Stroke) {
            const double scale = std::max(std::hypot(matrix_.scaleX, matrix_.skewY), std::hypot(matrix_.skewX, matrix_.scaleY));
            const double join = paint.join == StrokeJoin::Miter ? std::max(1.0f, paint.miterLimit) : 1.0;
            margin += static_cast<float>(std::min(1e9, paint.strokeWidth * 0.5 * std::max(join, 1.5) * scale)) + 1;
        }
        Rect b = matrix_.MapRect(path.Bounds());
        b = {b.left - margin, b.top - margin, b.right + margin, b.bottom + margin};
        limit = RoundOut(b, clipBounds);
        if (limit.IsEmpty()) return;
    }
    Region drawClip = clip_;
    drawClip.Op(limit, RegionOp::Intersect);
    if (drawClip.IsEmpty()) return;

    cairo_pattern_t* base = nullptr;
    if (imagePattern) {
        base = cairo_pattern_reference(imagePattern);
    } else if (paint.shader) {
        base = paint.shader->MakePattern();
        if (!base) return;  // nothing drawable (singular local matrix)
    }

    cairo_t* cr = cairo_create(target_.Surface());
    ClipTo(cr, drawClip);
    const cairo_matrix_t cm = ToCairo(matrix_);
    cairo_set_matrix(cr, &cm);

    // Source: colour or shader, then paint alpha and colour filter.
    if (base) {
        cairo_set_source(cr, base);
    } else {
        SetSolid(cr, paint.color);
    }
    if (paint.colorFilter || (base && paint.Alpha() < 255)) {
        cairo_push_group(cr);
        if (base) {
            cairo_set_source(cr, base);
            cairo_paint_with_alpha(cr, paint.Alpha() / 255.0);
        } else {
            SetSolid(cr, paint.color);
            cairo_paint(cr);
        }
        cairo_pattern_t* group = cairo_pop_group(cr);
        cairo_surface_t* gs = nullptr;
        if (paint.colorFilter && cairo_pattern_get_surface(group, &gs) == CAIRO_STATUS_SUCCESS &&
            cairo_surface_get_type(gs) == CAIRO_SURFACE_TYPE_IMAGE) {
            cairo_surface_flush(gs);
            paint.colorFilter->Apply(gs);
            cairo_surface_mark_dirty(gs);
        }
        cairo_set_source(cr, group);
        cairo_pattern_destroy(group);
    }
    if (base) cairo_pattern_destroy(base);

    // Blend: modes that cairo would apply outside the shape are computed into
    // a group over the destination and then copied through the shape.
    if (IsUnboundedInCairo(paint.blendMode)) {
        cairo_pattern_t* src = cairo_pattern_reference(cairo_get_source(cr));
        cairo_push_group(cr);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, target_.Surface(), 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_set_source(cr, src);
        cairo_set_operator(cr, ToCairoOperator(paint.blendMode));
        cairo_paint(cr);
        cairo_pattern_t* blended = cairo_pop_group(cr);
        cairo_set_source(cr, blended);
        cairo_pattern_destroy(blended);
        cairo_pattern_destroy(src);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    } else {
        cairo_set_operator(cr, ToCairoOperator(paint.blendMode));
    }

    if (shape == Shape::Fill) {
        if (!paint.antiAlias) {
            Region covered = Rasterize(path.Transformed(matrix_), limit);
            covered.Op(drawClip, RegionOp::Intersect);
            cairo_identity_matrix(cr);
            cairo_new_path(cr);
            for (const IRect& r : covered.Rects()) cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            cairo_fill(cr);
        } else if (!IsInverse(path.GetFillType())) {
            AppendPath(cr, path);
            cairo_set_fill_rule(cr, IsEvenOdd(path.GetFillType()) ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
            cairo_fill(cr);
        } else {
            // Coverage of the outside: full mask with the shape cleared out of it.
            cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, limit.Width(), limit.Height());
            cairo_t* mc = cairo_create(mask);
            cairo_set_source_rgba(mc, 0, 0, 0, 1);
            cairo_paint(mc);
            cairo_set_operator(mc, CAIRO_OPERATOR_CLEAR);
            cairo_translate(mc, -limit.left, -limit.top);
            cairo_transform(mc, &cm);
            AppendPath(mc, path);
            cairo_set_fill_rule(mc, IsEvenOdd(path.GetFillType()) ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            cairo_fill(mc);
            cairo_destroy(mc);
            cairo_identity_matrix(cr);
            cairo_mask_surface(cr, mask, limit.left, limit.top);
            cairo_surface_destroy(mask);
        }
    } else {
        std::vector<PathEffect::Dash> dashes;
        if (paint.pathEffect) paint.pathEffect->Collect(dashes);
        if (dashes.empty()) dashes.push_back({});
        // Dash lengths beyond what cairo's stroker holds in device space (it
        // fails inside on them) are longer than any picture: drawn solid.
        const double scale = std::max(std::hypot(matrix_.scaleX, matrix_.skewY), std::hypot(matrix_.skewX, matrix_.scaleY));
        // A stroke wider than twice the span of the path and the area it can
        // touch covers that area alike; cairo's time grows with the width.
        const Rect b = matrix_.MapRect(path.Bounds());
        const double spanX = std::max<double>(b.right, limit.right) - std::min<double>(b.left, limit.left);
        const double spanY = std::max<double>(b.bottom, limit.bottom) - std::min<double>(b.top, limit.top);
        const double reach = std::min(2 * std::hypot(spanX, spanY) + 4, double{1 << 17});
        const double lineWidth = paint.strokeWidth * scale > reach ? reach / scale : double{paint.strokeWidth};
        for (PathEffect::Dash& d : dashes) {
            const bool fits = std::all_of(d.intervals.begin(), d.intervals.end(),
                                          [scale](double v) { return v * scale <= 1e9; });
            if (!fits) d.intervals.clear();
        }
        for (const PathEffect::Dash& d : dashes) {
            cairo_save(cr);
            AppendPath(cr, path);
            if (paint.strokeWidth <= 0) {
                cairo_identity_matrix(cr);  // hairline: one device pixel wide
                cairo_set_line_width(cr, 1);
            } else {
                cairo_set_line_width(cr, lineWidth);
            }
            cairo_set_line_cap(cr, ToCairo(paint.cap));
            cairo_set_line_join(cr, ToCairo(paint.join));
            cairo_set_miter_limit(cr, std::max(1.0f, paint.miterLimit));
            if (!d.intervals.empty()) cairo_set_dash(cr, d.intervals.data(), static_cast<int>(d.intervals.size()), d.phase);
            cairo_set_antialias(cr, paint.antiAlias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
    }
    cairo_destroy(cr);
}

}  // namespace zelkar::raster
