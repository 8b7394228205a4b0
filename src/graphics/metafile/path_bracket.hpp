#pragma once
// The path a GDI device context collects between BeginPath and EndPath.
// Points are mapped through the current transform as they are added, so
// the path is held in device coordinates.

#include <memory>
#include <span>
#include <vector>

#include "graphics/metafile/map_mode_state.hpp"
#include "graphics/path_geometry.hpp"

namespace zelkar::graphics::metafile {

// Deep copies of a bracket's parts.
struct PathBracketSnapshot {
    std::unique_ptr<PathGeometry> finished;
    std::unique_ptr<PathGeometry> inProgress;
    std::unique_ptr<PathFigure> currentFigure;
    bool open = false;
};

class PathBracket {
public:
    // The transform state must outlive the bracket.
    explicit PathBracket(const TransformState& transform);

    void BeginPath();
    // Finishes the current figure (not closed); the geometry in progress
    // becomes the finished path and the bracket closes.
    void EndPath();
    void AbortPath();
    // The current figure, when it has segments, closed and finished.
    void CloseFigure();
    void FinishFigure();

    // Mapped, then continuing the current figure when they start where it
    // ends (else in a new figure). An empty list is an index failure.
    void AddPolyline(std::span<const PointF> points);
    // A start point and three points per Bezier.
    void AddBeziers(std::span<const PointF> points);
    // One whole figure of a poly-polyline or poly-polygon.
    void AddFigure(std::span<const PointF> points, bool closed);
    // Every figure of the finished path marked closed.
    void CloseAllFigures();

    std::vector<PointF> MapPoints(std::span<const PointF> points) const;
    void MoveIfDetached(PointF point);

    PathBracketSnapshot Snapshot() const;
    // Takes copies of the snapshot's parts, so one snapshot restores alike twice.
    void Restore(const PathBracketSnapshot& snapshot);

    bool IsOpen() const { return open_; }
    // The finished path (none until EndPath, and after it is used).
    const std::unique_ptr<PathGeometry>& FinishedPath() const { return finished_; }
    std::unique_ptr<PathGeometry> TakeFinishedPath() { return std::move(finished_); }
    void SetFinishedPath(std::unique_ptr<PathGeometry> path) { finished_ = std::move(path); }
    const PathGeometry* InProgress() const { return inProgress_.get(); }
    const PathFigure& CurrentFigure() const { return *figure_; }

private:
    std::vector<PointF> Mapped(std::span<const PointF> points);

    const TransformState& transform_;
    std::unique_ptr<PathGeometry> finished_;
    std::unique_ptr<PathGeometry> inProgress_;
    std::unique_ptr<PathFigure> figure_;
    bool open_ = false;
};

}  // namespace zelkar::graphics::metafile
