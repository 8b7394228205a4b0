/*
 * Builds the display-list tree and, on request, its bitmap copy. An item goes under a transform
 * group, inside a clip group, inside the root; a change of clip or transform drops the cached
 * group, and the next item opens a new one. The raster side owns a vector target of its own as a
 * queue: items gather there until a flush renders them through the placement matrix into the
 * bitmap and empties the queue. Reading pixels back flushes first, so the result includes
 * everything queued. Both kinds of target hold references to the shared states and must go before
 * them.
 */
#include "graphics/metafile/output_targets.hpp"

#include <algorithm>
#include <cmath>

#include "graphics/font.hpp"
#include "util/errors.hpp"
#include "util/limits.hpp"
#include "util/numeric.hpp"

namespace zelkar::graphics::metafile {

VectorTarget::VectorTarget(ClipState& clipState, TransformState& transformState, RectangleF bounds)
    : clip_(clipState), transform_(transformState), root_(std::make_shared<GroupItem>()), bounds_(bounds) {
    clip_.AddListener(this);
    transform_.AddListener(this);
}

VectorTarget::~VectorTarget() {
    clip_.RemoveListener(this);
    transform_.RemoveListener(this);
}

void VectorTarget::Clear(ArgbColor color) {
    // A new root is made instead of emptying the old one, so whoever still shares the old root
    // keeps its tree. Both cached groups hang under that old root and have to go with it.
    root_ = std::make_shared<GroupItem>();
    clipGroup_.reset();
    transformGroup_.reset();
    if (color.Value() == kNoBackground) return;
    std::shared_ptr<PathGeometry> geometry =
        PathGeometry::CreateRectangle(bounds_.X, bounds_.Y, bounds_.Width, bounds_.Height);
    // The background sits directly under the root, outside any clip or transform group, so it
    // covers the bounds whatever the current state is.
    root_->Add(std::make_shared<PathItem>(std::move(geometry), nullptr, std::make_shared<SolidBrush>(color)));
}

void VectorTarget::AddItem(std::shared_ptr<DrawingItem> item) {
    if (!item || clip_.IsAllClipped()) return;
    EnsureTransformGroup().Add(std::move(item));
}

void VectorTarget::AddUntransformed(std::shared_ptr<DrawingItem> item) {
    if (!item || clip_.IsAllClipped()) return;
    // Dropping the transform group keeps the drawing order: the next AddItem opens a new group
    // after this item. Otherwise it would join the older group, which comes before this item.
    transformGroup_.reset();
    EnsureClipGroup().Add(std::move(item));
}

GroupItem& VectorTarget::EnsureClipGroup() {
    if (!clipGroup_) {
        auto group = std::make_shared<GroupItem>();
        group->SetClip(clip_.GetClipGeometry());
        root_->Add(group);
        clipGroup_ = std::move(group);
        // OnClipChanged drops only the clip group. The transform group left over belongs to the
        // old one, and items added to it would still get the old clip.
        transformGroup_.reset();
    }
    return *clipGroup_;
}

GroupItem& VectorTarget::EnsureTransformGroup() {
    // This comes first because it may reset transformGroup_, which the test below relies on.
    GroupItem& clipGroup = EnsureClipGroup();
    if (!transformGroup_) {
        auto group = std::make_shared<GroupItem>();
        group->SetMatrix(transform_.GetTransform());
        clipGroup.Add(group);
        transformGroup_ = std::move(group);
    }
    return *transformGroup_;
}

namespace {

MetafilePlaybackOptions RasterOptions(const std::shared_ptr<TypefaceSource>& typefaces) {
    MetafilePlaybackOptions options;
    // The cast gives null when the typeface source is not a FontSystem.
    options.fontSystem = std::dynamic_pointer_cast<FontSystem>(typefaces);
    options.renderMode = 2;
    options.firstFlag = true;   // prefer an embedded EMF
    options.secondFlag = true;  // emulate raster operations
    return options;
}

}  // namespace

Size RasterTarget::BitmapSize(RectangleF bounds) {
    int32_t w = RoundToInt32(bounds.Width);
    int32_t h = RoundToInt32(bounds.Height);
    w = std::max(w, 1);
    h = std::max(h, 1);
    // The product is taken in 64 bits because two int32 sides can overflow 32. For example, 10000
    // by 5000 is 50,000,000 pixels, over the cap; one halving gives 5000 by 2500, or 12,500,000,
    // which meets it. Halving both sides roughly keeps the proportions, and the floor of 1 keeps a
    // thin picture from losing a side.
    while (static_cast<int64_t>(w) * static_cast<int64_t>(h) > kMaxPixels || w > limits::kMaxPictureSide ||
           h > limits::kMaxPictureSide) {
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    return {w, h};
}

RasterTarget::RasterTarget(ClipState& clipState, TransformState& transformState,
                           std::shared_ptr<TypefaceSource> typefaces, RectangleF bounds)
    : transform_(transformState),
      renderer_(RasterOptions(typefaces)),
      inner_(clipState, transformState, bounds) {
    const Size size = BitmapSize(bounds);
    // Maps the metafile bounds onto the whole bitmap, so any halving in BitmapSize ends up in this
    // matrix: 10000 units across a 5000 pixel bitmap gives a scale of 0.5.
    placement_ = AffineMatrix::FromRectToRect(bounds.X, bounds.Y, bounds.Width, bounds.Height, 0, 0,
                                              static_cast<float>(size.Width), static_cast<float>(size.Height));
    OpenBitmap(size);
}

RasterTarget::~RasterTarget() { Dispose(); }

void RasterTarget::OpenBitmap(Size size) {
    bitmap_ = std::make_shared<BitmapImage>(size.Width, size.Height, raster::ColorType::Rgba8888, 96.0f, 96.0f);
    canvas_ = std::make_unique<BitmapCanvas>(bitmap_.get());
}

void RasterTarget::Dispose() {
    // The canvas draws through a raw pointer to the bitmap, so it is released first.
    if (canvas_) canvas_->Dispose();
    canvas_.reset();
    if (bitmap_) bitmap_->Dispose();
    bitmap_.reset();
}

void RasterTarget::RenderGroup(DrawingItem& list) {
    if (!canvas_ || canvas_->NativeCanvas() == nullptr) throw ObjectDisposedException("The raster target is disposed.");
    GroupItem placed;
    placed.SetMatrix(placement_);
    // Noted before Add hands the list to the wrapper. Relink puts it back on every way out, a
    // throwing Render included, so the list is not left tied to a wrapper on this stack frame.
    GroupItem* parent = list.Parent();
    // Lend the list to the wrapper without taking it: a no-op deleter.
    placed.Add(std::shared_ptr<DrawingItem>(&list, [](DrawingItem*) {}));
    struct Relink {
        DrawingItem& list;
        GroupItem* parent;
        ~Relink() { list.SetParent(parent); }
    } relink{list, parent};
    // The placement is already in bitmap pixels: cancel the renderer's point scale.
    raster::Canvas& canvas = *canvas_->NativeCanvas();
    // The canvas lives on between calls; without the restore, the scale below would compound with
    // each flush.
    const int saved = canvas.Save();
    struct RestoreCanvas {
        raster::Canvas& canvas;
        int count;
        ~RestoreCanvas() { canvas.RestoreToCount(count); }
    } restore{canvas, saved};
    canvas.Scale(1.0f / DisplayListRenderer::kPointsToPixels, 1.0f / DisplayListRenderer::kPointsToPixels);
    renderer_.Render(&placed, &canvas);
}

void RasterTarget::Flush() {
    std::shared_ptr<GroupItem> root = inner_.RootGroup();
    RenderGroup(*root);
    // Cleared after rendering, or the next flush would draw the same items again. If rendering
    // throws, the items stay queued.
    inner_.Clear(ArgbColor::FromArgb(VectorTarget::kNoBackground));
}

std::shared_ptr<BitmapImage> RasterTarget::ReadBack(Size size, RectangleF rectangle) {
    Flush();
    const AffineMatrix transform = transform_.GetTransform();
    // The rectangle goes from world to device coordinates, then to bitmap pixels. With an identity
    // transform, bounds starting at 0, 0 and a placement scale of 0.5, the rectangle 100, 40, 60,
    // 20 reads the pixels 50, 20, 30, 10.
    const RectangleF device = transform.TransformBounds(rectangle.X, rectangle.Y, rectangle.Width, rectangle.Height);
    const RectangleF source = placement_.TransformBounds(device.X, device.Y, device.Width, device.Height);
    auto copy = std::make_shared<BitmapImage>(size.Width, size.Height, raster::ColorType::Rgba8888, 96.0f, 96.0f);
    BitmapCanvas canvas(copy.get());
    auto trunc = [](float v) { return static_cast<float>(ToInt32Saturating(v)); };
    canvas.DrawImageRegion(bitmap_.get(), 0, 0, 0, static_cast<float>(size.Width), static_cast<float>(size.Height),
                           trunc(source.X), trunc(source.Y), trunc(source.Width), trunc(source.Height));
    canvas.Dispose();
    return copy;
}

void RasterTarget::Reset() {
    inner_.Clear(ArgbColor::FromArgb(VectorTarget::kNoBackground));
    // Read before Dispose lets the bitmap go. Keeping the same size also keeps placement_ valid.
    const Size size = bitmap_ ? bitmap_->GetSize() : Size{};
    Dispose();
    OpenBitmap(size);
}

}  // namespace zelkar::graphics::metafile
