#pragma once
// A drawing surface over one bitmap: a matrix and a pixel clip with a
// save/restore stack, and the draw operations of the graphics layer.
//
// Coverage rule: without anti-aliasing a fill covers exactly the pixels
// whose centres lie inside the shape (see Rasterize in region.hpp), so
// rectangles with fractional edges are pixel-exact; with anti-aliasing
// coverage is the area fraction. The clip is always a set of whole pixels.
// Paths with non-finite points and singular matrices draw nothing.

#include <cairo.h>

#include <optional>
#include <span>
#include <vector>

#include "platform/raster/bitmap.hpp"
#include "platform/raster/geometry.hpp"
#include "platform/raster/paint.hpp"
#include "platform/raster/path.hpp"
#include "platform/raster/region.hpp"

namespace zelkar::raster {

using ClipOp = RegionOp;

class Canvas {
public:
    // Draws into the bitmap, which must outlive the canvas. Matrix identity,
    // clip the whole bitmap.
    explicit Canvas(Bitmap& target);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    Bitmap& Target() const { return target_; }

    // Every pixel inside the clip becomes the colour (unpremultiplied ARGB),
    // replacing what was there; the matrix has no effect.
    void Clear(uint32_t argb);

    // Saves matrix and clip; returns the save count before saving.
    int Save();
    // Restores the last saved state; no effect when nothing is saved.
    void Restore();
    int SaveCount() const { return static_cast<int>(stack_.size()) + 1; }
    void RestoreToCount(int count);

    // Matrix: each of these applies the new transform before the current one
    // (total = total * m), as a canvas does.
    void Translate(float dx, float dy);
    void Scale(float sx, float sy);
    void Concat(const Matrix& m);
    void SetMatrix(const Matrix& m);
    void ResetMatrix() { SetMatrix(Matrix{}); }
    const Matrix& TotalMatrix() const { return matrix_; }

    // Clip by a path under the current matrix; anti-aliasing is not applied
    // to clips (the clip stays whole pixels, by the centre rule).
    void ClipPath(const Path& path, ClipOp op = ClipOp::Intersect, bool antiAlias = false);
    void ClipRect(const Rect& rect, ClipOp op = ClipOp::Intersect, bool antiAlias = false);
    // Clip by a region in device pixels (the matrix does not apply).
    void ClipRegion(const Region& region, ClipOp op = ClipOp::Intersect);
    // The current clip in device pixels, within the bitmap.
    const Region& DeviceClip() const { return clip_; }
    bool IsClipEmpty() const { return clip_.IsEmpty(); }

    // An empty or inverted rectangle fills nothing.
    void DrawRect(const Rect& rect, const Paint& paint);
    // DrawRect for each rectangle, with the paint, matrix and clip looked at
    // once (bars and modules by the thousand).
    void FillRects(std::span<const Rect> rects, const Paint& paint);
    // A line is always stroked, whatever the paint style.
    void DrawLine(float x0, float y0, float x1, float y1, const Paint& paint);
    void DrawPath(const Path& path, const Paint& paint);
    // Fills the whole clip with the paint.
    void DrawPaint(const Paint& paint);
    // The src rectangle of the bitmap's pixels mapped onto dst. Sampling
    // stays inside src (edge pixels repeat). The paint (null: default paint)
    // supplies anti-aliasing of the dst edges, alpha, colour filter and blend
    // mode; its colour, shader and style are not used.
    void DrawImageRect(const Bitmap& image, const Rect& src, const Rect& dst, const Sampling& sampling,
                       const Paint* paint = nullptr);
    // The whole bitmap at (x, y) at its own size.
    void DrawBitmap(const Bitmap& image, float x, float y, const Paint* paint = nullptr);

private:
    struct State {
        Matrix matrix;
        Region clip;
    };
    enum class Shape { Fill, Stroke };
    void Draw(const Path& path, const Paint& paint, cairo_pattern_t* imagePattern, Shape shape);
    // Opaque solid fills of axis-aligned rectangles under a scale, translate
    // or quarter-turn matrix, written straight into the pixels (the pixels
    // the general path covers). False when the rectangle needs that path.
    bool FillRectDirect(const Rect& rect, const Paint& paint);
    // The paint and matrix the direct fill takes.
    bool FillsDirect(const Paint& paint) const;
    // The device pixels of a rectangle by the centre rule, within the
    // bitmap; none when a mapped corner is not finite.
    std::optional<IRect> DirectArea(const Rect& rect) const;
    // Sets every pixel of the clip within the area to the stored word.
    void FillClipped(const IRect& area, uint32_t stored);
    // FillRects under a matrix without skew and a clip of one box.
    void FillRowsOfRects(std::span<const Rect> rects, const Paint& paint, const pixman_box32_t& clip);
    // The same within the clip's boxes; true when a pixel was written.
    bool FillBoxes(const IRect& area, uint32_t stored, const pixman_box32_t* boxes, int count);
    void DrawOne(const Path& path, const Paint& paint, cairo_pattern_t* imagePattern, Shape shape);
    IRect DeviceBounds() const { return {0, 0, target_.Width(), target_.Height()}; }

    Bitmap& target_;
    Matrix matrix_;
    Region clip_;
    std::vector<State> stack_;
};

}  // namespace zelkar::raster
