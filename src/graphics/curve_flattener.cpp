/*
 * Rebuilds a geometry with its curves replaced by sampled points. The geometry's walk drives the
 * visitor: BeginFigure opens a figure and a polyline, the visits append to that polyline, and
 * EndFigure hands both over to the output. Flatten moves the output away, so each flattener serves
 * one run.
 */
#include "graphics/curve_flattener.hpp"

#include <algorithm>
#include <cmath>

#include "graphics/curve_math.hpp"

namespace zelkar::graphics {

std::unique_ptr<PathGeometry> CurveFlattener::Flatten(PathGeometry& geometry) {
    CurveFlattener flattener;
    geometry.Accept(flattener);
    flattener.output_->fillMode = geometry.fillMode;
    return std::move(flattener.output_);
}

std::shared_ptr<PathItem> CurveFlattener::FlattenItem(const PathItem& item) {
    return std::make_shared<PathItem>(std::shared_ptr<PathGeometry>(Flatten(*item.geometry)), item.pen, item.brush);
}

bool CurveFlattener::BeginFigure(PathFigure& figure) {
    figure_ = std::make_unique<PathFigure>();
    figure_->closed = figure.closed;
    polyline_ = std::make_unique<PolylineSegment>();
    return true;
}

bool CurveFlattener::EndFigure(PathFigure&) {
    if (!figure_) return true;
    figure_->AddSegment(std::move(polyline_));
    output_->AddFigure(std::move(figure_));
    return true;
}

bool CurveFlattener::VisitPolyline(PolylineSegment& segment) {
    polyline_->points.insert(polyline_->points.end(), segment.points.begin(), segment.points.end());
    polyline_->RemoveCoincidentPoints();
    return true;
}

bool CurveFlattener::VisitBezier(BezierSegment& segment) {
    SampleBezier(segment, polyline_->points);
    polyline_->RemoveCoincidentPoints();
    return true;
}

void CurveFlattener::SampleBezier(const BezierSegment& b, std::vector<PointF>& points) {
    const StraightLine chord(b.p0.X, b.p0.Y, b.p3.X, b.p3.Y);
    float step = 1;
    if (!(chord.Contains(b.p1.X, b.p1.Y) && chord.Contains(b.p2.X, b.p2.Y))) {
        const double length = CurveMath::BezierLength(b.p0, b.p1, b.p2, b.p3);
        const double n = std::trunc((length - 5) / 10) + 1;
        // The step is 0.15 for lengths below 15, where n is 1, and 0.1 from there on, since 0.15 /
        // 2 is already under the minimum. A straight curve keeps step 1 and yields just its two
        // ends.
        step = std::max(kTolerance2, static_cast<float>(kTolerance1 / n));
        if (!(step > 0) || !std::isfinite(step)) step = kTolerance2;
    }
    float sum = kTolerance1;
    // The half step of slack lets the end be reached: steps of 0.15 go from 0.9 to 1.05, which is
    // clamped to 1. With step 0.1, flat stretches keep every second sample.
    for (float t = 0; t <= 1 + step / 2; t += step) {
        if (CurveMath::BezierCurvature(b.p0, b.p1, b.p2, b.p3, t) > kCurvatureLimit || sum >= kTolerance1 ||
            t >= 1) {
            points.push_back(CurveMath::BezierPoint(b.p0, b.p1, b.p2, b.p3, std::min(t, 1.0f)));
            sum = 0;
        }
        sum += step;
    }
}

}  // namespace zelkar::graphics
