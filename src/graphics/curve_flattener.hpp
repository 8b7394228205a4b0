#pragma once
// Replaces every cubic Bezier of a geometry by a polyline, sampled densely
// where the curve bends. The result shares nothing with its input; each of
// its figures holds exactly one polyline.

#include <memory>

#include "graphics/display_list.hpp"
#include "graphics/path_geometry.hpp"

namespace zelkar::graphics {

class CurveFlattener final : public GeometryVisitor {
public:
    static constexpr float kTolerance1 = 0.15f;
    static constexpr float kTolerance2 = 0.1f;
    static constexpr double kCurvatureLimit = 0.003;

    // The flattened copy, with the source's fill mode.
    static std::unique_ptr<PathGeometry> Flatten(PathGeometry& geometry);
    // A new item over the flattened geometry with the source's pen and brush
    // (shared); clip and matrix are not carried over.
    static std::shared_ptr<PathItem> FlattenItem(const PathItem& item);
    // The samples of one cubic appended to the points.
    static void SampleBezier(const BezierSegment& bezier, std::vector<PointF>& points);

    bool BeginFigure(PathFigure& figure) override;
    bool EndFigure(PathFigure& figure) override;
    bool VisitPolyline(PolylineSegment& segment) override;
    bool VisitBezier(BezierSegment& segment) override;

private:
    std::unique_ptr<PathGeometry> output_ = std::make_unique<PathGeometry>();
    std::unique_ptr<PathFigure> figure_;
    std::unique_ptr<PolylineSegment> polyline_;
};

}  // namespace zelkar::graphics
