/*
 * Collects figures already mapped to device coordinates. Added points extend the current figure or
 * start a new one; completed figures gather in the geometry in progress, which EndPath moves to
 * the finished path for the caller to take. The current figure is replaced as soon as it is moved
 * away, because the methods use it without a null check.
 */
#include "graphics/metafile/path_bracket.hpp"

#include <cmath>

#include "util/errors.hpp"

namespace zelkar::graphics::metafile {

namespace {

// A null part stays null, so a snapshot can tell no path from an empty one.
template <class T>
std::unique_ptr<T> CopyOf(const std::unique_ptr<T>& p) {
    return p ? p->Clone() : nullptr;
}

}  // namespace

PathBracket::PathBracket(const TransformState& transform)
    : transform_(transform), inProgress_(std::make_unique<PathGeometry>()), figure_(std::make_unique<PathFigure>()) {}

void PathBracket::BeginPath() {
    finished_.reset();
    open_ = true;
    inProgress_ = std::make_unique<PathGeometry>();
    figure_ = std::make_unique<PathFigure>();
}

void PathBracket::EndPath() {
    // Has to run while open_ is still true, since FinishFigure returns at once on a closed bracket
    // and the last figure would be lost.
    FinishFigure();
    finished_ = std::move(inProgress_);
    open_ = false;
}

void PathBracket::AbortPath() {
    finished_.reset();
    open_ = false;
    inProgress_.reset();
}

void PathBracket::CloseFigure() {
    if (!open_ || figure_->SegmentCount() == 0) return;
    figure_->closed = true;
    FinishFigure();
}

void PathBracket::FinishFigure() {
    if (!open_ || figure_->SegmentCount() == 0) return;
    if (!inProgress_) inProgress_ = std::make_unique<PathGeometry>();
    inProgress_->AddFigure(std::move(figure_));
    figure_ = std::make_unique<PathFigure>();
}

std::vector<PointF> PathBracket::MapPoints(std::span<const PointF> points) const {
    std::vector<PointF> mapped(points.begin(), points.end());
    transform_.GetTransform().TransformPoints(mapped);
    return mapped;
}

std::vector<PointF> PathBracket::Mapped(std::span<const PointF> points) {
    if (points.empty()) throw IndexOutOfRangeException("A path addition needs points.");
    std::vector<PointF> mapped = MapPoints(points);
    MoveIfDetached(mapped.front());
    return mapped;
}

void PathBracket::MoveIfDetached(PointF p) {
    if (figure_->SegmentCount() == 0) return;
    const PointF end = figure_->GetEndPoint(false);
    const double dx = std::fabs(static_cast<double>(end.X) - p.X);
    const double dy = std::fabs(static_cast<double>(end.Y) - p.Y);
    // The comparisons are negated so that a NaN difference counts as detached. With the figure
    // ending at (10, 20), points starting at (10, 20) continue it, while points starting at (10.5,
    // 20) begin a new one.
    if (!(dx < 1e-10) || !(dy < 1e-10)) {
        // This path does not check open_, so it can run after EndPath or AbortPath has left the
        // geometry null.
        if (!inProgress_) inProgress_ = std::make_unique<PathGeometry>();
        inProgress_->AddFigure(std::move(figure_));
        figure_ = std::make_unique<PathFigure>();
    }
}

void PathBracket::AddPolyline(std::span<const PointF> points) {
    const std::vector<PointF> mapped = Mapped(points);
    figure_->AddPolyline(mapped, static_cast<int32_t>(mapped.size()));
}

void PathBracket::AddBeziers(std::span<const PointF> points) {
    const std::vector<PointF> mapped = Mapped(points);
    figure_->AddBeziers(mapped);
}

void PathBracket::AddFigure(std::span<const PointF> points, bool closed) {
    std::vector<PointF> mapped = Mapped(points);
    figure_->AddSegment(std::make_unique<PolylineSegment>(std::move(mapped)));
    // Either branch ends the figure while the bracket is open, so the next one stays separate even
    // if it starts at this one's last point.
    if (closed) {
        CloseFigure();
    } else {
        FinishFigure();
    }
}

void PathBracket::CloseAllFigures() {
    if (!finished_) return;
    for (const auto& figure : finished_->Figures()) figure->closed = true;
}

PathBracketSnapshot PathBracket::Snapshot() const {
    return {CopyOf(finished_), CopyOf(inProgress_), figure_->Clone(), open_};
}

void PathBracket::Restore(const PathBracketSnapshot& s) {
    open_ = s.open;
    // A default-made snapshot has no figure; an empty one stands in, because figure_ must not be
    // null.
    figure_ = s.currentFigure ? s.currentFigure->Clone() : std::make_unique<PathFigure>();
    inProgress_ = CopyOf(s.inProgress);
    finished_ = CopyOf(s.finished);
}

}  // namespace zelkar::graphics::metafile
