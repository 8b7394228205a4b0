#pragma once
// What the GDI record players draw on. A device takes logical (world)
// coordinates of the current device-context state and owns the playback
// context that holds that state. The display-list device turns the calls
// into items; a measuring device only grows a bounding rectangle.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "graphics/affine_matrix.hpp"
#include "graphics/argb_color.hpp"
#include "graphics/brushes.hpp"
#include "graphics/display_list.hpp"
#include "graphics/metafile/playback_context.hpp"
#include "graphics/path_geometry.hpp"

namespace zelkar::graphics::metafile {

class PlaybackDevice {
public:
    using Points = std::span<const PointF>;
    using PointArrays = std::vector<std::vector<PointF>>;
    using ImageBytes = std::shared_ptr<const std::vector<uint8_t>>;

    explicit PlaybackDevice(std::unique_ptr<PlaybackContext> context);
    virtual ~PlaybackDevice();
    PlaybackDevice(const PlaybackDevice&) = delete;
    PlaybackDevice& operator=(const PlaybackDevice&) = delete;

    // A run of text at the reference point (x, y): one advance per code
    // point (none: measured with the current font), the graphics mode, a
    // clip in world coordinates or none, and the record's x and y scales.
    virtual void DrawText(const std::u16string& text, const std::vector<PointF>* advances, int32_t graphicsMode,
                          std::unique_ptr<PathGeometry> clip, float x, float y, float xScale, float yScale) = 0;
    // From the current position; the players move it.
    virtual void LineTo(float x, float y) = 0;
    virtual void PolyPolygon(const PointArrays& polygons) = 0;
    virtual void PolyPolyline(const PointArrays& polylines) = 0;
    virtual void Rectangle(RectangleF box) = 0;
    // A raster operation between the bitmap and the pixels drawn so far.
    virtual void BlendImage(const ImageBytes& image, int32_t rasterOperation, RectangleF source,
                            RectangleF destination) = 0;
    virtual void DrawImage(const AffineMatrix& sourceTransform, const ImageBytes& image, RectangleF source,
                           RectangleF destination) = 0;
    // The finished path of the bracket combined into the clip.
    virtual void SelectClipPath(int32_t regionMode) = 0;
    // The rectangle filled with the current brush (background: with the
    // effective background colour when a brush is selected), no outline.
    virtual void FillRectangle(RectangleF box, bool background) = 0;

    // Shapes a measuring device need not draw (its player measures them):
    // the defaults do nothing.
    virtual void SetPixel(ArgbColor, float, float) {}
    virtual void Polyline(Points) {}
    // A start point, then three points per Bezier.
    virtual void PolyBezier(Points) {}
    virtual void Polygon(Points) {}
    virtual void FillRegionRects(const std::vector<RectangleF>&, std::shared_ptr<Pen>, std::shared_ptr<Brush>) {}
    virtual void Arc(RectangleF, PointF, PointF) {}
    virtual void Ellipse(RectangleF) {}
    virtual void Pie(RectangleF, PointF, PointF) {}
    virtual void Chord(RectangleF, PointF, PointF) {}
    virtual void RoundRect(RectangleF, float, float) {}
    virtual void FillPath() {}
    virtual void StrokePath() {}
    virtual void StrokeAndFillPath() {}

    PlaybackContext& Context() { return *context_; }
    DeviceContextState& State() { return context_->State(); }
    // Releases the playback context; harmless twice.
    void Dispose();

private:
    std::unique_ptr<PlaybackContext> context_;
};

// Every drawing call becomes display-list items handed to the targets of
// the playback context; the picture is the main target's root group.
class DisplayListDevice final : public PlaybackDevice {
public:
    using PlaybackDevice::PlaybackDevice;

    void DrawText(const std::u16string& text, const std::vector<PointF>* advances, int32_t graphicsMode,
                  std::unique_ptr<PathGeometry> clip, float x, float y, float xScale, float yScale) override;
    void LineTo(float x, float y) override;
    void PolyPolygon(const PointArrays& polygons) override;
    void PolyPolyline(const PointArrays& polylines) override;
    void Rectangle(RectangleF box) override;
    void BlendImage(const ImageBytes& image, int32_t rasterOperation, RectangleF source,
                    RectangleF destination) override;
    void DrawImage(const AffineMatrix& sourceTransform, const ImageBytes& image, RectangleF source,
                   RectangleF destination) override;
    void SelectClipPath(int32_t regionMode) override;
    void FillRectangle(RectangleF box, bool background) override;
    void SetPixel(ArgbColor color, float x, float y) override;
    void Polyline(Points points) override;
    void PolyBezier(Points points) override;
    void Polygon(Points points) override;
    void FillRegionRects(const std::vector<RectangleF>& rectangles, std::shared_ptr<Pen> pen,
                         std::shared_ptr<Brush> brush) override;
    void Arc(RectangleF box, PointF start, PointF end) override;
    void Ellipse(RectangleF box) override;
    void Pie(RectangleF box, PointF start, PointF end) override;
    void Chord(RectangleF box, PointF start, PointF end) override;
    void RoundRect(RectangleF box, float cornerWidth, float cornerHeight) override;
    void FillPath() override;
    void StrokePath() override;
    void StrokeAndFillPath() override;

    // The state's pen and brush as the flags ask; background replaces a
    // brush by the effective background colour.
    void EmitShape(std::unique_ptr<PathGeometry> geometry, bool pen, bool brush, bool background);
    // Nothing without pen and brush; the state's fill mode applies.
    void EmitWith(std::unique_ptr<PathGeometry> geometry, std::shared_ptr<Pen> pen, std::shared_ptr<Brush> brush);
    std::shared_ptr<GroupItem> GetRootGroup() { return Context().MainTarget().RootGroup(); }

private:
    // The finished path, back in world coordinates, drawn and consumed.
    void DrawPath(std::shared_ptr<Pen> pen, std::shared_ptr<Brush> brush);
};

}  // namespace zelkar::graphics::metafile
