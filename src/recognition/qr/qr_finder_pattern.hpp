#pragma once
// The records of the QR finder-pattern search: a run-pattern hit along a cut,
// a finder-pattern candidate with its hits and two axis cuts, the clustering
// tolerances and a grid of cells for neighbour queries. Coordinates are
// picture pixels, x to the right and y downward.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "recognition/core/point_bounds.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

// One 1:1:3:1:1 match along a row, a column or an oblique cut.
struct QrFinderRowHit {
    float Width = 0;  // distance from start to end, plus 1
    float Quality = 1.0f;
    bool Assigned = false;
    int32_t CentreX = 0, CentreY = 0;
    int32_t EndX = 0, EndY = 0;
    int32_t StartX = 0, StartY = 0;

    static QrFinderRowHit Make(float quality, Point start, Point end);
    void UpdateDerived();
    Point Start() const { return {StartX, StartY}; }
    Point End() const { return {EndX, EndY}; }
    PointF Centre() const { return {static_cast<float>(CentreX), static_cast<float>(CentreY)}; }
};

using QrHitList = std::vector<QrFinderRowHit>;

// One finder-pattern candidate. Copies are deep.
struct QrFinderPattern {
    std::optional<PointBounds> Bounds;
    QrHitList RowHits;
    // Cuts through the centre along the two axes; set when the candidate is finished.
    std::optional<QrFinderRowHit> PrimaryCut, SecondaryCut;
    QrHitList ColumnHits;
    double Coverage = 1.0;
    float MeanRowWidth = 0, MeanColumnWidth = 0;
    float CentreX = 0, CentreY = 0;

    // The cuts; an unfinished candidate is an invalid-operation failure.
    const QrFinderRowHit& Primary() const;
    const QrFinderRowHit& Secondary() const;
    PointF Centre() const { return {CentreX, CentreY}; }
    Rectangle BoundsRectangle() const;
    std::shared_ptr<QrFinderPattern> CopyFrom() const { return std::make_shared<QrFinderPattern>(*this); }
};

using QrFinderPatternPtr = std::shared_ptr<QrFinderPattern>;
using QrPatternList = std::vector<QrFinderPatternPtr>;

struct HitClusterParams {
    float WidthTolerance = 0.1f;
    float RadiusFactor = 0.2f;
    float LargestRadius = 20.0f;
    float SmallestRadius = 5.0f;
};

// Cells over the plane holding item indexes by integer position.
class SpatialGrid {
public:
    SpatialGrid(int32_t extentX, int32_t extentY, float cellSize = 16.0f, int32_t maxCells = 128);
    // Cell count and cell size of one axis.
    void FitCells(int32_t extent, int32_t& cells, float& size) const;
    // Ignored outside the grid.
    void Add(int32_t item, Point position);
    // The items of every cell within reach of the radius into `items`
    // (cleared first, its room reused): cells in row-major order, each cell's
    // items in insertion order; not filtered by distance.
    void QueryRadius(Point position, double radius, std::vector<int32_t>& items) const;
    // The items QueryRadius lists, in its order, each handed to visit(item);
    // those for which it returns false leave their cell (the others keep
    // their order), so a later query does not meet them again.
    template <class Visit>
    void VisitRadius(Point position, double radius, Visit&& visit) {
        int64_t x0, x1, y0, y1;
        CellRange(position, radius, x0, x1, y0, y1);
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t x = x0; x <= x1; ++x) {
                auto& cell = cells_[static_cast<size_t>(x + y * cellsX_)];
                size_t kept = 0;
                for (size_t i = 0; i < cell.size(); ++i)
                    if (visit(cell[i])) cell[kept++] = cell[i];
                cell.resize(kept);
            }
    }

private:
    // The cells within reach of the radius, inclusive.
    void CellRange(Point position, double radius, int64_t& x0, int64_t& x1, int64_t& y0, int64_t& y1) const;

    float wantedSize_;
    int32_t maxCells_;
    int32_t cellsX_ = 0, cellsY_ = 0;
    float cellWidth_ = 0, cellHeight_ = 0;
    std::vector<std::vector<int32_t>> cells_;
};

}  // namespace zelkar::recognition
