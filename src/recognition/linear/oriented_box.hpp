#pragma once
// The records of the bar tracker: an oriented box (four boundary lines at
// the bar angle, their corners and the extent along and across the bars),
// one dark component under test, a group of bars and a finished region.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/core/line_equation.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

// The straight pieces of a component's outline; defined with the outline
// tracer.
class VertexGraph;

struct OrientedBox {
    // Top and bottom are the pair closer to horizontal, left and right the
    // pair closer to vertical.
    LineEquation TopLine;
    LineEquation BottomLine;
    LineEquation LeftLine;
    LineEquation RightLine;
    // Bar direction, radians in [-pi/2, pi/2].
    double Angle = 0;
    // Extent along the bars and across them.
    double Length = 0;
    double Width = 0;
    Point TopLeft{};
    Point TopRight{};
    Point BottomLeft{};
    Point BottomRight{};

    // Steep: closer to vertical than pi/4 (exactly +-pi/4 is shallow).
    static bool IsSteepAngle(double angle);
    bool IsSteep() const { return IsSteepAngle(Angle); }
};

struct ExtremePoints {
    Point Top{};
    Point Bottom{};
    Point Left{};
    Point Right{};

    // All four start at the first point; a later point replaces one only when
    // strictly more extreme. An empty list leaves the points as they are.
    void FromOutline(std::span<const Point> outline);
};

// Axis-aligned box of a component's points.
struct ComponentBounds {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

struct BarCandidate : OrientedBox {
    // Pixel points while labelled, outline points after outline extraction,
    // empty once the region is finished.
    std::vector<Point> Items;
    std::shared_ptr<VertexGraph> Graph;
    ExtremePoints Extremes;
    // Share of dark pixels in its crop.
    double Fill = 0;
    // Length of the dominant outline direction over the whole outline length.
    double Straightness = 0;
    // Where the left line (steep) or top line (shallow) meets the picture
    // border; orders the members of a group.
    double Position = 0;
    int32_t PixelCount = 0;
    int32_t StripeCount = 1;
    // 0 or 1: accepted by the rule for partly filled bars.
    int32_t Sparse = 0;
    bool Grouped = false;
    ComponentBounds Bounds;
    Point Centre{0, 0};
};

using BarCandidatePtr = std::shared_ptr<BarCandidate>;

struct BarGroup : OrientedBox {
    std::vector<BarCandidatePtr> Items;
    // Total bar length behind the current angle.
    double AngleWeight = 0;
    double MeanFill = 0;
    double MeanStraightness = 0;
    double SparseShare = 0;
    int32_t StripeTotal = 1;
};

struct BarRegion : OrientedBox {
    std::vector<BarCandidatePtr> Items;
    // Upright cut of the region; 1 by 1 until the region is finished.
    GrayImageRegion Crop{1, 1};
    // A cut whose columns follow bars that lean against the region's angle
    // (a sheared label); 1 by 1 when the bars do not lean.
    GrayImageRegion BarCrop{1, 1};
    double MeanFill = 0;
    double MeanStraightness = 0;
    int32_t StripeTotal = 1;
};

}  // namespace zelkar::recognition
