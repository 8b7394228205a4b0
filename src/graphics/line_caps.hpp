#pragma once
// Line ends drawn by the display list itself: the shapes at the ends of the
// open figures of a stroked path (arrowheads, diamonds, circles, custom
// caps) as extra path items, and the lines shortened so that they end
// inside their arrowheads.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/brushes.hpp"
#include "graphics/display_list.hpp"
#include "graphics/path_geometry.hpp"
#include "util/object.hpp"

namespace zelkar::graphics {

// Kinds of line end.
struct LineEndKind {
    static constexpr int32_t kNone = 0;
    static constexpr int32_t kTriangle = 1;
    static constexpr int32_t kDiamond = 3;
    static constexpr int32_t kCircle = 4;
    static constexpr int32_t kCustom = 6;
};

// A cap shape given by a metafile.
class CustomLineCap final : public Object {
public:
    float widthScale = 1;
    std::shared_ptr<PathGeometry> geometry;
    float baseInset = 0;
    // The geometry is filled rather than stroked.
    bool fill = false;
};

class LineCapBuilder {
public:
    // Shapes are scaled by this factor of the cap width (at least 2).
    static constexpr float kSizeFactor = 0.65f;
    // End pieces shorter than this are passed over.
    static constexpr float kMinPiece = 0.7f;

    // Appends the end shapes of every open figure of the item; nothing when
    // neither end has a kind.
    static void AddCapShapes(std::vector<std::shared_ptr<DrawingItem>>& output, const PathItem& item,
                             const LineCapRecord& record);
    // The index of the outer point of the end piece, -1 when there is none.
    static int32_t FindCapPoint(const PolylineSegment& polyline, bool atStart);
    // Degrees that turn the local +y axis from the end point towards the inner point.
    static double DirectionAngle(PointF end, PointF inner);
    // The trim length of an end of the record.
    static float TrimLength(const LineEnd& end, float capWidth);

private:
    LineCapBuilder(const PathItem& item, const LineCapRecord& record);
    void Pass(PathFigure& figure, bool atStart);
    void Place(const LineEnd& end, PointF at, double angle);

    LineCapRecord record_;
    std::shared_ptr<Pen> pen_;
    std::shared_ptr<PathItem> shapes_;
    std::vector<std::shared_ptr<PathItem>> custom_;
};

class ArrowLineTrimmer final : public GeometryVisitor {
public:
    // The item itself without a record; otherwise a new item (the item's pen,
    // shared) over a trimmed copy of the geometry whose figures are all open.
    static std::shared_ptr<PathItem> TrimForCaps(const std::shared_ptr<PathItem>& item, const LineCapRecord* record);
    // Shortens one end of a polyline by the trim length of its line end.
    static void TrimPolyline(PolylineSegment& polyline, bool atStart, const LineEnd& end, float capWidth);
    static void TrimBezier(BezierSegment& bezier, bool atStart, float length);

    bool BeginFigure(PathFigure& figure) override;
    bool EndFigure(PathFigure& figure) override;
    bool VisitPolyline(PolylineSegment& segment) override;
    bool VisitBezier(BezierSegment& segment) override;

private:
    explicit ArrowLineTrimmer(const LineCapRecord& record) : record_(record) {}
    LineCapRecord record_;
    std::shared_ptr<PathGeometry> output_ = std::make_shared<PathGeometry>();
    std::unique_ptr<PathFigure> figure_;
};

}  // namespace zelkar::graphics
