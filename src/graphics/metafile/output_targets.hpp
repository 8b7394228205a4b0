#pragma once
// Where the players put their items. A VectorTarget nests them under a clip
// group and a transform group that follow the clip state and the transform
// state, opening new groups only when one of them changed, so that each run
// of items carries its clip and transform once. A RasterTarget also keeps a
// bitmap copy of everything drawn, read back by raster operations that
// combine source and destination pixels.

#include <cstdint>
#include <memory>

#include "graphics/argb_color.hpp"
#include "graphics/display_list.hpp"
#include "graphics/display_list_renderer.hpp"
#include "graphics/graphics_context.hpp"
#include "graphics/image.hpp"
#include "graphics/metafile/clip_state.hpp"
#include "graphics/metafile/conversion_context.hpp"
#include "graphics/metafile/map_mode_state.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics::metafile {

// Both states must outlive the target; it leaves their listener lists when
// it goes away.
class VectorTarget final : public ClipStateListener, public TransformListener {
public:
    // Fully transparent white: Clear adds no background with it.
    static constexpr uint32_t kNoBackground = 0x00FFFFFFu;

    VectorTarget(ClipState& clipState, TransformState& transformState, RectangleF bounds);
    ~VectorTarget() override;
    VectorTarget(const VectorTarget&) = delete;
    VectorTarget& operator=(const VectorTarget&) = delete;

    // Restarts the output, with a rectangle over the bounds in that colour
    // unless it is kNoBackground.
    void Clear(ArgbColor color);
    // Null items and items drawn while everything is clipped are dropped.
    void AddItem(std::shared_ptr<DrawingItem> item);
    // For items carrying their own placement: straight under the clip group.
    void AddUntransformed(std::shared_ptr<DrawingItem> item);
    GroupItem& EnsureClipGroup();
    GroupItem& EnsureTransformGroup();

    void OnClipChanged() override { clipGroup_.reset(); }
    void OnTransformChanged() override { transformGroup_.reset(); }

    const std::shared_ptr<GroupItem>& RootGroup() const { return root_; }
    const std::shared_ptr<GroupItem>& ClipGroup() const { return clipGroup_; }
    const std::shared_ptr<GroupItem>& TransformGroup() const { return transformGroup_; }
    const RectangleF& Bounds() const { return bounds_; }
    ClipState& GetClipState() const { return clip_; }
    TransformState& GetTransformState() const { return transform_; }

private:
    ClipState& clip_;
    TransformState& transform_;
    std::shared_ptr<GroupItem> root_;
    std::shared_ptr<GroupItem> clipGroup_;
    std::shared_ptr<GroupItem> transformGroup_;
    RectangleF bounds_;
};

class RasterTarget final {
public:
    // The raster copy holds at most this many pixels.
    static constexpr int64_t kMaxPixels = 20971520;

    RasterTarget(ClipState& clipState, TransformState& transformState, std::shared_ptr<TypefaceSource> typefaces,
                 RectangleF bounds);
    ~RasterTarget();
    RasterTarget(const RasterTarget&) = delete;
    RasterTarget& operator=(const RasterTarget&) = delete;

    // The bounds rounded (ties to even), at least 1 a side, both sides
    // halved until the cap and the picture side limit hold.
    static Size BitmapSize(RectangleF bounds);

    // Draws what the inner target collected into the bitmap and empties it.
    void Flush();
    // The copy under the rectangle (mapped by the current transform) scaled
    // into a new bitmap of the size.
    std::shared_ptr<BitmapImage> ReadBack(Size size, RectangleF rectangle);
    // Empties the inner target and starts again on a blank bitmap.
    void Reset();
    // Harmless twice.
    void Dispose();

    VectorTarget& Inner() { return inner_; }
    const std::shared_ptr<BitmapImage>& Bitmap() const { return bitmap_; }
    const AffineMatrix& Placement() const { return placement_; }
    DisplayListRenderer& Renderer() { return renderer_; }
    // Draws a whole list (in metafile coordinates) into the bitmap.
    void RenderGroup(DrawingItem& list);

private:
    void OpenBitmap(Size size);

    TransformState& transform_;
    std::shared_ptr<BitmapImage> bitmap_;
    std::unique_ptr<BitmapCanvas> canvas_;
    DisplayListRenderer renderer_;
    AffineMatrix placement_;
    VectorTarget inner_;
};

}  // namespace zelkar::graphics::metafile
