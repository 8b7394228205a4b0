// The general drawing of a canvas through cairo: lines, paths, paints,
// images and bitmaps, stroked or filled, with shaders and blend modes.
#include "platform/raster/canvas.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/raster/cairo_path.hpp"
#include "platform/raster/canvas_internal.hpp"

namespace zelkar::raster {

using detail::ClipTo;
using detail::SetSolid;

namespace {

// cairo_matrix_t lists its fields column by column (xx, yx, xy, yy, x0, y0), so skewY comes before
// skewX here. Swapping them would mirror every shear and turn.
cairo_matrix_t ToCairo(const Matrix& m) { return {m.scaleX, m.skewY, m.skewX, m.scaleY, m.transX, m.transY}; }

// Starts from an empty path, then adds the elements in user space. cairo maps each point by the
// matrix in force when it is added, so a later matrix change on cr does not move the path; the
// hairline stroke in DrawOne relies on this.
void AppendPath(cairo_t* cr, const Path& path) {
    cairo_new_path(cr);
    ForEachCairoElement(path, [cr](CairoVerb verb, const double* q, int) { AppendCairoElement(cr, verb, q); });
}

// Smallest whole-pixel box around r, held inside limit: 2.3 to 5.1 becomes 2 to 6. A rectangle
// wholly outside collapses to an empty box, as 120 to 130 against a limit of 0 to 100 gives 100 to
// 100. Non-finite edges give the whole limit, the cautious answer for a bound.
IRect RoundOut(const Rect& r, const IRect& limit) {
    if (!std::isfinite(r.left) || !std::isfinite(r.top) || !std::isfinite(r.right) || !std::isfinite(r.bottom)) {
        return limit;
    }
    // Clamped while still a double, because converting an out-of-range value to int32_t is
    // undefined.
    auto lo = [](float v, int32_t a, int32_t b) {
        return static_cast<int32_t>(std::clamp(std::floor(double{v}), static_cast<double>(a), static_cast<double>(b)));
    };
    auto hi = [](float v, int32_t a, int32_t b) {
        return static_cast<int32_t>(std::clamp(std::ceil(double{v}), static_cast<double>(a), static_cast<double>(b)));
    };
    return {lo(r.left, limit.left, limit.right), lo(r.top, limit.top, limit.bottom),
            hi(r.right, limit.left, limit.right), hi(r.bottom, limit.top, limit.bottom)};
}

// The return after the switch catches a value that no case names; butt is also cairo's own default
// cap.
cairo_line_cap_t ToCairo(StrokeCap c) {
    switch (c) {
        case StrokeCap::Butt: return CAIRO_LINE_CAP_BUTT;
        case StrokeCap::Round: return CAIRO_LINE_CAP_ROUND;
        case StrokeCap::Square: return CAIRO_LINE_CAP_SQUARE;
    }
    return CAIRO_LINE_CAP_BUTT;
}

// As for caps, an unnamed value falls back to cairo's default, the miter join.
cairo_line_join_t ToCairo(StrokeJoin j) {
    switch (j) {
        case StrokeJoin::Miter: return CAIRO_LINE_JOIN_MITER;
        case StrokeJoin::Round: return CAIRO_LINE_JOIN_ROUND;
        case StrokeJoin::Bevel: return CAIRO_LINE_JOIN_BEVEL;
    }
    return CAIRO_LINE_JOIN_MITER;
}

}  // namespace

void Canvas::DrawLine(float x0, float y0, float x1, float y1, const Paint& paint) {
    Path p;
    p.MoveTo(x0, y0).LineTo(x1, y1);
    Draw(p, paint, nullptr, Shape::Stroke);
}

// A style that is neither Fill nor Stroke passes both tests: the fill goes first and the stroke
// over it. They are separate draws, so a translucent paint blends twice where the stroke overlaps
// the fill.
void Canvas::DrawPath(const Path& path, const Paint& paint) {
    if (paint.style != PaintStyle::Stroke) Draw(path, paint, nullptr, Shape::Fill);
    if (paint.style != PaintStyle::Fill) Draw(path, paint, nullptr, Shape::Stroke);
}

// The path has no points and an inverse fill type, so its outside is everything. DrawOne exempts
// inverse fills from its empty-path exit and leaves their area at the clip bounds.
void Canvas::DrawPaint(const Paint& paint) {
    Path everything;
    everything.SetFillType(FillType::InverseWinding);
    Draw(everything, paint, nullptr, Shape::Fill);
}

void Canvas::DrawImageRect(const Bitmap& image, const Rect& src, const Rect& dst, const Sampling& sampling,
                           const Paint* paint) {
    // Also keeps the divisions by the dst size below from dividing by zero.
    if (src.IsEmpty() || dst.IsEmpty()) return;
    // The local variable owns one reference throughout. Each step that replaces the surface
    // releases the old one, so a single destroy is due once the pattern holds its own.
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
    // A src of whole pixels that is only part of the image gets a sub-surface, so that the pad
    // extend repeats the edge pixels of src and not its neighbours in the image. The sub-surface
    // starts at src's corner, hence sx and sy become 0. The full image needs none, since its edges
    // are already those of src.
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
    // A pattern matrix runs from user space to image space, the reverse of the drawing direction.
    // With src 0 to 100 and dst 20 to 220, kx is 0.5 and the offset 0 - 20 * 0.5 = -10, so x = 20
    // reads 0 and x = 220 reads 100.
    const double kx = double{src.Width()} / dst.Width(), ky = double{src.Height()} / dst.Height();
    const cairo_matrix_t pm{kx, 0, 0, ky, sx - dst.left * kx, sy - dst.top * ky};
    cairo_pattern_set_matrix(pattern, &pm);

    Paint p = paint ? *paint : Paint{};
    p.shader.reset();
    p.pathEffect.reset();
    p.style = PaintStyle::Fill;
    Path rect;
    rect.AddRect(dst);
    // Draw only borrows the pattern and may return without using it, so it is released here in
    // either case.
    Draw(rect, p, pattern, Shape::Fill);
    cairo_pattern_destroy(pattern);
}

// Equal sizes make both scale factors 1, so the pattern matrix is a plain shift by (-x, -y).
void Canvas::DrawBitmap(const Bitmap& image, float x, float y, const Paint* paint) {
    const Rect src{0, 0, float(image.Width()), float(image.Height())};
    DrawImageRect(image, src, Rect::FromXYWH(x, y, float(image.Width()), float(image.Height())), Sampling{}, paint);
}

// The common gate for cairo drawing. A singular matrix must stop here, since cairo_set_matrix
// would put the context into an error state. The flush at the end completes cairo's work in the
// pixel memory, which the direct rectangle fills access without cairo.
void Canvas::Draw(const Path& path, const Paint& paint, cairo_pattern_t* imagePattern, Shape shape) {
    if (clip_.IsEmpty() || !path.IsFinite() || !matrix_.Invert(nullptr)) return;  // nothing drawable
    if (shape == Shape::Stroke && !std::isfinite(paint.strokeWidth)) return;
    DrawOne(path, paint, imagePattern, shape);
    cairo_surface_flush(target_.Surface());
}

// Works in stages that depend on their order: bound the device area, clip to it, build the source
// with alpha and filter, resolve the blend mode, then put the result through the shape's coverage.
void Canvas::DrawOne(const Path& path, const Paint& paint, cairo_pattern_t* imagePattern, Shape shape) {
    const IRect clipBounds = clip_.Bounds();
    // Device area the draw can touch.
    IRect limit = clipBounds;
    if (!(shape == Shape::Fill && IsInverse(path.GetFillType()))) {
        if (path.IsEmpty()) return;
        float margin = 1;
        if (shape == Shape::Stroke) {
            // The longer of the two mapped unit axes converts the stroke's reach to device pixels.
            // The factor 1.5 covers square cap corners, which lie about 1.41 half-widths out.
            // Width 4, miter limit 4 and scale 2 give 4 * 0.5 * 4 * 2 = 16, and a margin of 18
            // with the two spare pixels.
            const double scale = std::max(std::hypot(matrix_.scaleX, matrix_.skewY), std::hypot(matrix_.skewX, matrix_.scaleY));
            const double join = paint.join == StrokeJoin::Miter ? std::max(1.0f, paint.miterLimit) : 1.0;
            margin += static_cast<float>(std::min(1e9, paint.strokeWidth * 0.5 * std::max(join, 1.5) * scale)) + 1;
        }
        Rect b = matrix_.MapRect(path.Bounds());
        b = {b.left - margin, b.top - margin, b.right + margin, b.bottom + margin};
        limit = RoundOut(b, clipBounds);
        if (limit.IsEmpty()) return;
    }
    // limit lies within the clip's bounds but may miss its boxes, as with a shape in the gap
    // between two of them. The tight clip also keeps the groups below small, since cairo sizes a
    // group by the clip extents.
    Region drawClip = clip_;
    drawClip.Op(limit, RegionOp::Intersect);
    if (drawClip.IsEmpty()) return;

    cairo_pattern_t* base = nullptr;
    if (imagePattern) {
        // Takes a reference so that both branches own base and one destroy below serves either.
        base = cairo_pattern_reference(imagePattern);
    } else if (paint.shader) {
        base = paint.shader->MakePattern();
        if (!base) return;  // nothing drawable (singular local matrix)
    }

    cairo_t* cr = cairo_create(target_.Surface());
    ClipTo(cr, drawClip);
    const cairo_matrix_t cm = ToCairo(matrix_);
    // Must precede cairo_set_source, which ties a pattern to the matrix in force at that moment.
    // Later switches to the identity matrix then leave the source in place.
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
            // The colour's alpha is already in the solid source, so it is painted plainly;
            // paint_with_alpha would apply it twice.
            SetSolid(cr, paint.color);
            cairo_paint(cr);
        }
        cairo_pattern_t* group = cairo_pop_group(cr);
        cairo_surface_t* gs = nullptr;
        if (paint.colorFilter && cairo_pattern_get_surface(group, &gs) == CAIRO_STATUS_SUCCESS &&
            cairo_surface_get_type(gs) == CAIRO_SURFACE_TYPE_IMAGE) {
            // The filter edits the pixels behind cairo's back: flush before it, mark dirty after
            // it.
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
        // Identity copies the target pixel for pixel. The restore must come before src is set
        // again, or src would be tied to the wrong matrix.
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
        // The group already holds the blended result, so it replaces the destination. cairo bounds
        // this operator by the shape, and pixels outside it stay as they were.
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
            // Maps user space to device and then to mask pixels; cairo applies the later call
            // first. With limit.left at 40, device column 43 lands in mask column 3, and
            // cairo_mask_surface adds the 40 back.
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
        // An entry without intervals means a solid line, so the loop below runs at least once.
        if (dashes.empty()) dashes.push_back({});
        // Dash lengths beyond what cairo's stroker holds in device space (it
        // fails inside on them) are longer than any picture: drawn solid.
        const double scale = std::max(std::hypot(matrix_.scaleX, matrix_.skewY), std::hypot(matrix_.skewX, matrix_.scaleY));
        // A stroke wider than twice the span of the path and the area it can
        // touch covers that area alike; cairo's time grows with the width.
        const Rect b = matrix_.MapRect(path.Bounds());
        const double spanX = std::max<double>(b.right, limit.right) - std::min<double>(b.left, limit.left);
        const double spanY = std::max<double>(b.bottom, limit.bottom) - std::min<double>(b.top, limit.top);
        // For spans of 300 and 400 the reach is 2 * 500 + 4 = 1004 device pixels. A width of 5000
        // at scale 2 exceeds it and becomes 1004 / 2 = 502 user units. The division is sound
        // because Draw has turned away singular matrices.
        const double reach = std::min(2 * std::hypot(spanX, spanY) + 4, double{1 << 17});
        const double lineWidth = paint.strokeWidth * scale > reach ? reach / scale : double{paint.strokeWidth};
        for (PathEffect::Dash& d : dashes) {
            // One interval over the limit clears the whole pattern: 6e8 at scale 2 is 1.2e9. A NaN
            // fails the comparison too.
            const bool fits = std::all_of(d.intervals.begin(), d.intervals.end(),
                                          [scale](double v) { return v * scale <= 1e9; });
            if (!fits) d.intervals.clear();
        }
        for (const PathEffect::Dash& d : dashes) {
            cairo_save(cr);
            // Added before the hairline branch resets the matrix, so the points keep their device
            // positions while the pen becomes one pixel wide. Dash lengths of a hairline then
            // count in device pixels too.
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
