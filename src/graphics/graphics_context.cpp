/*
 * Draws into the bitmap of one image through a native raster canvas and keeps a clip region beside
 * it. Drawing reaches the canvas through Native(), which throws once the canvas is gone, and the
 * picture methods end in DrawImageSource. Clear, TranslateTransform, FillRectangle and the clip
 * setters call ApplyResolutionScale before they touch the canvas. Picture draws and
 * FillRectangleColor use the matrix as they find it. The clip is held both in the canvas and in
 * clip_, and the setters update the two together.
 */
#include "graphics/graphics_context.hpp"

#include <algorithm>

#include "util/errors.hpp"

namespace zelkar::graphics {

// ---- BitmapCanvas

BitmapCanvas::BitmapCanvas(ImageBase* image) { Open(image); }

// The parameter is empty after the move, so Open must take its pointer from keepAlive_.
BitmapCanvas::BitmapCanvas(std::shared_ptr<ImageBase> image) : keepAlive_(std::move(image)) { Open(keepAlive_.get()); }

// An image that has no bitmap still opens, but without a canvas, so a later call to Native()
// throws. The applied resolution starts at 96, which stands for an unscaled matrix.
void BitmapCanvas::Open(ImageBase* image) {
    if (image == nullptr) ThrowArgumentNull("image");
    appliedX_ = appliedY_ = 96;
    settings_ = CanvasRenderSettings{};
    auto* bitmapImage = dynamic_cast<BitmapImage*>(image);
    if (bitmapImage == nullptr) throw InvalidCastException("The canvas draws only into bitmap images.");
    if (image->GetBitmap() != nullptr) canvas_ = std::make_unique<raster::Canvas>(*image->GetBitmap());
    target_ = bitmapImage;
    // Overrides the struct's default of 1; DrawImageSource reads this value at each draw, so
    // callers can change it through RenderSettings().
    settings_.imageAntiAlias = 0;
}

BitmapCanvas::~BitmapCanvas() { ReleaseNative(); }

// The canvas goes first, so it is gone before the typefaces are disposed.
void BitmapCanvas::ReleaseNative() {
    canvas_.reset();
    if (typefaces_) typefaces_->Dispose();
}

TypefaceBinding& BitmapCanvas::Typefaces() {
    if (!typefaces_) typefaces_ = std::make_unique<TypefaceBinding>();
    return *typefaces_;
}

raster::Canvas& BitmapCanvas::Native() const {
    if (!canvas_) throw ObjectDisposedException("The canvas has been released.");
    return *canvas_;
}

// Compares the target's resolution with the one last applied, so repeated calls do not scale
// twice. At 192 dpi the first call scales by 192 / 96 = 2 and later calls return early; at 96 dpi
// the matrix is never touched.
void BitmapCanvas::ApplyResolutionScale() {
    if (!canvas_ || target_ == nullptr) return;
    const float h = target_->GetHorizontalResolution();
    const float v = target_->GetVerticalResolution();
    if (h == appliedX_ && v == appliedY_) return;
    appliedX_ = h;
    appliedY_ = v;
    const float sx = h / 96.0f, sy = v / 96.0f;
    if (sx == 1 && sy == 1) return;
    canvas_->Scale(sx, sy);
}

void BitmapCanvas::FillRectangleColor(const Color& color, float x, float y, float width, float height) {
    raster::Paint paint;
    paint.color = color.Argb();
    paint.antiAlias = false;
    Native().DrawRect(raster::Rect::FromXYWH(x, y, width, height), paint);
}

// The canvas is fetched before the bitmap is tested, so a released canvas throws even when the
// picture is disposed and would draw nothing.
void BitmapCanvas::DrawImageSource(const ImageBase* image, const raster::Rect& src, const raster::Rect& dst) {
    if (image == nullptr) ThrowArgumentNull("image");
    raster::Canvas& canvas = Native();
    const raster::Bitmap* bitmap = image->GetBitmap();
    if (bitmap == nullptr) return;  // a disposed picture draws nothing
    raster::Paint paint;
    paint.antiAlias = settings_.imageAntiAlias != 0;
    canvas.DrawImageRect(*bitmap, src, dst, raster::Sampling{}, &paint);
}

void BitmapCanvas::DrawImageRect(const ImageBase* image, float x, float y, float width, float height) {
    if (image == nullptr) ThrowArgumentNull("image");
    DrawImageSource(image, raster::Rect::FromXYWH(0, 0, static_cast<float>(image->GetWidth()),
                                                  static_cast<float>(image->GetHeight())),
                    raster::Rect::FromXYWH(x, y, width, height));
}

// One source pixel covers one canvas unit, so the drawn size depends on the current matrix and not
// on the picture's own resolution.
void BitmapCanvas::DrawImageAt(const ImageBase* image, float x, float y) {
    if (image == nullptr) ThrowArgumentNull("image");
    const float w = static_cast<float>(image->GetWidth()), h = static_cast<float>(image->GetHeight());
    DrawImageSource(image, raster::Rect::FromXYWH(0, 0, w, h), raster::Rect::FromXYWH(x, y, w, h));
}

void BitmapCanvas::DrawImageRegion(const ImageBase* image, int32_t /*unit*/, float dx, float dy, float dw, float dh,
                                   float sx, float sy, float sw, float sh) {
    DrawImageSource(image, raster::Rect::FromXYWH(sx, sy, sw, sh), raster::Rect::FromXYWH(dx, dy, dw, dh));
}

void BitmapCanvas::DrawImagePixelRect(const ImageBase* image, Point destination, Size destinationSize, Point source,
                                      Size sourceSize) {
    auto f = [](int32_t v) { return static_cast<float>(v); };
    DrawImageSource(image,
                    raster::Rect::FromXYWH(f(source.X), f(source.Y), f(sourceSize.Width), f(sourceSize.Height)),
                    raster::Rect::FromXYWH(f(destination.X), f(destination.Y), f(destinationSize.Width),
                                           f(destinationSize.Height)));
}

void BitmapCanvas::DrawImageToPoints(const ImageBase* image, const std::vector<Point>* points) {
    if (points == nullptr) ThrowArgumentNull("points");
    if (points->size() != 3 && points->size() != 4) ThrowArgument("points", "Three or four points are required.");
    if (image == nullptr) ThrowArgumentNull("image");
    const std::vector<Point>& p = *points;
    // Four points give only their bounding box, so any slant is lost: (10,20), (50,10), (40,60),
    // (0,70) fill the rectangle at (0,10) with width 50 and height 60.
    if (p.size() == 4) {
        int32_t minX = p[0].X, minY = p[0].Y, maxX = p[0].X, maxY = p[0].Y;
        for (const Point& q : p) {
            minX = std::min(minX, q.X);
            minY = std::min(minY, q.Y);
            maxX = std::max(maxX, q.X);
            maxY = std::max(maxY, q.Y);
        }
        // The subtraction is done in 64 bits because the distance between two int32 values may not
        // fit in 32 bits.
        DrawImageRect(image, static_cast<float>(minX), static_cast<float>(minY),
                      static_cast<float>(static_cast<int64_t>(maxX) - minX),
                      static_cast<float>(static_cast<int64_t>(maxY) - minY));
        return;
    }
    raster::Canvas& canvas = Native();
    const float w = static_cast<float>(image->GetWidth()), h = static_cast<float>(image->GetHeight());
    // The width and height are divisors below, so a picture without pixels, such as a disposed
    // one, has to be refused here.
    if (w == 0 || h == 0) ThrowArgument("image", "The source picture has no area.");
    auto f = [](int32_t v) { return static_cast<float>(v); };
    // The coefficients map source pixels onto the parallelogram. For a 100 x 50 picture and points
    // (10,20), (210,20), (10,120), m11 = 200 / 100 = 2, m22 = 100 / 50 = 2 and the others are 0,
    // so the source corner (100,50) lands on (210,120).
    const float m11 = (f(p[1].X) - f(p[0].X)) / w, m12 = (f(p[1].Y) - f(p[0].Y)) / w;
    const float m21 = (f(p[2].X) - f(p[0].X)) / h, m22 = (f(p[2].Y) - f(p[0].Y)) / h;
    canvas.Save();
    canvas.Concat(raster::Matrix::Make(m11, m21, f(p[0].X), m12, m22, f(p[0].Y)));
    // The saved matrix must come back even when the draw throws, or later drawing would stay in
    // the parallelogram's space.
    try {
        DrawImageRect(image, 0, 0, w, h);
    } catch (...) {
        canvas.Restore();
        throw;
    }
    canvas.Restore();
}

// ---- GraphicsContext

GraphicsContext::GraphicsContext(ImageBase* image) : BitmapCanvas(image), clip_(std::make_unique<ClipRegion>()) {}

GraphicsContext::GraphicsContext(std::shared_ptr<ImageBase> image)
    : BitmapCanvas(std::move(image)), clip_(std::make_unique<ClipRegion>()) {}

void GraphicsContext::Clear(ArgbColor color) {
    ApplyResolutionScale();
    Native().Clear(color.Value());
}

// SetMatrix replaces the whole matrix, so translations do not add up: after (5,0) and then (3,0)
// the offset is 3.
void GraphicsContext::TranslateTransform(float dx, float dy) {
    ApplyResolutionScale();
    Native().SetMatrix(raster::Matrix::Translate(dx, dy));
}

void GraphicsContext::FillRectangle(const Brush* brush, float x, float y, float width, float height) {
    if (brush == nullptr) ThrowArgumentNull("brush");
    // Tested before the brush type, so a negative size returns quietly for a brush of any kind. A
    // zero size goes on to the draw.
    if (width < 0 || height < 0) return;
    const auto* solid = dynamic_cast<const SolidBrush*>(brush);
    if (solid == nullptr) throw InvalidCastException("Rectangles are filled with solid brushes only.");
    raster::Paint paint;
    paint.style = raster::PaintStyle::Fill;
    paint.antiAlias = false;
    paint.color = solid->GetColor().Value();
    ApplyResolutionScale();
    Native().DrawRect(raster::Rect::FromXYWH(x, y, width, height), paint);
}

// Must stay in step with Combined, or the canvas clip and clip_ would drift apart. An unknown mode
// means replace in both. Exclude keeps the current clip minus the new shape; complement keeps the
// new shape minus the current clip.
raster::ClipOp GraphicsContext::ClipOpOf(int32_t mode) {
    switch (mode) {
        case CombineMode::kIntersect: return raster::ClipOp::Intersect;
        case CombineMode::kUnion: return raster::ClipOp::Union;
        case CombineMode::kXor: return raster::ClipOp::Xor;
        case CombineMode::kExclude: return raster::ClipOp::Difference;
        case CombineMode::kComplement: return raster::ClipOp::ReverseDifference;
        default: return raster::ClipOp::Replace;
    }
}

ClipRegion GraphicsContext::Combined(const ClipRegion& region, int32_t mode) {
    if (!clip_) clip_ = std::make_unique<ClipRegion>();
    // Works on a clone, so a combination that throws leaves the current clip unchanged.
    ClipRegion result = clip_->Clone();
    switch (mode) {
        case CombineMode::kIntersect: result.Intersect(&region); break;
        case CombineMode::kUnion: result.Union(&region); break;
        case CombineMode::kXor: result.Xor(&region); break;
        case CombineMode::kExclude: result.Exclude(&region); break;
        case CombineMode::kComplement: result.Complement(&region); break;
        default: result = region.Clone(); break;
    }
    return result;
}

// The combined region is computed first and stored last, so a failure on the way, including a
// released canvas, leaves clip_ as it was. The canvas combines the path with its own clip by the
// same mode.
void GraphicsContext::SetClipPath(const GraphicsPath* path, int32_t mode) {
    if (path == nullptr) ThrowArgumentNull("path");
    ClipRegion result = Combined(ClipRegion(*path), mode);
    ApplyResolutionScale();
    Native().ClipPath(path->NativePath(), ClipOpOf(mode), false);
    *clip_ = std::move(result);
}

void GraphicsContext::SetClipRectangle(float x, float y, float width, float height) {
    GraphicsPath path;
    path.AddRectangle(x, y, width, height);
    SetClipPath(&path, CombineMode::kReplace);
}

// Unlike SetClipPath, the finished combination is handed to the canvas, which therefore always
// gets the replace operation here.
void GraphicsContext::SetClipRegion(const ClipRegion* region, int32_t mode) {
    if (region == nullptr) ThrowArgumentNull("region");
    ClipRegion result = Combined(*region, mode);
    ApplyResolutionScale();
    raster::Canvas* canvas = NativeCanvas();
    // Without a canvas the call ends quietly and clip_ keeps its old value, where SetClipPath
    // would throw.
    if (canvas == nullptr) return;
    // A result that has no valid path is passed on as a native region; otherwise its path is used.
    if (result.IsPathInvalid()) {
        canvas->ClipRegion(result.NativeRegion(), raster::ClipOp::Replace);
    } else {
        canvas->ClipPath(result.GetPath().NativePath(), raster::ClipOp::Replace, false);
    }
    *clip_ = std::move(result);
}

}  // namespace zelkar::graphics
