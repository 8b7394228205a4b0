#pragma once
// The measuring playback device: instead of drawing it grows a bounding
// rectangle in device coordinates. A WMF without placeable header is played
// onto it to find the picture's bounds.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "graphics/metafile/playback_device.hpp"

namespace zelkar::graphics::metafile {

// The extremes a measuring device met, in device coordinates.
struct MeasuredBounds {
    float minX = std::numeric_limits<float>::max();
    float minY = std::numeric_limits<float>::max();
    float maxX = -std::numeric_limits<float>::max();
    float maxY = -std::numeric_limits<float>::max();
};

class BoundsDevice final : public PlaybackDevice {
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
    // Not part of measuring: invalid-operation failures.
    void DrawImage(const AffineMatrix& sourceTransform, const ImageBytes& image, RectangleF source,
                   RectangleF destination) override;
    void SelectClipPath(int32_t regionMode) override;
    void FillRectangle(RectangleF box, bool background) override;
    // The point as given, without the current transform.
    void SetPixel(ArgbColor color, float x, float y) override;
    void Polyline(Points points) override;
    void PolyBezier(Points points) override;
    void Polygon(Points points) override;
    void FillRegionRects(const std::vector<RectangleF>& rectangles, std::shared_ptr<Pen> pen,
                         std::shared_ptr<Brush> brush) override;
    // Arcs are measured from the end point to the start point, pies and
    // chords from the start point to the end point.
    void Arc(RectangleF box, PointF start, PointF end) override;
    void Ellipse(RectangleF box) override;
    void Pie(RectangleF box, PointF start, PointF end) override;
    void Chord(RectangleF box, PointF start, PointF end) override;
    void RoundRect(RectangleF box, float cornerWidth, float cornerHeight) override;

    // Device coordinates grown by the half width h on every side.
    void IncludePoint(float x, float y, float h);
    // Logical points, mapped through the current transform.
    void IncludePoints(std::vector<PointF> points, float h);
    void IncludeTransformedPoint(float x, float y, float h);
    void IncludeRect(RectangleF box);
    void IncludePointArrays(const PointArrays& arrays);
    // The arc's end points and the box's axis points it passes, walking the
    // quadrants from the first point's to the second's.
    void IncludeArc(RectangleF box, PointF first, PointF second);
    // Half the current pen's width; 0 without a pen.
    float HalfPenWidth();

    // The largest float as minimum and its negation as maximum while nothing
    // is measured; a NaN met stays.
    const MeasuredBounds& GetBounds() const { return bounds_; }

private:
    MeasuredBounds bounds_;
};

}  // namespace zelkar::graphics::metafile
