/*
 * Derives a finder hit's centre and width from its two ends, guards access to candidate parts that
 * may still be unset, and sorts item indexes into a grid for neighbour lookups. Code that moves a
 * hit's end must call UpdateDerived again, or centre and width go stale. The grid fixes its cell
 * sizes in the constructor; adding and querying divide by those same sizes, so they agree on an
 * item's cell.
 */
#include "recognition/qr/qr_finder_pattern.hpp"

#include <algorithm>

#include "recognition/core/geometry_2d.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

QrFinderRowHit QrFinderRowHit::Make(float quality, Point start, Point end) {
    QrFinderRowHit hit;
    hit.Quality = quality;
    hit.StartX = start.X;
    hit.StartY = start.Y;
    hit.EndX = end.X;
    hit.EndY = end.Y;
    hit.UpdateDerived();
    return hit;
}

void QrFinderRowHit::UpdateDerived() {
    // Summing as double keeps two large int32 ends from overflowing; ends 10 and 13 give centre
    // 12.
    CentreX = SaturatingCast<int32_t>((static_cast<double>(StartX) + EndX) * 0.5 + 0.5);
    CentreY = SaturatingCast<int32_t>((static_cast<double>(StartY) + EndY) * 0.5 + 0.5);
    // The added 1 counts both end pixels: a row cut from x 10 to 16 is 7 wide.
    Width = static_cast<float>(Geometry2D::Distance(Start(), End()) + 1);
}

const QrFinderRowHit& QrFinderPattern::Primary() const {
    if (!PrimaryCut) throw InvalidOperationException("The finder pattern has no axis cuts.");
    return *PrimaryCut;
}

const QrFinderRowHit& QrFinderPattern::Secondary() const {
    if (!SecondaryCut) throw InvalidOperationException("The finder pattern has no axis cuts.");
    return *SecondaryCut;
}

Rectangle QrFinderPattern::BoundsRectangle() const {
    if (!Bounds) throw InvalidOperationException("The finder pattern has no bounds.");
    return Bounds->GetRectangle();
}

SpatialGrid::SpatialGrid(int32_t extentX, int32_t extentY, float cellSize, int32_t maxCells)
    : wantedSize_(cellSize), maxCells_(maxCells) {
    FitCells(extentX, cellsX_, cellWidth_);
    FitCells(extentY, cellsY_, cellHeight_);
    cells_.resize(static_cast<size_t>(cellsX_) * static_cast<size_t>(cellsY_));
}

// With size 16 and at most 128 cells, an extent of 1000 gives 63 cells of 16, while 4096 keeps 128
// cells and stretches them to 32.
void SpatialGrid::FitCells(int32_t extent, int32_t& cells, float& size) const {
    size = wantedSize_;
    cells = maxCells_;
    if (wantedSize_ * static_cast<float>(maxCells_) <= static_cast<float>(extent)) {
        size = static_cast<float>(extent) / static_cast<float>(maxCells_);
    } else {
        cells = SaturatingCast<int32_t>(static_cast<float>(extent) / wantedSize_) + 1;
    }
}

void SpatialGrid::Add(int32_t item, Point position) {
    const int32_t cx = SaturatingCast<int32_t>(static_cast<float>(position.X) / cellWidth_);
    const int32_t cy = SaturatingCast<int32_t>(static_cast<float>(position.Y) / cellHeight_);
    // Each axis is checked by itself, since a column past the edge would otherwise index into the
    // next row.
    if (cx < 0 || cy < 0 || cx >= cellsX_ || cy >= cellsY_) return;
    cells_[static_cast<size_t>(cx) + static_cast<size_t>(cy) * static_cast<size_t>(cellsX_)].push_back(item);
}

void SpatialGrid::CellRange(Point position, double radius, int64_t& x0, int64_t& x1, int64_t& y0,
                            int64_t& y1) const {
    // The extra cell covers a position near its cell's edge: radius 20 over cells of 16 reaches 2
    // cells each way.
    const int32_t reachX = SaturatingCast<int32_t>(radius / cellWidth_) + 1;
    const int32_t reachY = SaturatingCast<int32_t>(radius / cellHeight_) + 1;
    const int32_t cx = SaturatingCast<int32_t>(static_cast<float>(position.X) / cellWidth_);
    const int32_t cy = SaturatingCast<int32_t>(static_cast<float>(position.Y) / cellHeight_);
    // Widened to 64 bits because a saturated cell index plus the reach could overflow int32.
    y0 = std::max<int64_t>(0, int64_t{cy} - reachY);
    y1 = std::min<int64_t>(cellsY_ - 1, int64_t{cy} + reachY);
    x0 = std::max<int64_t>(0, int64_t{cx} - reachX);
    x1 = std::min<int64_t>(cellsX_ - 1, int64_t{cx} + reachX);
}

void SpatialGrid::QueryRadius(Point position, double radius, std::vector<int32_t>& items) const {
    items.clear();
    int64_t x0, x1, y0, y1;
    CellRange(position, radius, x0, x1, y0, y1);
    // A position far outside the grid leaves the range inverted, so nothing is listed.
    for (int64_t y = y0; y <= y1; ++y)
        for (int64_t x = x0; x <= x1; ++x) {
            const auto& cell = cells_[static_cast<size_t>(x + y * cellsX_)];
            items.insert(items.end(), cell.begin(), cell.end());
        }
}

}  // namespace zelkar::recognition
