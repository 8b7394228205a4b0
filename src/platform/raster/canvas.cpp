// Canvas state: clearing, the save/restore stack, the matrix and the clip.
#include "platform/raster/canvas.hpp"

#include <algorithm>
#include <cstring>

#include "platform/raster/cairo_path.hpp"
#include "platform/raster/canvas_internal.hpp"

namespace zelkar::raster {

namespace detail {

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

}  // namespace detail

using detail::ClipTo;
using detail::SetSolid;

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

}  // namespace zelkar::raster
