/*
 * Turns GDI drawing calls into path items for the display list. The line, rectangle and poly
 * shapes look at the path bracket first: while it is open they add their points to it, otherwise
 * they build a geometry for EmitShape. That takes the pen and brush from the state and goes on to
 * EmitWith, which sets the fill mode and emits. A finished bracket path is later taken out of the
 * state by a fill, stroke or clip method.
 */
#include "graphics/metafile/playback_device.hpp"

#include "graphics/metafile/geometry_builder.hpp"

namespace zelkar::graphics::metafile {

PlaybackDevice::PlaybackDevice(std::unique_ptr<PlaybackContext> context) : context_(std::move(context)) {
    if (!context_) ThrowArgumentNull("context");
}

PlaybackDevice::~PlaybackDevice() = default;

// The context is disposed but stays owned until the device is destroyed.
void PlaybackDevice::Dispose() {
    if (context_) context_->Dispose();
}

// ---- Emitting

void DisplayListDevice::EmitShape(std::unique_ptr<PathGeometry> geometry, bool pen, bool brush, bool background) {
    DeviceContextState& state = State();
    std::shared_ptr<Pen> p = pen ? state.GetPen() : nullptr;
    std::shared_ptr<Brush> b = brush ? state.GetBrush() : nullptr;
    // The background colour replaces an existing brush; with a null brush no background is painted
    // either.
    if (background && b) b = std::make_shared<SolidBrush>(state.GetEffectiveBackgroundColour());
    EmitWith(std::move(geometry), std::move(p), std::move(b));
}

void DisplayListDevice::EmitWith(std::unique_ptr<PathGeometry> geometry, std::shared_ptr<Pen> pen,
                                 std::shared_ptr<Brush> brush) {
    // Nothing would show without pen and brush, so no item is emitted, as for a line drawn under
    // R2_NOP.
    if (!pen && !brush) return;
    geometry->fillMode = FillModeCodes::ToFillMode(State().polyFillMode);
    Context().Emit(std::make_shared<PathItem>(std::move(geometry), std::move(pen), std::move(brush)));
}

// ---- Shapes: inside an open path bracket they add to the path instead

void DisplayListDevice::LineTo(float x, float y) {
    DeviceContextState& state = State();
    // The start comes from the state, and LineTo does not advance it to (x, y).
    const PointF from = state.currentPosition;
    if (state.Path().IsOpen()) {
        const PointF points[] = {from, {x, y}};
        state.Path().AddPolyline(points);
        return;
    }
    EmitShape(PathGeometry::CreateLine(from.X, from.Y, x, y), true, false, false);
}

void DisplayListDevice::Rectangle(RectangleF r) {
    PathBracket& path = State().Path();
    if (path.IsOpen()) {
        // Four corners are enough, since CloseFigure supplies the side back to the first one.
        const PointF corners[] = {{r.X, r.Y}, {r.X + r.Width, r.Y}, {r.X + r.Width, r.Y + r.Height}, {r.X, r.Y + r.Height}};
        path.AddPolyline(corners);
        path.CloseFigure();
        return;
    }
    EmitShape(PathGeometry::CreateRectangle(r.X, r.Y, r.Width, r.Height), true, true, false);
}

void DisplayListDevice::Polyline(Points points) {
    PathBracket& path = State().Path();
    if (path.IsOpen()) {
        if (!points.empty()) path.AddPolyline(points);
        return;
    }
    EmitShape(GeometryBuilder::FromPoints(points, false), true, false, false);
}

void DisplayListDevice::PolyBezier(Points points) {
    PathBracket& path = State().Path();
    if (path.IsOpen()) {
        if (!points.empty()) path.AddBeziers(points);
        return;
    }
    EmitShape(GeometryBuilder::FromBezierPoints(points), true, false, false);
}

void DisplayListDevice::Polygon(Points points) {
    PathBracket& path = State().Path();
    if (path.IsOpen()) {
        // CloseFigure is skipped as well, since with no points added it could only concern an
        // earlier figure.
        if (points.empty()) return;
        path.AddPolyline(points);
        path.CloseFigure();
        return;
    }
    EmitShape(GeometryBuilder::FromPoints(points, true), true, true, false);
}

void DisplayListDevice::PolyPolyline(const PointArrays& polylines) {
    PathBracket& path = State().Path();
    if (path.IsOpen()) {
        // Each array becomes a figure of its own, so separate lines are not joined.
        for (const auto& points : polylines) path.AddFigure(points, false);
        return;
    }
    EmitShape(GeometryBuilder::FromPointArrays(polylines, false), true, false, false);
}

void DisplayListDevice::PolyPolygon(const PointArrays& polygons) {
    PathBracket& path = State().Path();
    if (path.IsOpen()) {
        for (const auto& points : polygons) path.AddFigure(points, true);
        return;
    }
    EmitShape(GeometryBuilder::FromPointArrays(polygons, true), true, true, false);
}

void DisplayListDevice::FillRectangle(RectangleF r, bool background) {
    EmitShape(PathGeometry::CreateRectangle(r.X, r.Y, r.Width, r.Height), false, true, background);
}

void DisplayListDevice::Arc(RectangleF box, PointF start, PointF end) {
    // A box needs positive sides, so callers must pass it normalised: a width of -5 draws nothing.
    if (box.Width <= 0 || box.Height <= 0) return;
    EmitShape(GeometryBuilder::Arc(State().GetArcBuilderDirection(), box, start, end), true, false, false);
}

void DisplayListDevice::Ellipse(RectangleF box) {
    if (box.Width <= 0 || box.Height <= 0) return;
    EmitShape(GeometryBuilder::Ellipse(box), true, true, false);
}

void DisplayListDevice::Pie(RectangleF box, PointF start, PointF end) {
    if (box.Width <= 0 || box.Height <= 0) return;
    EmitShape(GeometryBuilder::Pie(box, start, end), true, true, false);
}

void DisplayListDevice::Chord(RectangleF box, PointF start, PointF end) {
    EmitShape(GeometryBuilder::Chord(box, start, end), true, true, false);
}

void DisplayListDevice::RoundRect(RectangleF box, float cornerWidth, float cornerHeight) {
    EmitShape(GeometryBuilder::RoundRect(box, cornerWidth, cornerHeight), true, true, false);
}

void DisplayListDevice::FillRegionRects(const std::vector<RectangleF>& rectangles, std::shared_ptr<Pen> pen,
                                        std::shared_ptr<Brush> brush) {
    // The rectangles share one geometry, so where they overlap the fill depends on the current
    // poly fill mode.
    auto geometry = std::make_unique<PathGeometry>();
    for (const RectangleF& r : rectangles) geometry->AddFigure(PathFigure::CreateRectangle(r.X, r.Y, r.Width, r.Height));
    EmitWith(std::move(geometry), std::move(pen), std::move(brush));
}

void DisplayListDevice::SetPixel(ArgbColor color, float x, float y) {
    // The colour comes from the argument, so the selected pen and the ROP2 have no influence. The
    // line starts and ends at the same point.
    EmitWith(PathGeometry::CreateLine(x, y, x, y), Pen::FromBrush(std::make_shared<SolidBrush>(color), 1), nullptr);
}

// ---- The finished path of the bracket (device coordinates)

void DisplayListDevice::DrawPath(std::shared_ptr<Pen> pen, std::shared_ptr<Brush> brush) {
    DeviceContextState& state = State();
    // The inverse takes the path back to world units, in which the other shapes are emitted too.
    // The taken path is used without a null check, so callers must test FinishedPath first.
    const AffineMatrix toWorld = state.CurrentTransform().Inverted();
    std::unique_ptr<PathGeometry> path = state.Path().TakeFinishedPath();
    path->Transform(&toWorld);
    path->fillMode = FillModeCodes::ToFillMode(state.polyFillMode);
    Context().Emit(std::make_shared<PathItem>(std::move(path), std::move(pen), std::move(brush)));
}

void DisplayListDevice::FillPath() {
    DeviceContextState& state = State();
    std::shared_ptr<Brush> brush = state.GetBrush();
    if (!state.Path().FinishedPath() || !brush) return;
    // Closing has to come before DrawPath, which takes the path away from the bracket.
    state.Path().CloseAllFigures();
    DrawPath(nullptr, std::move(brush));
}

void DisplayListDevice::StrokePath() {
    DeviceContextState& state = State();
    std::shared_ptr<Pen> pen = state.GetPen();
    if (!state.Path().FinishedPath() || !pen) return;
    // Open figures are left open, so no closing line is drawn, unlike in StrokeAndFillPath.
    DrawPath(std::move(pen), nullptr);
}

void DisplayListDevice::StrokeAndFillPath() {
    DeviceContextState& state = State();
    std::shared_ptr<Pen> pen = state.GetPen();
    std::shared_ptr<Brush> brush = state.GetBrush();
    // A pen or a brush alone is enough. Even with a null brush the figures are closed, so the pen
    // draws the closing lines.
    if (!state.Path().FinishedPath() || (!pen && !brush)) return;
    state.Path().CloseAllFigures();
    DrawPath(std::move(pen), std::move(brush));
}

void DisplayListDevice::SelectClipPath(int32_t regionMode) {
    DeviceContextState& state = State();
    // Unlike in DrawPath the path is not mapped back to world units, because the clip is held in
    // device units as well.
    std::unique_ptr<PathGeometry> path = state.Path().TakeFinishedPath();
    if (!path) return;
    for (const auto& figure : path->Figures()) figure->closed = true;
    path->fillMode = FillModeCodes::ToFillMode(state.polyFillMode);
    state.CombineClipPath(*path, regionMode);
}

}  // namespace zelkar::graphics::metafile
