#pragma once
// Measurements on finder patterns and triples: which axis cut runs along a
// direction, module sizes and side lengths in modules, the right-angle test,
// points along lines, module quadrilaterals at a corner, run lists along a
// segment and the region search behind alignment-pattern candidates. A
// pattern's width along a direction is the Width of one of its axis cuts;
// its module size is that width / 7.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/core/line_equation.hpp"
#include "recognition/core/point_bounds.hpp"
#include "recognition/core/quadrilateral_warp.hpp"
#include "recognition/core/scan_run_analysis.hpp"
#include "recognition/qr/qr_finder_triple.hpp"
#include "util/grids.hpp"

namespace zelkar::recognition {

struct MicroQrGeometry;

struct FinderAxisPair {
    QrFinderRowHit Along;
    QrFinderRowHit Across;
    float CentreX = 0, CentreY = 0;
    bool AlongIsPrimary = true;
};

struct FinderAxisLines {
    QrFinderRowHit Along;
    LineEquation AlongLine;
    QrFinderRowHit Across;
    LineEquation AcrossLine;
};

struct SideEstimate {
    float Dimension = 0;   // side length in modules
    float ModuleSize = 0;  // pixels per module
};

struct TripleDimension {
    float ModuleToThird = 0;
    float Dimension = 0;
    float ModuleToSecond = 0;
};

struct PixelRegion {
    std::vector<Point> Pixels;
    std::optional<PointBounds> Bounds;
    float CentroidX = 0, CentroidY = 0;
    bool Used = false;
};

struct AlignmentCandidate {
    std::vector<Point> Pixels;  // picture coordinates
    std::optional<PointBounds> Bounds;
    float CentreX = 0, CentreY = 0;
};

struct QrFinderGeometry {
    static LineEquation LineThrough(const QrFinderRowHit& cut);
    static LineEquation LineBetween(PointF a, PointF b);

    // Along: the cut nearer in angle to the line (the primary on a tie).
    static FinderAxisPair AxisPairFor(const QrFinderPattern& pattern, const LineEquation& line);
    static FinderAxisLines AxisLines(const QrFinderPattern& pattern, const LineEquation& first,
                                     const LineEquation& second, bool useGiven);
    // The point at distance d from (x, y) along the line on the side nearer
    // to (or farther from) the target; the first point of the pair on a tie.
    static PointF PointAlongLine(const LineEquation& line, bool nearer, double d, float x, float y, float tx, float ty);

    static SideEstimate EstimateSide(const QrFinderPattern& p, const QrFinderPattern& q);
    // A dimension of 7 modules or less leaves nothing to measure: module size 0.
    static SideEstimate ModuleSizeForDimension(float n, PointF p, PointF q);
    static TripleDimension EstimateDimension(const QrFinderPattern& a, const QrFinderPattern& b,
                                             const QrFinderPattern& c);
    static bool IsSquareTriple(const QrFinderTriple& triple);

    static double PatternModuleSize(const QrFinderPattern& pattern);
    static double TripleModuleSize(const QrFinderTriple& triple);
    // Mean module size of at least 2.1 pixels: interpolated sampling pays.
    static bool TripleModulesLargeEnough(const QrFinderTriple& triple);
    static bool FinderModulesLargeEnough(const MicroQrGeometry& geometry);

    // The n1 x n3 module parallelogram at corner c of the pattern.
    static QuadrilateralF FinderModuleQuad(const QrFinderPattern& pattern, PointF c, PointF p1, PointF p3, PointF p2,
                                           int32_t n1, int32_t n3);
    static QuadrilateralF RotateQuad(const QuadrilateralF& q, int32_t steps, bool forward);

    static std::vector<PixelRunList> RunListsOfSegment(Point p, Point q, const GrayImage& image);
    // The segment, and its two one-pixel parallels when m is at least 2.5.
    static std::vector<PixelRunList> RunListsAlong(const GrayImage& image, PointF p, PointF q, double m);

    // 4-connected regions of the cells marked 0, in the order of their first cell.
    static std::vector<PixelRegion> FindRegions(SByteGrid& mark);
    static std::vector<AlignmentCandidate> FindAlignmentRings(Point origin, const GrayImage& binarized, float mx,
                                                              float my);
    static std::optional<std::pair<Point, Point>> RegionExtentAlong(const LineEquation& line,
                                                                    const std::vector<Point>& pixels, float x, float y,
                                                                    double halfLength);
};

}  // namespace zelkar::recognition
